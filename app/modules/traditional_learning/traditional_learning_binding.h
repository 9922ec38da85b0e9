#pragma once

namespace fw {
struct RouteContext;
}

/// The "/traditionalLearning" route's composition: one controller for the route's arguments.
class TraditionalLearningBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
