#include "modules/text_check/text_check_binding.h"

#include "base/http_utils.h"
#include "framework/container.h"
#include "modules/text_check/services/text_check_api_service.h"
#include "modules/text_check/text_check_controller.h"

#include <memory>

void TextCheckBinding::dependencies(const fw::RouteContext &)
{
    fw::Container &container = fw::Container::instance();
    // A client already there (the books reader keeps one) stays: its controllers hold it.
    if (!container.isRegistered<TextCheckApiService>())
        container.lazyPut<TextCheckApiService>(
            [] { return std::make_unique<TextCheckApiService>(HttpUtils::instance()); });
    container.lazyPut<TextCheckController>([] { return std::make_unique<TextCheckController>(); });
}
