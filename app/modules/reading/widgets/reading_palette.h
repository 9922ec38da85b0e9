#pragma once

#include "base/bean/article_model.h"

#include <QColor>

/// The fixed colours of the reading screens: the level colours carry meaning (green beginner,
/// orange intermediate, red advanced, grey all) and stay the same in both themes.
namespace ReadingPalette {

inline QColor difficultyColor(ArticleDifficulty difficulty)
{
    switch (difficulty) {
    case ArticleDifficulty::beginner:
        return QColor(0xFF4CAF50);
    case ArticleDifficulty::intermediate:
        return QColor(0xFFFF9800);
    case ArticleDifficulty::advanced:
        return QColor(0xFFF44336);
    case ArticleDifficulty::all:
        break;
    }
    return QColor(0xFF9E9E9E);
}

/// The hero's difficulty chip: blue, a light cyan in dark mode.
inline QColor heroDifficultyColor(bool dark)
{
    return dark ? QColor(0xFF80DEEA) : QColor(0xFF2196F3);
}
/// Active read/stop buttons of the paragraph cards.
inline QColor activeRed()
{
    return QColor(0xFFEF5350);
}
inline QColor stopRed()
{
    return QColor(0xFFF44336);
}
/// The reader's dark paragraph background.
inline QColor darkParagraphBackground()
{
    return QColor(0xFF1C1C1E);
}
/// The reading controls' playing dot.
inline QColor playingGreen()
{
    return QColor(0xFF10B981);
}
/// The intensive player's text in light mode.
inline QColor slate()
{
    return QColor(0xFF2C3E50);
}
inline QColor white()
{
    return QColor(0xFFFFFFFF);
}
inline QColor black()
{
    return QColor(0xFF000000);
}
inline QColor grey(int shade)
{
    switch (shade) {
    case 100:
        return QColor(0xFFF5F5F5);
    case 200:
        return QColor(0xFFEEEEEE);
    case 300:
        return QColor(0xFFE0E0E0);
    case 400:
        return QColor(0xFFBDBDBD);
    case 600:
        return QColor(0xFF757575);
    case 700:
        return QColor(0xFF616161);
    case 800:
        return QColor(0xFF424242);
    default:
        return QColor(0xFF9E9E9E);
    }
}
/// The side panel's dark blue-grey.
inline QColor sidebarDark()
{
    return QColor(0xFF1E293B);
}

} // namespace ReadingPalette
