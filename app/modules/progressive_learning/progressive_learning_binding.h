#pragma once

namespace fw {
struct RouteContext;
}

/// The progressive route's registrations: its controller (lazy), built with the wordbook id of
/// the path and the "isReviewMode" argument (false when missing).
class ProgressiveLearningBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
