#pragma once

#include "framework/route_page.h"

/// Puts one ReadingController into the container permanently (an already registered one stays).
class ReadingBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
