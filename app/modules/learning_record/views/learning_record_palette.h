#pragma once

#include "design/design_tokens.h"

#include <QColor>

/// Colours of the learning record's screens that carry a meaning; the rest come from the tokens.
namespace LearningRecordPalette {
inline QColor tint(const QColor &base, qreal alpha)
{
    QColor c = base;
    c.setAlphaF(float(alpha));
    return c;
}
/// Mastered words, the "已掌握" chip.
inline QColor masteredGreen()
{
    return QColor(0x4C, 0xAF, 0x50);
}
/// Words still being learned, the "需复习" chip.
inline QColor learningOrange()
{
    return QColor(0xFF, 0x98, 0x00);
}
/// The pager's mastery bar of a mastered word.
inline QColor emerald()
{
    return QColor(0x10, 0xB9, 0x81);
}
/// The pager's stage badge of a word still being learned.
inline QColor amber()
{
    return QColor(0xF5, 0x9E, 0x0B);
}
/// The example section and its translation box.
inline QColor exampleBlue()
{
    return QColor(0x3B, 0x82, 0xF6);
}
inline QColor grey()
{
    return QColor(0x9E, 0x9E, 0x9E);
}
inline QColor onFill()
{
    return QColor(255, 255, 255);
}
inline QColor cardBorder(bool dark)
{
    return dark ? QColor(255, 255, 255, 20) : QColor(0xE2, 0xE8, 0xF0);
}
inline QColor chipFill(bool dark)
{
    return dark ? QColor(255, 255, 255, 15) : QColor(255, 255, 255, 230);
}
/// The cards' surface: a dark slate card in dark mode, white otherwise.
inline QColor card(bool dark)
{
    return DesignTokens::cardColor(dark);
}
} // namespace LearningRecordPalette
