/*
 * Registers a factory for the questionnaire's controller with the container, where the page's
 * constructor looks for it.
 */
#include "modules/mine/delete/delete_account_flow_binding.h"

#include "framework/container.h"
#include "modules/mine/delete/delete_account_flow_controller.h"

#include <memory>

void DeleteAccountFlowBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<DeleteAccountFlowController>(
        [] { return std::make_unique<DeleteAccountFlowController>(); });
}
