/*
 * Registers a factory for the declension controller; this has to happen before DeclensionQueryPage
 * is constructed, as its constructor looks the controller up.
 */
#include "modules/morphology/declension/declension_query_binding.h"

#include "framework/container.h"
#include "modules/morphology/declension/declension_query_controller.h"

#include <memory>

void DeclensionQueryBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<DeclensionQueryController>(
        [] { return std::make_unique<DeclensionQueryController>(); });
}
