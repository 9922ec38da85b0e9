#pragma once

namespace fw {
struct RouteContext;
}

/// Binding of "/morphology-analysis": the tool's controller, made on its first lookup.
class MorphologyAnalysisBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
