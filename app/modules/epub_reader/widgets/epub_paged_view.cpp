/*
 * Shows one EPUB page widget and, during an animated turn, a second one sliding in beside it.
 * Requests come from the page controller's signal or from a swipe and meet in moveTo, which either
 * swaps the page at once or starts the animation. In an animated turn the page number changes only
 * when the animation finishes, and that handler is also where the new page is reported to the
 * reader.
 */
#include "modules/epub_reader/widgets/epub_paged_view.h"

#include "framework/container.h"
#include "modules/epub_reader/epub_page_controller.h"
#include "modules/epub_reader/epub_reader_view_controller.h"
#include "modules/epub_reader/widgets/epub_reader_page_view.h"

EpubPagedView::EpubPagedView(EpubPageController *controller, bool vertical, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_vertical(vertical)
{
    setObjectName(QStringLiteral("EpubPagedView"));
    m_reader = fw::Container::instance().tryFind<EpubReaderViewController>();
    m_animation.setDuration(EpubPageController::turnMs);
    m_animation.setEasingCurve(QEasingCurve::InOutCubic);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &v) { placeDuringMove(v.toDouble()); });
    // Runs when a turn reaches its end. The incoming page becomes the current one before the
    // reader is told, so code called from there already sees the new page number.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        delete m_current;
        m_current = m_incoming;
        m_incoming = nullptr;
        m_page = m_target;
        if (m_current)
            m_current->setGeometry(rect());
        if (m_report && m_reader)
            m_reader->onPageChanged(m_page);
    });
    if (m_controller) {
        m_controller->attach();
        connect(m_controller, &EpubPageController::moveRequested, this,
            [this](int index, bool animate) { moveTo(index, animate, true); });
        m_page = m_controller->page();
    }
    showPage(m_page);
}

EpubPagedView::~EpubPagedView()
{
    if (m_controller)
        m_controller->detach();
}

void EpubPagedView::showPage(int index)
{
    delete m_current;
    delete m_incoming;
    m_incoming = nullptr;
    m_page = index;
    m_current = new EpubReaderPageView(index, this);
    m_current->setGeometry(rect());
    m_current->show();
}

void EpubPagedView::swipeTo(int index)
{
    if (!m_reader || index < 0 || index >= m_reader->pages.size() || index == m_page)
        return;
    if (m_controller)
        m_controller->settle(index);
    moveTo(index, true, true);
}

void EpubPagedView::moveTo(int index, bool animate, bool report)
{
    // Stopping a turn midway does not emit finished, so the half-shown page is deleted here, and
    // m_page still names the page being left.
    if (m_animation.state() == QAbstractAnimation::Running) {
        m_animation.stop();
        delete m_incoming;
        m_incoming = nullptr;
    }
    if (index == m_page) {
        if (!m_current)
            showPage(index);
        return;
    }
    if (!animate) {
        showPage(index);
        return;
    }
    m_target = index;
    m_report = report;
    m_incoming = new EpubReaderPageView(index, this);
    m_incoming->show();
    placeDuringMove(0);
    m_animation.start();
}

void EpubPagedView::placeDuringMove(double t)
{
    if (!m_incoming)
        return;
    // Going forward at width 400 and t 0.25, the shift is 100: the current page sits at x -100 and
    // the incoming one at 300. Going back, they sit at 100 and -300.
    const int direction = m_target > m_page ? 1 : -1;
    const int extent = m_vertical ? height() : width();
    const int shift = int(direction * extent * t);
    const QPoint out = m_vertical ? QPoint(0, -shift) : QPoint(-shift, 0);
    const QPoint in = m_vertical ? QPoint(0, direction * extent - shift) : QPoint(direction * extent - shift, 0);
    if (m_current)
        m_current->setGeometry(QRect(out, size()));
    m_incoming->setGeometry(QRect(in, size()));
}

void EpubPagedView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_current && !m_incoming)
        m_current->setGeometry(rect());
}
