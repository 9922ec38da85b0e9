#pragma once

#include "design/design_tokens.h"

#include <QColor>

/// Colours of the dictation screens that carry a meaning.
namespace ListeningPalette {
inline QColor tint(const QColor &base, qreal alpha)
{
    QColor c = base;
    c.setAlphaF(float(alpha));
    return c;
}
/// Right answers.
inline QColor success()
{
    return QColor(0x10, 0xB9, 0x81);
}
/// Wrong answers and the delete button.
inline QColor danger()
{
    return QColor(0xEF, 0x44, 0x44);
}
/// The running accuracy.
inline QColor accuracyOrange()
{
    return QColor(0xFF, 0x98, 0x00);
}
inline QColor onFill()
{
    return QColor(255, 255, 255);
}
inline QColor border(bool dark)
{
    return dark ? QColor(255, 255, 255, 25) : QColor(0xE2, 0xE8, 0xF0);
}
inline QColor faint(bool dark)
{
    return dark ? QColor(255, 255, 255, 12) : QColor(0xF1, 0xF5, 0xF9);
}
} // namespace ListeningPalette
