#pragma once

#include "framework/route_page.h"

/// Registers the catalogue's BookResourcesController, built on first use and released with the route.
class BookResourcesBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
