#pragma once

#include "framework/route_page.h"

/// The binding of "/delete-account-flow": a factory for DeleteAccountFlowController.
class DeleteAccountFlowBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
