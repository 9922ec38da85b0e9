/*
 * Registers a factory for the reader's controller in the shared container, so that it is built on
 * demand.
 */
#include "modules/tts_text_reader/tts_text_reader_binding.h"

#include "framework/container.h"
#include "modules/tts_text_reader/tts_text_reader_controller.h"

#include <memory>

void TtsTextReaderBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<TtsTextReaderController>(
        [] { return std::make_unique<TtsTextReaderController>(); });
}
