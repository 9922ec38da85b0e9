#pragma once

#include "framework/route_page.h"

/// Registers the language page's controller lazily; it goes with the route.
class LanguageBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
