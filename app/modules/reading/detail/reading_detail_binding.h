#pragma once

#include "framework/route_page.h"

class ReadingDetailController;

/// The reader route's composition: each "/reading/detail" entry registers its own controller,
/// lazily, under the tag of that entry's scope (a related article's page over another reader page
/// must not take or replace the controller below).
class ReadingDetailBinding {
public:
    static void dependencies(const fw::RouteContext &context);
    /// The controller of the route entry being built (the page looks it up once).
    static ReadingDetailController *controllerOfBuildingRoute();
    /// The route table entry.
    static fw::RoutePage route();
};
