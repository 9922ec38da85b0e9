#pragma once

#include <QColor>

/// Colours that carry meaning on the alphabet pages: vowels brown on pink, consonants dark blue
/// on light blue, and the two form sections.
namespace AlphabetPalette {
inline QColor vowelBackground()
{
    return QColor(0xFF, 0xB3, 0xB3);
}
inline QColor vowelText()
{
    return QColor(0x8B, 0x45, 0x13);
}
inline QColor consonantBackground()
{
    return QColor(0xB3, 0xD9, 0xFF);
}
inline QColor consonantText()
{
    return QColor(0x1E, 0x3A, 0x8A);
}
inline QColor printBackground()
{
    return QColor(0xE8, 0xD5, 0xFF);
}
inline QColor printText()
{
    return QColor(0x6B, 0x46, 0xC1);
}
inline QColor handBackground()
{
    return QColor(0xFE, 0xF3, 0xC7);
}
inline QColor handText()
{
    return QColor(0xD9, 0x77, 0x06);
}
inline QColor statBlue()
{
    return QColor(0x21, 0x96, 0xF3);
}
inline QColor statPink()
{
    return QColor(0xE9, 0x1E, 0x63);
}
inline QColor statGreen()
{
    return QColor(0x4C, 0xAF, 0x50);
}
inline QColor statOrange()
{
    return QColor(0xFF, 0x98, 0x00);
}
inline QColor grey()
{
    return QColor(0x9E, 0x9E, 0x9E);
}
inline QColor white()
{
    return QColor(0xFF, 0xFF, 0xFF);
}
inline QColor black()
{
    return QColor(0x21, 0x21, 0x21);
}
} // namespace AlphabetPalette
