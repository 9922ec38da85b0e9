#pragma once

#include "framework/observable.h"

#include <QObject>

#include <functional>
#include <optional>

/// Size classes of the main window (not the screen) by its logical width: mobile under 600,
/// tablet from 600 to under 1200, desktop from 1200. Exactly one is true. The classes follow the
/// window's resizes; resizes closer than 500 ms to the last handled one are folded into one
/// update 500 ms after it, so a quick drag still ends in the right class.
class ScreenUtils : public QObject {
    Q_OBJECT
public:
    static constexpr qreal tabletMinWidth = 600;
    static constexpr qreal desktopMinWidth = 1200;
    static constexpr qint64 metricsSettleMs = 500;
    /// The width assumed while there is no main window (the window's design width).
    static constexpr qreal defaultWidth = 1280;

    /// The process-wide instance, made on first use. Tests may build their own.
    static ScreenUtils &instance();

    /// `widthSource` gives the width to classify; empty reads the main window (fw::AppWindow).
    explicit ScreenUtils(std::function<qreal()> widthSource = {}, QObject *parent = nullptr);

    fw::Observable<bool> isMobile{false};
    fw::Observable<bool> isTablet{false};
    fw::Observable<bool> isDesktop{false};

    /// Tablet or desktop.
    bool isLargeScreen() const { return isTablet() || isDesktop(); }

    /// Applies the orientation rule and, the first time only, starts watching the main window.
    void initScreenSize();
    /// The window's metrics changed (called on the main window's resizes).
    void didChangeMetrics();

    /// All four orientations on a large screen, portrait only otherwise (no effect on a desktop).
    Qt::ScreenOrientations allowedOrientations() const { return m_orientations; }
    bool isObserving() const { return m_observing; }

Q_SIGNALS:
    void orientationsApplied(Qt::ScreenOrientations orientations);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qreal currentWidth() const;
    void classify();
    void applyOrientationRule();

    std::function<qreal()> m_widthSource;
    std::optional<qint64> m_lastChangeMs;
    /// The clock generation of `m_lastChangeMs` and of the queued catch-up.
    quint64 m_lastChangeClock = 0;
    std::optional<quint64> m_catchUpClock;
    bool m_observing = false;
    Qt::ScreenOrientations m_orientations;
};
