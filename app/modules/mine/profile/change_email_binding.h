#pragma once

namespace fw {
struct RouteContext;
}

/// Binding of "/change-email": one ChangeEmailController, made when the page first looks it up.
class ChangeEmailBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
