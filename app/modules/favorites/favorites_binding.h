#pragma once

#include "framework/route_page.h"

/// The "/favorites" route's registrations, in order: the client, the service, the loop playback,
/// the favourites controller and the category controller (each finds the ones before it).
class FavoritesBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
