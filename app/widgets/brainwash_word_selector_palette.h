/*
 * Gives the word chooser's colours, with the theme passed in by the caller where it matters.
 */
#pragma once

#include "design/design_tokens.h"

#include <QColor>

/// Colours of the brainwash word chooser, by theme.
namespace BrainwashSelectorPalette {
inline QColor sheet(bool dark)
{
    return DesignTokens::cardColor(dark);
}
inline QColor grey()
{
    return QColor(0x9E, 0x9E, 0x9E);
}
inline QColor rowFill(bool dark)
{
    // Alpha is out of 255, so these are faint tints of about 4 % and 2 %.
    return dark ? QColor(255, 255, 255, 10) : QColor(0, 0, 0, 6);
}
inline QColor rowBorder(bool dark)
{
    return dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 15);
}
inline QColor check()
{
    return QColor(255, 255, 255);
}
} // namespace BrainwashSelectorPalette
