#pragma once

namespace fw {
struct RouteContext;
}

/// The dialect map route's composition: its controller, made when the page looks it up and
/// released with the route.
class DialectMapBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
