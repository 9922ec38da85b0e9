#pragma once

#include <QColor>

// Fixed category colours of custom wordbooks.
namespace CustomWordbookPalette {
inline QColor daily()
{
    return QColor(0xFF10B981);
}
inline QColor business()
{
    return QColor(0xFF8B5CF6);
}
inline QColor academic()
{
    return QColor(0xFF3B82F6);
}
inline QColor travel()
{
    return QColor(0xFFF59E0B);
}
inline QColor other()
{
    return QColor(0xFF94A3B8);
}
} // namespace CustomWordbookPalette
