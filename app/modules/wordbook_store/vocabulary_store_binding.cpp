/*
 * Registers a factory that builds the store controller with default arguments: the shared HTTP
 * client and its own random source.
 */
#include "modules/wordbook_store/vocabulary_store_binding.h"

#include "framework/container.h"
#include "modules/wordbook_store/vocabulary_store_controller.h"

void VocabularyStoreBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<VocabularyStoreController>(
        [] { return std::make_unique<VocabularyStoreController>(); }, {}, false);
}
