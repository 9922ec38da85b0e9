/*
 * Supplies the hub's fixed colours through small inline functions, each returning a QColor by
 * value, so there is no shared state and calls may come in any order. A rule category maps to a
 * whole set of matching shades, while the other functions give one colour each. Gradients come as
 * From and To pairs that are meant to be used together.
 */
#pragma once

#include "modules/pronunciation/models/pronunciation_models.h"

#include <QColor>

/// Colours that carry meaning in the pronunciation hub: rule categories, hard and soft
/// syllables, right and wrong answers, and the hub's accent gradient.
namespace PronunciationPalette {
// The shades of one category; from and to are the two ends of a gradient fill, in that order.
struct CategoryColours {
    QColor accent;
    QColor text;
    QColor darkText;
    QColor from;
    QColor to;
    QColor darkCard;
};
inline CategoryColours category(RuleCategory c)
{
    switch (c) {
    case RuleCategory::advanced:
        return { QColor(0x4C, 0xAF, 0x50), QColor(0x2E, 0x7D, 0x32), QColor(0x81, 0xC7, 0x84), QColor(0xE8, 0xF5, 0xE8),
            QColor(0xC8, 0xE6, 0xC9), QColor(0x1A, 0x2E, 0x1A) };
    case RuleCategory::special:
        return { QColor(0xFF, 0x98, 0x00), QColor(0xF5, 0x7C, 0x00), QColor(0xFF, 0xB7, 0x4D), QColor(0xFF, 0xF3, 0xE0),
            QColor(0xFF, 0xE0, 0xB2), QColor(0x2A, 0x1E, 0x0F) };
    // basic leaves the switch for the blue set below it, so a value outside the three enumerators
    // gets blue too and the function returns on every path.
    case RuleCategory::basic:
        break;
    }
    return { QColor(0x21, 0x96, 0xF3), QColor(0x19, 0x76, 0xD2), QColor(0x64, 0xB5, 0xF6), QColor(0xE3, 0xF2, 0xFD),
        QColor(0xBB, 0xDE, 0xFB), QColor(0x1E, 0x2A, 0x3A) };
}
inline QColor accentFrom()
{
    return QColor(0x66, 0x7E, 0xEA);
}
inline QColor accentTo()
{
    return QColor(0x76, 0x4B, 0xA2);
}
inline QColor correct()
{
    return QColor(0x4C, 0xAF, 0x50);
}
inline QColor correctDark()
{
    return QColor(0x2E, 0x7D, 0x32);
}
inline QColor wrong()
{
    return QColor(0xF4, 0x43, 0x36);
}
inline QColor ipaBlue()
{
    return QColor(0x21, 0x96, 0xF3);
}
inline QColor translationGreen()
{
    return QColor(0x38, 0x8E, 0x3C);
}
inline QColor lightbulb()
{
    return QColor(0xFF, 0x98, 0x00);
}
inline QColor grey()
{
    return QColor(0x9E, 0x9E, 0x9E);
}
inline QColor bannerLightFrom()
{
    return QColor(0x42, 0xA5, 0xF5);
}
inline QColor bannerLightTo()
{
    return QColor(0x15, 0x65, 0xC0);
}
inline QColor bannerDarkFrom()
{
    return QColor(0x3F, 0x51, 0xB5);
}
inline QColor bannerDarkTo()
{
    return QColor(0x00, 0xAC, 0xC1);
}
} // namespace PronunciationPalette
