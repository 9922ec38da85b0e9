/*
 * Draws the symbols with a pen on a 24-unit grid that `KitIcons::paint` lays over the target box.
 * `strokeSymbol` takes its colour and line width from the painter's pen, so that pen must be set
 * before it runs. `icon` wraps the same drawing in an icon engine that paints in black, and
 * `paintTinted` gives an icon its final colour by using only its coverage.
 */
#include "widgets/kit_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

void strokeSymbol(QPainter &p, KitSymbol symbol)
{
    QPainterPath path;
    switch (symbol) {
    case KitSymbol::arrowBackIos:
        path.moveTo(15.5, 3.5);
        path.lineTo(7, 12);
        path.lineTo(15.5, 20.5);
        p.drawPath(path);
        break;
    case KitSymbol::arrowBack:
        path.moveTo(20, 12);
        path.lineTo(4.5, 12);
        path.moveTo(11, 5);
        path.lineTo(4, 12);
        path.lineTo(11, 19);
        p.drawPath(path);
        break;
    case KitSymbol::language:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawEllipse(QRectF(8, 3, 8, 18));
        p.drawLine(QPointF(3.5, 9), QPointF(20.5, 9));
        p.drawLine(QPointF(3.5, 15), QPointF(20.5, 15));
        break;
    case KitSymbol::search:
        p.drawEllipse(QRectF(4, 4, 12, 12));
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case KitSymbol::clear: {
        // A filled disc with the cross cut out of it.
        QPainterPath circle;
        circle.addEllipse(QRectF(2.5, 2.5, 19, 19));
        QPainterPath cross;
        cross.moveTo(8.5, 8.5);
        cross.lineTo(15.5, 15.5);
        cross.moveTo(15.5, 8.5);
        cross.lineTo(8.5, 15.5);
        QPainterPathStroker stroker;
        stroker.setWidth(2.2);
        stroker.setCapStyle(Qt::RoundCap);
        // The brush is off here, so solid shapes are filled explicitly with the pen's colour.
        p.fillPath(circle.subtracted(stroker.createStroke(cross)), p.pen().color());
        break;
    }
    case KitSymbol::refresh:
        // Qt counts these angles in sixteenths of a degree. The arc starts at 60 degrees and runs
        // 285 counterclockwise to 345, leaving a 75 degree opening at the right for the arrow
        // head.
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 285 * 16);
        path.moveTo(19.5, 3.5);
        path.lineTo(19.5, 9);
        path.lineTo(14, 9);
        p.drawPath(path);
        break;
    case KitSymbol::person: {
        QPainterPath body;
        body.addEllipse(QRectF(8, 3, 8, 8));
        body.moveTo(4, 21);
        body.cubicTo(4, 15, 20, 15, 20, 21);
        body.closeSubpath();
        p.fillPath(body, p.pen().color());
        break;
    }
    case KitSymbol::settings:
        p.drawEllipse(QRectF(9, 9, 6, 6));
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            // Eight teeth, 45 degrees apart, run from radius 5 to 8.5 across the ring of radius 6.
            // For i = 1 that is about (15.5, 15.5) to (18, 18).
            p.drawLine(QPointF(12 + 5 * std::cos(a), 12 + 5 * std::sin(a)),
                       QPointF(12 + 8.5 * std::cos(a), 12 + 8.5 * std::sin(a)));
        }
        p.drawEllipse(QRectF(6, 6, 12, 12));
        break;
    }
}

/// Draws a symbol at any size without a pixmap in between.
class SymbolEngine : public QIconEngine {
public:
    explicit SymbolEngine(KitSymbol symbol) : m_symbol(symbol) {}
    // Mode and state are ignored, so a disabled or selected icon looks like the normal one.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        KitIcons::paint(*painter, m_symbol, rect, Qt::black);
    }
    QIconEngine *clone() const override { return new SymbolEngine(m_symbol); }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new pixmap has undefined contents until it is filled.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

private:
    KitSymbol m_symbol;
};

} // namespace

void KitIcons::paint(QPainter &painter, KitSymbol symbol, const QRectF &box, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // Width and height scale separately, so a box that is not square stretches the symbol. The pen
    // scales as well: 2.2 units become 4.4 in a box of 48.
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    QPen pen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    strokeSymbol(painter, symbol);
    painter.restore();
}

QIcon KitIcons::icon(KitSymbol symbol)
{
    // The icon takes ownership of the engine.
    return QIcon(new SymbolEngine(symbol));
}

void KitIcons::paintTinted(QPainter &painter, const QIcon &icon, const QRectF &box, const QColor &colour)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The image is made in device pixels to stay sharp: a box of 24 at ratio 2 gives 48 pixels,
    // and setting the ratio on the image afterwards brings it back to 24 when drawn.
    const QSize px = (box.size() * dpr).toSize();
    if (px.isEmpty() || icon.isNull())
        return;
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        icon.paint(&p, QRect(QPoint(0, 0), px));
        // Replaces the colour but multiplies by the alpha already in the image, so only the icon's
        // shape is filled, soft edges included.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), colour);
    }
    image.setDevicePixelRatio(dpr);
    painter.drawImage(box.topLeft(), image);
}
