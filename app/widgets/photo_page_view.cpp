/*
 * Lays the pages side by side on one wide strip and turns them by moving that strip. Its position
 * comes from the current page and m_drag, which both the finger and the slide animation write, so
 * dragBy and setCurrentPage stop the animation before they set the offset. Releases and arrow keys
 * both end in setCurrentPage, and layoutStrip brings the result on screen.
 */
#include "widgets/photo_page_view.h"

#include "widgets/zoomable_image_view.h"

#include <QKeyEvent>
#include <QVariantAnimation>

#include <cmath>

namespace {
constexpr qreal kTurnShare = 1.0 / 6.0;
// Dragging past the first or last page moves the strip at a third of the finger's speed.
constexpr qreal kEdgeResistance = 1.0 / 3.0;
} // namespace

PhotoPageView::PhotoPageView(QList<ZoomableImageView *> pages, int initialPage, QWidget *parent)
    : QWidget(parent), m_pages(std::move(pages))
{
    setFocusPolicy(Qt::StrongFocus);
    m_strip = new QWidget(this);
    for (ZoomableImageView *page : m_pages) {
        page->setParent(m_strip);
        page->setFocusPolicy(Qt::NoFocus);
        connect(page, &ZoomableImageView::horizontalOverscroll, this, &PhotoPageView::dragBy);
        connect(page, &ZoomableImageView::dragFinished, this, &PhotoPageView::dragEnded);
    }
    m_current = m_pages.isEmpty() ? 0 : std::clamp(initialPage, 0, int(m_pages.size()) - 1);
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(settleMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_drag = value.toReal();
        layoutStrip();
    });
}

ZoomableImageView *PhotoPageView::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index] : nullptr;
}

void PhotoPageView::setCurrentPage(int index, bool animated)
{
    if (m_pages.isEmpty())
        return;
    index = std::clamp(index, 0, int(m_pages.size()) - 1);
    // Keep the strip where it is on screen while the current page changes under it.
    const qreal shown = m_drag + (index - m_current) * width();
    const bool changed = index != m_current;
    if (changed) {
        if (ZoomableImageView *leaving = page(m_current))
            leaving->resetZoom();
        m_current = index;
    }
    m_slide->stop();
    if (animated && std::abs(shown) > 0.5) {
        m_slide->setStartValue(shown);
        m_slide->setEndValue(0.0);
        m_slide->start();
    } else {
        m_drag = 0;
    }
    layoutStrip();
    // Sent last, so listeners find the new page current and the strip laid out; staying on the
    // same page sends nothing.
    if (changed)
        Q_EMIT currentPageChanged(m_current);
}

void PhotoPageView::dragBy(qreal dx)
{
    m_slide->stop();
    // The test looks at the offset after the move, so dragging back towards the page from beyond
    // the edge runs at full speed until it crosses 0. On page 0 with no offset, a move of 30
    // shifts the strip by 10.
    const bool pastFirst = m_current == 0 && m_drag + dx > 0;
    const bool pastLast = m_current == m_pages.size() - 1 && m_drag + dx < 0;
    m_drag += (pastFirst || pastLast) ? dx * kEdgeResistance : dx;
    m_drag = std::clamp(m_drag, -qreal(width()), qreal(width()));
    layoutStrip();
}

void PhotoPageView::dragEnded()
{
    int target = m_current;
    // At a width of 600 the limit is about 100: a drag of -120 turns to the next page, one of -80
    // slides back. Beyond the last or first page the target is out of range, and setCurrentPage
    // clamps it to the page already shown.
    if (m_drag < -width() * kTurnShare)
        target = m_current + 1;
    else if (m_drag > width() * kTurnShare)
        target = m_current - 1;
    setCurrentPage(target, true);
}

void PhotoPageView::layoutStrip()
{
    const int w = width();
    const int h = height();
    // Page 2 at a width of 600 with a drag of -50 puts the strip at -1250. Without pages it still
    // stays one view wide.
    m_strip->setGeometry(int(std::round(-m_current * w + m_drag)), 0, w * std::max<int>(1, int(m_pages.size())), h);
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setGeometry(i * w, 0, w, h);
}

void PhotoPageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutStrip();
}

void PhotoPageView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left) {
        setCurrentPage(m_current - 1);
    } else if (event->key() == Qt::Key_Right) {
        setCurrentPage(m_current + 1);
    } else if (ZoomableImageView *shown = page(m_current)) {
        // Zoom keys go to the picture on show.
        QCoreApplication::sendEvent(shown, event);
        return;
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
