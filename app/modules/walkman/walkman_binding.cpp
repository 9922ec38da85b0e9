/*
 * Gives the container a factory for the walkman's controller, which is built by that factory and
 * not here.
 */
#include "modules/walkman/walkman_binding.h"

#include "framework/container.h"
#include "modules/walkman/walkman_controller.h"

void WalkmanBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<WalkmanController>(
        [] { return std::make_unique<WalkmanController>(); }, {}, false);
}
