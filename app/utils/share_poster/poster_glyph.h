#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

/// The symbols the posters and page images draw, as simple vector shapes on a 24-unit grid.
enum class PosterGlyph {
    trophy,
    chart,
    flame,
    books,
    star,
    globe,
    school,
    gift,
    qrCode,
    qrScanner,
    book,
    timer,
};

class PosterGlyphs {
public:
    /// Paints `glyph` centred in `box` (its smaller side as size) in `colour`.
    static void paint(QPainter &painter, PosterGlyph glyph, const QRectF &box, const QColor &colour);
};
