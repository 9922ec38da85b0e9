#pragma once

#include <QColor>

// Fixed category colours of custom wordbooks.
namespace CustomWordbookPalette {
inline QColor daily()
{
    return QColor(0xFF3498DB);
}
inline QColor business()
{
    return QColor(0xFF9B59B6);
}
inline QColor academic()
{
    return QColor(0xFF34495E);
}
inline QColor travel()
{
    return QColor(0xFF16A085);
}
inline QColor other()
{
    return QColor(0xFF95A5A6);
}
} // namespace CustomWordbookPalette
