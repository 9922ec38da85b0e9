/*
 * Fills the shared container for the radio route; each service is created at once, but only if it
 * is not registered yet, so entering the route again keeps the running instance and its state.
 */
#include "modules/radio/radio_binding.h"

#include "framework/container.h"
#include "modules/radio/radio_controller.h"
#include "modules/radio/services/radio_background_service.h"
#include "modules/radio/services/radio_browser_api_service.h"
#include "modules/radio/services/radio_sleep_timer_service.h"

void RadioBinding::dependencies(const fw::RouteContext &)
{
    fw::Container &container = fw::Container::instance();
    if (!container.isRegistered<RadioBrowserApiService>())
        container.put<RadioBrowserApiService>(std::make_unique<RadioBrowserApiService>(), {}, true);
    if (!container.isRegistered<RadioBackgroundService>())
        container.put<RadioBackgroundService>(std::make_unique<RadioBackgroundService>(), {}, true);
    if (!container.isRegistered<RadioSleepTimerService>())
        container.put<RadioSleepTimerService>(std::make_unique<RadioSleepTimerService>(), {}, true);
    // Only the factory is stored here; the services stand ready before the controller's onInit
    // asks for them.
    container.lazyPut<RadioController>([] { return std::make_unique<RadioController>(); }, {}, false);
}
