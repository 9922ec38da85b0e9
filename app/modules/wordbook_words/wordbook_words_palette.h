#pragma once

#include "design/design_tokens.h"

#include <QColor>
#include <QString>

/// Colours of the word list, the quick review and the export dialogs.
namespace WordbookWordsPalette {
inline QColor tint(const QColor &base, qreal alpha)
{
    QColor c = base;
    c.setAlphaF(float(alpha));
    return c;
}
inline QColor onFill()
{
    return QColor(0xFF, 0xFF, 0xFF);
}
inline QColor green()
{
    return QColor(0x22, 0xC5, 0x5E);
}
inline QColor blue()
{
    return QColor(0x21, 0x96, 0xF3);
}
inline QColor grey()
{
    return QColor(0x9E, 0x9E, 0x9E);
}
inline QColor red()
{
    return QColor(0xF4, 0x43, 0x36);
}
inline QColor cardBorder(bool dark)
{
    return dark ? QColor(255, 255, 255, 24) : QColor(0xE2, 0xE8, 0xF0);
}
inline QColor softFill(bool dark)
{
    return dark ? QColor(255, 255, 255, 14) : QColor(0xF1, 0xF5, 0xF9);
}
/// The dimming behind the export preview: black at 60 %.
inline QColor previewBarrier()
{
    return QColor(0, 0, 0, 153);
}
inline QColor inactive(bool dark)
{
    return dark ? QColor(255, 255, 255, 40) : QColor(0xCB, 0xD5, 0xE1);
}

/// Difficulty colours: easy green, medium orange, hard red, anything else grey.
inline QColor difficultyColor(const QString &difficulty)
{
    const QString d = difficulty.toLower();
    if (d == QStringLiteral("easy") || d == QStringLiteral("初级"))
        return QColor(0xFF4CAF50);
    if (d == QStringLiteral("medium") || d == QStringLiteral("中级"))
        return QColor(0xFFFF9800);
    if (d == QStringLiteral("hard") || d == QStringLiteral("高级"))
        return QColor(0xFFF44336);
    return QColor(0xFF9E9E9E);
}
} // namespace WordbookWordsPalette
