#pragma once

#include "design/contrast.h"
#include "design/design_tokens.h"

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

/// A fill and the text drawn on it.
struct Tones {
    QColor background;
    QColor text;
};

/// `light` in light mode. In dark mode the pastel fill would glare on the dark page: the card
/// takes the theme's card colour faintly tinted with the pastel, and the pastel becomes the text.
inline Tones forTheme(const Tones &light, bool dark)
{
    if (!dark)
        return light;
    return { Contrast::over(withOpacity(light.background, 0.16), DesignTokens::cardColor(true)), light.background };
}

/// A letter card's colours by the letter's kind.
inline Tones letterTones(bool vowel, bool dark)
{
    return forTheme(
        vowel ? Tones{ vowelBackground(), vowelText() } : Tones{ consonantBackground(), consonantText() }, dark);
}
inline Tones printTones(bool dark)
{
    return forTheme({ printBackground(), printText() }, dark);
}
inline Tones handTones(bool dark)
{
    return forTheme({ handBackground(), handText() }, dark);
}
} // namespace AlphabetPalette
