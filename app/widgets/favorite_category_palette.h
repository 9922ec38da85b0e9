#pragma once

#include "design/design_tokens.h"

#include <QColor>

/// Colours of the favourite category picker in one theme mode. Primary and secondary are the
/// scheme's, read when the palette is made.
struct FavoriteCategoryPalette {
    QColor primary;
    QColor secondary;
    QColor frame;
    QColor title;
    QColor cancelText;
    QColor rowFill;
    QColor tileFill;
    QColor tileIcon;
    QColor name;
    QColor description;
    QColor badgeText;
    QColor badgeFill;
    QColor radio;
    QColor onPrimary;

    static FavoriteCategoryPalette forMode(bool isDark)
    {
        // Material grey shades 100, 200, 400, 600, 800 and 850.
        const QColor grey100 = QColor::fromRgba(0xFFF5F5F5);
        const QColor grey200 = QColor::fromRgba(0xFFEEEEEE);
        const QColor grey400 = QColor::fromRgba(0xFFBDBDBD);
        const QColor grey600 = QColor::fromRgba(0xFF757575);
        const QColor grey800 = QColor::fromRgba(0xFF424242);
        const QColor grey850 = QColor::fromRgba(0xFF303030);
        FavoriteCategoryPalette p;
        p.primary = DesignTokens::primary();
        p.secondary = DesignTokens::secondary();
        p.frame = isDark ? QColor::fromRgba(0xFF1E293B) : QColor(Qt::white);
        p.title = isDark ? QColor(Qt::white) : QColor::fromRgba(0xFF1E293B);
        p.cancelText = isDark ? grey400 : grey600;
        p.rowFill = isDark ? grey850 : grey100;
        p.tileFill = isDark ? grey800 : grey200;
        p.tileIcon = isDark ? grey400 : grey600;
        p.name = isDark ? QColor(Qt::white) : QColor::fromRgba(0xFF1E293B);
        p.description = isDark ? grey400 : grey600;
        p.badgeText = isDark ? grey400 : grey600;
        p.badgeFill = isDark ? grey800 : grey200;
        p.radio = isDark ? grey600 : grey400;
        p.onPrimary = Qt::white;
        return p;
    }
};
