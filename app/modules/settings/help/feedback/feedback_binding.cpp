/*
 * Registers the feedback client first and the controller second, because the controller's
 * constructor looks the client up in the container and would throw without it.
 */
#include "modules/settings/help/feedback/feedback_binding.h"

#include "base/api/feedback_api_service.h"
#include "framework/container.h"
#include "modules/settings/help/feedback/feedback_controller.h"

#include <memory>

FeedbackBinding::Registered FeedbackBinding::dependencies()
{
    FeedbackApiService &api = FeedbackApiService::findOrRegister();
    FeedbackController &controller =
        fw::Container::instance().putOrFind<FeedbackController>([] { return std::make_unique<FeedbackController>(); });
    return {api, controller};
}
