#pragma once

#include "framework/route_page.h"

/// The binding of "/login", "/register" and "/retrievePw": all three account controllers are
/// registered whichever of them opens; one already registered stays in use (so the sign-in form
/// keeps its text under the registration screen). They belong to the route that was opening.
class AuthBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
