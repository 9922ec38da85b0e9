/*
 * Turns a theme mode into the full set of colours the picker is painted with. A caller asks
 * forMode for a palette and reads its fields; FavoriteCategoryRow does so in each paint, so it
 * caches no colour and a theme switch shows with its next repaint.
 */
#pragma once

#include "design/design_tokens.h"
#include "design/palette.h"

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
    // Goes on top of primary, as for the folder icon of a selected row, and is white in both
    // modes.
    QColor onPrimary;

    // isDark chooses only between the white, slate and grey values; primary and secondary come
    // from DesignTokens whatever is passed.
    static FavoriteCategoryPalette forMode(bool isDark)
    {
        const QColor grey100(Palette::grey100);
        const QColor grey200(Palette::grey200);
        const QColor grey400(Palette::grey400);
        const QColor grey600(Palette::grey600);
        const QColor grey800(Palette::grey800);
        const QColor grey850(Palette::grey850);
        FavoriteCategoryPalette p;
        p.primary = DesignTokens::primary();
        p.secondary = DesignTokens::secondary();
        p.frame = isDark ? QColor(Palette::slate800) : QColor(Qt::white);
        p.title = isDark ? QColor(Qt::white) : QColor(Palette::slate800);
        p.cancelText = isDark ? grey400 : grey600;
        p.rowFill = isDark ? grey850 : grey100;
        p.tileFill = isDark ? grey800 : grey200;
        p.tileIcon = isDark ? grey400 : grey600;
        p.name = isDark ? QColor(Qt::white) : QColor(Palette::slate800);
        p.description = isDark ? grey400 : grey600;
        p.badgeText = isDark ? grey400 : grey600;
        p.badgeFill = isDark ? grey800 : grey200;
        p.radio = isDark ? grey600 : grey400;
        p.onPrimary = Qt::white;
        return p;
    }
};
