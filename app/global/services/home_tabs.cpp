#include "global/services/home_tabs.h"

namespace HomeTabs {

namespace {
// Filled once at start-up, long after static initialisation.
Switcher installed;
} // namespace

void setSwitcher(Switcher switcher)
{
    installed = std::move(switcher);
}

bool changeTab(int index)
{
    return installed.change && installed.change(index);
}

bool setTab(int index)
{
    return installed.set && installed.set(index);
}

fw::Observable<int> *currentTab()
{
    return installed.current ? installed.current() : nullptr;
}

} // namespace HomeTabs
