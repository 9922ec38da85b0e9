/*
 * Registers a lazy factory for the word-list controller; it keeps its own copy of the route
 * arguments because it runs after `context` was passed.
 */
#include "modules/wordbook_words/wordbook_words_binding.h"

#include "framework/container.h"
#include "framework/route_page.h"
#include "modules/wordbook_words/wordbook_words_controller.h"

void WordbookWordsBinding::dependencies(const fw::RouteContext &context)
{
    const QVariant arguments = context.arguments;
    fw::Container::instance().lazyPut<WordbookWordsController>(
        [arguments] { return std::make_unique<WordbookWordsController>(arguments); }, {}, false);
}
