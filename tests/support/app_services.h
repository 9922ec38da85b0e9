#pragma once

#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/services/theme_service.h"
#include "support/run_task.h"
#include "utils/sp_service.h"

#include <QString>

#include <memory>

namespace testsupport {

/// Opens a preferences store on the current data folder and registers it in the container.
inline SpService &openPrefs()
{
    auto store = std::make_unique<SpService>();
    runTask(store->init());
    return fw::Container::instance().put<SpService>(std::move(store));
}

/// Closes the registered preferences store and opens a new one on the same file, as a new start would.
inline SpService &reopenPrefs()
{
    fw::Container::instance().remove<SpService>({}, true);
    return openPrefs();
}

/// Puts `theme` in dark or light mode and lets the change settle.
inline void setDarkMode(ThemeService &theme, bool dark)
{
    if (theme.isDarkMode.value() != dark)
        theme.toggleTheme();
    spinEvents(0);
}

/// Replaces every page of the app's navigator with `location` and lets the navigation finish.
inline void replaceAllPages(const QString &location)
{
    fw::fireAndForget(fw::Navigator::instance().offAllNamed(location), QStringLiteral("test replaceAll"));
    spinEvents(0);
}

} // namespace testsupport
