#pragma once

#include "design/design_tokens.h"

#include <QColor>

/// Colours of the tappable words and the pronunciation line, by theme.
namespace WordActionsPalette {
/// A word without a colour of its own: white in dark mode, black at 87 % in light mode.
inline QColor plainWord(bool dark)
{
    return dark ? QColor(255, 255, 255) : QColor(0, 0, 0, 222);
}
inline QColor underlineFallback()
{
    return QColor(0x9E, 0x9E, 0x9E);
}
inline QColor pronunciation(bool dark, qreal opacity)
{
    QColor c = DesignTokens::mainText(dark);
    c.setAlphaF(float(opacity));
    return c;
}
} // namespace WordActionsPalette
