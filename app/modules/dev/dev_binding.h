#pragma once

#include "framework/route_page.h"

/// The binding of "/dev": DevController, built at its first lookup and again after it was deleted.
class DevBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
