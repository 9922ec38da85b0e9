#pragma once

#include "framework/route_page.h"

/// The binding of "/study-settings": registers a StudySettingsController unless one is registered.
/// One registered here belongs to the route and goes when the screen closes.
class StudySettingsBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
