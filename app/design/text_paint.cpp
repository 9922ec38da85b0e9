/*
 * Paints text and, while a recording is on, notes where it went and how much room it needs. The
 * drawing calls paint first, then measure and pass the result to record, which appends it to one
 * process-wide list that startRecording opens and takeRecorded hands over and closes. TextStack
 * paints its lines through drawElided, so they are recorded too.
 */
#include "design/text_paint.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QWidget>

#include <climits>
#include <optional>

namespace {

std::optional<QList<TextPaint::Run>> &recording()
{
    // An empty optional means nobody records; an empty list means recording with nothing noted
    // yet.
    static std::optional<QList<TextPaint::Run>> runs;
    return runs;
}

void record(const QPainter &painter, const QRectF &box, int flags, const QString &text, QSize needed, bool elided,
    bool artwork = false)
{
    const QFontMetrics metrics(painter.font());
    // Rounded because one line's height can differ from the line spacing: 40 needed at a spacing
    // of 20 gives 2 lines, 17 gives 1.
    const int lines = artwork ? 0 : qMax(1, qRound(qreal(needed.height()) / qMax(1, metrics.lineSpacing())));
    // A widget painted into a grab still names the widget: the painter reports the original device.
    auto *widget = dynamic_cast<const QWidget *>(painter.device());
    // A painter on a pixmap or image has no widget to name, so such a run is dropped.
    if (!widget)
        return;
    // The box in the widget's coordinates, through what the painter was moved by.
    const QRect inWidget = painter.transform().mapRect(box).toAlignedRect();
    const QFontInfo font(painter.font());
    recording()->append({ widget, text, inWidget, needed, flags, elided, font.pixelSize(), lines, artwork });
}

} // namespace

void TextPaint::draw(QPainter &painter, const QRectF &box, int flags, const QString &text)
{
    painter.drawText(box, flags, text);
    if (!recording())
        return;
    const QFontMetrics metrics(painter.font());
    QSize needed;
    if (flags & Qt::TextWordWrap) {
        // The height is practically unbounded, so wrapped text reports its full need even beyond
        // the box.
        const QRect room(0, 0, qMax(1, int(box.width())), INT_MAX / 4);
        needed
            = metrics.boundingRect(room, flags & ~int(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask), text).size();
    } else {
        const QStringList lines = text.split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString &line : lines)
            widest = qMax(widest, metrics.horizontalAdvance(line));
        // Three lines at height 16 and spacing 18 need 16 + 18 * 2 = 52.
        needed = QSize(widest, metrics.height() + metrics.lineSpacing() * int(lines.size() - 1));
    }
    record(painter, box, flags, text, needed, false);
}

void TextPaint::drawElided(QPainter &painter, const QRectF &box, int flags, const QString &text, Qt::TextElideMode mode)
{
    const QFontMetrics metrics(painter.font());
    const QString shown = metrics.elidedText(text, mode, int(box.width()));
    painter.drawText(box, flags & ~Qt::TextWordWrap, shown);
    // The full text is noted, but with the width of the cut one.
    if (recording())
        record(painter, box, flags, text,
            QSize(qMin(metrics.horizontalAdvance(shown), int(box.width())), metrics.height()), shown != text);
}

void TextPaint::noteArtwork(const QPainter &painter, const QRectF &box)
{
    if (recording())
        record(painter, box, 0, QString(), box.size().toSize(), false, true);
}

int TextPaint::lineHeight(const QPainter &painter, int lines)
{
    return QFontMetrics(painter.font()).height() * qMax(1, lines);
}

void TextPaint::startRecording()
{
    recording() = QList<Run>();
}

bool TextPaint::isRecording()
{
    return recording().has_value();
}

QList<TextPaint::Run> TextPaint::takeRecorded()
{
    QList<Run> runs = recording().value_or(QList<Run>());
    recording().reset();
    return runs;
}

void TextStack::add(const QString &text, const QFont &font, const QColor &colour)
{
    m_lines.append({ text, font, colour });
}

int TextStack::height() const
{
    int total = 0;
    for (const Line &line : m_lines)
        total += QFontMetrics(line.font).height();
    // Three lines of 20 with a gap of 2 make 64; the lower bound keeps an empty stack at 0.
    return total + m_gap * int(qMax<qsizetype>(0, m_lines.size() - 1));
}

// Steps by the same heights and gap that height() sums; the painter keeps the last line's font and
// pen.
void TextStack::paint(QPainter &painter, QPointF topLeft, qreal width, Qt::Alignment alignment) const
{
    qreal y = topLeft.y();
    for (const Line &line : m_lines) {
        const int lineHeight = QFontMetrics(line.font).height();
        painter.setFont(line.font);
        painter.setPen(line.colour);
        TextPaint::drawElided(painter, QRectF(topLeft.x(), y, width, lineHeight),
            int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), line.text);
        y += lineHeight + m_gap;
    }
}
