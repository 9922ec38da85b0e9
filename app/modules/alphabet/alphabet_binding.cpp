/*
 * Registers a shared lazy factory for the alphabet's controller with the container, so the
 * controller is built on first lookup, not here.
 */
#include "modules/alphabet/alphabet_binding.h"

#include "framework/container.h"
#include "modules/alphabet/alphabet_controller.h"

#include <memory>

void AlphabetBinding::dependencies(const fw::RouteContext &)
{
    fw::Container &container = fw::Container::instance();
    if (container.isRegistered<AlphabetController>())
        return;
    container.lazyPut<AlphabetController>([] { return std::make_unique<AlphabetController>(); }, {}, false);
}
