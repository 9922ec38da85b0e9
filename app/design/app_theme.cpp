/*
 * Turns a brightness and two scheme colours into a full set of theme colours, then derives text
 * styles, fonts and the palette from them. build() fills the fields, mostly from DesignTokens, and
 * the const methods read those fields, so a theme has to be built before its styles carry useful
 * colours. Text styles hold unscaled sizes; font() applies the text scale when it makes the QFont.
 */
#include "design/app_theme.h"

#include "design/app_font.h"
#include "design/design_tokens.h"

AppTheme AppTheme::build(bool isDark, const QColor &primary, const QColor &secondary)
{
    AppTheme theme;
    theme.isDark = isDark;
    theme.primary = primary;
    theme.secondary = secondary;
    theme.error = DesignTokens::error();
    // Several fields start from the same token: surface equals cardColor, and onSurface,
    // appBarForeground and mainText are equal. They are separate copies, so changing one later
    // leaves the others as they were.
    theme.surface = DesignTokens::cardColor(isDark);
    theme.onSurface = DesignTokens::mainText(isDark);
    theme.scaffoldBackground = DesignTokens::pageBackground(isDark);
    theme.cardColor = DesignTokens::cardColor(isDark);
    theme.cardBorder = DesignTokens::cardBorder(isDark);
    theme.divider = DesignTokens::divider(isDark);
    theme.appBarForeground = DesignTokens::mainText(isDark);
    theme.mainText = DesignTokens::mainText(isDark);
    theme.secondaryText = DesignTokens::secondaryText(isDark);
    return theme;
}

TextStyleSpec AppTheme::textStyle(AppTextStyle style) const
{
    switch (style) {
    case AppTextStyle::displayLarge:
        return {32, 800, -1.0, 0, mainText};
    case AppTextStyle::headlineMedium:
        return {24, 700, -0.5, 0, mainText};
    case AppTextStyle::titleLarge:
        return {18, 600, 0, 0, mainText};
    case AppTextStyle::bodyLarge:
        // The line height is a factor: 1.5 on 16 px means 24 px lines before the text scale.
        return {16, QFont::Normal, 0, 1.5, mainText};
    case AppTextStyle::bodyMedium:
        return {14, QFont::Normal, 0, 1.5, secondaryText};
    case AppTextStyle::labelLarge:
        return {14, 600, 0, 0, mainText};
    }
    // Reached only for a value outside the enum. With no default case above, a compiler can warn
    // when a new style is left out.
    return {14, QFont::Normal, 0, 0, mainText};
}

TextStyleSpec AppTheme::buttonLabelStyle() const
{
    // White is fixed here and does not follow the brightness.
    return {16, 600, 0.5, 0, QColor(Qt::white)};
}

TextStyleSpec AppTheme::appBarTitleStyle() const
{
    return {18, 700, -0.5, 0, appBarForeground};
}

QFont AppTheme::font(const TextStyleSpec &style) const
{
    QFont font;
    font.setFamilies(fontFamilies());
    // A 16 px style at a scale of 1.25 becomes 20 px. The style's line height and colour have no
    // place in a QFont, so whoever draws the text must take them from the spec.
    font.setPixelSize(AppFont::scaledPixels(style.pixelSize));
    font.setWeight(QFont::Weight(style.weight));
    // The spacing is in absolute pixels and is not scaled: -0.5 stays -0.5 at any text scale.
    if (style.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return font;
}

QPalette AppTheme::palette() const
{
    QPalette p;
    const QColor disabledText = withOpacity(mainText, 0.38);
    // setColor() with a group changes that group alone, so all three are filled. Disabled differs
    // in just four roles: WindowText, Text, ButtonText and Highlight.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, scaffoldBackground);
        p.setColor(group, QPalette::WindowText, disabled ? disabledText : mainText);
        p.setColor(group, QPalette::Base, cardColor);
        p.setColor(group, QPalette::AlternateBase, scaffoldBackground);
        p.setColor(group, QPalette::Text, disabled ? disabledText : mainText);
        p.setColor(group, QPalette::PlaceholderText, secondaryText);
        p.setColor(group, QPalette::Button, cardColor);
        p.setColor(group, QPalette::ButtonText, disabled ? disabledText : mainText);
        p.setColor(group, QPalette::BrightText, error);
        p.setColor(group, QPalette::Highlight, disabled ? withOpacity(primary, 0.38) : primary);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, primary);
        p.setColor(group, QPalette::LinkVisited, secondary);
        p.setColor(group, QPalette::ToolTipBase, cardColor);
        p.setColor(group, QPalette::ToolTipText, mainText);
        // Qt styles take bevels and frames from the roles from here to Shadow, so they get the
        // card, border and divider colours instead of shades computed from Button.
        p.setColor(group, QPalette::Light, cardColor);
        p.setColor(group, QPalette::Midlight, cardBorder);
        p.setColor(group, QPalette::Mid, divider);
        p.setColor(group, QPalette::Dark, secondaryText);
        p.setColor(group, QPalette::Shadow, DesignTokens::getThemeShadowColor(isDark));
    }
    return p;
}

QStringList AppTheme::fontFamilies()
{
    return AppFont::families();
}
