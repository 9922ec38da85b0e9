#pragma once

#include "design/palette.h"

#include <QColor>

/// The translate screen's fixed colours: the grammar card's meaning colours and the grey of the
/// translate button while it cannot be used. The same in both themes.
namespace TranslatePalette {

/// A correction in the grammar card.
inline QColor correction()
{
    return QColor::fromRgba(0xFF10B981);
}
/// The suggestions' bulb and dots.
inline QColor suggestion()
{
    return QColor::fromRgba(Palette::amber500);
}
inline QColor grammarError()
{
    return QColor::fromRgba(Palette::red500);
}
inline QColor spellingError()
{
    return QColor::fromRgba(Palette::orange500);
}
/// The word counter over its limit.
inline QColor overLimit()
{
    return QColor::fromRgba(Palette::red500);
}
/// The disabled button's gradient, light and dark ends.
inline QColor idleStart(bool dark)
{
    return QColor::fromRgba(dark ? Palette::grey700 : Palette::grey400);
}
inline QColor idleEnd(bool dark)
{
    return QColor::fromRgba(dark ? Palette::grey800 : Palette::grey500);
}

} // namespace TranslatePalette
