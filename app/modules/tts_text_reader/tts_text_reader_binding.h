#pragma once

namespace fw {
struct RouteContext;
}

/// The read-aloud route's composition: its controller, made when the page looks it up and
/// released with the route.
class TtsTextReaderBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
