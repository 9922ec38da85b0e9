#pragma once

#include "framework/route_page.h"

/// Registers the hub's controller lazily for "/word-games"; it goes with the route.
class WordGamesBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
