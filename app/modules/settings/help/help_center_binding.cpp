/*
 * Puts two factories into the process-wide container: the controller's is registered on every
 * call, while the client's is skipped when one is already there, so an earlier registration stays
 * in force.
 */
#include "modules/settings/help/help_center_binding.h"

#include "base/api/feedback_api_service.h"
#include "base/http_utils.h"
#include "framework/container.h"
#include "modules/settings/help/help_center_controller.h"

#include <memory>

void HelpCenterBinding::dependencies(const fw::RouteContext &)
{
    fw::Container &container = fw::Container::instance();
    container.lazyPut<HelpCenterController>([] { return std::make_unique<HelpCenterController>(); });
    if (!container.isRegistered<FeedbackApiService>())
        container.lazyPut<FeedbackApiService>([] { return std::make_unique<FeedbackApiService>(HttpUtils::instance()); });
}
