/*
 * Shows one picture under a zoom and an offset, both measured against the picture fitted to the
 * view, so the drawn rectangle is worked out anew at each paint. Input goes through zoomAt() and
 * panBy(), which change the two at once; settle() then brings them back into the resting range,
 * through the spring animation unless told otherwise. Code that sets scale or offset directly
 * stops the spring first, or its next tick would overwrite them. Loads run as coroutines and carry
 * a generation number, so a late result cannot replace a newer picture.
 */
#include "widgets/zoomable_image_view.h"

#include "design/app_color.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/network_image_cache.h"
#include "widgets/progress_spinner.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QPointer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace {
constexpr int kSpinnerSide = 36;
constexpr qreal kBrokenSignSize = 60;
constexpr qreal kDoubleClickScale = 2.5;
constexpr qreal kKeyZoomStep = 1.25;
} // namespace

ZoomableImageView::ZoomableImageView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Without this grab no QEvent::Gesture for a pinch would reach event().
    grabGesture(Qt::PinchGesture);
    m_spinner = new ProgressSpinner(kSpinnerSide, 4, DesignTokens::primary(), this);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spring = new QVariantAnimation(this);
    m_spring->setDuration(springBackMs);
    m_spring->setEasingCurve(QEasingCurve::OutCubic);
}

void ZoomableImageView::loadFile(const QString &path)
{
    const quint64 generation = ++m_generation;
    setState(LoadState::loading);
    fw::fireAndForget(loadAsync(path, true, generation), QStringLiteral("ZoomableImageView.load"));
}

void ZoomableImageView::loadUrl(const QString &url)
{
    const quint64 generation = ++m_generation;
    setState(LoadState::loading);
    fw::fireAndForget(loadAsync(url, false, generation), QStringLiteral("ZoomableImageView.load"));
}

QCoro::Task<> ZoomableImageView::loadAsync(QString path, bool isFile, quint64 generation)
{
    // The view may be deleted while the load is awaited. `self` must be tested before
    // m_generation, which is a member of the view.
    QPointer<ZoomableImageView> self(this);
    ImageLoadResult result;
    if (isFile) {
        auto loading = NetworkImageCache::loadFile(path);
        result = co_await loading;
    } else {
        auto loading = NetworkImageCache::instance().load(QUrl(path));
        result = co_await loading;
    }
    if (!self || generation != m_generation)
        co_return;
    if (result.ok())
        setImage(result.image);
    else
        setFailed(result.error);
}

void ZoomableImageView::setImage(const QImage &image)
{
    // Outdates a load still in flight, so its result cannot replace this picture.
    ++m_generation;
    m_image = image;
    m_error.clear();
    m_spring->stop();
    m_scale = 1.0;
    m_offset = {};
    // A null image counts as a failure, with an empty error text.
    setState(image.isNull() ? LoadState::failed : LoadState::loaded);
}

void ZoomableImageView::setFailed(const QString &error)
{
    ++m_generation;
    m_image = QImage();
    m_error = error;
    setState(LoadState::failed);
}

void ZoomableImageView::setState(LoadState state)
{
    m_spinner->setVisible(state == LoadState::loading);
    // The repaint is unconditional because a new picture can arrive while the state stays loaded;
    // the signal is not sent then. A new view starts as loading, so its first load does not
    // announce that state either.
    const bool changed = m_state != state;
    m_state = state;
    update();
    if (changed)
        Q_EMIT loadStateChanged(state);
}

QSizeF ZoomableImageView::fittedSize() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSizeF source = m_image.deviceIndependentSize();
    // The smaller ratio keeps the whole picture visible: 4000x3000 in an 800x800 view gives
    // min(0.2, 0.27), so 800x600. Small pictures are enlarged the same way.
    const qreal fit = std::min(width() / source.width(), height() / source.height());
    return source * fit;
}

QRectF ZoomableImageView::imageRect() const
{
    const QSizeF shown = fittedSize() * m_scale;
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + m_offset;
    return {centre.x() - shown.width() / 2, centre.y() - shown.height() / 2, shown.width(), shown.height()};
}

QPointF ZoomableImageView::clampedOffset(QPointF offset, qreal scale) const
{
    // The centre may move by half of what sticks out of the view. An 800x600 fit in an 800x800
    // view at scale 2 is 1600x1200, so the limits are 400 and 200. An axis that fits has limit 0
    // and stays centred.
    const QSizeF shown = fittedSize() * scale;
    const qreal spareX = std::max(0.0, (shown.width() - width()) / 2);
    const qreal spareY = std::max(0.0, (shown.height() - height()) / 2);
    return {std::clamp(offset.x(), -spareX, spareX), std::clamp(offset.y(), -spareY, spareY)};
}

void ZoomableImageView::apply(qreal scale, QPointF offset)
{
    m_scale = scale;
    m_offset = offset;
    update();
}

bool ZoomableImageView::isSettling() const
{
    return m_spring->state() == QAbstractAnimation::Running;
}

void ZoomableImageView::zoomAt(qreal factor, QPointF anchor)
{
    // Written as !(factor > 0) so that NaN is refused along with zero and negative factors.
    if (m_state != LoadState::loaded || !(factor > 0) || !std::isfinite(factor))
        return;
    m_spring->stop();
    const qreal next = std::clamp(m_scale * factor, minOvershootScale, maxOvershootScale);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // With the centre at 400, no offset and the anchor at 600, going from scale 1 to 2 moves the
    // picture's centre to 600 - 200 * 2 = 200, an offset of -200. The ratio is next / m_scale
    // rather than `factor`, because the clamp may have shortened the step.
    const QPointF pictureCentre = centre + m_offset;
    // Keep the point under the anchor where it is.
    const QPointF movedCentre = anchor - (anchor - pictureCentre) * (next / m_scale);
    apply(next, clampedOffset(movedCentre - centre, next));
}

QPointF ZoomableImageView::panBy(QPointF delta)
{
    // Handing back the whole delta lets a drag still turn pages while nothing is loaded.
    if (m_state != LoadState::loaded)
        return delta;
    // At offset 390 with a limit of 400, a delta of 30 uses 10 and returns 20.
    const QPointF next = clampedOffset(m_offset + delta, m_scale);
    const QPointF used = next - m_offset;
    if (used != QPointF())
        apply(m_scale, next);
    return delta - used;
}

void ZoomableImageView::settle(bool animated)
{
    const qreal targetScale = std::clamp(m_scale, minScale, maxScale);
    // Scaling the offset with the picture keeps the same point at the view's centre: scale 12 with
    // offset 600 becomes 10 with 500. The clamp comes last and may still shift it.
    animateTo(targetScale, clampedOffset(m_offset * (targetScale / m_scale), targetScale), animated);
}

void ZoomableImageView::animateTo(qreal scale, QPointF offset, bool animated)
{
    if (qFuzzyCompare(scale, m_scale) && offset == m_offset)
        return;
    m_spring->stop();
    if (!animated) {
        apply(scale, offset);
        return;
    }
    const qreal fromScale = m_scale;
    const QPointF fromOffset = m_offset;
    // Drops the handler of the previous run, which holds that run's end points and would otherwise
    // apply them on each tick as well.
    m_spring->disconnect(this);
    m_spring->setStartValue(0.0);
    m_spring->setEndValue(1.0);
    connect(m_spring, &QVariantAnimation::valueChanged, this, [=, this](const QVariant &value) {
        const qreal t = value.toReal();
        apply(fromScale + (scale - fromScale) * t, fromOffset + (offset - fromOffset) * t);
    });
    m_spring->start();
}

void ZoomableImageView::resetZoom()
{
    m_spring->stop();
    apply(1.0, {});
}

void ZoomableImageView::scheduleWheelSettle()
{
    // A wheel sends no end event here, so a pause stands for it. With steps at 0 and 100 ms, the
    // timer firing at 250 finds an older serial and does nothing; the one at 350 settles. During a
    // drag it is left to the button's release.
    const quint64 serial = ++m_wheelSerial;
    fw::Clock::instance().singleShot(wheelSettleMs, this, [this, serial] {
        if (serial == m_wheelSerial && !m_dragging)
            settle();
    });
}

void ZoomableImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    // The pan limits depend on the view's size, so an offset allowed before may now be too large.
    m_offset = clampedOffset(m_offset, m_scale);
}

void ZoomableImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_state == LoadState::loaded) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageRect(), m_image);
    } else if (m_state == LoadState::failed) {
        const QRectF sign((width() - kBrokenSignSize) / 2, (height() - kBrokenSignSize) / 2, kBrokenSignSize,
                          kBrokenSignSize);
        AppIcon::paint(painter, Icons::broken_image, sign, AppColor::colors().white);
    }
}

void ZoomableImageView::wheelEvent(QWheelEvent *event)
{
    // A purely horizontal turn has no y part and is ignored, leaving it to the parent.
    const int steps = event->angleDelta().y();
    if (steps == 0 || m_state != LoadState::loaded) {
        event->ignore();
        return;
    }
    // One notch (120) zooms by about a fifth.
    zoomAt(std::pow(1.0015, steps), event->position());
    scheduleWheelSettle();
    event->accept();
}

void ZoomableImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Catches a picture that is springing back, so the drag starts from where it is now.
    m_spring->stop();
    m_dragging = true;
    m_lastDrag = event->position();
    event->accept();
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF delta = event->position() - m_lastDrag;
    m_lastDrag = event->position();
    const QPointF unused = panBy(delta);
    // Vertical leftovers are dropped; only horizontal ones are reported.
    if (unused.x() != 0)
        Q_EMIT horizontalOverscroll(unused.x());
    event->accept();
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    event->accept();
    // The spring starts before the signal, so a handler of dragFinished can already ask
    // isSettling().
    settle();
    Q_EMIT dragFinished();
}

void ZoomableImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_state != LoadState::loaded) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The margin lets a scale a hair above 1 count as fitted. m_dragging stays false here, so the
    // release ending the double-click does not call settle() and cut this animation short.
    if (m_scale > minScale + 0.01) {
        animateTo(minScale, {}, true);
    } else {
        const QPointF centre(width() / 2.0, height() / 2.0);
        const QPointF anchor = event->position();
        // Same anchor rule as in zoomAt(), but worked out for the final scale, since the way there
        // is animated.
        const QPointF movedCentre = anchor - (anchor - centre - m_offset) * (kDoubleClickScale / m_scale);
        animateTo(kDoubleClickScale, clampedOffset(movedCentre - centre, kDoubleClickScale), true);
    }
    event->accept();
}

void ZoomableImageView::keyPressEvent(QKeyEvent *event)
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // The second bound stops keys at the resting limits, so no settle() is needed: at scale 9
        // the factor is 10 / 9, not 1.25. From an overshoot of 12 it is below 1 and leads back to
        // 10.
        zoomAt(std::min(kKeyZoomStep, maxScale / m_scale), centre);
        break;
    case Qt::Key_Minus:
        zoomAt(std::max(1 / kKeyZoomStep, minScale / m_scale), centre);
        break;
    case Qt::Key_0:
        resetZoom();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool ZoomableImageView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The value is a relative change, so 0.05 means a factor of 1.05.
            zoomAt(1 + gesture->value(), gesture->position());
            return true;
        }
        if (gesture->gestureType() == Qt::EndNativeGesture) {
            settle();
            return true;
        }
    } else if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            const QPointF anchor = mapFromGlobal(pinch->centerPoint().toPoint());
            // scaleFactor() is the change since the last pinch event, which suits zoomAt()
            // multiplying it into the current scale; the total factor would compound.
            zoomAt(pinch->scaleFactor(), anchor);
            // A cancelled pinch settles too, or an overshoot would stay on screen.
            if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled)
                settle();
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}
