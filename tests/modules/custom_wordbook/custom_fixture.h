/*
 * Shared ground for the custom wordbook tests: builders for book, word and envelope JSON, and a
 * fixture that puts a fake server, a manual clock and a signed-in user in place. Tests set canned
 * answers on the server, drive the controller, then look at its state or at the requests the
 * server kept. The controller and its changed flag live in the process-wide container, so the
 * fixture takes them out again at tear-down. A list answer that the first load should see has to
 * be set before open().
 */
#pragma once

#include "support/app_harness.h"

#include "base/json.h"
#include "framework/container.h"
#include "modules/custom_wordbook/custom_wordbook_changed_flag.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"
#include "utils/toast_utils.h"

#include <QStringList>

#include <memory>

namespace customtest {

using testsupport::Response;

// The fake server matches these as POST paths. Being inline, each has one definition shared by the
// test files.
inline const QString kListPath = QStringLiteral("/api/wordbooks/myCustomWordbooks");
inline const QString kCreatePath = QStringLiteral("/api/wordbooks/create");
inline const QString kUpdatePath = QStringLiteral("/api/wordbooks/update");
inline const QString kSearchPath = QStringLiteral("/api/wordbooks/search");
inline const QString kAddWordsPath = QStringLiteral("/api/wordbooks/addWords");
inline const QString kRemovePath = QStringLiteral("/api/wordbooks/removeWords");
inline const QString kWordsPath = QStringLiteral("/api/wordbooks/words");
inline const QString kLearnPath = QStringLiteral("/api/wordbooks/addCustomToLearn");

// isPublic is sent as the number 0 or 1, since a boolean makes the record unreadable. The id also
// ends the title, so b1 is titled 词书b1.
inline Json bookJson(
    const QString &id, int words, int isPublic = 0, const QString &category = QStringLiteral("用户分享"))
{
    return Json{ { "wordbookId", id.toStdString() }, { "title", ("词书" + id).toStdString() },
        { "description", "我的单词" }, { "difficulty", "初级" }, { "category", category.toStdString() },
        { "isPublic", isPublic }, { "wordCount", words }, { "userId", "u1" } };
}

inline CustomWordbook book(const QString &id, int words, int isPublic = 0)
{
    return CustomWordbook::fromJson(bookJson(id, words, isPublic));
}

// A null message or null data leaves its key out instead of sending null. So envelope(nullptr,
// 2000, false) holds just the code and success false: a refusal without a message.
inline QByteArray envelope(const Json &data, int code = 2000, bool success = true, const char *message = nullptr)
{
    Json e{ { "code", code }, { "success", success } };
    if (message)
        e["message"] = message;
    if (!data.is_null())
        e["data"] = data;
    return QByteArray::fromStdString(e.dump());
}

inline Json wordJson(const QString &id, const QString &word)
{
    return Json{ { "wordId", id.toStdString() }, { "word", word.toStdString() }, { "translation", "释义" } };
}

inline Json bodyOf(const testsupport::Request &r)
{
    return Json::parse(r.body.toStdString());
}

/// Signed in, a fake server answering an empty book list and echoing searches: the keyword
/// "x" finds the word id "id-x"; "a|b" finds "id-a" and "id-b".
class CustomFixture : public testsupport::AppHarness {
protected:
    // The data root, clock, server and probe are replaced before startServices(), so the services
    // start on the fakes. The default answers are set before signing in.
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
        quietUi();
        ToastUtils::forgetLastToast();
        server->on("POST", kListPath, Response::json(envelope(Json::array())));
        answerSearchesByKeyword();
        server->on("POST", kAddWordsPath, Response::json(envelope(nullptr)));
        signIn(QStringLiteral("token"), UserInfoBean{ .userId = QStringLiteral("u1") });
        // The container outlives the test. Without these removals the next test would find an old
        // controller, and a flag that already counts as raised once.
        atTearDown([] {
            fw::Container &c = fw::Container::instance();
            c.remove<CustomWordbookController>({}, true);
            c.remove<fw::Observable<bool>>(CustomWordbookChangedFlag::tag, true);
            ToastUtils::forgetLastToast();
        });
    }

    void answerSearchesByKeyword(int delayMs = 0)
    {
        server->onHandler("POST", kSearchPath, [delayMs](const testsupport::Request &r) {
            const QString keyword = QString::fromStdString(bodyOf(r).value("keyword", std::string()));
            Json words = Json::array();
            // Empty parts are skipped: "a||b" gives two words, and an empty keyword gives an empty
            // list.
            for (const QString &part : keyword.split(QLatin1Char('|'), Qt::SkipEmptyParts))
                words.push_back(wordJson(QStringLiteral("id-") + part, part));
            return Response::json(envelope(words)).withDelay(delayMs);
        });
    }

    /// The shared controller, its first list load finished.
    CustomWordbookController &open()
    {
        auto &c = fw::Container::instance().put<CustomWordbookController>(
            std::make_unique<CustomWordbookController>(), {}, true);
        EXPECT_TRUE(settle(c));
        return c;
    }

    static bool settle(CustomWordbookController &c)
    {
        // All three flags must be down at the same moment, so this covers loads, searches and
        // saves alike.
        return testsupport::waitUntil([&] { return !c.isLoading() && !c.isSearching() && !c.isSaving(); });
    }

    void listBooks(const Json &books) { server->on("POST", kListPath, Response::json(envelope(books))); }

    // The answer stays on the server, so a later reload in the same test, such as the one after a
    // save, gets these books too.
    void loadBooks(CustomWordbookController &c, const Json &books)
    {
        listBooks(books);
        runTask(c.loadMyCustomWordbooks());
    }

    QStringList searchedKeywords() const
    {
        QStringList out;
        for (const testsupport::Request &r : server->requests("POST", kSearchPath))
            out << QString::fromStdString(bodyOf(r).value("keyword", std::string()));
        return out;
    }

    /// Result words by their text.
    static QStringList wordsOf(const QList<WordRef> &list)
    {
        QStringList out;
        for (const WordRef &w : list)
            out << w->word;
        return out;
    }

    int count(const QString &path) const { return server->requestCount("POST", path); }
};

} // namespace customtest
