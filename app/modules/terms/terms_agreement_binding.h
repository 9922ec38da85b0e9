#pragma once

namespace fw {
struct RouteContext;
}

/// The agreement route's composition: its controller, built when the page first looks it up and
/// released with the route.
class TermsAgreementBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
