#include "modules/favorites/controllers/favorite_words_controller.h"

#include "global/session_handoffs.h"

void FavoriteWordsController::registerSessionHandoffs()
{
    SessionHandoffRegistry::instance().registerDeletion<FavoriteWordsController>(
        SessionHandoffRegistry::deleteFavoriteWords, true);
}
