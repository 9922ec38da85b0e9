/*
 * Gives the container a factory for the detail controller, which the detail page's constructor
 * then looks up.
 */
#include "modules/announcement/detail/announcement_detail_binding.h"

#include "framework/container.h"

void AnnouncementDetailBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<AnnouncementDetailController>(
        [] { return std::make_unique<AnnouncementDetailController>(); });
}
