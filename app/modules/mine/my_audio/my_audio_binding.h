#pragma once

#include "framework/route_page.h"

/// "/my-audio": its controller, made on first use and released with the route.
class MyAudioBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
