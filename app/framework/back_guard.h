#pragma once

#include <functional>

class QWidget;

namespace fw {

/// What a page does with a back request (Esc, Alt+Left, the mouse back button) while it is the
/// navigator's current page and no overlay is open, in place of going back: for example asking
/// before an unfinished run is left. The guard goes with the page; an empty guard removes it.
using BackGuard = std::function<void()>;
void setBackGuard(QWidget *page, BackGuard guard);
bool hasBackGuard(const QWidget *page);
/// Runs the guard of `page`; false when it has none.
bool runBackGuard(QWidget *page);

} // namespace fw
