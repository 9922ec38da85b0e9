#pragma once

#include <functional>

class QWidget;

namespace fw {

/// Runs `work` on the event-loop turn after the first paint of `widget` or of anything inside
/// it, when that frame is on the screen; not at all when the widget goes first. For work that would hold the UI thread
/// before a page's first frame (starting an engine, a large load): the page shows at once and the work follows it.
void afterFirstPaint(QWidget *widget, std::function<void()> work);

} // namespace fw
