#pragma once

#include <QColor>
#include <QString>

// Fixed colours of custom wordbooks: categories, the card's chips and the search and manage pages.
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
/// The card's word-count chip and the sheet's icon tiles.
inline QColor violet()
{
    return QColor(0xFF6C5CE7);
}
inline QColor learnBlue()
{
    return QColor(0xFF2196F3);
}
inline QColor publicGreen()
{
    return QColor(0xFF43A047);
}
inline QColor privateOrange()
{
    return QColor(0xFFFB8C00);
}
/// Chip colour of a difficulty, by its exact text.
inline QColor difficulty(const QString &text)
{
    if (text == QStringLiteral("初级"))
        return QColor(0xFF27AE60);
    if (text == QStringLiteral("中级"))
        return QColor(0xFFE67E22);
    if (text == QStringLiteral("高级"))
        return QColor(0xFFE74C3C);
    return QColor(0xFF95A5A6);
}
/// The "no English" hint of the word search.
inline QColor amber()
{
    return QColor(0xFFF59E0B);
}
inline QColor danger()
{
    return QColor(0xFFEF4444);
}
inline QColor onFill()
{
    return QColor(0xFFFFFFFF);
}
inline QColor grey()
{
    return QColor(0xFF9E9E9E);
}
inline QColor previewOrange()
{
    return QColor(0xFFFF9800);
}
inline QColor previewBlue()
{
    return QColor(0xFF2196F3);
}
inline QColor statPurple()
{
    return QColor(0xFF9C27B0);
}
/// `base` at `alpha` (0..1).
inline QColor tint(QColor base, qreal alpha)
{
    base.setAlphaF(float(alpha));
    return base;
}
} // namespace CustomWordbookPalette
