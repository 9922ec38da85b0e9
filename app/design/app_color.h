#pragma once

#include "design/palette.h"

#include <QColor>

/// The application's fixed palette, the same in light and dark mode (ARGB values).
struct AppColorPalette {
    QColor accent = QColor(Palette::accent); ///< switch thumbs, selected radios, tag text (tag background at 0.2)
    QColor accentAlt = QColor(Palette::accent); ///< second accent slot
    QColor pageBackground = QColor(Palette::pageGrey); ///< page background, skeleton base
    QColor accentTint = QColor::fromRgba(0xFFEEEDFB);
    QColor hintText = QColor::fromRgba(0xFFDBDCDD);       ///< faint text (version line)
    QColor lavenderGrey = QColor::fromRgba(0xFFCCCCDA);
    QColor iconDark = QColor::fromRgba(0xFF4C4C48);
    QColor lightGrey = QColor::fromRgba(0xFFF5F5F5);
    QColor mask = QColor::fromRgba(0x90000000);           ///< translucent black behind loading indicators
    QColor textDark = QColor(Palette::textDark);
    QColor green = QColor(Palette::accentGreen); ///< green buttons
    QColor white = QColor::fromRgba(0xFFFFFFFF);
};

/// Fixed palette plus four colours that follow the theme service's dark flag. Without a theme
/// service they answer in light mode.
class AppColor {
public:
    /// One shared palette, made on first use.
    static const AppColorPalette &colors();

    static QColor getThemeTextColor();          ///< white / 0xFF2D3436
    static QColor getThemeSecondaryTextColor(); ///< white at 0.7 / 0xFF757575
    static QColor getThemeCardColor();          ///< 0xFF3A3A4E / white
    static QColor getThemeBorderColor();        ///< white at 0.2 / 0xFFE0E0E0
};
