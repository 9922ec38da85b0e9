/*
 * Registers a factory with the container; the controller is built on the first lookup, not at
 * registration.
 */
#include "modules/mine/profile/profile_edit_binding.h"

#include "framework/container.h"
#include "modules/mine/profile/profile_edit_controller.h"

#include <memory>

void ProfileEditBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<ProfileEditController>([] { return std::make_unique<ProfileEditController>(); });
}
