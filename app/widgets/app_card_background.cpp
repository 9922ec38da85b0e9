/*
 * Turns a dark flag and a gradient flag into a panel style and lays one optional child inside the
 * panel. The constructor applies the style once, and a theme change applies it again through the
 * same style function, so the two cannot drift apart.
 */
#include "widgets/app_card_background.h"

#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
#include "widgets/app_card_background_style.h"

#include <QVBoxLayout>

AppCardBackground::AppCardBackground(QWidget *child, bool dark, bool gradient, QMargins margin, QMargins padding,
                                     QWidget *parent)
    : RoundedPanel(parent)
{
    setPanelStyle(cardStyle(dark, gradient));
    // Its fills are translucent tints of no token pair, so the theme carry cannot move them.
    ThemeWatch::onThemeChanged(this, [this, gradient] {
        // The dark flag given to the constructor counts only until the first theme change; from
        // then on the current theme decides.
        RoundedPanel::Style style = cardStyle(DesignTokens::isDark(), gradient);
        setPanelStyle(style);
    });
    setOuterMargins(margin);
    auto *layout = new QVBoxLayout(this);
    // The layout spans the whole widget, so the outer margin is added to the padding: 16 outside
    // and 12 inside put the child 28 from the widget's edge.
    layout->setContentsMargins(margin + padding);
    if (child)
        layout->addWidget(child);
}

RoundedPanel::Style AppCardBackground::cardStyle(bool dark, bool gradient)
{
    auto c = [](QRgb rgb, qreal a) { return withOpacity(QColor::fromRgba(rgb), a); };
    Style style;
    style.radius = 20;
    style.borderWidth = 1;
    style.border = withOpacity(Qt::white, dark ? 0.08 : 0.6);
    if (gradient) {
        style.fill = dark ? diagonalGradient({ c(Palette::darkCard, 0.95), c(AppCardBackgroundStyle::darkMiddle, 0.9),
                         c(AppCardBackgroundStyle::darkViolet, 0.85) })
                          : diagonalGradient({ c(Palette::white, 0.95), c(AppCardBackgroundStyle::lightMiddle, 0.9),
                              c(AppCardBackgroundStyle::lightBlueTint, 0.85) });
    } else {
        style.fill = dark ? c(Palette::darkCard, 0.9) : c(Palette::white, 0.95);
    }
    style.shadows = {BoxShadow{withOpacity(Qt::black, dark ? 0.4 : 0.08), 25, {0, 10}, 2},
                     BoxShadow{withOpacity(Qt::white, dark ? 0.05 : 0.8), 1, {0, 1}, 0}};
    return style;
}
