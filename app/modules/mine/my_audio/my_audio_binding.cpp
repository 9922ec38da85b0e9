/*
 * Registers a factory for the page's controller, so opening the route constructs nothing until the
 * controller is looked up.
 */
#include "modules/mine/my_audio/my_audio_binding.h"

#include "framework/container.h"
#include "modules/mine/my_audio/my_audio_controller.h"

#include <memory>

void MyAudioBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<MyAudioController>([] { return std::make_unique<MyAudioController>(); });
}
