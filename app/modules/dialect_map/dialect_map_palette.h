#pragma once

#include <QColor>

/// The dialect map page is dark in both themes: the browser takes over in a moment.
namespace DialectMapPalette {
inline QColor background()
{
    return QColor::fromRgb(0x000000);
}
inline QColor title()
{
    return QColor::fromRgb(0xFFFFFF);
}
inline QColor note()
{
    return QColor::fromRgba(0xB3FFFFFF);
}
inline QColor accent()
{
    return QColor::fromRgb(0x6C5CE7);
}
} // namespace DialectMapPalette
