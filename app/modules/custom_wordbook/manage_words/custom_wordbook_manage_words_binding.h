#pragma once

namespace fw {
struct RouteContext;
}

/// "/customWordbookManageWords" {"book": CustomWordbook}: the manage controller for that book,
/// built at the page's first lookup and released with the route.
class CustomWordbookManageWordsBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
