#pragma once

// The games played half-way, as a theme switch finds them: each over a hub of its own words, on a
// clock that stands while it shows.

#include "config/api.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/word_games/word_games_fixture.h"
#include "support/fake_server.h"
#include "support/test_env.h"
#include "widgets/effects/effect_random.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace gamesamples {

using testsupport::waitUntil;

/// The games hub as a game page finds it: a book and the game chosen and `wordCount` words in. A
/// loopback server of its own answers the words a game asks for again (the adventure and the
/// crossword load theirs when they start); the app's server address is back once the hub is gone.
inline WordGamesController &gamesHub(GameType type, int wordCount = 8)
{
    using testsupport::Response;
    fw::Container &container = fw::Container::instance();
    WordGamesController *hub = container.tryFind<WordGamesController>();
    if (!hub) {
        const QList<wordgamestest::Word> words = wordgamestest::someWords(wordCount);
        auto *server = new testsupport::FakeServer;
        server->on("POST", QStringLiteral("/api/wordbooks/userWordbooks"), Response::json(wordgamestest::kBooks));
        server->on("POST", QStringLiteral("/api/learning/words"), Response::json(wordgamestest::wordsEnvelope(words)));
        const QString before = Api::baseUrl;
        Api::baseUrl = server->baseUrl();
        QObject::connect(server, &QObject::destroyed, [before, mine = Api::baseUrl] {
            if (Api::baseUrl == mine)
                Api::baseUrl = before;
        });
        auto noSelector = []() -> QCoro::Task<std::optional<QVariantMap>> { co_return std::nullopt; };
        hub = &container.put<WordGamesController>(std::make_unique<WordGamesController>(nullptr, noSelector));
        server->setParent(hub);
        hub->selectedWordbook.set(WordbookBrief{ QStringLiteral("b1"), QStringLiteral("基础词汇"), std::nullopt });
        hub->gameWords.set(wordgamestest::gameWords(words));
    }
    hub->selectGameType(type);
    return *hub;
}

/// What `build` builds, on a clock that stands while it shows: the games' countdowns, tickers and
/// pauses after an answer wait, so each opening shows the game where its fill left it. The
/// system clock is back once the page is gone.
inline QWidget *onStandingClock(const std::function<QWidget *()> &build)
{
    auto *clock = new fw::ManualClock(QDateTime::currentMSecsSinceEpoch());
    fw::Clock::setInstance(clock);
    QWidget *page = build();
    QObject::connect(page, &QObject::destroyed, [clock] {
        if (&fw::Clock::instance() == clock)
            fw::Clock::setInstance(nullptr);
        delete clock;
    });
    return page;
}

/// A small game over the hub's words, dealt by a fixed draw so both openings deal alike.
template <typename Page> QWidget *smallGame(GameType type, int wordCount = 8)
{
    gamesHub(type, wordCount);
    return onStandingClock([] {
        EffectRandom::setTestSeed(5);
        auto *page = new Page;
        EffectRandom::setTestSeed(std::nullopt);
        return page;
    });
}

/// A game whose controller deals from `seed`, over the hub's words.
template <typename Controller, typename Page> QWidget *dealtGame(GameType type, int seed)
{
    gamesHub(type);
    return onStandingClock([seed] {
        typename Controller::Dependencies deal;
        deal.seed = seed;
        fw::Container::instance().put<Controller>(std::make_unique<Controller>(deal));
        return new Page;
    });
}

/// The game view of the small game on top, or null.
template <typename Page, typename View> View *shownGame()
{
    auto *page = qobject_cast<Page *>(fw::Navigator::instance().currentPage());
    if (!page || !page->gameView()) {
        ADD_FAILURE() << "no game shows";
        return nullptr;
    }
    return static_cast<View *>(page->gameView());
}

/// The adventure or the crossword on top, once its words came, or null.
template <typename Page> Page *shownGamePage(const std::function<bool(Page *)> &ready)
{
    auto *page = qobject_cast<Page *>(fw::Navigator::instance().currentPage());
    if (!page || !waitUntil([&] { return ready(page); }, 5000)) {
        ADD_FAILURE() << "the game did not start";
        return nullptr;
    }
    return page;
}

} // namespace gamesamples
