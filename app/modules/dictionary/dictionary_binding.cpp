/*
 * Fills the container with what the dictionary screens look up there, testing each type before
 * putting it, so that opening the route again replaces nothing already registered.
 */
#include "modules/dictionary/dictionary_binding.h"

#include "framework/container.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/favorites/services/favorite_word_api.h"
#include "modules/favorites/services/favorite_word_service.h"

#include <memory>

void DictionaryBinding::putController()
{
    fw::Container &container = fw::Container::instance();
    if (!container.isRegistered<DictionaryController>())
        container.put<DictionaryController>(std::make_unique<DictionaryController>(), {}, true);
}

void DictionaryBinding::dependencies(const fw::RouteContext &)
{
    // putController makes its own check, so it does not matter whether another screen has put the
    // controller in first.
    putController();
    fw::Container &container = fw::Container::instance();
    // The service's constructor finds the client, so the client goes first.
    if (!container.isRegistered<FavoriteWordApi>())
        container.put<FavoriteWordApi>(std::make_unique<FavoriteWordApi>());
    if (!container.isRegistered<FavoriteWordService>()) {
        auto api = std::make_shared<FavoriteWordApi>();
        container.put<FavoriteWordService>(std::make_unique<FavoriteWordService>(api));
    }
}
