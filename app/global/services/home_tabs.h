#pragma once

#include "framework/observable.h"

#include <functional>

/// Lets a page inside the home switch the home's tab without naming the home, which sits above
/// it; start-up hands the home's switch over. Each call says whether a home took it.
namespace HomeTabs {

struct Switcher {
    /// Selects a tab with the haptic tap of a user's choice.
    std::function<bool(int index)> change;
    /// Selects a tab quietly.
    std::function<bool(int index)> set;
    /// The home's observable current tab index, or null while there is no home.
    std::function<fw::Observable<int> *()> current;
};

void setSwitcher(Switcher switcher);
bool changeTab(int index);
bool setTab(int index);
/// Null while no home is there.
fw::Observable<int> *currentTab();

} // namespace HomeTabs
