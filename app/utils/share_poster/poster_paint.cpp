/*
 * Lays out and draws wrapped text, and paints shadows, boxes, circles and pictures. measureText
 * and drawText share layoutLines and lineStep, so a height measured beforehand matches the drawn
 * one as long as font, width, line limit and line height are the same. Nothing is kept between
 * calls, and the functions that paint save the painter's state and restore it.
 */
#include "utils/share_poster/poster_paint.h"

#include "design/app_font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace PosterPaint {

namespace {

// `width` is the measured extent of the text, not of the box; centre and right alignment are
// worked out from it.
struct LaidLine {
    QString text;
    qreal width;
};

// A 20-pixel font at 1.5 steps by 30. The font must have been sized in pixels, as font() does,
// because pixelSize() is -1 for one sized in points.
qreal lineStep(const QFont &font, qreal lineHeight)
{
    const QFontMetricsF metrics(font);
    return lineHeight > 0 ? font.pixelSize() * lineHeight : metrics.height();
}

// Each newline starts a paragraph with its own layout, and a blank paragraph still takes one line.
// A `maxLines` of 0 or less means no limit.
QList<LaidLine> layoutLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    QList<LaidLine> out;
    const QFontMetricsF metrics(font);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (int pi = 0; pi < paragraphs.size(); ++pi) {
        const QString &paragraph = paragraphs[pi];
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool cut = false;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The floor of 1 keeps a box without width from handing the layout a zero or negative
            // line width.
            line.setLineWidth(std::max<qreal>(1, width));
            if (maxLines > 0 && out.size() == maxLines - 1) {
                // Last line allowed: everything left goes in, cut with an ellipsis.
                const QString rest = paragraph.mid(line.textStart());
                const bool fits = metrics.horizontalAdvance(rest) <= width;
                const bool laterParagraphs = pi + 1 < paragraphs.size();
                // `rest` runs to the end of the paragraph, not just of this line. If it is too
                // wide it is elided; if it fits but more paragraphs follow, it still gets an
                // ellipsis, so "A\nB" with one line allowed shows "A…". When that ellipsis itself
                // no longer fits, text is trimmed to make room.
                QString shown = rest;
                if (!fits)
                    shown = metrics.elidedText(rest, Qt::ElideRight, width);
                else if (laterParagraphs)
                    shown = metrics.horizontalAdvance(rest + QChar(0x2026)) <= width
                                ? rest + QChar(0x2026)
                                : metrics.elidedText(rest + QStringLiteral("\u2026\u2026"), Qt::ElideRight, width);
                out.append({shown, metrics.horizontalAdvance(shown)});
                // The break below leaves only the inner loop; this flag stops the remaining
                // paragraphs, after endLayout() has run.
                cut = true;
                break;
            }
            const QString part = paragraph.mid(line.textStart(), line.textLength());
            out.append({part, line.naturalTextWidth()});
        }
        layout.endLayout();
        if (cut)
            break;
    }
    return out;
}

} // namespace

QFont font(qreal pixelSize, QFont::Weight weight, bool italic)
{
    // A poster is an image of fixed size: the app's faces, never the text scale.
    QFont f;
    f.setFamilies(AppFont::families());
    // Pixel sizes are whole numbers of at least 1 in Qt: 13.5 becomes 14, and 0.3 rounds to 0 and
    // is raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setWeight(weight);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

qreal linesHeight(const QFont &font, int lines, qreal lineHeight)
{
    return lineStep(font, lineHeight) * lines;
}

qreal measureText(const QString &text, const QFont &font, qreal width, int maxLines, qreal lineHeight)
{
    // Without this check an empty text would be given the height of one blank line.
    if (text.isEmpty())
        return 0;
    return layoutLines(text, font, width, maxLines).size() * lineStep(font, lineHeight);
}

// Only the top, left and width of `box` count: lines that run past its bottom are still drawn, so
// callers limit them with `maxLines`.
qreal drawText(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, const QColor &colour,
               Qt::Alignment align, int maxLines, qreal lineHeight)
{
    if (text.isEmpty())
        return 0;
    const QList<LaidLine> lines = layoutLines(text, font, box.width(), maxLines);
    const QFontMetricsF metrics(font);
    const qreal step = lineStep(font, lineHeight);
    // Lines taller or shorter than the font keep the glyphs centred in their step.
    const qreal baselineInset = (step - metrics.height()) / 2 + metrics.ascent();
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    qreal y = box.top();
    for (const LaidLine &line : lines) {
        qreal x = box.left();
        if (align & Qt::AlignHCenter)
            x += (box.width() - line.width) / 2;
        else if (align & Qt::AlignRight)
            x += box.width() - line.width;
        painter.drawText(QPointF(x, y + baselineInset), line.text);
        y += step;
    }
    painter.restore();
    return lines.size() * step;
}

QString elided(const QString &text, const QFont &font, qreal width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

qreal textWidth(const QString &text, const QFont &font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Stacks ever smaller rounded boxes that each carry an equal share of the opacity, so the shade is
// densest where all overlap and thins towards the rim. A blur of 20 gives 10 layers, spreading
// from 10 units down to 1.
void shadow(QPainter &painter, const QRectF &box, qreal radius, const QColor &colour, QPointF offset, qreal blur)
{
    const int layers = std::max(3, int(blur / 2));
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = layers; i >= 1; --i) {
        const qreal spread = blur * i / layers / 2;
        QColor layer = colour;
        layer.setAlphaF(colour.alphaF() / layers);
        painter.setBrush(layer);
        painter.drawRoundedRect(box.translated(offset).adjusted(-spread, -spread, spread, spread), radius + spread,
                                radius + spread);
    }
    painter.restore();
}

// The outline is centred on the edge of `box`, so a pen 2 wide reaches 1 unit outside it.
void roundedBox(QPainter &painter, const QRectF &box, qreal radius, const QBrush &fill, const QPen &pen)
{
    painter.save();
    painter.setPen(pen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();
}

void circle(QPainter &painter, QPointF centre, qreal radius, const QColor &colour)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

void coverImage(QPainter &painter, const QImage &image, const QRectF &box, qreal radius)
{
    if (image.isNull() || box.isEmpty())
        return;
    // The larger scale fills the box and the overhang is cropped evenly. A 400 by 200 picture in a
    // 100 by 100 box gets scale 0.5, so the middle 200 by 200 is shown, starting at x = 100.
    const qreal scale = std::max(box.width() / image.width(), box.height() / image.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF source(QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2), shown);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    // Intersecting keeps a clip the caller has already set; replacing it would let the picture
    // paint outside that.
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(box, image, source);
    painter.restore();
}

void fitImage(QPainter &painter, const QImage &image, const QRectF &box)
{
    if (image.isNull() || box.isEmpty())
        return;
    // The smaller scale keeps the whole picture visible: 400 by 200 in a 100 by 100 box becomes
    // 100 by 50, with 25 left free above and below.
    const qreal scale = std::min(box.width() / image.width(), box.height() / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    const QRectF target(QPointF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2), size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

} // namespace PosterPaint
