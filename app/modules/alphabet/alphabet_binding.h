#pragma once

#include "framework/route_page.h"

/// Registers the alphabet's controller for "/alphabet", unless one is registered already (the
/// walkman may have made it): a second registration would replace the letters it holds.
class AlphabetBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
