#pragma once

namespace fw {
struct RouteContext;
}

/// Binding of "/check-in": the controller, made on the page's first lookup with the route's
/// arguments, released with the route.
class CheckInBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
