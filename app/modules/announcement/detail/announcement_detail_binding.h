#pragma once

#include "base/base_controller.h"
#include "framework/route_page.h"

/// The detail route's controller: no state of its own (the page keeps it).
class AnnouncementDetailController : public BaseController {
    Q_OBJECT
public:
    using BaseController::BaseController;
};

/// Registers `AnnouncementDetailController` lazily for the route.
class AnnouncementDetailBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
