/*
 * Registers SettingsController as a lazy factory, so entering the route alone does not build it.
 */
#include "modules/settings/settings_binding.h"

#include "framework/container.h"
#include "modules/settings/settings_controller.h"

void SettingsBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<SettingsController>([] { return std::make_unique<SettingsController>(); });
}
