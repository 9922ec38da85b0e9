#pragma once

#include <QImage>
#include <QSizeF>

class QPainter;

/// Paints one ready picture over the whole of a box, stretched (the aspect ratio is not kept).
class SharePosterImagePainter {
public:
    explicit SharePosterImagePainter(QImage image) : m_image(std::move(image)) {}

    /// The whole picture into (0, 0, size) with smooth filtering.
    void paint(QPainter &painter, const QSizeF &size) const;
    /// True exactly when `previous` holds another picture object.
    bool shouldRepaint(const SharePosterImagePainter &previous) const;

    const QImage &image() const { return m_image; }

private:
    QImage m_image;
};
