/*
 * Wraps text into a bounded number of lines and paints them. The height, the elision test and the
 * painting all take their lines from the same layout routine, so the space asked for matches what
 * is drawn. Changes to the text or font ask the parent layout for a new size, while colour and
 * alignment only repaint. A change of text scale resizes the font from a stored unscaled size.
 */
#include "widgets/elided_text.h"

#include "design/app_font.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

ElidedText::ElidedText(QString text, QFont font, QColor colour, int maxLines, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_font(std::move(font)), m_colour(std::move(colour)),
      m_maxLines(std::max(1, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    takeBaseSize();
    ThemeWatch::onTextScaleChanged(this, [this] {
        if (m_basePixels <= 0)
            return;
        m_font.setPixelSize(AppFont::scaledPixels(m_basePixels));
        setFont(m_font);
        updateGeometry();
        update();
    });
}

void ElidedText::takeBaseSize()
{
    // The scale in force is divided out, so 24 px at scale 1.2 is kept as 20 and later changes
    // don't compound. A font sized in points reports no pixel size; it stores 0, which makes the
    // scale handler leave it alone.
    m_basePixels = m_font.pixelSize() > 0 ? m_font.pixelSize() / AppFont::scale() : 0;
    // The widget's own font is the one painted, for whatever reads it (metrics, accessibility).
    setFont(m_font);
}

void ElidedText::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

void ElidedText::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void ElidedText::setTextFont(const QFont &font)
{
    m_font = font;
    takeBaseSize();
    updateGeometry();
    update();
}

void ElidedText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void ElidedText::setLineHeight(qreal factor)
{
    m_lineHeight = factor;
    updateGeometry();
}

qreal ElidedText::lineStep() const
{
    return std::ceil(QFontMetricsF(m_font).height() * m_lineHeight);
}

QStringList ElidedText::linesAt(int width) const
{
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    // QTextLayout breaks at the line separator, not at '\n'. The swap is one character for one, so
    // positions still match.
    const QString flat = QString(m_text).replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, m_font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, with breaks turned into spaces,
        // and is cut only if too wide: "a\nb" with one line allowed gives "a b".
        if (lines.size() == m_maxLines - 1) {
            const QString rest = flat.mid(line.textStart());
            lines << QFontMetricsF(m_font).elidedText(
                QString(rest).replace(QChar::LineSeparator, QLatin1Char(' ')), Qt::ElideRight, width);
            break;
        }
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

bool ElidedText::isElided() const
{
    const QStringList lines = linesAt(width());
    return !lines.isEmpty() && lines.last().endsWith(QChar(0x2026));
}

int ElidedText::heightForWidth(int width) const
{
    // Empty text still reserves one line.
    const qsizetype n = std::max<qsizetype>(1, linesAt(width).size());
    return int(n * lineStep());
}

QSize ElidedText::sizeHint() const
{
    const int natural = int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_text)));
    const int w = std::min(natural, 400);
    return { w, heightForWidth(std::max(w, 1)) };
}

QSize ElidedText::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the text until it elides.
    return { 0, int(lineStep()) };
}

void ElidedText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_font);
    p.setPen(m_colour);
    const qreal step = lineStep();
    qreal y = 0;
    for (const QString &line : linesAt(width())) {
        TextPaint::draw(p, QRectF(0, y, width(), step), int(m_alignment | Qt::AlignVCenter), line);
        y += step;
    }
}
