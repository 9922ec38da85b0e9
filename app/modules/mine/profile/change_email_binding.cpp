/*
 * Registers a factory with the container, so opening the route builds no controller until one is
 * looked up.
 */
#include "modules/mine/profile/change_email_binding.h"

#include "framework/container.h"
#include "modules/mine/profile/change_email_controller.h"

#include <memory>

void ChangeEmailBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<ChangeEmailController>([] { return std::make_unique<ChangeEmailController>(); });
}
