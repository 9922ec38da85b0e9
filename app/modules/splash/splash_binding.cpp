/*
 * Registers SplashController as a lazy factory, so the splash sequence starts only after a lookup.
 */
#include "modules/splash/splash_binding.h"

#include "framework/container.h"
#include "modules/splash/splash_controller.h"

#include <memory>

void SplashBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<SplashController>([] { return std::make_unique<SplashController>(); });
}
