/*
 * Registers a factory with the container, so no DevController is built here.
 */
#include "modules/dev/dev_binding.h"

#include "framework/container.h"
#include "modules/dev/dev_controller.h"

void DevBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<DevController>([] { return std::make_unique<DevController>(); });
}
