#pragma once

#include "framework/route_page.h"

/// Registers the map's controller for "/quest-map"; it goes with the route.
class QuestMapBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
