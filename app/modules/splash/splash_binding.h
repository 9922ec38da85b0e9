#pragma once

namespace fw {
struct RouteContext;
}

/// The splash route's composition: its controller, built when the page first looks it up.
class SplashBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
