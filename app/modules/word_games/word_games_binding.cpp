/*
 * Hands the container a factory for the hub's controller, so registering it builds nothing yet.
 */
#include "modules/word_games/word_games_binding.h"

#include "framework/container.h"
#include "modules/word_games/word_games_controller.h"

void WordGamesBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<WordGamesController>(
        [] { return std::make_unique<WordGamesController>(); }, {}, false);
}
