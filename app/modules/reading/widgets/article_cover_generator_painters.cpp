/*
 * Paints the pattern and noise layers of an article cover onto the caller's canvas. Positions are
 * fractions of the canvas size, and the random values are fixed at construction, so repainting
 * gives the same picture. Soft shapes go through paintBlurredLayer(); sharp ones are drawn
 * directly between save() and restore(), which keeps pens and transforms from leaking into the
 * next layer. Nothing here clips, so shapes may run past the canvas edge.
 */
#include "modules/reading/widgets/article_cover_generator_painters.h"

#include "design/text_paint.h"
#include "modules/reading/widgets/article_cover_palette.h"
#include "widgets/image_blur.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

void paintBlurredLayer(QPainter &painter, const QSizeF &size, qreal sigma, const std::function<void(QPainter &)> &draw)
{
    // With sigma 60 the pad is 180, so a 300 by 200 canvas becomes a 660 by 560 layer, held at a
    // pixel ratio of 1 in 165 by 140 pixels.
    const int pad = int(std::ceil(sigma * 3));
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A wide blur keeps no detail: it is made on a quarter-size layer and drawn back smoothly,
    // which is what keeps a first screen of covers quick.
    const qreal scale = sigma >= 16 ? 0.25 * dpr : dpr;
    const QSizeF logical(size.width() + 2 * pad, size.height() + 2 * pad);
    QImage layer(QSize(int(std::ceil(logical.width() * scale)), int(std::ceil(logical.height() * scale))),
        QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image is read, so the drawing is complete
        // when the blur starts.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        // Shifting after scaling keeps the pad in logical units, and lets `draw` use the cover's
        // own coordinates.
        p.translate(pad, pad);
        draw(p);
    }
    // Sigma shrinks with the layer: 60 at quarter size is 15 pixels, which matches again once
    // enlarged.
    const QImage blurred = ImageBlur::gaussian(layer, sigma * scale);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(-pad, -pad), logical), blurred);
    painter.restore();
}

void _NoisePainter::paint(QPainter &painter, const QSizeF &size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ArticleCoverPalette::white(0.03));
    for (const CoverParams::NoisePoint &p : m_points) {
        // The radius is in logical units and does not grow with the canvas, unlike the position.
        const qreal r = p.r * 1.5;
        painter.drawEllipse(QPointF(p.x * size.width(), p.y * size.height()), r, r);
    }
    painter.restore();
}

std::array<QColor, 3> AuraGradientPatternPainter::circleColors(const QList<QColor> &colors)
{
    QColor c1 = colors.value(0, ArticleCoverPalette::white(1));
    QColor c2 = colors.size() > 1 ? colors[1] : ArticleCoverPalette::white(1);
    QColor c3 = colors.size() > 2 ? colors[2] : c1;
    // Replaces whatever alpha the scheme colour had; a third circle borrowed from c1 still ends at
    // 0.4.
    c1.setAlphaF(0.6f);
    c2.setAlphaF(0.5f);
    c3.setAlphaF(0.4f);
    return { c1, c2, c3 };
}

void AuraGradientPatternPainter::paint(QPainter &painter, const QSizeF &size) const
{
    const std::array<QColor, 3> c = circleColors(m_colors);
    const qreal w = size.width();
    const qreal h = size.height();
    paintBlurredLayer(painter, size, 60, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(c[0]);
        // Both radii come from the width, so the circle stays round on any canvas shape. At width
        // 300 the radius is 180 and the left edge lies at -120, inside the pad.
        p.drawEllipse(QPointF(0.2 * w, 0.3 * h), 0.6 * w, 0.6 * w);
        p.setBrush(c[1]);
        p.drawEllipse(QPointF(0.8 * w, 0.7 * h), 0.5 * w, 0.5 * w);
        p.setBrush(c[2]);
        p.drawEllipse(QPointF(0.5 * w, 0.5 * h), 0.4 * w, 0.4 * w);
    });
}

const QString &RerororTypographyPatternPainter::letters()
{
    static const QString all = QStringLiteral("АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЫЭЮЯ");
    return all;
}

void RerororTypographyPatternPainter::paint(QPainter &painter, const QSizeF &size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    // The double modulo brings negative indexes into 0 to 28: -1 becomes 28, the last letter. The
    // 29 must match the length of letters().
    const QString letter = letters().at(((m_params.letterIndex % 29) + 29) % 29);
    QFont font(QStringLiteral("Roboto"));
    // A pixel size must be above zero, hence the floor of 1 for a canvas without height.
    font.setPixelSize(qMax(1, int(std::lround(1.2 * h))));
    font.setWeight(QFont::Black);
    const QFontMetricsF metrics(font);
    const qreal lw = metrics.horizontalAdvance(letter);
    const qreal lh = metrics.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(w / 2, h / 2);
    // Values from 0 to 1 tilt the letter by -0.25 to 0.25 radians, about 14 degrees either way,
    // around the canvas centre; 0.5 is upright.
    painter.rotate(qRadiansToDegrees((m_params.rotation - 0.5) * 0.5));
    painter.translate(-w / 2, -h / 2);
    painter.setFont(font);
    painter.setPen(ArticleCoverPalette::white(0.15));
    const QPointF topLeft(0.8 * w - lw + 0.4 * m_params.offsetX * w, 0.9 * h - lh + 0.3 * m_params.offsetY * h);
    TextPaint::draw(painter, QRectF(topLeft, QSizeF(lw, lh)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, letter);
    painter.restore();
}

void GeometricGlowPatternPainter::paint(QPainter &painter, const QSizeF &size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath curves;
    for (int i = 0; i < 3; ++i) {
        const qreal y = (0.3 + 0.2 * i) * h;
        // The sign picks the first bend. At height 200 the top curve has y = 60, and a true flag
        // puts its control points at 20 and 100: up, then down.
        const qreal s = m_params.curveDirections[std::size_t(i)] ? 1 : -1;
        curves.moveTo(0, y);
        curves.cubicTo(0.3 * w, y - s * 0.2 * h, 0.7 * w, y + s * 0.2 * h, w, y);
    }
    const QPen pen(ArticleCoverPalette::white(0.3), 1.5);
    // A solid blur: the glow around the stroke, the stroke itself on top.
    paintBlurredLayer(painter, size, 4, [&](QPainter &p) { p.strokePath(curves, pen); });
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(curves, pen);
    painter.restore();
    paintBlurredLayer(painter, size, 8, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(ArticleCoverPalette::white(0.6));
        for (const CoverParams::Dot &d : m_params.dotPositions) {
            const qreal r = 2 + 4 * d.radius;
            p.drawEllipse(QPointF(d.x * w, d.y * h), r, r);
        }
    });
}

void ModernCirclesPatternPainter::paint(QPainter &painter, const QSizeF &size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    // Keeps the centre near the middle: 0 maps to 0.3 of the side and 1 to 0.7.
    const QPointF centre((0.5 + 0.4 * (m_params.centerX - 0.5)) * w, (0.5 + 0.4 * (m_params.centerY - 0.5)) * h);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 5; ++i) {
        painter.setPen(QPen(ArticleCoverPalette::white(0.1 - 0.015 * i), 1));
        const qreal r = (0.2 + 0.15 * i) * w;
        painter.drawEllipse(centre, r, r);
    }
    painter.restore();
}

void ElegantWavesPatternPainter::paint(QPainter &painter, const QSizeF &size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        QPainterPath band;
        band.moveTo(0, h);
        band.lineTo(0, (0.6 + 0.1 * i) * h);
        // The lift is in logical units, whatever the height: at height 200 an offset of 0.5 puts
        // the first control point at 80 - 20 = 60.
        band.quadTo(0.5 * w, (0.4 + 0.1 * i) * h - 40 * m_params.waveOffsets[std::size_t(i)], w, (0.7 + 0.1 * i) * h);
        band.lineTo(w, h);
        band.closeSubpath();
        painter.setBrush(ArticleCoverPalette::white(0.05 + 0.03 * i));
        painter.drawPath(band);
    }
    painter.restore();
}
