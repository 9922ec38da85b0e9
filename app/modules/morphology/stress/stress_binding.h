#pragma once

namespace fw {
struct RouteContext;
}

/// Binding of "/stress": the screen's controller, made on its first lookup.
class StressBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
