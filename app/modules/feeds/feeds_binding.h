#pragma once

#include "framework/route_page.h"

/// Registers the discover tab's controller for the rest of the run; an already registered one
/// (the home binding's) stays.
class FeedsBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
