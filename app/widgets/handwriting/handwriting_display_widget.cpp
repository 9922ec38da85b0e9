/*
 * Lays out and paints a text in a handwriting face with a fixed distance between lines. The
 * constructor picks the face from the stored preference and computes m_lineStep; the measuring
 * methods and paintEvent then share _layOut, so the reported height matches the lines drawn. A
 * text that fails the letter check leaves m_lineStep at 0, and the measuring and painting methods
 * treat that as nothing to show.
 */
#include "widgets/handwriting/handwriting_display_widget.h"

#include "design/design_tokens.h"
#include "design/handwriting_fonts.h"
#include "utils/reroror_text.h"
#include "utils/sp_service.h"
#include "widgets/handwriting/handwriting_display_palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace {

QString handwritingDisplayStoredFamily()
{
    // With no service ready, the default family is used, just as for an empty value.
    if (SpService *prefs = SpService::ready()) {
        const QString stored = prefs->getString(SimpleHandwritingWidget::fontPreference);
        if (!stored.isEmpty())
            return stored;
    }
    return QStringLiteral("MarckScript");
}

} // namespace

bool SimpleHandwritingWidget::_isRerororText(const QString &text)
{
    return RerororText::containsLetter(text);
}

QString SimpleHandwritingWidget::resolvedFamily()
{
    HandwritingFonts::ensureRegistered();
    return HandwritingFonts::family(handwritingDisplayStoredFamily());
}

void SimpleHandwritingWidget::_loadFontSetting()
{
    m_fontFamily = handwritingDisplayStoredFamily();
}

SimpleHandwritingWidget::SimpleHandwritingWidget(
    const QString &text, qreal fontSize, std::optional<QColor> colour, Qt::Alignment alignment, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("SimpleHandwritingWidget"));
    // Returning here leaves the label's text unset and m_lineStep at 0.
    if (!_isRerororText(text)) {
        // Nothing to show: no space taken in any layout.
        setFixedSize(0, 0);
        hide();
        return;
    }
    _loadFontSetting();
    HandwritingFonts::ensureRegistered();
    QFont font(HandwritingFonts::family(m_fontFamily));
    font.setPixelSize(qMax(1, qRound(fontSize)));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    setFont(font);
    m_colour = colour.value_or(HandwritingDisplayPalette::ink(DesignTokens::isDark()));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_colour);
    setPalette(pal);
    setAlignment(alignment | Qt::AlignVCenter);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    // Uses the same rounded pixel size as the font: a size of 20 gives a step of 26.
    m_lineStep = qMax<qreal>(1, qRound(fontSize)) * lineHeight;
    setText(text);
}

// Fills the caller's layout so that it can be drawn afterwards, and reports at least one line.
int SimpleHandwritingWidget::_layOut(QTextLayout &layout, int width) const
{
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(font());
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width is kept at 1 or more, so a zero or negative width still yields a usable line.
        line.setLineWidth(qMax(1, width));
        // Each line sits centred in its band of the fixed height.
        line.setPosition(QPointF(0, lines * m_lineStep + (m_lineStep - line.height()) / 2));
        ++lines;
    }
    layout.endLayout();
    return qMax(1, lines);
}

int SimpleHandwritingWidget::lineCountAt(int width) const
{
    if (m_lineStep <= 0)
        return 0;
    QTextLayout layout(text());
    return _layOut(layout, width);
}

int SimpleHandwritingWidget::heightForWidth(int width) const
{
    if (m_lineStep <= 0)
        return 0;
    // Three lines at a step of 26 need 78 pixels.
    return qCeil(lineCountAt(width) * m_lineStep);
}

QSize SimpleHandwritingWidget::sizeHint() const
{
    if (m_lineStep <= 0)
        return { 0, 0 };
    const QFontMetricsF metrics(font());
    // The two spare pixels keep rounding from wrapping a text that should fit on one line.
    const int width = qCeil(metrics.horizontalAdvance(text())) + 2;
    return { width, heightForWidth(width) };
}

QSize SimpleHandwritingWidget::minimumSizeHint() const
{
    if (m_lineStep <= 0)
        return { 0, 0 };
    // The minimum width is about two line heights, or less for a short text, so layouts may narrow
    // the label and let it wrap.
    return { qMin(sizeHint().width(), qCeil(QFontMetricsF(font()).height() * 2)), qCeil(m_lineStep) };
}

void SimpleHandwritingWidget::paintEvent(QPaintEvent *)
{
    if (m_lineStep <= 0)
        return;
    QTextLayout layout(text());
    const int lines = _layOut(layout, width());
    const qreal used = lines * m_lineStep;
    qreal top = 0;
    // A text taller than the widget gets a negative top and overflows equally above and below.
    if (alignment() & Qt::AlignVCenter)
        top = (height() - used) / 2;
    else if (alignment() & Qt::AlignBottom)
        top = height() - used;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(m_colour);
    layout.draw(&painter, QPointF(0, top));
}
