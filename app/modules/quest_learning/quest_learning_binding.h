#pragma once

#include "framework/route_page.h"

/// Registers the level controller for "/quest-learning" with the route's arguments; every visit
/// gets a new one.
class QuestLearningBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
