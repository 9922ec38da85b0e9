#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

/// The small line and solid icons the shared widgets draw (no icon font ships with the app).
enum class KitGlyph {
    volumeUp,
    stop,
    wifiOff,
    brokenImage,
    arrowBack,
    folder,
    folderSpecial,
    info,
    checkCircle,
    radioUnchecked,
    psychology,
    trendingUp,
    trendingDown,
    schedule,
};

/// Paints a KitGlyph into a square box, in the manner of a 24-unit Material icon.
class KitGlyphPainter {
public:
    /// Paints `glyph` centred in `box` (the smaller side is the icon size) in `colour`.
    static void paint(QPainter &painter, KitGlyph glyph, const QRectF &box, const QColor &colour);
};
