#pragma once

namespace fw {
struct RouteContext;
}

/// "/vocabulary/store": the store controller, built at the page's first lookup and released with
/// the route.
class VocabularyStoreBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
