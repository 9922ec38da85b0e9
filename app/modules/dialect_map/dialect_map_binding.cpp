/*
 * Registers a factory for the dialect map controller with the container; registering alone builds
 * no controller.
 */
#include "modules/dialect_map/dialect_map_binding.h"

#include "framework/container.h"
#include "modules/dialect_map/dialect_map_controller.h"

#include <memory>

void DialectMapBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<DialectMapController>([] { return std::make_unique<DialectMapController>(); });
}
