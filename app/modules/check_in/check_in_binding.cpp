/*
 * Registers a lazy factory for the check-in controller; the route's arguments are copied, since
 * the factory runs later and must not refer to `context`.
 */
#include "modules/check_in/check_in_binding.h"

#include "framework/container.h"
#include "framework/route_page.h"
#include "modules/check_in/check_in_controller.h"

#include <memory>

void CheckInBinding::dependencies(const fw::RouteContext &context)
{
    const QVariant arguments = context.arguments;
    fw::Container::instance().lazyPut<CheckInController>(
        [arguments] { return std::make_unique<CheckInController>(arguments); });
}
