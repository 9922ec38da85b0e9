#pragma once

#include "design/contrast.h"

#include <QColor>
#include <QRgb>

#include <algorithm>
#include <cmath>

/// The reader's page colours: its defaults and the background choices of the settings panel.
namespace EpubReaderPalette {

inline constexpr QRgb defaultText = 0xFF424242;
inline constexpr QRgb defaultBackground = 0xFFF5F5DC;
/// The text colour the view shows before the stored settings are read.
inline QColor initialText()
{
    return QColor(0, 0, 0, 222);
}

inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb beige = 0xFFF5F5DC;
inline constexpr QRgb eyeCare = 0xFFC7EDCC;
inline constexpr QRgb night = 0xFF1E1E1E;

/// The text on a dark background when the learner chose no text colour.
inline constexpr QRgb nightText = 0xFFE0E0E0;
/// WCAG's least contrast for body text.
inline constexpr double minimumContrast = Contrast::minimumText;

/// WCAG relative luminance of an opaque colour.
inline double luminance(const QColor &c)
{
    return Contrast::luminance(c);
}

/// `c` drawn over the opaque `under`.
inline QColor over(const QColor &c, const QColor &under)
{
    return Contrast::over(c, under);
}

/// WCAG contrast ratio of `text` (over `background`) and `background`.
inline double contrast(const QColor &text, const QColor &background)
{
    return Contrast::ratio(text, background);
}

/// Whether light text reads better than dark text on `background`.
inline bool isDarkBackground(const QColor &background)
{
    return contrast(Qt::white, background) > contrast(Qt::black, background);
}

/// The colour the page's text is drawn in: the learner's `chosen` colour while it reads at least
/// 4.5 : 1 on `background`; else (and for the untouched default on a dark background) a light or
/// dark text, whichever reads better.
inline QColor readableText(const QColor &chosen, const QColor &background)
{
    const QColor light = QColor::fromRgba(nightText);
    const QColor dark = QColor::fromRgba(defaultText);
    const bool darkBackground = isDarkBackground(background);
    QColor text = chosen;
    if (chosen.rgba() == defaultText && darkBackground)
        text = light;
    if (contrast(text, background) >= minimumContrast)
        return text;
    for (const QColor &candidate :
        { darkBackground ? light : dark, darkBackground ? QColor(Qt::white) : QColor(Qt::black) })
        if (contrast(candidate, background) >= minimumContrast)
            return candidate;
    return contrast(Qt::white, background) > contrast(Qt::black, background) ? QColor(Qt::white) : QColor(Qt::black);
}

/// A note drawn without a colour of its own.
inline constexpr QRgb noteDefault = 0xFFFFEB3B;
/// The passage being read aloud.
inline constexpr QRgb readAloud = 0xFF2196F3;
/// The selection on a page.
inline constexpr QRgb selection = 0x663B82F6;
/// The note editor's nine choices, the default first.
inline constexpr QRgb noteColors[]
    = { 0xFFFFEB3B, 0xFFFF9800, 0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF2196F3, 0xFF00BCD4, 0xFF4CAF50, 0xFFCDDC39 };

// The tool sheets.
inline constexpr QRgb lookUpGreen = 0xFF10B981;
inline constexpr QRgb speakAmber = 0xFFF59E0B;
inline constexpr QRgb cacheBlue = 0xFF3B82F6;
inline constexpr QRgb sourceDark = 0xFF0F172A;
inline constexpr QRgb sourceLight = 0xFFF8FAFC;

} // namespace EpubReaderPalette
