/*
 * Gives the container a factory, so no controller exists until the first lookup asks for one.
 */
#include "modules/switch_language/language_binding.h"

#include "framework/container.h"
#include "modules/switch_language/language_controller.h"

void LanguageBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<LanguageController>([] { return std::make_unique<LanguageController>(); });
}
