#pragma once

namespace fw {
struct RouteContext;
}

/// Binding of "/invite": the controller (with its own client), made on first lookup.
class InviteBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
