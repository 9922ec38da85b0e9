#pragma once

namespace fw {
struct RouteContext;
}

/// Puts the statistics page's controller in the container while "/learning-statistics" is open.
class LearningStatisticsBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
