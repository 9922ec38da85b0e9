/*
 * Builds JSON replies for favourite words and sets up the fake server, manual clock and fresh
 * storage that such tests run on. The helpers nest: word objects go into an array, page() wraps
 * that array, and envelope() turns the result into response bytes. Replies are registered on the
 * server after SetUp has run, and the two favourites services are removed again at teardown.
 */
#pragma once

#include "support/app_harness.h"

#include "base/json.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "modules/favorites/services/favorite_word_api.h"
#include "modules/favorites/services/favorite_word_service.h"

namespace favtest {

using testsupport::Response;

inline QByteArray envelope(const Json &data, int code = 2000, bool success = true)
{
    // The message stays "ok" even when `success` is false, so a failing reply is told by `success`
    // and `code` alone.
    return QByteArray::fromStdString(
        Json{ { "success", success }, { "code", code }, { "message", "ok" }, { "data", data } }.dump());
}

inline Json word(qint64 id, const QString &wordId, const QString &text, const QString &translation,
    qint64 categoryId = 1, const QString &pos = QString())
{
    return Json{ { "id", id }, { "categoryId", categoryId }, { "wordId", toStdString(wordId) },
        { "wordText", toStdString(text) }, { "translation", toStdString(translation) },
        { "partOfSpeech", toStdString(pos) } };
}

inline Json page(const Json &records, int current, int pages, int total)
{
    // `size` is 20 whatever the number of records; the caller keeps `pages` and `total` in step
    // with them.
    return Json{ { "current", current }, { "size", 20 }, { "records", records }, { "total", total },
        { "pages", pages } };
}

inline Json category(qint64 id, const char *name, int count = 0, bool isDefault = false)
{
    return Json{ { "id", id }, { "categoryName", name }, { "wordCount", count }, { "isDefault", isDefault } };
}

inline Json bodyOf(const testsupport::Request &r)
{
    return Json::parse(r.body.toStdString());
}

/// The services a favourites test needs: a fake application server, a manual clock, sign-in.
class FavoritesFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
        atTearDown([] {
            fw::Container::instance().remove<FavoriteWordService>({}, true);
            fw::Container::instance().remove<FavoriteWordApi>({}, true);
        });
    }

    /// A service registered the way the bindings do it (its start-up hooks run).
    FavoriteWordService &registerService()
    {
        // The api goes in first, so it is already registered when the service's start-up hooks
        // run.
        fw::Container &c = fw::Container::instance();
        c.put<FavoriteWordApi>(std::make_unique<FavoriteWordApi>());
        return c.put<FavoriteWordService>(std::make_unique<FavoriteWordService>());
    }

    int count(const QString &path) const { return server->requestCount("POST", path); }
};

} // namespace favtest
