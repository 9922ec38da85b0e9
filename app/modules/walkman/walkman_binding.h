#pragma once

#include "framework/route_page.h"

/// Registers the walkman's controller lazily for "/walkman"; it goes with the route.
class WalkmanBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
