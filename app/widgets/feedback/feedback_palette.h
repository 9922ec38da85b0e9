/*
 * Gives the feedback widgets their colours as plain functions of a shade or a theme flag. Nothing
 * is stored, so a caller that paints has to pass the current mode each time.
 */
#pragma once

#include "design/palette.h"

#include <QColor>

/// The fixed colours of the feedback sheets (Material grey shades; light / dark pairs).
namespace FeedbackPalette {

// Shades without a case fall back to grey500: grey(500) gets it by that route, and so would
// grey(800).
inline QColor grey(int shade)
{
    switch (shade) {
    case 50:
        return QColor(Palette::grey50);
    case 100:
        return QColor(Palette::grey100);
    case 200:
        return QColor(Palette::grey200);
    case 300:
        return QColor(Palette::grey300);
    case 400:
        return QColor(Palette::grey400);
    case 600:
        return QColor(Palette::grey600);
    case 700:
        return QColor(Palette::grey700);
    default:
        return QColor(Palette::grey500);
    }
}

inline QColor sheetBackground(bool dark)
{
    return dark ? QColor(Palette::darkCard) : QColor(Qt::white);
}
inline QColor heading(bool dark)
{
    return dark ? QColor(Qt::white) : QColor(Palette::midnightBlue);
}
inline QColor subtle(bool dark) { return dark ? grey(400) : grey(600); }

// Replaces the colour's alpha instead of scaling it; opacity runs from 0 to 1.
inline QColor alpha(QColor colour, qreal opacity)
{
    colour.setAlphaF(opacity);
    return colour;
}

constexpr QRgb wordAccent = Palette::orange500;
constexpr QRgb wordbookAccent = Palette::flatPurple;

} // namespace FeedbackPalette
