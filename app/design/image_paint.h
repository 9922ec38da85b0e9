#pragma once

class QImage;
class QPainter;
class QRectF;

/// Smoothly scaled pictures drawn on the painter's own thread.
class ImagePaint {
public:
    /// Draws `source` of `image` into `target`, smoothly scaled; the same pixels as
    /// QPainter::drawImage with SmoothPixmapTransform. Qt hands a scaled draw of more than about a
    /// hundred rows to its pool threads, which start (one per core) for the first one: drawn in
    /// bands of 32 device rows it stays on this thread, in less than half the CPU time.
    static void drawSmoothlyScaled(QPainter &painter, const QRectF &target, const QImage &image, const QRectF &source);

    /// Device rows per band.
    static constexpr int bandRows = 32;
};
