#pragma once

#include <functional>

class QImage;
class QPainter;
class QRectF;

/// Painting that keeps off the raster engine's split fills. Qt's raster engine hands any single
/// fill of more than about a hundred spans (rows, or the edge runs of an antialiased shape) from
/// any thread but a pool thread to the global pool, whose threads start, one per core, for the
/// first one: a first frame then pays a dozen thread starts and their wake-ups for work that takes
/// a millisecond on one thread. Drawn in bands it stays on the painter's thread; painted off
/// screen, it can go to one pool thread whole.
class ImagePaint {
public:
    /// Draws `source` of `image` into `target`, smoothly scaled; the same pixels as
    /// QPainter::drawImage with SmoothPixmapTransform, drawn in bands of `bandRows` device rows.
    static void drawSmoothlyScaled(QPainter &painter, const QRectF &target, const QImage &image, const QRectF &source);

    /// Calls `paint` once per band of `rows` device rows of `area` (logical), the painter clipped
    /// to the band; what `paint` draws must not depend on the clip. A rotated or sheared painter
    /// cuts no straight bands: `paint` then runs once, unclipped.
    static void paintInBands(QPainter &painter, const QRectF &area, int rows, const std::function<void()> &paint);

    /// Runs `paint` on a thread of the global pool and waits for it. There the raster engine fills
    /// each large shape itself; on any other thread it hands it to the pool in pieces. Meant for
    /// a picture painted off screen (a QImage); the pool is widened by one thread meanwhile, so
    /// long work filling the pool never holds the paint back. On a pool thread it just runs.
    static void paintOnPoolThread(const std::function<void()> &paint);

    /// Device rows per band of a scaled picture.
    static constexpr int bandRows = 32;
    /// Device rows per band of antialiased shapes: their rims give several spans per row.
    static constexpr int shapeBandRows = 8;
};
