/*
 * Supplies tests of a wordbook's words with made-up pages, a fake server that serves them and a
 * controller wired to a fake speech. Words are computed from their number and pages from the
 * request's own page and size, so a test can work out any expected value. The usual order is
 * answerBook() or another handler, then open(), then an action followed by settle();
 * wordRequests() afterwards gives the bodies that were sent.
 */
#pragma once

#include "support/app_harness.h"

#include "base/json.h"
#include "framework/container.h"
#include "modules/wordbook_words/wordbook_audio_service.h"
#include "modules/wordbook_words/wordbook_words_binding.h"
#include "modules/wordbook_words/wordbook_words_controller.h"
#include "support/clock_pump.h"
#include "support/doubles/fake_speech.h"

#include <QVariantMap>

#include <functional>
#include <memory>

namespace wordstest {

using testsupport::Response;

inline const QString kWordsPath = QStringLiteral("/api/wordbooks/words");

// The number decides the optional parts: multiples of 3 are hard, even ones have an example, and
// those with remainder 1 by 4 have tags. Word 12 is hard with an example and no tags; word 5 is
// easy with tags and no example.
inline Json wordJson(int n, const QString &prefix = QStringLiteral("w"))
{
    Json w{ { "wordId", QStringLiteral("%1%2").arg(prefix).arg(n).toStdString() },
        { "word", QStringLiteral("слово%1").arg(n).toStdString() },
        { "translation", QStringLiteral("词%1").arg(n).toStdString() }, { "partOfSpeech", "n." },
        { "difficulty", n % 3 == 0 ? "hard" : "easy" } };
    if (n % 2 == 0) {
        w["examples"] = QStringLiteral("Это слово%1.").arg(n).toStdString();
        w["exampleTranslation"] = "这是一个例句。";
    }
    if (n % 4 == 1)
        w["tags"] = Json::array({ "Easy", "动物", "A1级" });
    return w;
}

/// One page of `total` words (`size` a page) in the server's envelope.
inline QByteArray wordsPage(int page, int size, int total, const QString &title = QStringLiteral("基础俄语词汇"),
    const QString &prefix = QStringLiteral("w"))
{
    Json words = Json::array();
    // For page 3 of 45 words at 20 a page the loop runs from 41 to min(45, 60), which gives 5
    // words. A page beyond the end gives an empty array.
    const int first = (page - 1) * size + 1;
    for (int n = first; n <= std::min(total, page * size); ++n)
        words.push_back(wordJson(n, prefix));
    // Rounds up: (45 + 19) / 20 is 3. A total of 0 gives 0 pages, so hasNext is false on page 1.
    const int pages = (total + size - 1) / size;
    Json data{ { "words", words }, { "totalCount", total }, { "currentPage", page }, { "totalPages", pages },
        { "hasNext", page < pages }, { "hasPrevious", page > 1 },
        { "wordbookInfo",
            Json{ { "title", title.toStdString() }, { "wordCount", total }, { "difficulty", "easy" } } } };
    return QByteArray::fromStdString(Json{ { "code", 2000 }, { "success", true }, { "data", data } }.dump());
}

inline Json bodyOf(const testsupport::Request &r)
{
    return Json::parse(r.body.toStdString());
}

/// A fake server answering word pages of a book of `total` words; `keyword` books have 3 words.
class WordsFixture : public testsupport::AppHarness {
protected:
    // The data root, clock, server and probe are replaced before startServices(), so the services
    // start on the replacements.
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
        quietUi();
        signIn(QStringLiteral("token"), UserInfoBean{ .userId = QStringLiteral("u1") });
        atTearDown([] { fw::Container::instance().remove<WordbookWordsController>({}, true); });
    }

    void answerBook(int total)
    {
        // The total is captured by value because the handler is called long after this function
        // has returned.
        server->onHandler("POST", kWordsPath, [total](const testsupport::Request &r) {
            const Json body = bodyOf(r);
            const int page = int(body.value("page", 1));
            const int size = int(body.value("pageSize", 20));
            // Presence of the key decides, whatever its value, and the total is ignored for a
            // search.
            if (body.contains("keyword"))
                return Response::json(wordsPage(page, size, 3, QStringLiteral("搜索"), QStringLiteral("k")));
            return Response::json(wordsPage(page, size, total));
        });
    }

    /// The controller the way the route makes it, with a fake speech road; loads finished.
    WordbookWordsController &open(const QString &id = QStringLiteral("b1"))
    {
        speech = std::make_shared<FakeSpeech>();
        QVariantMap args;
        // Tests for null, not for empty: an empty but non-null id would still be passed on.
        if (!id.isNull())
            args.insert(QStringLiteral("wordbookId"), id);
        // A local copy lets the lambda hold the fake by value and share its ownership with the
        // fixture.
        auto shared = speech;
        fw::Container::instance().lazyPut<WordbookWordsController>(
            [args, shared] { return std::make_unique<WordbookWordsController>(args, nullptr, shared); }, {}, false);
        WordbookWordsController &c = find<WordbookWordsController>();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !c.isLoading(); }));
        return c;
    }

    // Waits until none of the three kinds of load is running and tells whether that happened in
    // time. The condition also holds when no load has begun, so the action must have started its
    // load before this is called.
    static bool settle(WordbookWordsController &c)
    {
        return testsupport::waitUntil(
            [&] { return !c.isLoading() && !c.isLoadingMore() && !c.isQuickReviewLoading(); });
    }

    QList<Json> wordRequests() const
    {
        QList<Json> out;
        for (const testsupport::Request &r : server->requests("POST", kWordsPath))
            out << bodyOf(r);
        return out;
    }

    // Null until open() or a derived SetUp() fills it, and replaced by each open(), so set its
    // options afterwards.
    std::shared_ptr<FakeSpeech> speech;
};

} // namespace wordstest
