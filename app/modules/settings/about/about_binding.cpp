/*
 * Gives the container a factory for the controller, which AboutPage later looks up with tryFind.
 */
#include "modules/settings/about/about_binding.h"

#include "framework/container.h"
#include "modules/settings/about/about_controller.h"

#include <memory>

void AboutBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<AboutController>([] { return std::make_unique<AboutController>(); });
}
