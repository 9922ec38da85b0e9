/*
 * Fills the shared container with what the wordbooks tab resolves later. The plan controller is
 * built at once, while the favourites and custom-wordbook entries are factories that build on
 * demand. Each registration is guarded, so running this again keeps the instances already there.
 */
#include "modules/vocabulary/vocabulary_binding.h"

#include "framework/container.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"
#include "modules/favorites/services/favorite_word_api.h"
#include "modules/favorites/services/favorite_word_service.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"

void VocabularyBinding::dependencies(const fw::RouteContext &)
{
    fw::Container &container = fw::Container::instance();
    // Permanent: the plan outlives leaving the home screen.
    if (!container.isRegistered<VocabularyController>())
        container.put<VocabularyController>(std::make_unique<VocabularyController>(), {}, true);
    // Sits outside the guards, so it runs on each call, after the plan controller is certain to be
    // registered.
    VocabularyController::registerSessionHandoffs();
    if (!container.isRegistered<FavoriteWordApi>())
        container.lazyPut<FavoriteWordApi>([] { return std::make_unique<FavoriteWordApi>(); });
    if (!container.isRegistered<FavoriteWordService>())
        container.lazyPut<FavoriteWordService>(
            [] { return std::make_unique<FavoriteWordService>(std::make_shared<FavoriteWordApi>()); });
    if (!container.isRegistered<CustomWordbookController>())
        container.lazyPut<CustomWordbookController>(
            [] { return std::make_unique<CustomWordbookController>(); }, {}, true);
}
