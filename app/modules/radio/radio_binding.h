#pragma once

#include "framework/route_page.h"

/// The radio's composition: three services that stay for the rest of the run (the directory
/// client, background playback, the sleep timer) and the controller of "/radio", made on first
/// use and released with the route.
class RadioBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
