#pragma once

#include "design/icons.h"

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>

class QPainter;

/// Paints the icons of the two embedded icon fonts (Material Icons rounded, and the community
/// set for "mdi-" names). An icon fills a square: its font's 24-unit design box is scaled to the
/// square's side, so a 24 px icon lands on whole pixels. Pixmaps are cached per size, colour and
/// device pixel ratio; GUI thread only.
class AppIcon {
public:
    /// Paints `icon` centred in `box` (the smaller side is its size) in `colour`. A plain painter
    /// gets the cached pixmap; a scaled or rotated one gets the outline, so posters stay sharp.
    static void paint(QPainter &painter, IconName icon, const QRectF &box, const QColor &colour);

    /// `icon` as a `size` × `size` (logical) pixmap at `devicePixelRatio`, transparent around it.
    static QPixmap pixmap(IconName icon, qreal size, const QColor &colour, qreal devicePixelRatio = 1.0);

    /// `icon` as a QIcon for buttons; black unless `colour` is given (buttons that tint their icon
    /// keep the shape and replace the colour).
    static QIcon icon(IconName icon, const QColor &colour = Qt::black);

    /// The outline of `icon` in a `size` × `size` square at the origin; empty when the font has
    /// no such glyph.
    static QPainterPath outline(IconName icon, qreal size);

    /// The family the font of `font` registers under (for tests and text that mixes icons). The
    /// first call registers it with the font database; painting never needs to.
    static QString family(IconFont font);
};
