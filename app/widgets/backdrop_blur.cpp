/*
 * Keeps one blurred cut-out of the page background for its owner and makes it again only when
 * needed. An event filter on the owner finds the enclosing background and marks the copy stale on
 * moves and resizes, while the background's own signal marks it stale and asks for a repaint. The
 * owner then calls image, which compares area and generation before doing the costly blur.
 */
#include "widgets/backdrop_blur.h"

#include "widgets/app_background.h"
#include "widgets/image_blur.h"

#include <QEvent>
#include <QWidget>

BackdropBlur::BackdropBlur(QWidget *owner, qreal sigma) : QObject(owner), m_owner(owner), m_sigma(sigma)
{
    owner->installEventFilter(this);
}

bool BackdropBlur::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner) {
        // The owner may be built before it is placed in a page, so the search runs again on
        // reparenting and on showing.
        if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
            attach();
        else if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            m_stale = true;
    }
    return QObject::eventFilter(watched, event);
}

void BackdropBlur::attach()
{
    AppBackground *found = AppBackground::enclosing(m_owner);
    if (found == m_background)
        return;
    // Without this, the former background would go on marking the copy stale after the owner has
    // moved to another page.
    if (m_background)
        disconnect(m_background, nullptr, this, nullptr);
    m_background = found;
    if (found)
        connect(found, &AppBackground::backgroundChanged, this, [this] {
            m_stale = true;
            Q_EMIT stale();
        });
    m_stale = true;
    Q_EMIT stale();
}

const QImage &BackdropBlur::image(const QRect &area)
{
    if (!m_background) {
        m_blurred = QImage();
        return m_blurred;
    }
    // Fetched before the comparison below, because asking for the pixmap may remake it and raise
    // the generation.
    const QPixmap page = m_background->backgroundPixmap();
    const QRect inBackground(m_owner->mapTo(m_background, area.topLeft()), area.size());
    if (!m_stale && inBackground == m_blurredFor && m_blurredGeneration == m_background->generation())
        return m_blurred;
    // Blur a margin around the area too, so its edges take colour from outside it.
    const int pad = int(m_sigma * 3);
    const qreal dpr = page.devicePixelRatio();
    // Near the page's edge the margin is cut off. With sigma 10 and an area starting at x = 20,
    // the padded area starts at 0 instead of -10.
    const QRect padded = inBackground.adjusted(-pad, -pad, pad, pad).intersected(m_background->rect());
    const QImage source
        = page.copy(QRectF(QPointF(padded.topLeft()) * dpr, QSizeF(padded.size()) * dpr).toRect()).toImage();
    const QImage blurred = ImageBlur::soft(source, m_sigma);
    // The area's place inside the padded piece, 20 in that example and 30 away from the edges.
    // Both cuts are multiplied by the pixel ratio because pixmap and image are cut in device
    // pixels.
    const QPoint inPadded = inBackground.topLeft() - padded.topLeft();
    m_blurred = blurred.copy(QRectF(QPointF(inPadded) * dpr, QSizeF(inBackground.size()) * dpr).toRect());
    m_blurred.setDevicePixelRatio(dpr);
    m_blurredFor = inBackground;
    m_blurredGeneration = m_background->generation();
    m_stale = false;
    ++m_blurCount;
    return m_blurred;
}
