#pragma once

#include "framework/route_page.h"

/// The "/listening-training" route's registrations: the service, then the controller that finds it.
class ListeningTrainingSelectionBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
