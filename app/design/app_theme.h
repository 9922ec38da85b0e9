#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStringList>

/// The text styles a theme defines.
enum class AppTextStyle { displayLarge, headlineMedium, titleLarge, bodyLarge, bodyMedium, labelLarge };

/// Size (logical pixels, before the app-wide text scale), weight, letter spacing (pixels), line
/// height (a factor; 0 = the font's own) and colour of one text style.
struct TextStyleSpec {
    qreal pixelSize = 14;
    int weight = QFont::Normal;
    qreal letterSpacing = 0;
    qreal lineHeight = 0;
    QColor colour;
};

/// One complete look of the application, light or dark, built from the scheme colours. The
/// theme service keeps one per brightness and installs the one in use app-wide.
struct AppTheme {
    bool isDark = false;
    QColor primary;
    QColor secondary;
    QColor error;
    QColor surface;
    QColor onSurface;
    QColor scaffoldBackground;
    QColor cardColor;
    QColor cardBorder;
    QColor divider;
    QColor appBarForeground;
    QColor mainText;
    QColor secondaryText;

    // Component shapes shared by both brightnesses.
    static constexpr qreal buttonRadius = 16;
    static constexpr int buttonPaddingH = 24;
    static constexpr int buttonPaddingV = 12;
    static constexpr qreal cardRadius = 24;
    static constexpr qreal cardBorderWidth = 1;

    static AppTheme build(bool isDark, const QColor &primary, const QColor &secondary);

    TextStyleSpec textStyle(AppTextStyle style) const;
    /// Raised-button label: 16, weight 600, letter spacing 0.5.
    TextStyleSpec buttonLabelStyle() const;
    /// App-bar title: 18, weight 700, letter spacing -0.5, centred.
    TextStyleSpec appBarTitleStyle() const;
    /// A font for `style` with the theme's family list, scaled by the app-wide text scale.
    QFont font(const TextStyleSpec &style) const;
    QFont font(AppTextStyle style) const { return font(textStyle(style)); }

    /// The palette installed app-wide: page background as Window, main text as WindowText and
    /// Text, cards as Base, the primary colour as Highlight.
    QPalette palette() const;

    /// The family list of every text style (AppFont::families).
    static QStringList fontFamilies();
};
