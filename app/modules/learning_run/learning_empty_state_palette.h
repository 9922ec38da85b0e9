#pragma once

#include <QColor>

/// The fixed colours of the learning empty state.
namespace EmptyStatePalette {
inline QColor coral()
{
    return QColor::fromRgba(0xFFFF6B6B);
}
inline QColor teal()
{
    return QColor::fromRgba(0xFF14B8A6);
}
inline QColor white()
{
    return QColor::fromRgba(0xFFFFFFFF);
}
inline QColor lightCard()
{
    return QColor::fromRgba(0xE6FFFFFF);
}
inline QColor darkCard()
{
    return QColor::fromRgba(0xB31E293B);
}
inline QColor lightShadow()
{
    return QColor::fromRgba(0x14000000);
}
} // namespace EmptyStatePalette
