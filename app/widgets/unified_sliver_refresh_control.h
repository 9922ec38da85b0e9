#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class LoadingAnimation;
class QAbstractScrollArea;
class QGraphicsOpacityEffect;

/// Pull-to-refresh for the top of a scrolling list. Dragging the list down (mouse drag or wheel
/// upwards while it is scrolled to the top) opens an area over the list's start that shows the
/// medium loader, fading in with the pull. Passing the trigger distance gives a light haptic
/// impact and runs `onRefresh` once; the area then stays open at the indicator extent with the
/// loader until the action ends. No other refresh starts while one runs, and one pull starts at
/// most one refresh.
///
/// Put it at the top of the list's content (a QScrollArea's widget) before `attach`, and the list
/// moves down under it; left without a parent, `attach` lays it over the viewport's top edge.
class UnifiedSliverRefreshControl : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal refreshTriggerPullDistance = 100;
    static constexpr int refreshIndicatorExtent = 60;
    /// A wheel pull ends this long after its last wheel step (a wheel has no "finger up").
    static constexpr int wheelReleaseMs = 250;
    /// Pull gained by one wheel notch (120 eighths of a degree) when the wheel gives no pixels.
    static constexpr qreal pullPerWheelNotch = 40;

    enum class Mode { inactive, drag, refresh, done };

    using RefreshAction = std::function<QCoro::Task<>()>;

    explicit UnifiedSliverRefreshControl(RefreshAction onRefresh, QWidget *parent = nullptr);
    ~UnifiedSliverRefreshControl() override;

    /// Watches `area`'s viewport for pulls (one area; a later call replaces it).
    void attach(QAbstractScrollArea *area);

    Mode mode() const { return m_mode; }
    bool isRefreshing() const { return m_mode == Mode::refresh; }
    /// How far the list is pulled beyond its top now.
    qreal pulledDistance() const { return m_pulled; }
    /// Height of the open area: the pull while dragging, at least the indicator extent while
    /// refreshing, 0 when closed.
    int visibleExtent() const;
    /// The loader's opacity: pull over trigger distance, clamped to 0..1; 1 while refreshing.
    qreal indicatorOpacity() const;
    LoadingAnimation *indicator() const { return m_indicator; }

    /// Moves the pull to `distance` (what pointer input feeds in; public for tests and for
    /// lists that track gestures themselves).
    void pullTo(qreal distance);
    /// Ends the pull, as lifting the pointer does.
    void release();

Q_SIGNALS:
    void modeChanged(UnifiedSliverRefreshControl::Mode mode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool atTop() const;
    bool handleMouse(QEvent *event);
    bool handleWheel(QEvent *event);
    void setMode(Mode mode);
    void startRefresh();
    QCoro::Task<> runRefresh();
    void refreshEnded();
    void relayout();

    RefreshAction m_onRefresh;
    QPointer<QAbstractScrollArea> m_area;
    LoadingAnimation *m_indicator = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    Mode m_mode = Mode::inactive;
    qreal m_pulled = 0;
    bool m_overlay = false;

    bool m_pressed = false;
    qreal m_pressY = 0;
    bool m_wheelPulling = false;
    quint64 m_wheelSeq = 0;
};
