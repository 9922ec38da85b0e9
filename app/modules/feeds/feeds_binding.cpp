/*
 * Looks in the container before creating, so entering the route again keeps the existing
 * controller and its loaded data.
 */
#include "modules/feeds/feeds_binding.h"

#include "framework/container.h"
#include "modules/feeds/feeds_controller.h"

void FeedsBinding::dependencies(const fw::RouteContext &)
{
    auto &container = fw::Container::instance();
    if (!container.isRegistered<FeedsController>())
        container.put<FeedsController>(std::make_unique<FeedsController>(), {}, true);
}
