#pragma once

namespace fw {
struct RouteContext;
}

/// The handwriting routes' compositions: each page's controller, made when the page looks it up
/// and released with its route.
class HandwritingBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};

class HandwritingPracticeBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
