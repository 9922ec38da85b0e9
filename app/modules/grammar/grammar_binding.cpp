/*
 * Registers a factory for GrammarController in the shared container, and returns early when one is
 * registered so that it stays in place.
 */
#include "modules/grammar/grammar_binding.h"

#include "framework/container.h"
#include "modules/grammar/grammar_controller.h"

void GrammarBinding::dependencies(const fw::RouteContext &)
{
    fw::Container &container = fw::Container::instance();
    if (container.isRegistered<GrammarController>())
        return;
    container.lazyPut<GrammarController>([] { return std::make_unique<GrammarController>(); });
}
