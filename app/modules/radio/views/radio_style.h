#pragma once

#include "design/design_tokens.h"
#include "design/icon_name.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "modules/radio/models/radio_station.h"

#include <QColor>

#include <algorithm>
#include <cmath>

/// Icons of the radio screens, by the names those screens give them (rows of the app's icon table).
namespace RadioIcons {
inline constexpr IconName newspaper = Icons::newspaper;
inline constexpr IconName sports_soccer = Icons::sports_soccer;
inline constexpr IconName museum = Icons::museum;
inline constexpr IconName bedtime = Icons::bedtime;
inline constexpr IconName nightlight = Icons::nightlight;
inline constexpr IconName nights_stay = Icons::nights_stay;
inline constexpr IconName public_off = Icons::public_off;
inline constexpr IconName list = Icons::list;
inline constexpr IconName sensors = Icons::sensors;
inline constexpr IconName access_alarm = Icons::access_alarm;
} // namespace RadioIcons

/// Colours and icons of the radio screens. The detail page has its own category colours.
namespace RadioStyle {

inline QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

/// The icon of a category on cards, chips and the mini player.
inline IconName categoryIcon(RadioCategory category)
{
    switch (category) {
    case RadioCategory::news:
        return RadioIcons::newspaper;
    case RadioCategory::music:
        return Icons::music_note;
    case RadioCategory::talk:
        return Icons::chat_bubble_outline;
    case RadioCategory::culture:
        return Icons::palette;
    case RadioCategory::sports:
        return RadioIcons::sports_soccer;
    case RadioCategory::other:
        break;
    }
    return Icons::radio;
}

/// The icon of a category on the detail page.
inline IconName detailIcon(RadioCategory category)
{
    switch (category) {
    case RadioCategory::talk:
        return Icons::mic;
    case RadioCategory::culture:
        return RadioIcons::museum;
    default:
        return categoryIcon(category);
    }
}

/// The detail page's category colours.
inline QColor detailColor(RadioCategory category)
{
    switch (category) {
    case RadioCategory::news:
        return QColor(0x21, 0x96, 0xF3);
    case RadioCategory::music:
        return QColor(0xF5, 0x00, 0x57);
    case RadioCategory::talk:
        return QColor(0xFF, 0x6B, 0x35);
    case RadioCategory::culture:
        return QColor(0x9C, 0x27, 0xB0);
    case RadioCategory::sports:
        return QColor(0x00, 0xC8, 0x53);
    case RadioCategory::other:
        break;
    }
    return DesignTokens::primary();
}

inline QColor favoriteRed()
{
    return QColor(0xF4, 0x43, 0x36);
}
inline QColor sheetSurface(bool dark)
{
    return dark ? QColor(0x1E, 0x1E, 0x2E) : QColor(Qt::white);
}
inline QColor dialogSurface(bool dark)
{
    return dark ? QColor(0x1E, 0x29, 0x3B) : QColor(Qt::white);
}
inline QColor mainText(bool dark)
{
    return dark ? QColor(Qt::white) : QColor(0x1F, 0x29, 0x37);
}
inline QColor subText(bool dark)
{
    return dark ? QColor(0xB0, 0xB8, 0xC4) : QColor(0x6B, 0x72, 0x80);
}
/// The radio's text colour `colour` is in the theme in use, as that colour of every theme; any
/// other colour stays as it is.
inline ThemeWatch::TokenColour textTokenOf(const QColor &colour)
{
    const bool dark = DesignTokens::isDark();
    if (colour == mainText(dark))
        return &mainText;
    if (colour == subText(dark))
        return &subText;
    return [colour](bool) { return colour; };
}
/// The clause boxes of the disclaimer: indigo, red, blue, orange, purple, green, deep orange.
inline QColor noticeColour(int section)
{
    static const QRgb colours[]
        = { 0xFF3F51B5, 0xFFF44336, 0xFF2196F3, 0xFFFF9800, 0xFF9C27B0, 0xFF4CAF50, 0xFFFF5722 };
    return QColor::fromRgba(colours[std::clamp(section, 0, 6)]);
}
/// White or black at `alpha` (tints, glows and shadows over any surface).
inline QColor white(qreal alpha = 1.0)
{
    return withAlpha(QColor(Qt::white), alpha);
}
inline QColor black(qreal alpha = 1.0)
{
    return withAlpha(QColor(Qt::black), alpha);
}
/// The 60 % scrim under the radio's sheets.
inline QColor sheetBarrier()
{
    return black(0.6);
}
/// The detail page's own dark surfaces: page base, cover, the "STEREO" green.
inline QColor detailBase()
{
    return QColor::fromRgb(0x121212);
}
inline QColor detailCover()
{
    return QColor::fromRgb(0x222222);
}
inline QColor stereoGreen()
{
    return QColor::fromRgb(0x4CAF50);
}
/// A failure on the detail page's dark ground: a light red that stays readable over black.
inline QColor failureText()
{
    return QColor::fromRgb(0xFF8A80);
}
/// The card's glass under its tint.
inline QColor cardGlass(bool dark)
{
    return dark ? withAlpha(QColor::fromRgb(0x1E293B), 0.78) : white(0.84);
}
inline QColor grey()
{
    return QColor(0x9E, 0x9E, 0x9E);
}

/// The dial label of a card at `index` of the list shown: 88.0 to 107.9, 0.7 apart.
inline QString dialFrequency(int index)
{
    double value = std::fmod(index * 0.7, 20.0);
    if (value < 0)
        value += 20.0;
    return QString::number(88.0 + value, 'f', 1) + QStringLiteral(" MHz");
}

} // namespace RadioStyle
