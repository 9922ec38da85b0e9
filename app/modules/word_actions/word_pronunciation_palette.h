/*
 * Supplies the colours of the recordings views as small stateless functions: a few base tones with
 * an adjustable opacity, and on top of them one function per drawn part that picks its dark or
 * light variant. Each call builds a fresh colour, so a view has to ask again after a theme change.
 */
#pragma once

#include "design/design_tokens.h"

#include <QColor>

/// Colours of the users' recordings views, by theme.
namespace WordPronunciationPalette {
// Replaces the opacity, it does not multiply it: a colour at 0.5 passed with 0.5 stays at 0.5, not
// 0.25. `alpha` runs from 0 to 1, and the caller's colour is untouched because `c` is a copy.
inline QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}
inline QColor white(qreal alpha = 1.0)
{
    return withAlpha(QColor(255, 255, 255), alpha);
}
inline QColor black(qreal alpha = 1.0)
{
    return withAlpha(QColor(0, 0, 0), alpha);
}
inline QColor grey50()
{
    return QColor(0xFA, 0xFA, 0xFA);
}
inline QColor grey400()
{
    return QColor(0xBD, 0xBD, 0xBD);
}
inline QColor grey500()
{
    return QColor(0x9E, 0x9E, 0x9E);
}
inline QColor grey600()
{
    return QColor(0x75, 0x75, 0x75);
}
inline QColor primary(qreal alpha = 1.0)
{
    return withAlpha(DesignTokens::primary(), alpha);
}
inline QColor recordingRed(qreal alpha = 1.0)
{
    return withAlpha(QColor(0xEF, 0x44, 0x44), alpha);
}

// In the dark the tab is the theme's card, and the rows and bars on it are lighter layers of it.
inline QColor card(bool dark)
{
    return dark ? DesignTokens::cardColor(true) : QColor(255, 255, 255);
}
inline QColor cardBorder(bool dark)
{
    return dark ? DesignTokens::cardBorder(true) : black(0.05);
}
inline QColor tabBarFill(bool dark)
{
    return dark ? white(0.08) : withAlpha(grey500(), 0.12);
}
inline QColor tabBarBorder(bool dark)
{
    return dark ? white(0.10) : primary(0.10);
}
inline QColor tabIdle(bool dark)
{
    return dark ? grey400() : grey600();
}
// The dark fill is translucent and the light one opaque, so only the dark row changes with
// whatever lies beneath it.
inline QColor itemFill(bool dark)
{
    return dark ? white(0.05) : grey50();
}
inline QColor itemBorder(bool dark)
{
    return dark ? white(0.05) : black(0.03);
}
inline QColor barFill(bool dark)
{
    return dark ? white(0.08) : QColor(255, 255, 255);
}
inline QColor barBorder(bool dark)
{
    return dark ? white(0.10) : black(0.05);
}
inline QColor waveIdle(bool dark)
{
    return dark ? grey500() : grey400();
}
inline QColor durationIdle(bool dark)
{
    return dark ? grey400() : grey500();
}
inline QColor title(bool dark)
{
    return dark ? white() : black(0.87);
}
inline QColor subtitle(bool dark)
{
    return dark ? white(0.70) : black(0.54);
}
inline QColor emptyCircle(bool dark)
{
    return dark ? white(0.05) : primary(0.05);
}
inline QColor emptyIcon(bool dark)
{
    return dark ? white(0.50) : primary(0.50);
}
inline QColor lockIcon(bool dark)
{
    return dark ? white(0.70) : primary();
}
// Mirrors loginButtonText: each is white where the other is black. Change them together, or the
// label vanishes into its button.
inline QColor loginButton(bool dark)
{
    return dark ? white() : black();
}
inline QColor loginButtonText(bool dark)
{
    return dark ? black() : white();
}
inline QColor dialog(bool dark)
{
    return dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(255, 255, 255);
}
// Painted over the dark dialog colour, whose red is 0x2C (44), white at 0.06 gives 44 * 0.94 + 255
// * 0.06, about 57: slightly lighter than its surroundings.
inline QColor wordBox(bool dark)
{
    return dark ? white(0.06) : primary(0.06);
}
inline QColor closeButton(bool dark)
{
    return dark ? white(0.10) : black(0.05);
}
inline QColor progressTrack(bool dark)
{
    return dark ? white(0.12) : black(0.08);
}
} // namespace WordPronunciationPalette
