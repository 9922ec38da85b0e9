#pragma once

namespace fw {
struct RouteContext;
}

/// Binding of "/text-check": the client (made again after a removal), then the controller that
/// looks it up, each made on its first lookup.
class TextCheckBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
