#pragma once

#include <QImage>

/// Gaussian blur of a still image, for panels that show a blurred copy of what lies behind them.
class ImageBlur {
public:
    /// A blur of `image` with standard deviation `sigma` logical pixels (three box passes each
    /// way), in the premultiplied format. Pixels beyond the edges repeat the edge, so borders do
    /// not darken.
    static QImage gaussian(const QImage &image, qreal sigma);

    /// The same blur for a frosted panel, made at a quarter (sigma from 8) or half (from 4) of the
    /// size and enlarged smoothly: a wide blur keeps no detail the smaller copy loses, so it stays
    /// within a few levels of `gaussian` at a small part of its cost. Same size, format and pixel
    /// ratio as `gaussian` gives.
    static QImage soft(const QImage &image, qreal sigma);
};
