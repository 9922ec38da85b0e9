#pragma once

#include <QColor>

/// The statistics screens' fixed colours.
namespace StatisticsPalette {
inline QColor gold()
{
    return QColor(0xFF, 0xD7, 0x00);
}
inline QColor silver()
{
    return QColor(0xC0, 0xC0, 0xC0);
}
inline QColor bronze()
{
    return QColor(0xCD, 0x7F, 0x32);
}
inline QColor goldLight()
{
    return QColor(0xFF, 0xE5, 0x7F);
}
inline QColor violet()
{
    return QColor(0x6C, 0x5C, 0xE7);
}
inline QColor fire()
{
    return QColor(0xFF, 0x70, 0x43);
}
inline QColor todayGreen()
{
    return QColor(0x00, 0xB8, 0x94);
}
inline QColor reviewOrange()
{
    return QColor(0xFF, 0xA5, 0x02);
}
/// A rise, a shared milestone, a learned day.
inline QColor successGreen()
{
    return QColor(0x10, 0xB9, 0x81);
}
inline QColor dialogFill(bool dark)
{
    return dark ? QColor(0x2A, 0x2A, 0x2E) : QColor(0xFF, 0xFF, 0xFF);
}
inline QColor white()
{
    return QColor(0xFF, 0xFF, 0xFF);
}
/// The soft drop shadow under a white glyph.
inline QColor glyphShadow()
{
    return QColor(0x00, 0x00, 0x00, 0x40);
}
/// The time-slot bar's track: white at 15 % in dark mode, grey (#9E9E9E) at 15 % otherwise.
inline QColor timeSlotTrack(bool dark)
{
    return dark ? QColor(0xFF, 0xFF, 0xFF, 38) : QColor(0x9E, 0x9E, 0x9E, 38);
}
inline QColor navy()
{
    return QColor(0x1E, 0x29, 0x3B);
}
inline QColor slate()
{
    return QColor(0x64, 0x74, 0x8B);
}
inline QColor lightSlate()
{
    return QColor(0x94, 0xA3, 0xB8);
}
inline QColor emptyCell(bool dark)
{
    return dark ? QColor(0x33, 0x41, 0x55) : QColor(0xE2, 0xE8, 0xF0);
}
/// The glass cards' translucent fill: #2A2A3E or white, at 75%.
inline QColor glassFill(bool dark)
{
    return dark ? QColor(0x2A, 0x2A, 0x3E, 0xBF) : QColor(0xFF, 0xFF, 0xFF, 0xBF);
}
inline QColor glassBorder(bool dark)
{
    return dark ? QColor(0xFF, 0xFF, 0xFF, 0x1A) : QColor(0xFF, 0xFF, 0xFF, 0x99);
}
/// The white sheen across a glass card, at its top-left corner.
inline QColor glassSheen(bool dark)
{
    return dark ? QColor(0xFF, 0xFF, 0xFF, 0x14) : QColor(0xFF, 0xFF, 0xFF, 0x66);
}
/// The glass cards' one soft shadow: black in dark mode, a faint violet in light mode.
inline QColor glassShadow(bool dark)
{
    return dark ? QColor(0x00, 0x00, 0x00, 0x4D) : QColor(0x6C, 0x5C, 0xE7, 0x1A);
}
/// A fall, and weak words.
inline QColor fallRed()
{
    return QColor(0xEF, 0x44, 0x44);
}
inline QColor audioPurple()
{
    return QColor(0x9C, 0x27, 0xB0);
}
inline QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}
} // namespace StatisticsPalette
