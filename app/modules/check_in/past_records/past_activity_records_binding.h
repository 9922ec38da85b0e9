#pragma once

namespace fw {
struct RouteContext;
}

/// Binding of "/check-in/past-activity-records": the controller, made on first lookup.
class PastActivityRecordsBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
