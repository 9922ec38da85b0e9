/*
 * Checks the container before creating anything, so a repeated call neither builds a second
 * controller nor loses the loaded list.
 */
#include "modules/reading/reading_binding.h"

#include "framework/container.h"
#include "modules/reading/reading_controller.h"

void ReadingBinding::dependencies(const fw::RouteContext &)
{
    fw::Container &container = fw::Container::instance();
    if (!container.isRegistered<ReadingController>())
        container.put<ReadingController>(std::make_unique<ReadingController>(), {}, true);
}
