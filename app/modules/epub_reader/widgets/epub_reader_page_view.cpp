/*
 * Shows one page of the book by sharing the work with a child widget: the child draws the body
 * text, while paintEvent here draws the chapter title and the page number. The constructor looks
 * up the controller and takes the page model by index; place() then positions the child from the
 * paginator's geometry, and does so again on each resize. Without a controller, or with an index
 * out of range, m_page stays empty and nothing is drawn.
 */
#include "modules/epub_reader/widgets/epub_reader_page_view.h"

#include "design/text_paint.h"
#include "framework/container.h"
#include "modules/epub_reader/epub_reader_view_controller.h"
#include "modules/epub_reader/widgets/epub_reader_page_content.h"

#include <QFontMetricsF>
#include <QPainter>

EpubReaderPageView::EpubReaderPageView(int pageIndex, QWidget *parent) : QWidget(parent), m_index(pageIndex)
{
    setObjectName(QStringLiteral("EpubReaderPageView"));
    // Covers the children too, so the text widget gets no mouse events from Qt either; its pointer
    // methods have to be called.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_controller = fw::Container::instance().tryFind<EpubReaderViewController>();
    if (m_controller && pageIndex >= 0 && pageIndex < m_controller->pages.size()) {
        m_page = m_controller->pages()[pageIndex];
        m_content
            = new EpubReaderPageContent(m_page->text().toString(), m_page->startOffset, m_page->chapterIndex, this);
        m_content->setShaped(m_page->shaped);
        // The page count in the footer grows as the pagination adds chapters.
        fw::bindView(this,
            { m_controller->showToolbar.notifier(), m_controller->textColor.notifier(),
                m_controller->pages.notifier() },
            [this] { update(); });
    }
    place();
}

bool EpubReaderPageView::footerVisible() const
{
    return m_controller && m_page && !m_controller->showToolbar();
}

QString EpubReaderPageView::footerText() const
{
    if (!footerVisible())
        return {};
    // m_index counts from zero: page 0 of 12 reads "1/12".
    return QStringLiteral("%1/%2").arg(m_index + 1).arg(m_controller->pages.size());
}

void EpubReaderPageView::place()
{
    if (!m_content || !m_controller)
        return;
    const EpubPaginator paginator = m_controller->paginator();
    const EpubPaginator::Geometry g = paginator.geometry(size());
    const double pad = paginator.pagePadding();
    double top = pad;
    if (m_page->title)
        top += g.titleBlock;
    // The title block is added to the top and taken from the height, so the bottom edge stays put:
    // with pad 20, block 50 and body 700, the text starts at 70, is 650 high and still ends at
    // 720. A very low window gives a height of zero, not a negative one.
    const double height = g.bodyHeight - (m_page->title ? g.titleBlock : 0);
    m_content->setGeometry(QRectF(pad, top, g.contentWidth, qMax(0.0, height)).toAlignedRect());
}

void EpubReaderPageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void EpubReaderPageView::paintEvent(QPaintEvent *)
{
    if (!m_controller || !m_page)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const EpubPaginator paginator = m_controller->paginator();
    const double pad = paginator.pagePadding();
    const QColor text = m_controller->textColor();
    if (m_page->title) {
        const QFont font = EpubPaginator::titleFont(paginator.fontSize(), paginator.textScale());
        p.setFont(font);
        p.setPen(text);
        const double lineHeight = EpubPaginator::titleLineHeight(paginator.fontSize(), paginator.textScale());
        const QRectF box(pad, pad, width() - 2 * pad, lineHeight);
        TextPaint::draw(p, box, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(font).elidedText(*m_page->title, Qt::ElideRight, box.width()));
    }
    if (footerVisible()) {
        const QFont font = EpubPaginator::footerFont(paginator.textScale());
        p.setFont(font);
        QColor faded = text;
        faded.setAlphaF(text.alphaF() * 0.5f);
        p.setPen(faded);
        const double h = QFontMetricsF(font).height();
        const QRectF box(pad, height() - pad - h, width() - 2 * pad, h);
        TextPaint::draw(p, box, Qt::AlignRight | Qt::AlignVCenter, footerText());
    }
}
