#pragma once

namespace fw {
struct RouteContext;
}

/// Binding of "/help": the help centre's controller and the feedback client, each made on its
/// first lookup.
class HelpCenterBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
