/*
 * Registers only a factory with the container; the route context plays no part in it.
 */
#include "modules/invite/invite_binding.h"

#include "framework/container.h"
#include "modules/invite/invite_controller.h"

#include <memory>

void InviteBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<InviteController>([] { return std::make_unique<InviteController>(); });
}
