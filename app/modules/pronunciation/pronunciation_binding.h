#pragma once

#include "framework/route_page.h"

/// Registers the hub's content service and controller for a pronunciation route. A sub-page
/// opened while the hub is open keeps the hub's controller, so its tabs' state is shared.
class PronunciationBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
