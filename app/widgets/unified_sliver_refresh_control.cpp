/*
 * Turns mouse and wheel input on a scroll area's viewport into a pull distance, and that distance
 * into an area that opens, refreshes and closes. attach() installs the event filter; handleMouse()
 * and handleWheel() feed pullTo(), which moves the mode from inactive to drag and, past the
 * trigger, to refresh. runRefresh() awaits the caller's action and hands over to refreshEnded(),
 * which closes the area or leaves it open as done while the pull is still held. The mode and
 * m_pulled together decide the height, so relayout() has to follow a change to either.
 */
#include "widgets/unified_sliver_refresh_control.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/platform/haptics.h"
#include "utils/log_utils.h"
#include "widgets/loading_animation.h"

#include <QAbstractScrollArea>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
const QString kUnifiedSliverRefreshControlTag = QStringLiteral("UnifiedSliverRefreshControl");
}

UnifiedSliverRefreshControl::UnifiedSliverRefreshControl(RefreshAction onRefresh, QWidget *parent)
    : QWidget(parent)
    , m_onRefresh(std::move(onRefresh))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_indicator = new LoadingAnimation(LoadingType::gif, LoadingSize::medium, std::nullopt, std::nullopt, false,
                                       false, this);
    m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_indicator->resize(m_indicator->sizeHint());
    m_opacity = new QGraphicsOpacityEffect(m_indicator);
    m_indicator->setGraphicsEffect(m_opacity);
    m_indicator->hide();
    // Needs the indicator and its effect to exist, since it dereferences both; here it gives the
    // closed widget a fixed height of 0.
    relayout();
}

UnifiedSliverRefreshControl::~UnifiedSliverRefreshControl() = default;

void UnifiedSliverRefreshControl::attach(QAbstractScrollArea *area)
{
    if (m_area && m_area->viewport())
        m_area->viewport()->removeEventFilter(this);
    m_area = area;
    m_overlay = false;
    if (!area)
        return;
    area->viewport()->installEventFilter(this);
    if (!parentWidget())
        setParent(area->viewport());
    // True for a widget that was already a child of the viewport as well as for one just moved
    // there; with another parent the inline form applies.
    m_overlay = parentWidget() == area->viewport();
    if (m_overlay) {
        // Over the viewport the geometry is set directly; no fixed height of the inline form.
        setMinimumHeight(0);
        // The constructor's relayout() fixed the height at 0, and setGeometry() would be cut back
        // to that limit.
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    relayout();
}

int UnifiedSliverRefreshControl::visibleExtent() const
{
    const int pulled = int(std::round(m_pulled));
    switch (m_mode) {
    case Mode::inactive:
        return 0;
    case Mode::refresh:
        // A pull of 110 keeps the area at 110 until release() clears it; then it settles at 60.
        return std::max(refreshIndicatorExtent, pulled);
    case Mode::drag:
    case Mode::done:
        return pulled;
    }
    return 0;
}

qreal UnifiedSliverRefreshControl::indicatorOpacity() const
{
    // The loader fades in with the open area, so a settled refresh shows it at extent / trigger.
    return std::clamp(qreal(visibleExtent()) / refreshTriggerPullDistance, 0.0, 1.0);
}

void UnifiedSliverRefreshControl::pullTo(qreal distance)
{
    m_pulled = std::max<qreal>(0, distance);
    if (m_mode == Mode::inactive && m_pulled > 0)
        setMode(Mode::drag);
    // One call can both open the area and trigger: a jump from 0 to 120 goes through drag into
    // refresh. Exactly 100 does not trigger. During a refresh only the distance changes, so the
    // area follows the pointer without a second run.
    if (m_mode == Mode::drag) {
        if (m_pulled <= 0)
            setMode(Mode::inactive);
        else if (m_pulled > refreshTriggerPullDistance)
            startRefresh();
    } else if (m_mode == Mode::done && m_pulled <= 0) {
        setMode(Mode::inactive);
    }
    relayout();
}

void UnifiedSliverRefreshControl::release()
{
    m_pulled = 0;
    m_pressed = false;
    m_wheelPulling = false;
    // A running refresh keeps its mode, so the area shrinks to the indicator extent instead of
    // closing; refreshEnded() closes it later.
    if (m_mode == Mode::drag || m_mode == Mode::done)
        setMode(Mode::inactive);
    relayout();
}

void UnifiedSliverRefreshControl::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    // Stored before the signal, so a slot that asks mode() gets the new value.
    m_mode = mode;
    Q_EMIT modeChanged(mode);
}

void UnifiedSliverRefreshControl::startRefresh()
{
    // Must come before runRefresh(): a QCoro task starts running at once, so an action that never
    // suspends reaches refreshEnded() within this call, and the mode set there has to be the last
    // one.
    setMode(Mode::refresh);
    // Straight to the platform: the user's haptics switch does not govern this one.
    try {
        // A failing haptic call is only logged, so the refresh still starts.
        fw::Haptics::instance().perform(fw::Haptics::Kind::lightImpact);
    } catch (const std::exception &e) {
        LogUtils::printLog(kUnifiedSliverRefreshControlTag,
            QStringLiteral("触感反馈失败: ") + QString::fromUtf8(e.what()), {}, LogLevel::warn);
    }
    fw::fireAndForget(runRefresh(), QStringLiteral("UnifiedSliverRefreshControl.refresh"));
}

QCoro::Task<> UnifiedSliverRefreshControl::runRefresh()
{
    // The widget may be destroyed while the action is awaited. This pointer lives in the coroutine
    // frame, so it can be tested without touching the object.
    QPointer<UnifiedSliverRefreshControl> self(this);
    std::exception_ptr error;
    try {
        if (m_onRefresh) {
            auto task = m_onRefresh();
            co_await task;
        }
    } catch (...) {
        // Kept for after the lifetime check, so success and failure both end in refreshEnded(); if
        // the widget is gone, the error is not logged.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        LogUtils::printLog(kUnifiedSliverRefreshControlTag, QStringLiteral("刷新失败: ") + fw::describeException(error),
            {}, LogLevel::error);
    refreshEnded();
}

void UnifiedSliverRefreshControl::refreshEnded()
{
    // Still held open: the area closes with the pointer, and this pull cannot start another.
    if (m_pulled > 0 && (m_pressed || m_wheelPulling)) {
        // In this mode pullTo() only tracks the distance, and the area closes when that returns to
        // 0 or on release().
        setMode(Mode::done);
    } else {
        m_pulled = 0;
        setMode(Mode::inactive);
    }
    relayout();
}

void UnifiedSliverRefreshControl::relayout()
{
    const int extent = visibleExtent();
    if (m_overlay && m_area) {
        setGeometry(0, 0, m_area->viewport()->width(), extent);
        raise();
        setVisible(extent > 0);
    } else {
        setFixedHeight(extent);
    }
    const bool shown = extent > 0 && (m_mode == Mode::drag || m_mode == Mode::refresh);
    m_opacity->setOpacity(indicatorOpacity());
    m_indicator->setVisible(shown);
    // Centred in the indicator's box at the top of the open area.
    const int box = std::min(extent, refreshIndicatorExtent);
    // While the area is lower than the indicator the offset is negative, so the loader slides in
    // from above: 30 open with a loader 40 high gives (30 - 40) / 2 = -5.
    m_indicator->move((width() - m_indicator->width()) / 2, (box - m_indicator->height()) / 2);
}

void UnifiedSliverRefreshControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // In the inline form a change of width alone does not pass through relayout(), so the centring
    // is repeated here.
    m_indicator->move((width() - m_indicator->width()) / 2,
                      (std::min(height(), refreshIndicatorExtent) - m_indicator->height()) / 2);
}

bool UnifiedSliverRefreshControl::atTop() const
{
    if (!m_area)
        return false;
    const QScrollBar *bar = m_area->verticalScrollBar();
    return !bar || bar->value() <= bar->minimum();
}

bool UnifiedSliverRefreshControl::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_area || watched != m_area->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return handleMouse(event);
    case QEvent::Wheel:
        return handleWheel(event);
    case QEvent::Resize:
        if (m_overlay)
            relayout();
        return false;
    default:
        return false;
    }
}

bool UnifiedSliverRefreshControl::handleMouse(QEvent *event)
{
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // Global positions: in the inline form the list moves under the pointer as the area opens.
    const qreal y = mouse->globalPosition().y();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press is only noted and still reaches the list, so ordinary clicks keep working.
        if (mouse->button() == Qt::LeftButton && atTop()) {
            m_pressed = true;
            m_pressY = y;
        }
        return false;
    case QEvent::MouseMove: {
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const qreal dy = y - m_pressY;
        // Leaves the move to the list until a downward drag from the top begins. Once the area is
        // open, upward moves are taken too and shrink it.
        if (m_mode == Mode::inactive && (dy <= 0 || !atTop()))
            return false;
        pullTo(dy);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_pressed || mouse->button() != Qt::LeftButton)
            return false;
        // Read before release() clears the distance; the button release is withheld from the list
        // only when it ended a pull.
        const bool pulling = m_pulled > 0;
        m_pressed = false;
        if (pulling)
            release();
        return pulling;
    }
    default:
        return false;
    }
}

bool UnifiedSliverRefreshControl::handleWheel(QEvent *event)
{
    const auto *wheel = static_cast<QWheelEvent *>(event);
    // Half a notch is an angle of 60 and gives 20; three full notches give 120 and pass the
    // trigger.
    const qreal step = !wheel->pixelDelta().isNull() ? qreal(wheel->pixelDelta().y())
                                                     : wheel->angleDelta().y() / 120.0 * pullPerWheelNotch;
    if (!m_wheelPulling) {
        // Only an upward wheel at the top of a closed list starts a pull; the rest scrolls.
        if (step <= 0 || m_mode != Mode::inactive || m_pressed || !atTop())
            return false;
        m_wheelPulling = true;
    }
    pullTo(m_pulled + step);
    // Wheeling back to 0 or a reported end of scrolling closes the pull without waiting for the
    // timer.
    if (m_pulled <= 0 || wheel->phase() == Qt::ScrollEnd) {
        release();
        return true;
    }
    // Each step makes the earlier timers stale: after steps 1 and 2, only the timer carrying 2
    // still matches and may release.
    const quint64 seq = ++m_wheelSeq;
    fw::Clock::instance().singleShot(wheelReleaseMs, this, [this, seq] {
        if (seq == m_wheelSeq && m_wheelPulling)
            release();
    });
    return true;
}
