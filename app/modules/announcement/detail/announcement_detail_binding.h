#pragma once

#include "framework/route_page.h"
#include "modules/announcement/detail/announcement_detail_controller.h"

/// Registers `AnnouncementDetailController` lazily for the route.
class AnnouncementDetailBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
