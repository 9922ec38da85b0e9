#pragma once

namespace fw {
struct RouteContext;
}

/// Binding of "/about": one AboutController, made when the page first looks it up.
class AboutBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
