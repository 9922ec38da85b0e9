#pragma once

namespace fw {
struct RouteContext;
}

/// The wordbooks tab's registrations on the home route: the learning plan controller
/// (permanent), the favourite-word client and service and the custom-wordbook controller (lazy).
class VocabularyBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
