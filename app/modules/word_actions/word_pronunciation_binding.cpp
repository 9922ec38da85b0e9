/*
 * Registers the controller's factory with the container, so none is built until a lookup; ensure
 * can be called repeatedly, as it skips an existing registration.
 */
#include "modules/word_actions/word_pronunciation_binding.h"

#include "framework/container.h"
#include "modules/word_actions/word_pronunciation_controller.h"

void WordPronunciationBinding::dependencies()
{
    fw::Container::instance().lazyPut<WordPronunciationController>(
        [] { return std::make_unique<WordPronunciationController>(); }, {}, true);
}

void WordPronunciationBinding::ensure()
{
    if (!fw::Container::instance().isRegistered<WordPronunciationController>())
        dependencies();
}
