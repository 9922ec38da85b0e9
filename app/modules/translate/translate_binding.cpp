/*
 * Registers what the "/translate" route needs as lazy factories, so nothing is built until
 * something looks it up: the controller's constructor then finds the translation client.
 */
#include "modules/translate/translate_binding.h"

#include "base/http_utils.h"
#include "framework/container.h"
#include "modules/text_check/services/text_check_api_service.h"
#include "modules/translate/services/translate_api_service.h"
#include "modules/translate/translate_controller.h"

#include <memory>

void TranslateBinding::dependencies(const fw::RouteContext &)
{
    fw::Container &container = fw::Container::instance();
    // A client already there (the books reader keeps one) stays: its controllers hold it.
    if (!container.isRegistered<TranslateApiService>())
        container.lazyPut<TranslateApiService>(
            [] { return std::make_unique<TranslateApiService>(HttpUtils::instance()); });
    // The controller looks this client up when a grammar check starts, so it may stay unbuilt
    // until a translation into "ru" succeeds.
    if (!container.isRegistered<TextCheckApiService>())
        container.lazyPut<TextCheckApiService>(
            [] { return std::make_unique<TextCheckApiService>(HttpUtils::instance()); });
    container.lazyPut<TranslateController>([] { return std::make_unique<TranslateController>(); });
}
