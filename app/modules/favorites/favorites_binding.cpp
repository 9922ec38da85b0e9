#include "modules/favorites/favorites_binding.h"

#include "framework/container.h"
#include "modules/favorites/controllers/favorite_category_controller.h"
#include "modules/favorites/controllers/favorite_words_controller.h"
#include "modules/favorites/services/favorite_word_api.h"
#include "modules/favorites/services/favorite_word_service.h"
#include "modules/favorites/services/favorite_words_brainwash_service.h"

void FavoritesBinding::dependencies(const fw::RouteContext &)
{
    fw::Container &c = fw::Container::instance();
    // Another route (the dictionary) may hold the client and the service already: share them, so
    // every screen reads one status cache.
    if (!c.isRegistered<FavoriteWordApi>())
        c.put<FavoriteWordApi>(std::make_unique<FavoriteWordApi>());
    if (!c.isRegistered<FavoriteWordService>())
        c.put<FavoriteWordService>(std::make_unique<FavoriteWordService>());
    c.put<FavoriteWordsBrainwashService>(std::make_unique<FavoriteWordsBrainwashService>());
    c.put<FavoriteWordsController>(std::make_unique<FavoriteWordsController>());
    c.put<FavoriteCategoryController>(std::make_unique<FavoriteCategoryController>());
}
