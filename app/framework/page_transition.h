#pragma once

#include "framework/route_page.h"

class QPixmap;
class QStackedWidget;

namespace fw {

/// Animates a page change in a route host from a snapshot of the page that was shown before.
/// The pages themselves are never moved: overlays of snapshots play above them and are deleted
/// when done (at most 250 ms), so nothing depends on an animation finishing.
class PageTransition {
public:
    /// Call after the host shows the new page. `isBack` plays the closing form.
    static void play(QStackedWidget *host, const QPixmap &leaving, Transition transition, bool isBack);
};

} // namespace fw
