#pragma once

namespace fw {
struct RouteContext;
}

/// Binding of "/declension": the query's controller, made on its first lookup.
class DeclensionQueryBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
