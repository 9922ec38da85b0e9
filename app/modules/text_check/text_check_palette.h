#pragma once

#include "design/palette.h"

#include <QColor>

/// The colours of the text check that carry meaning: score bands, error kinds, the counter over
/// its limit. The same in both themes.
namespace TextCheckPalette {

/// 90 and more green, 80 light green, 70 amber, 60 orange, else red (not a number too).
inline QColor scoreBand(double score)
{
    if (score >= 90)
        return QColor::fromRgba(Palette::green500);
    if (score >= 80)
        return QColor::fromRgba(Palette::lightGreen500);
    if (score >= 70)
        return QColor::fromRgba(Palette::amber500);
    if (score >= 60)
        return QColor::fromRgba(Palette::orange500);
    return QColor::fromRgba(Palette::red500);
}

inline QColor grammar()
{
    return QColor::fromRgba(Palette::red500);
}
inline QColor spelling()
{
    return QColor::fromRgba(Palette::orange500);
}
inline QColor otherKind()
{
    return QColor::fromRgba(Palette::grey500);
}
inline QColor correction()
{
    return QColor::fromRgba(Palette::green500);
}
/// The counter over the limit and the error badge.
inline QColor alert()
{
    return QColor::fromRgba(0xFFEF4444);
}
/// `colour` at `alpha` (0–1): the light tints behind chips, tiles and bars.
inline QColor tint(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace TextCheckPalette
