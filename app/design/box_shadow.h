#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>

class QPainter;

/// One box shadow as a card carries it: colour, blur radius, offset and spread, all in logical
/// pixels. The blur follows the CSS meaning (the blurred edge is `blur` wide).
struct BoxShadow {
    QColor colour;
    qreal blur = 0;
    QPointF offset;
    qreal spread = 0;

    bool operator==(const BoxShadow &other) const = default;
};

/// Paints box shadows under rounded rectangles. Blurred masks are cached by size, radius and
/// blur, so repainting a list of cards costs a few image draws per shadow. A long shadow is kept
/// as the pixmap of a shorter shape and drawn with its repeated middle stretched back.
class BoxShadowPainter {
public:
    /// Paints `shadows` (in list order) for a rounded rectangle `rect` with corner `radius`. Paint
    /// the card itself afterwards; the shadow spreads outside `rect` by blur + spread + offset.
    static void paint(QPainter &painter, const QRectF &rect, qreal radius, const QList<BoxShadow> &shadows);
    /// The same from the pixmap of the whole shape, never cut: what `paint` must look like.
    static void paintWhole(QPainter &painter, const QRectF &rect, qreal radius, const QList<BoxShadow> &shadows);
    /// Drops the pixmaps kept for `shadows` under `rect` at `dpr`, for a card that is gone for good:
    /// a large one would otherwise stay in the pixmap cache with nothing left to draw it.
    static void forget(const QRectF &rect, qreal radius, const QList<BoxShadow> &shadows, qreal dpr);
    /// Whether a pixmap of `shadow` under `rect` at `dpr` is in the pixmap cache.
    static bool isKept(const QRectF &rect, qreal radius, const BoxShadow &shadow, qreal dpr);
    /// The device-pixel size of the pixmap kept for `shadow` under `rect`: the whole shadow's, or
    /// a small part of it for a long card.
    static QSize keptSize(const QRectF &rect, qreal radius, const BoxShadow &shadow, qreal dpr);
    /// How far shadows reach beyond the rectangle on each side: the margin a widget must leave
    /// around its card so the shadow is not clipped.
    static qreal reach(const QList<BoxShadow> &shadows);
};
