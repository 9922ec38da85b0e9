// Large answers to the word tools (dictionary, morphology, declension, stress) are read beside the
// UI thread, and come to the same outcome as small ones.
#include "modules/dictionary/dictionary_fixture.h"

#include "global/services/morphology/declension_service.h"
#include "global/services/morphology/morphology_service.h"
#include "global/services/stress/stress_service.h"
#include "support/beside_ui_probe.h"
#include "support/log_capture.h"
#include "support/resident_memory.h"
#include "support/thread_allocations.h"

#include <atomic>
#include <functional>

namespace {

using testsupport::BesideUiOutcome;
using testsupport::dictAnswer;
using testsupport::dictItem;
using testsupport::Response;
using testsupport::runHoldingThePool;

QByteArray bytes(const Json &value)
{
    return QByteArray::fromStdString(value.dump());
}

class WordToolAnswersTest : public testsupport::DictionaryTest { };

TEST_F(WordToolAnswersTest, LargeAnswersAreReadBesideTheUiThreadAndReadAsSmallOnes)
{
    using Outcome = BesideUiOutcome<QString>;
    struct Case {
        const char *name;
        /// Answers the call with `pad` in a place its reader skips or keeps, makes the call and
        /// sums up what it came to.
        std::function<Outcome(const std::string &pad)> run;
        /// The sum-up; "<pad>" stands for the padding's length.
        QString expected;
        /// The call ends in the turn its answer is read, so the probe can tell where it was read.
        /// (The declension call waits for its race with the time limit first; the stress call
        /// writes its cache after.)
        bool endsWithTheRead = true;
    };
    DictionaryService &dictionary = DictionaryService::instance();
    const Case cases[] = {
        { "list search",
            [&](const std::string &pad) {
                dictionary.clearCache();
                answerSearch(Json::array({ dictItem("книга", "书", { { "contentJson", pad } }),
                    dictItem("книги", "书们"), dictItem("", "空") }));
                return runHoldingThePool([](DictionaryService *service) -> QCoro::Task<QString> {
                    const QList<SearchResultItem> items
                        = co_await service->searchDictionaryList(QStringLiteral(u"книга"));
                    QStringList words;
                    for (const SearchResultItem &item : items)
                        words << item.queryWord + QLatin1Char('=') + item.translation;
                    co_return words.join(QLatin1Char(','))
                        + QStringLiteral(" cached %1").arg(service->rawEntryCache().size());
                }(&dictionary));
            },
            QStringLiteral(u"книга=书,книги=书们,=空 cached 2") },
        { "word query",
            [&](const std::string &pad) {
                dictionary.clearCache();
                const Json content = { { "translation", "书本" }, { "etymology", pad } };
                answerSearch(Json::array(
                    { dictItem("книги", "书们"), dictItem("книга", "书", { { "contentJson", content.dump() } }) }));
                return runHoldingThePool([](DictionaryService *service) -> QCoro::Task<QString> {
                    const std::optional<DictionaryData> entry
                        = co_await service->queryDictionaryByWord(QStringLiteral(u"книга"));
                    if (!entry)
                        co_return QStringLiteral("none");
                    co_return entry->translation + QLatin1Char(' ')
                        + QString::number(entry->etymology.value_or(QString()).size());
                }(&dictionary));
            },
            QStringLiteral(u"书本 <pad>") },
        { "case relation",
            [&](const std::string &pad) {
                const Json answer = { { "success", true }, { "code", 2000 }, { "message", "" }, { "padding", pad },
                    { "data",
                        Json::array({ { { "caseDescription", "四格" },
                            { "examples",
                                Json::array({ { { "rerororExample", "Я вижу дом" },
                                    { "chineseTranslation", "我看见房子" } } }) } } }) } };
                server->on("POST", DictionaryService::caseRelationPath, Response::json(bytes(answer)));
                return runHoldingThePool([](DictionaryService *service) -> QCoro::Task<QString> {
                    const std::optional<CaseRelationResult> result
                        = co_await service->queryCaseRelation(QStringLiteral(u"видеть"));
                    if (!result || result->caseRelations.isEmpty() || result->caseRelations[0].examples.isEmpty())
                        co_return QStringLiteral("none");
                    co_return result->caseRelations[0].caseDescription + QLatin1Char(' ')
                        + result->caseRelations[0].examples[0].chineseTranslation;
                }(&dictionary));
            },
            QStringLiteral(u"四格 我看见房子") },
        { "spell check",
            [&](const std::string &pad) {
                const Json answer = { { "input", "кнага" }, { "is_known", false },
                    { "suggestions", { "книга", "нога" } }, { "padding", pad } };
                morph->on("GET", QStringLiteral("/api/morph/spell-check"), Response::json(bytes(answer)));
                return runHoldingThePool([]() -> QCoro::Task<QString> {
                    MorphologyService morphology;
                    const std::optional<SpellCheckResult> result
                        = co_await morphology.spellCheck(QStringLiteral("ru"), QStringLiteral(u"кнага"));
                    co_return result ? result->suggestions.join(QLatin1Char(',')) : QStringLiteral("none");
                }());
            },
            QStringLiteral(u"книга,нога") },
        { "declension",
            [&](const std::string &pad) {
                const Json answer = { { "success", true },
                    { "data",
                        { { "normal_form", "дом" }, { "pos", "NOUN" }, { "padding", pad },
                            { "cases", { { "nominative", "дом" }, { "genitive", "дома" } } } } } };
                morph->on("POST", QStringLiteral("/api/analyze"), Response::json(bytes(answer)));
                return runHoldingThePool([]() -> QCoro::Task<QString> {
                    const AnalysisData data = co_await DeclensionService::_instance().analyze(QStringLiteral(u"дом"));
                    co_return data.normalForm + QLatin1Char(' ') + data.cases.genitive;
                }());
            },
            QStringLiteral(u"дом дома"), false },
        { "stress",
            [&](const std::string &pad) {
                const Json answer = { { "success", true }, { "original_word", "молоко" }, { "stressed_word", "молоко́" },
                    { "has_stress", true }, { "confidence", 1 }, { "source", "other" }, { "padding", pad } };
                stress->on("POST", QStringLiteral("/api/stress"), Response::json(bytes(answer)));
                return runHoldingThePool([]() -> QCoro::Task<QString> {
                    StressService service;
                    co_await service.clearCache();
                    const StressResult result = co_await service.getStress(QStringLiteral(u"молоко"));
                    co_return result.stressedWord + (result.success ? QString() : QStringLiteral(" failed"));
                }());
            },
            QStringLiteral(u"молоко́"), false },
    };
    // Below and past the size read on a worker thread.
    const std::size_t sizes[] = { 1000, std::size_t(HttpUtils::parseOnWorkerBytes) + 1000 };
    for (const Case &c : cases) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size) + " bytes of padding");
            const bool large = size > std::size_t(HttpUtils::parseOnWorkerBytes);
            const Outcome out = c.run(std::string(size, 'x'));
            EXPECT_TRUE(out.answerSeen);
            if (c.endsWithTheRead)
                EXPECT_EQ(out.doneBeforeIdle, !large);
            QString expected = c.expected;
            EXPECT_EQ(out.value, expected.replace(QStringLiteral("<pad>"), QString::number(size)));
        }
    }
}

TEST_F(WordToolAnswersTest, ALargeSearchBuildsItsEntryCacheBesideTheUiThread)
{
    // The cache keeps every item of the answer by its word: built on the UI thread, one entry at a
    // time, ten times the items cost ten times the blocks there. Built where the answer is read and
    // only swapped in, the UI thread's share does not grow with the items.
    DictionaryService &dictionary = DictionaryService::instance();
    const auto uiBlocksFor = [&](int items) {
        dictionary.clearCache();
        Json data = Json::array();
        for (int i = 0; i < items; ++i) {
            const std::string word = "слово" + std::to_string(i);
            data.push_back(dictItem(word.c_str(), "词", { { "contentJson", R"({"translation":"词"})" } }));
        }
        answerSearch(data);
        testsupport::ThreadAllocations allocations;
        const QList<SearchResultItem> found = runTask(dictionary.searchDictionaryList(QStringLiteral(u"слово")));
        allocations.stop();
        EXPECT_EQ(found.size(), items);
        EXPECT_EQ(dictionary.rawEntryCache().size(), items);
        return allocations.blocks();
    };
    // Both answers are read on a worker (past HttpUtils::parseOnWorkerBytes).
    const qint64 few = uiBlocksFor(4000);
    const qint64 many = uiBlocksFor(40000);
    EXPECT_LT(many - few, 4000) << few << " blocks on the UI thread for 4,000 items, " << many << " for 40,000";
    dictionary.clearCache();
}

TEST_F(WordToolAnswersTest, ALargeSearchIsNeverHeldAsOneTreeAndItsItemsStillRead)
{
    // Items of a little content each, as a search of many words brings them: as one tree, and a tree
    // of every item in the cache, they held ten times the answer.
    std::string text = R"({"success":true,"code":2000,"message":"ok","data":[)";
    const std::size_t size = 16 * 1024 * 1024;
    text.reserve(size + 256);
    int items = 0;
    for (; text.size() < size; ++items)
        text += R"({"id":)" + std::to_string(items) + R"(,"queryWord":"слово)" + std::to_string(items)
            + R"(","translation":"词","partOfSpeech":"noun","contentJson":"{\"translation\":\"词语\"}"},)";
    text.back() = ']';
    text += '}';
    server->on("POST", DictionaryService::searchPath, Response::json(QByteArray::fromStdString(text)));
    text = {};
    DictionaryService &dictionary = DictionaryService::instance();
    dictionary.clearCache();
    if (!testsupport::resetPeakResident() || testsupport::peakResidentKb() < 0)
        GTEST_SKIP() << "no resident-set peak on this system";
    const long base = testsupport::peakResidentKb();
    QList<SearchResultItem> found = runTask(dictionary.searchDictionaryList(QStringLiteral(u"слово")));
    const long grown = testsupport::peakResidentKb() - base;
    ASSERT_EQ(found.size(), items);
    EXPECT_EQ(found.last().queryWord, QStringLiteral(u"слово%1").arg(items - 1));
    EXPECT_EQ(dictionary.rawEntryCache().size(), items);
    // The body, the fake server's copy on its way out, the items and the cache's places in the
    // body (with an entry and a key per item, the cache alone held most of the answer again).
    EXPECT_LT(grown, long(4 * size / 1024)) << grown / 1024 << " MB for an answer of " << size / (1024 * 1024) << " MB";
    EXPECT_EQ(found.capacity(), found.size()) << "the list grew item by item instead of being made at its size";
    EXPECT_TRUE(dictionary.rawEntryCache().contains(found.last().queryWord));
    // The cache finds the items in the answer's text: no entry, key or tree of its own per item.
    EXPECT_LE(dictionary.rawEntryCache().indexBytes(), std::size_t(items) * 8)
        << "the cache holds more than its places for " << items << " items";
    found.clear();
    // An item of the cache is read again when it is picked, without a request.
    const int searches = server->requestCount("POST", DictionaryService::searchPath);
    const std::optional<DictionaryData> entry = runTask(dictionary.queryDictionaryByWord(QStringLiteral(u"слово7")));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->translation, QStringLiteral(u"词语"));
    EXPECT_EQ(server->requestCount("POST", DictionaryService::searchPath), searches);
    dictionary.clearCache();
}

class LineSpacingClock : public fw::Clock {
public:
    qint64 nowMs() const override { return m_now.fetch_add(1000) + 1000; }

private:
    mutable std::atomic<qint64> m_now{ 1'700'000'000'000 };
};

TEST_F(WordToolAnswersTest, ALongContentIsCachedAsItsValueWhenItsTextsHoldIt)
{
    // Kept as text, picking the word held the text, its value and the entry's texts at once; a
    // content of many short values stays text (as a tree it would hold several times its text).
    const std::string longText(400 * 1024, 'x');
    // "1," a value: as many as fill the long text.
    const Json manyValues(longText.size() / 2, Json(1));
    struct Case {
        const char *name;
        std::string content;
        bool keptAsValue;
        /// The entry's translation and etymology length; "" when it fails over to a request.
        QString expected;
        int parseFailures;
    };
    const Case cases[] = {
        { "long texts", Json({ { "translation", "书本" }, { "etymology", longText } }).dump(), true,
            QStringLiteral(u"书本 %1").arg(longText.size()), 0 },
        { "short", R"({"translation":"书本","etymology":"e"})", false, QStringLiteral(u"书本 1"), 0 },
        { "many short values", Json({ { "translation", "书本" }, { "tags", manyValues } }).dump(), false,
            QStringLiteral(u"书本 0"), 0 },
        { "long but not an object", "[" + std::string(longText.size(), ' ') + "]", false, QStringLiteral(u"书 0"), 1 },
        { "long empty object", "{" + std::string(longText.size(), ' ') + "}", false, QStringLiteral(u"书 0"), 0 },
        { "long and malformed", "{" + longText, false, QStringLiteral(u"书 0"), 1 },
    };
    DictionaryService &dictionary = DictionaryService::instance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dictionary.clearCache();
        answerSearch(
            Json::array({ dictItem("книга", "书", { { "contentJson", c.content } }), dictItem("книги", "书们") }));
        runTask(dictionary.searchDictionaryList(QStringLiteral(u"книга")));
        Json parsed;
        const Json *item = dictionary.rawEntryCache().find(QStringLiteral(u"книга"), parsed);
        ASSERT_TRUE(item);
        EXPECT_EQ((*item)["contentJson"].is_object(), c.keptAsValue);
        server->clearRequests();
        LogCapture capture(DictionaryService::logTag);
        // Each line a second after the last, so the log's throttle keeps every one.
        fw::Clock &before = fw::Clock::instance();
        LineSpacingClock striding;
        fw::Clock::setInstance(&striding);
        // Twice: the cache still holds the content after the first pick.
        QStringList picked;
        for (int pick = 0; pick < 2; ++pick) {
            // A line a worker logs reaches the log on the UI thread's next turn, so the two
            // picks' alike failure lines may come one after the other: the repeat filter must
            // not take the second for the first.
            LogUtils::resetFilters();
            const std::optional<DictionaryData> entry
                = runTask(dictionary.queryDictionaryByWord(QStringLiteral(u"книга")));
            picked << (entry ? entry->translation + QLatin1Char(' ')
                        + QString::number(entry->etymology.value_or(QString()).size())
                             : QStringLiteral("none"));
        }
        const auto failureLines = [&] { return capture.countStartingWith(QStringLiteral(u"contentJson解析失败")); };
        EXPECT_TRUE(testsupport::waitUntil([&] { return failureLines() >= 2 * c.parseFailures; }, 5000));
        testsupport::spinEvents(0);
        fw::Clock::setInstance(&before);
        EXPECT_EQ(picked, QStringList({ c.expected, c.expected }));
        EXPECT_EQ(searches(), 0);
        EXPECT_EQ(failureLines(), 2 * c.parseFailures);
    }
    dictionary.clearCache();
}

} // namespace

TEST_F(WordToolAnswersTest, LargeListsOfTheWordQueryAndTheStressBatchAreNeverHeldAsOneTree)
{
    // Items of many short members their readers pass over: as one tree such a list held six times
    // its text and more.
    std::string members;
    for (int key = 0; key < 24; ++key)
        members += ",\"k" + std::to_string(key) + "\":" + std::to_string(key);
    const std::size_t size = 16 * 1024 * 1024;
    const auto list
        = [&](const std::string &head, const std::function<std::string(int)> &item, const std::string &last) {
              std::string text = head;
              text.reserve(size + 1024);
              for (int i = 0; text.size() < size; ++i)
                  text += item(i) + members + "},";
              return QByteArray::fromStdString(text + last + "]}");
          };
    struct Case {
        const char *name;
        std::function<void()> answer;
        std::function<QString()> run;
        QString expected;
    };
    DictionaryService &dictionary = DictionaryService::instance();
    const Case cases[] = {
        { "word query",
            [&] {
                // The exact match comes last: every item is walked.
                server->on("POST", DictionaryService::searchPath,
                    Response::json(list(R"({"success":true,"code":2000,"message":"ok","data":[)",
                        [](int i) { return R"({"queryWord":"дома)" + std::to_string(i) + R"(","translation":"家")"; },
                        R"({"queryWord":"дом","translation":"房子"})")));
            },
            [&] {
                dictionary.clearCache();
                const std::optional<DictionaryData> entry
                    = runTask(dictionary.queryDictionaryByWord(QStringLiteral(u"дом")));
                return entry ? entry->translation : QStringLiteral("none");
            },
            QStringLiteral(u"房子") },
        { "stress batch",
            [&] {
                stress->on("POST", QStringLiteral("/api/stress/batch"),
                    Response::json(list(R"({"success":true,"results":[)",
                        [](int i) { return R"({"success":false,"original_word":"w)" + std::to_string(i) + '"'; },
                        R"({"success":false,"original_word":"последнее"})")));
            },
            [] {
                StressService service;
                const BatchStressResult batch = runTask(service.getBatchStress({ QStringLiteral(u"дом") }));
                return batch.results.isEmpty() ? QStringLiteral("none") : batch.results.last().originalWord;
            },
            QStringLiteral(u"последнее") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.answer();
        if (!testsupport::resetPeakResident() || testsupport::peakResidentKb() < 0)
            GTEST_SKIP() << "no resident-set peak on this system";
        const long base = testsupport::peakResidentKb();
        EXPECT_EQ(c.run(), c.expected);
        const long grown = testsupport::peakResidentKb() - base;
        // The body, the fake server's copy on its way out and the items' places.
        EXPECT_LT(grown, long(3 * size / 1024))
            << grown / 1024 << " MB for an answer of " << size / (1024 * 1024) << " MB";
    }
}

TEST_F(WordToolAnswersTest, ALargeDeclensionAnswerIsNeverHeldAsOneTree)
{
    // A list the reader passes over (the word's forms), as large as the client takes: as one tree
    // it held five to six times the answer.
    const std::string form = R"({"form":"дома","case":"genitive","number":"singular","stress":2},)";
    std::string text = R"({"success":true,"data":{"normal_form":"дом","pos":"NOUN","gender":"masc",)"
                       R"("cases":{"nominative":"дом","genitive":"дома"},"forms":[)";
    const std::size_t size = 16 * 1024 * 1024;
    text.reserve(size + form.size() + 8);
    while (text.size() < size)
        text += form;
    text.back() = ']';
    text += "}}";
    morph->on("POST", QStringLiteral("/api/analyze"), Response::json(QByteArray::fromStdString(text)));
    text = {};
    if (!testsupport::resetPeakResident() || testsupport::peakResidentKb() < 0)
        GTEST_SKIP() << "no resident-set peak on this system";
    const long base = testsupport::peakResidentKb();
    const AnalysisData data = runTask(DeclensionService::_instance().analyze(QStringLiteral(u"дом")));
    const long grown = testsupport::peakResidentKb() - base;
    EXPECT_EQ(data.normalForm, QStringLiteral(u"дом"));
    EXPECT_EQ(data.cases.genitive, QStringLiteral(u"дома"));
    EXPECT_EQ(data.gender, QStringLiteral("masc"));
    // The body, the fake server's copy on its way out and the items' places.
    EXPECT_LT(grown, long(3 * size / 1024)) << grown / 1024 << " MB for an answer of " << size / (1024 * 1024) << " MB";
}
