/*
 * Registers with the container a factory that builds StressController from its constructor's
 * default arguments.
 */
#include "modules/morphology/stress/stress_binding.h"

#include "framework/container.h"
#include "modules/morphology/stress/stress_controller.h"

#include <memory>

void StressBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<StressController>([] { return std::make_unique<StressController>(); });
}
