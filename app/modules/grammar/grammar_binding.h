#pragma once

#include "framework/route_page.h"

/// The binding of the grammar routes: one lazy GrammarController, built on its first lookup. A
/// second grammar route on top finds the registration in place and shares the controller.
class GrammarBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
