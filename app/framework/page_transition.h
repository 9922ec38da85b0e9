#pragma once

#include "framework/route_page.h"

#include <QEasingCurve>

#include <optional>

class QAbstractAnimation;
class QPixmap;
class QStackedWidget;
class QWidget;

namespace fw {

/// Animates a page change in a route host from a snapshot of the page that was shown before.
/// The pages themselves are never moved: overlays of snapshots play above them and are deleted
/// when done, so nothing depends on an animation finishing.
///
/// A page may carry its own timing: `setStyle` for the changes that bring it in and take it away
/// again (a push and its pop), `setLeaveStyle` for the change that replaces it (the splash fading
/// into the first page). Pages without either play the route's form with the defaults below.
class PageTransition {
public:
    static constexpr int defaultFadeMs = 200;
    static constexpr int defaultSlideMs = 250;
    static constexpr QEasingCurve::Type defaultCurve = QEasingCurve::OutCubic;

    static void setStyle(QWidget *page, int durationMs, QEasingCurve::Type curve);
    static void setLeaveStyle(QWidget *page, Transition kind, int durationMs, QEasingCurve::Type curve);

    /// Call after the host shows the new page; `leavingPage` is the page the snapshot was taken
    /// of. `isBack` plays the closing form. Returns the running animation (owned by its overlay,
    /// gone when it ends), or null when nothing plays.
    static QAbstractAnimation *play(QStackedWidget *host, const QPixmap &leaving, Transition transition, bool isBack,
                                    QWidget *leavingPage = nullptr);

    /// Begins a change that brings in a page not built yet, while `leavingPage` is still shown:
    /// its first step is on the screen when this returns, drawn from the leaving page's picture
    /// over the page background (the host's window colour) alone. Returns the running animation,
    /// or null when nothing can play yet (the host is hidden) or nothing plays at all; then `play`
    /// it once the page is shown, as for any other change.
    static QAbstractAnimation *begin(
        QStackedWidget *host, const QPixmap &leaving, Transition transition, QWidget *leavingPage);
    /// Hands a begun change the page it brings in, now the host's current page: the change goes
    /// on with it from its next frame, timed as `play` would have timed it.
    static void join(QAbstractAnimation *begun, QStackedWidget *host);
    /// Ends a begun change whose page could not be built: the leaving page shows again.
    static void cancel(QAbstractAnimation *begun);
};

} // namespace fw
