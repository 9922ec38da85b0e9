#pragma once

#include "framework/route_page.h"

/// The binding of "/settings": a factory for SettingsController, built on its first lookup only.
class SettingsBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
