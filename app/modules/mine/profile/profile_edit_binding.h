#pragma once

namespace fw {
struct RouteContext;
}

/// Binding of "/mine/profile-edit": one ProfileEditController, made when the page first looks it up
/// and removed with the route.
class ProfileEditBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
