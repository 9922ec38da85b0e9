/*
 * Gives the container a factory that builds the controller with default arguments; the route
 * context is not used.
 */
#include "modules/announcement/announcement_binding.h"

#include "framework/container.h"
#include "modules/announcement/announcement_controller.h"

void AnnouncementBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<AnnouncementController>([] { return std::make_unique<AnnouncementController>(); });
}
