/*
 * Registers the content service and then the controller in the shared container, keeping entries
 * already there; the controller's onInit looks the service up and throws without it.
 */
#include "modules/pronunciation/pronunciation_binding.h"

#include "framework/container.h"
#include "modules/pronunciation/pronunciation_controller.h"
#include "modules/pronunciation/services/pronunciation_service.h"

#include <memory>

void PronunciationBinding::dependencies(const fw::RouteContext &)
{
    fw::Container &container = fw::Container::instance();
    container.putOrFind<PronunciationService>([] { return std::make_unique<PronunciationService>(); });
    container.putOrFind<PronunciationController>([] { return std::make_unique<PronunciationController>(); });
}
