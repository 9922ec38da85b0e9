#pragma once

#include "framework/route_page.h"

/// Registers the personal-centre tab's controller, once and for the life of the app: the home
/// route's bindings run on every return home, the tab's state must survive them.
class MineBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
