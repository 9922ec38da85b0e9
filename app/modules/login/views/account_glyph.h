#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

/// The line icons of the account screens, drawn on a 24-unit grid.
enum class AccountGlyph { mail, lock, lockReset, shield, eye, eyeOff, camera, photo, trash, plusCircle, gift, arrowBack, globe, person };

class AccountGlyphPainter {
public:
    /// Paints `glyph` centred in `box` (the smaller side is the icon size).
    static void paint(QPainter &painter, AccountGlyph glyph, const QRectF &box, const QColor &colour);
};
