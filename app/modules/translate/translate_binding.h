#pragma once

namespace fw {
struct RouteContext;
}

/// Binding of "/translate": the two clients (made again after a removal) and the controller,
/// each made on its first lookup.
class TranslateBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
