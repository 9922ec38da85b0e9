/*
 * Supplies the learning record tests with server answers in JSON and with a fixture that runs the
 * app's services against a fake server. word() builds one record, page() cuts a numbered list into
 * pages and envelope() wraps the result the way the server does. The fixture's answerPages()
 * serves such pages according to the page number in the request, and must be called before open()
 * or a screen starts a load. settle() and requests() share the server's running count of list
 * requests, which starts at the first load.
 */
#pragma once

#include "support/app_harness.h"

#include "base/json.h"
#include "framework/container.h"
#include "framework/observable.h"
#include "global/global.h"
#include "modules/learning_record/controllers/learning_record_controller.h"
#include "modules/learning_record/controllers/word_detail_controller.h"
#include "modules/learning_record/services/learning_record_api.h"

#include <QLabel>

namespace recordtest {

using testsupport::Request;
using testsupport::Response;

// The code stays 2000 even when success is false, so a test of a refused answer depends on the
// success flag alone.
inline QByteArray envelope(const Json &data, bool success = true)
{
    return QByteArray::fromStdString(
        Json{ { "success", success }, { "code", 2000 }, { "message", "ok" }, { "data", data } }.dump());
}

/// A learned word with every field set the way the server writes it.
inline Json word(int n, bool mastered = false, int stage = 1)
{
    // The dates are fixed and tests measure them against the manual clock, so changing one alters
    // which words are due and how old a card says its word is.
    return Json{ { "wordId", toStdString(QStringLiteral("w%1").arg(n)) },
        { "word", toStdString(QStringLiteral(u"слово%1").arg(n)) },
        { "translation", toStdString(QStringLiteral("释义%1").arg(n)) }, { "pronunciation", "slova" },
        { "partOfSpeech", "n." }, { "difficulty", "easy" }, { "examples", "Это слово." },
        { "exampleTranslation", "这是单词。" }, { "tags", Json::array({ "A1" }) }, { "imageUrl", nullptr },
        { "learningMode", "traditional" }, { "wordbookId", "b1" }, { "wordbookTitle", "基础词汇" },
        { "memoryStage", stage }, { "nextReviewDate", "2023-11-14T10:00:00Z" }, { "isMastered", mastered },
        { "firstLearnedAt", "2023-11-10T08:00:00Z" }, { "lastLearnedAt", "2023-11-14T20:00:00Z" } };
}

/// Page `page` of `total` words, 20 to a page, numbered from 1.
inline Json page(int pageNo, int total, int pageSize = 20)
{
    Json words = Json::array();
    // Page 2 of 45 words runs from 21 to min(45, 40) = 40 and page 3 from 41 to 45. Past the end,
    // or with a total of 0, the first number exceeds the total and the list stays empty.
    const int first = (pageNo - 1) * pageSize + 1;
    // Every third word is mastered and the stage is n % 6, from 0 to 5: word 3 is mastered at
    // stage 3, word 6 is mastered at stage 0.
    for (int n = first; n <= std::min(total, first + pageSize - 1); ++n)
        words.push_back(word(n, n % 3 == 0, n % 6));
    // Rounds up: (45 + 19) / 20 = 3. A total of 0 gives 0 pages, so page 1 then reports no next
    // page.
    const int pages = (total + pageSize - 1) / pageSize;
    return Json{ { "learnedWords", words }, { "totalCount", total }, { "currentPage", pageNo },
        { "pageSize", pageSize }, { "totalPages", pages }, { "hasNext", pageNo < pages },
        { "hasPrevious", pageNo > 1 } };
}

/// Labels under `root` whose text contains `part`.
inline int labelsSaying(const QWidget *root, const QString &part)
{
    int n = 0;
    // isVisibleTo() asks whether the label would show if root did, so hidden labels are left out
    // even when root itself is not on screen.
    for (const QLabel *l : root->findChildren<QLabel *>())
        if (l->isVisibleTo(root) && l->text().contains(part))
            ++n;
    return n;
}

inline Json bodyOf(const Request &r)
{
    return Json::parse(r.body.toStdString());
}

/// A fake application server, a manual clock, the preferences and the learning-completed flag.
class RecordFixture : public testsupport::AppHarness {
protected:
    static inline const QString path = LearningRecordApi::learnedWordsPath;

    void SetUp() override
    {
        // The data root, clock, fake server and probe are put in place before startServices(), so
        // the services come up with them.
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
        // The flag starts false, so that a later set(true) is a change and reaches its listeners.
        fw::Container::instance().put<fw::Observable<bool>>(
            std::make_unique<fw::Observable<bool>>(false), Global::learningCompletedTag);
        // The controllers go before the flag that the list's controller may be subscribed to. The
        // removals also run after tests that never registered a controller or already took one
        // out.
        atTearDown([] {
            fw::Container &c = fw::Container::instance();
            c.remove<WordDetailController>({}, true);
            c.remove<LearningRecordController>({}, true);
            c.remove<fw::Observable<bool>>(Global::learningCompletedTag, true);
        });
    }

    /// Answers every page request from a list of `total` words, each after `delayMs`.
    void answerPages(int total, int delayMs = 0)
    {
        // Both numbers are captured by value, since the handler is called long after answerPages()
        // has returned. A body without a page number is answered with page 1.
        server->onHandler("POST", path, [total, delayMs](const Request &r) {
            const int pageNo = int(bodyOf(r).value("page", 1));
            return Response::json(envelope(page(pageNo, total))).withDelay(delayMs);
        });
    }

    /// The list's controller registered as its route does, its first load finished.
    LearningRecordController &open(QVariant arguments = {})
    {
        // Expects no controller of this type to be registered still, which is why tests that call
        // open() in a loop remove theirs first.
        fw::Container::instance().put<LearningRecordController>(std::make_unique<LearningRecordController>(arguments));
        LearningRecordController &c = find<LearningRecordController>();
        // An EXPECT, because the ASSERT macros need a function that returns void.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !c.isLoading(); }));
        return c;
    }

    /// Waits until `n` page requests arrived and every load ended.
    bool settle(LearningRecordController &c, int n)
    {
        // The count comes first: the idle flags alone would also hold if the change under test had
        // sent no request at all.
        return server->waitForRequests(n)
            && testsupport::waitUntil([&] { return !c.isLoading() && !c.isLoadingMore(); });
    }

    int requests() const { return server->requestCount("POST", path); }

    fw::Observable<bool> &learningCompleted()
    {
        // The flag must be registered, as SetUp() leaves it; the test that removes it does not
        // call this.
        return fw::Container::instance().find<fw::Observable<bool>>(Global::learningCompletedTag);
    }
};

} // namespace recordtest
