/*
 * Draws a sheet of paper with a shadow, its colour, a ruling and a shaded top edge. On each
 * repaint `paintEvent` asks `rulingLines` where the text's first baseline lies, moves that value
 * into the sheet's coordinates and passes it to `PaperPainter::paint`. The ruling of lined paper
 * thus follows the text's layout, and without usable text it falls back to the fixed spacing.
 */
#include "modules/handwriting/widgets/handwriting_paper.h"

#include "modules/handwriting/handwriting_palette.h"
#include "modules/handwriting/widgets/handwriting_text_view.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

void PaperPainter::paint(QPainter &painter, QSizeF size, PaperStyle style, PaperLines lines)
{
    const qreal w = size.width();
    const qreal h = size.height();
    painter.setPen(QPen(HandwritingPalette::ruling(), 0.5));
    switch (style) {
    case PaperStyle::plain:
        break;
    case PaperStyle::lined: {
        painter.setPen(QPen(HandwritingPalette::lineRuling(), 1));
        // A pitch of 0 means there is no text to follow, so the first line falls at 32. Otherwise
        // whole pitches are taken off the baseline to find the topmost line: baseline 100 and
        // pitch 40 give 100 - 2 * 40 = 20, hence lines at 20, 60 and 100.
        const qreal pitch = lines.pitch > 0 ? lines.pitch : lineSpacing;
        // The text's baselines sit on the lines; the rest of the sheet is ruled at the same pitch.
        qreal y = lines.pitch > 0 ? lines.baseline - std::floor(lines.baseline / pitch) * pitch : pitch;
        // A baseline that is an exact multiple of the pitch starts at 0, and that line is skipped
        // to keep the top edge clear.
        for (; y < h; y += pitch)
            if (y > 0)
                painter.drawLine(QPointF(0, y), QPointF(w, y));
        break;
    }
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
    // The margins leave room for the shadow, which reaches 3 px below the sheet.
    const QRectF sheet = QRectF(rect()).adjusted(2, 1, -2, -4);
    // A soft drop shadow under the sheet.
    for (int i = 1; i <= 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(HandwritingPalette::shade(0.03));
        p.drawRoundedRect(sheet.translated(0, i), 4 + i, 4 + i);
    }
    // Clipping comes after the shadow, which lies partly outside the sheet, and keeps the fill and
    // ruling within the rounded corners.
    QPainterPath clip;
    clip.addRoundedRect(sheet, 4, 4);
    p.setClipPath(clip);
    p.fillRect(sheet, m_colour);
    PaperLines lines = rulingLines();
    // The baseline arrives in widget coordinates, but the painter is about to be moved to the
    // sheet's corner.
    lines.baseline -= sheet.top();
    p.translate(sheet.topLeft());
    PaperPainter::paint(p, sheet.size(), m_style, lines);
    QLinearGradient top(0, 0, 0, 4);
    top.setColorAt(0, HandwritingPalette::shade(0.05));
    top.setColorAt(1, HandwritingPalette::shade(0));
    p.fillRect(QRectF(0, 0, sheet.width(), 4), top);
}

PaperLines HandwritingPaper::rulingLines() const
{
    if (m_style != PaperStyle::lined || !m_text || !m_text->isVisible())
        return {};
    const QList<qreal> baselines = m_text->baselines();
    if (baselines.isEmpty())
        return {};
    // Just under the baseline: the letters stand on the line instead of crossing it.
    // On a pixel's centre, so the 1-px line is one crisp row rather than two faint ones.
    return { m_text->mapTo(this, QPoint()).y() + std::floor(baselines.first()) + 1.5, m_text->linePitch() };
}
