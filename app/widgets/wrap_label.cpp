/*
 * A QLabel that remembers its size hints and its heights for recent widths, so that a layout
 * asking again does not lay the text out again. Each question first compares a snapshot of the
 * label's properties with the last one and drops the remembered answers if they differ. Wrapped
 * rich text is measured in a temporary document apart from the one QLabel paints; other content is
 * left to QLabel's own methods.
 */
#include "widgets/wrap_label.h"

#include <QAbstractTextDocumentLayout>
#include <QPicture>
#include <QPixmap>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>

#include <cmath>

WrapLabel::WrapLabel(QWidget *parent) : QLabel(parent)
{
}

WrapLabel::WrapLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
}

WrapLabel::~WrapLabel() = default;

// A property that affects the size has to be part of this snapshot, or a change to it leaves stale
// answers in use.
WrapLabel::State WrapLabel::currentState() const
{
    State s;
    s.text = text();
    s.font = font();
    s.contents = contentsMargins();
    s.minimum = minimumSize();
    s.frame = frameWidth();
    s.picture = pixmap().cacheKey();
    s.margin = margin();
    s.indent = indent();
    s.alignment = int(alignment());
    s.format = int(textFormat());
    // Packed into separate bits, as a policy value fits in four: Preferred (5) both ways without
    // height-for-width gives 0x550.
    s.policy = int(sizePolicy().horizontalPolicy()) << 8 | int(sizePolicy().verticalPolicy()) << 4
        | (sizePolicy().hasHeightForWidth() ? 1 : 0);
    s.wrap = wordWrap();
    s.direction = int(layoutDirection());
    return s;
}

void WrapLabel::follow(State now) const
{
    if (now == m_state)
        return;
    m_state = std::move(now);
    forget();
}

void WrapLabel::forget() const
{
    // Zero entries in use is enough to void m_heights, whose old pairs are then not read.
    m_filled = 0;
    m_next = 0;
    m_hint = {};
    m_minimumHint = {};
    m_measuring.reset();
}

bool WrapLabel::measuresOwnDocument() const
{
    // Whatever fails this test is measured by QLabel itself, as the document below reproduces only
    // wrapped HTML text.
    if (!wordWrap() || !pixmap().isNull() || !picture().isNull() || movie() || buddy())
        return false;
    const Qt::TextFormat format = textFormat();
    return format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text()));
}

// The reference holds only until forget() runs or control returns to the event loop, so use it at
// once and do not store it.
QTextDocument &WrapLabel::measuringDocument() const
{
    if (!m_measuring) {
        // What QLabel does to the document it paints: default font, content, then the alignment,
        // word wrap and a root frame without margin.
        auto document = std::make_unique<QTextDocument>();
        document->setUndoRedoEnabled(false);
        document->setDefaultFont(font());
        document->setHtml(text());
        document->setUndoRedoEnabled(false);
        QTextOption option = document->defaultTextOption();
        option.setAlignment(QFlag(int(alignment()) | Qt::TextWordWrap));
        option.setWrapMode(QTextOption::WordWrap);
        document->setDefaultTextOption(option);
        QTextFrameFormat frame = document->rootFrame()->frameFormat();
        frame.setMargin(0);
        document->rootFrame()->setFrameFormat(frame);
        m_measuring = std::move(document);
        // Its layout holds the shaped text (tens of KB a paragraph): once the questions of this
        // turn are answered, it goes. The answers stay remembered.
        QMetaObject::invokeMethod(
            const_cast<WrapLabel *>(this), [this] { m_measuring.reset(); }, Qt::QueuedConnection);
    }
    return *m_measuring;
}

// A negative width means no width is given, and the document then picks its own shape.
QSize WrapLabel::measuredSizeForWidth(int width) const
{
    // QLabel's own arithmetic around the document: margin, indent (or a frame's), contents margins.
    if (minimumWidth() > 0)
        width = std::max(width, minimumWidth());
    const QMargins margins = contentsMargins();
    const QSize contentsMargin(margins.left() + margins.right(), margins.top() + margins.bottom());
    int hextra = 2 * margin();
    int vextra = hextra;
    QTextDocument &document = measuringDocument();
    const int align = int(QStyle::visualAlignment(
        document.defaultTextOption().textDirection(), QFlag(int(alignment()) | Qt::TextWordWrap)));
    int m = indent();
    if (m < 0 && frameWidth())
        m = fontMetrics().horizontalAdvance(u'x') - margin() * 2;
    // With margin 2, indent 6 and left-top alignment both extras are 4 + 6 = 10, so a width of 200
    // without contents margins leaves 190 for the text. Centred vertically, the vertical extra
    // stays 4.
    if (m > 0) {
        if ((align & Qt::AlignLeft) || (align & Qt::AlignRight))
            hextra += m;
        if ((align & Qt::AlignTop) || (align & Qt::AlignBottom))
            vextra += m;
    }
    if (width >= 0)
        document.setTextWidth(std::max(width - hextra - contentsMargin.width(), 0));
    else
        document.adjustSize();
    const QSizeF laid = document.size();
    // Rounded up, since cutting a laid-out height of 57.2 to 57 would leave too little room for
    // the text.
    const QSize contents(int(std::ceil(laid.width())) + hextra, int(std::ceil(laid.height())) + vextra);
    return (contents + contentsMargin).expandedTo(minimumSize());
}

QSize WrapLabel::sizeHint() const
{
    ensurePolished();
    follow(currentState());
    // For an own document, minimumSizeHint() fills m_hint along with its own answer.
    if (!m_hint.isValid()) {
        if (measuresOwnDocument()) {
            (void)minimumSizeHint();
        } else {
            m_hint = QLabel::sizeHint();
            ++m_layouts;
        }
    }
    return m_hint;
}

QSize WrapLabel::minimumSizeHint() const
{
    ensurePolished();
    follow(currentState());
    if (!m_minimumHint.isValid()) {
        if (measuresOwnDocument()) {
            // QLabel's hints: its preferred shape, and the widest word over one line's height.
            m_hint = measuredSizeForWidth(-1);
            QSize minimum(measuredSizeForWidth(0).width(), measuredSizeForWidth(QWIDGETSIZE_MAX).height());
            // The minimum must not be taller than the preferred height.
            if (m_hint.height() < minimum.height())
                minimum.setHeight(m_hint.height());
            m_minimumHint = minimum;
        } else {
            m_minimumHint = QLabel::minimumSizeHint();
        }
        ++m_layouts;
    }
    return m_minimumHint;
}

int WrapLabel::heightForWidth(int width) const
{
    follow(currentState());
    for (int i = 0; i < m_filled; ++i)
        if (m_heights[i].first == width)
            return m_heights[i].second;
    const int height = measuresOwnDocument() ? measuredSizeForWidth(width).height() : QLabel::heightForWidth(width);
    ++m_layouts;
    m_heights[m_next] = { width, height };
    // The slots form a ring: once kWidths pairs are stored, a new width overwrites the oldest one.
    m_next = (m_next + 1) % kWidths;
    m_filled = std::min(m_filled + 1, kWidths);
    return height;
}
