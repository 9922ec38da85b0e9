#pragma once

#include "framework/route_page.h"

/// The home route's own registrations: a new `HomeController` that goes with the route, and the
/// tab controllers that outlive it (an already registered one stays).
class HomeBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
