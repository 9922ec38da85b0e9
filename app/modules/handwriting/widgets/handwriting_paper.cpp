#include "modules/handwriting/widgets/handwriting_paper.h"

#include "modules/handwriting/handwriting_palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

void PaperPainter::paint(QPainter &painter, QSizeF size, PaperStyle style)
{
    const qreal w = size.width();
    const qreal h = size.height();
    painter.setPen(QPen(HandwritingPalette::ruling(), 0.5));
    switch (style) {
    case PaperStyle::plain:
        break;
    case PaperStyle::lined:
        for (qreal y = lineSpacing; y < h; y += lineSpacing)
            painter.drawLine(QPointF(0, y), QPointF(w, y));
        break;
    case PaperStyle::grid:
        for (qreal x = gridSpacing; x < w; x += gridSpacing)
            painter.drawLine(QPointF(x, 0), QPointF(x, h));
        for (qreal y = gridSpacing; y < h; y += gridSpacing)
            painter.drawLine(QPointF(0, y), QPointF(w, y));
        break;
    case PaperStyle::dotted:
        painter.setPen(Qt::NoPen);
        painter.setBrush(HandwritingPalette::ruling());
        for (qreal x = gridSpacing; x < w; x += gridSpacing)
            for (qreal y = gridSpacing; y < h; y += gridSpacing)
                painter.drawEllipse(QPointF(x, y), 1, 1);
        break;
    }
}

HandwritingPaper::HandwritingPaper(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HandwritingPaper"));
    setMinimumHeight(400);
}

void HandwritingPaper::setLook(const QColor &colour, PaperStyle style)
{
    m_colour = colour;
    m_style = style;
    update();
}

void HandwritingPaper::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sheet = QRectF(rect()).adjusted(2, 1, -2, -4);
    // A soft drop shadow under the sheet.
    for (int i = 1; i <= 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(HandwritingPalette::shade(0.03));
        p.drawRoundedRect(sheet.translated(0, i), 4 + i, 4 + i);
    }
    QPainterPath clip;
    clip.addRoundedRect(sheet, 4, 4);
    p.setClipPath(clip);
    p.fillRect(sheet, m_colour);
    p.translate(sheet.topLeft());
    PaperPainter::paint(p, sheet.size(), m_style);
    QLinearGradient top(0, 0, 0, 4);
    top.setColorAt(0, HandwritingPalette::shade(0.05));
    top.setColorAt(1, HandwritingPalette::shade(0));
    p.fillRect(QRectF(0, 0, sheet.width(), 4), top);
}
