#include "modules/epub_reader/widgets/epub_reader_page_content.h"

#include "framework/container.h"
#include "modules/epub_reader/epub_reader_view_controller.h"

#include <QPainter>

EpubReaderPageContent::EpubReaderPageContent(QString text, int startOffset, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_startOffset(startOffset)
{
    setObjectName(QStringLiteral("EpubReaderPageContent"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_controller = fw::Container::instance().tryFind<EpubReaderViewController>();
    // A slider being dragged restyles the page before it is laid out again.
    if (m_controller)
        fw::bindView(this,
            { m_controller->fontSize.notifier(), m_controller->lineHeight.notifier(),
                m_controller->textColor.notifier() },
            [this] { update(); });
}

void EpubReaderPageContent::paintEvent(QPaintEvent *)
{
    if (!m_controller)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const EpubPaginator paginator = m_controller->paginator();
    paginator.engine().draw(p, QPointF(0, 0), width(), m_text, m_controller->textColor());
}
