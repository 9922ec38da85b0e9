/*
 * Drives StressController through stress lookups, query history, playback, preloading, portal
 * links and copying, against a fake stress server, a fake speech engine and a clock moved by hand.
 * The fixture registers default server answers and builds the controller. Tests then set the input
 * and run a query, whose results feed playback, the preloader and the portal link. Playback ends
 * by an estimated time, so a playing state lasts until a test stops it or advances the clock. A
 * test that swaps the speech engine or the preloader must build the controller again, because both
 * are handed over at construction.
 */
#include "modules/morphology/word_tools_fixture.h"

#include "global/services/tts_preload_manager.h"
#include "modules/morphology/stress/stress_controller.h"
#include "support/doubles/fake_speech.h"
#include "utils/sp_service.h"

#include <QClipboard>
#include <QGuiApplication>

#include <memory>
#include <stdexcept>

namespace {

using testsupport::Request;
using testsupport::Response;

const QString kScOne = QStringLiteral("/api/stress");
const QString kScBatch = QStringLiteral("/api/stress/batch");

Json scStressJson(const QString &word, bool hasStress = true, double confidence = 0.9)
{
    Json r = Json::object();
    r["success"] = true;
    r["original_word"] = word.toStdString();
    r["stressed_word"] = (hasStress ? word + QChar(0x0301) : word).toStdString();
    r["has_stress"] = hasStress;
    r["confidence"] = confidence;
    return r;
}

/// Speech whose engine can also break down with an exception.
class ScThrowingSpeech : public FakeSpeech {
public:
    QCoro::Task<bool> speak(QString text, QString language, std::optional<double> customRate) override
    {
        if (throwSpeak)
            throw std::runtime_error("engine gone");
        auto inner = FakeSpeech::speak(text, language, customRate);
        const bool started = co_await std::move(inner);
        co_return started;
    }

    bool throwSpeak = false;
};

class StressControllerTest : public testsupport::WordToolsTest {
protected:
    void SetUp() override
    {
        // The base setup comes first because the stress server used below belongs to the base
        // fixture.
        WordToolsTest::SetUp();
        speech = std::make_shared<FakeSpeech>();
        // Every word gets its own stressed form, so each query is a fresh answer.
        stress->onHandler("POST", kScOne, [](const Request &r) {
            const QString word = QString::fromStdString(Json::parse(r.body.toStdString())["word"].get<std::string>());
            return Response::json(QByteArray::fromStdString(scStressJson(word).dump()));
        });
        stress->onHandler("POST", kScBatch, [](const Request &r) {
            // One result is pushed per requested word in request order, so three words give three
            // results and the first result belongs to the first word.
            Json results = Json::array();
            const Json request = Json::parse(r.body.toStdString());
            for (const Json &w : request["words"])
                results.push_back(scStressJson(QString::fromStdString(w.get<std::string>())));
            Json body = Json::object();
            body["success"] = true;
            body["results"] = results;
            return Response::json(QByteArray::fromStdString(body.dump()));
        });
        makeController();
    }
    // Also serves as a restart: the new controller replaces the old one and runs onInit, after
    // which the stored history is available. It takes whatever speech and preloader hold at that
    // moment; in the default setup the preloader is still null.
    void makeController()
    {
        controller = std::make_unique<StressController>(speech, preloader.get());
        controller->onInit();
    }
    // Returns only once the whole query has finished, so callers can check results and errors at
    // once. Tests that need overlapping queries call queryStress themselves and keep the task.
    void query(const QString &text)
    {
        controller->setInputText(text);
        runTask(controller->queryStress());
    }

    // The controller receives the preloader as a raw pointer. Members are destroyed in reverse
    // order, so declaring the controller last lets it go before the preloader it points to.
    std::shared_ptr<FakeSpeech> speech;
    std::unique_ptr<TtsPreloadManager> preloader;
    std::unique_ptr<StressController> controller;
};

TEST(StressRules, WordsGradesAndWaits)
{
    EXPECT_TRUE(StressController::_isSingleWord(QStringLiteral(u"дом")));
    EXPECT_FALSE(StressController::_isSingleWord(QStringLiteral(u"я иду домой")));
    EXPECT_FALSE(StressController::_isSingleWord(QString(60, QChar(u'д')))) << "over 50 characters is a batch";
    // The two helpers differ on tabs: this check sees one word here, while _extractWords below
    // also splits at tabs and line breaks and drops the empty pieces.
    EXPECT_TRUE(StressController::_isSingleWord(QStringLiteral(u"дом\tмир"))) << "only a space splits";
    EXPECT_EQ(StressController::_extractWords(QStringLiteral(u"  я\tиду\n\n домой ")),
        (QStringList{ QStringLiteral(u"я"), QStringLiteral(u"иду"), QStringLiteral(u"домой") }));

    struct Grade {
        double confidence;
        bool hasStress;
        const char16_t *grade;
    };
    // The lower bounds are inclusive: 0.7 and 0.4 still earn their grade. Confidence is judged
    // before the stress flag, so 1.0 without stress gets the top grade, and the flag matters only
    // below 0.4, where it picks between the last two grades.
    const Grade grades[] = { { 0.7, true, u"极高" }, { 0.4, true, u"可靠" }, { 0.39, true, u"参考" },
        { 0.39, false, u"无重音" }, { 1.0, false, u"极高" } };
    for (const Grade &g : grades) {
        StressResult r;
        r.confidence = g.confidence;
        r.hasStress = g.hasStress;
        EXPECT_EQ(StressController::confidenceGrade(r), QString::fromUtf16(g.grade)) << g.confidence;
    }

    // The estimate is 300 ms per character, held between 1000 and 10000. Five characters give
    // 1500; two would give 600 and are raised to 1000; 33 give 9900, while 34 would give 10200 and
    // are cut to 10000.
    const std::pair<int, qint64> waits[]
        = { { 5, 1500 }, { 2, 1000 }, { 0, 1000 }, { 33, 9900 }, { 34, 10000 }, { 200, 10000 } };
    for (const auto &[chars, ms] : waits)
        EXPECT_EQ(StressController::_estimatedPlaybackMs(QString(chars, QChar(u'а'))), ms) << chars;
}

TEST_F(StressControllerTest, OneWordIsOneLookupAndASentenceOneBatch)
{
    query(QStringLiteral(u"  дом "));
    ASSERT_EQ(stress->requestCount("POST", kScOne), 1);
    // The surrounding spaces are trimmed before the single-word check; otherwise they would turn
    // this input into a batch.
    EXPECT_EQ(Json::parse(stress->lastRequest().body.toStdString())["word"], "дом");
    ASSERT_EQ(controller->stressResults().size(), 1);
    EXPECT_EQ(controller->stressResults().first().stressedWord, QStringLiteral(u"дом\u0301"));
    EXPECT_FALSE(controller->isLoading());

    query(QStringLiteral(u"я иду домой"));
    ASSERT_EQ(stress->requestCount("POST", kScBatch), 1) << controller->errorMessage().toStdString();
    EXPECT_TRUE(controller->errorMessage().isEmpty()) << controller->errorMessage().toStdString();
    EXPECT_EQ(Json::parse(stress->lastRequest().body.toStdString())["words"].size(), 3u);
    EXPECT_EQ(controller->stressResults().size(), 3);
    EXPECT_EQ(controller->queryHistory(), (QList<QString>{ QStringLiteral(u"я иду домой"), QStringLiteral(u"дом") }))
        << "the whole input enters the history, newest first";
}

TEST_F(StressControllerTest, RefusedAndFailedQueriesShowTheirTexts)
{
    query(QStringLiteral(u"   "));
    EXPECT_EQ(controller->errorMessage(), QStringLiteral(u"请输入俄语单词或句子"));
    EXPECT_EQ(stress->requestCount(), 0);

    // Leaves two results and one batch request behind, which the oversized input below must not
    // change.
    query(QStringLiteral(u"мир дом"));
    ASSERT_EQ(controller->stressResults().size(), 2);
    QStringList many;
    // 101 words is the smallest count above the limit of 100.
    for (int i = 0; i < 101; ++i)
        many << QStringLiteral(u"дом");
    query(many.join(QLatin1Char(' ')));
    EXPECT_EQ(controller->errorMessage(), QStringLiteral(u"批量查询最多支持100个单词"));
    EXPECT_EQ(controller->stressResults().size(), 2) << "a failed batch keeps the old results";
    EXPECT_EQ(stress->requestCount("POST", kScBatch), 1) << "no request for 101 words";
    EXPECT_FALSE(controller->isLoading());

    struct Case {
        const char *name;
        Response response;
    };
    const Case cases[] = {
        { "500", Response::json(500, R"({"error":"x"})") },
        { "empty", Response::text(200, "") },
        { "not json", Response::text(200, "<<") },
        { "array", Response::json("[1]") },
        { "wrong kind", Response::json(R"({"success":"yes"})") },
    };
    // A failed single lookup differs from a failed batch here. The first case still starts with
    // the two batch results, so it shows that the failure clears them rather than that nothing was
    // ever there.
    for (const Case &c : cases) {
        stress->on("POST", kScOne, c.response);
        query(QStringLiteral(u"кот") + QString::fromLatin1(c.name).left(0));
        EXPECT_FALSE(controller->errorMessage().isEmpty()) << c.name;
        EXPECT_TRUE(controller->stressResults().isEmpty()) << c.name << ": a failed lookup empties the results";
        EXPECT_FALSE(controller->isLoading()) << c.name;
    }
}

TEST_F(StressControllerTest, TheHistoryKeepsTwentyDistinctQueriesAcrossARestart)
{
    // The queries carry 1 to 21 trailing letters. With room for 20, the one with a single letter
    // drops out, leaving 21 at the front and 2 at the back.
    for (int i = 0; i < 21; ++i)
        query(QStringLiteral(u"слово") + QString(i + 1, QChar(u'а')));
    ASSERT_EQ(controller->queryHistory().size(), 20);
    EXPECT_EQ(controller->queryHistory().first(), QStringLiteral(u"слово") + QString(21, QChar(u'а')));
    EXPECT_EQ(controller->queryHistory().last(), QStringLiteral(u"слово") + QString(2, QChar(u'а')))
        << "the 21st query removed the oldest";
    const QList<QString> before = controller->queryHistory();
    query(QStringLiteral(u"слово") + QString(5, QChar(u'а')));
    EXPECT_EQ(controller->queryHistory(), before) << "a repeated query is not moved";

    // The history reaches the preferences asynchronously. Reopening them before the list has
    // arrived could lose the last entries and make the restart check fail by chance.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return sp->getList(StressController::historyKey) == QStringList(before); }));
    reopenPrefs();
    controller.reset();
    makeController();
    EXPECT_EQ(controller->queryHistory(), before);

    controller->clearHistory();
    EXPECT_TRUE(controller->queryHistory().isEmpty());
    // The list in memory is empty at once, but the stored copy follows later, hence the wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sp->getList(StressController::historyKey).isEmpty(); }));
}

TEST_F(StressControllerTest, PlayingAWordAndStoppingIt)
{
    query(QStringLiteral(u"дом"));
    // The task is kept rather than run to its end: it stays pending until the estimated playback
    // time passes, and the clock does not move by itself.
    auto first = controller->playStressWord(QStringLiteral(u"до́м"));
    testsupport::spinEvents(5);
    ASSERT_EQ(speech->spoken.size(), 1);
    EXPECT_EQ(speech->spoken.first().language, QStringLiteral("ru"));
    EXPECT_TRUE(controller->isPlayingAudio());
    EXPECT_EQ(controller->currentPlayingText(), QStringLiteral(u"正在播放: до́м"));

    runTask(controller->playStressWord(QStringLiteral(u"мир")));
    EXPECT_EQ(speech->spoken.size(), 1) << "a tap while playing only stops";
    EXPECT_EQ(speech->stopCalls, 1);
    EXPECT_FALSE(controller->isPlayingAudio());

    speech->failSpeak = true;
    runTask(controller->playStressWord(QStringLiteral(u"мир")));
    EXPECT_EQ(toasts(QStringLiteral(u"重音单词播放失败")), 1);
    EXPECT_FALSE(controller->isPlayingAudio());
    EXPECT_TRUE(controller->currentPlayingText().isEmpty());
    speech->failSpeak = false;

    auto all = controller->playAllStressResults();
    testsupport::spinEvents(5);
    // Playing everything speaks the forms from the query result, with the accent at the end, not
    // the text passed to playStressWord earlier.
    EXPECT_EQ(speech->spokenTexts().last(), QStringLiteral(u"дом\u0301"));
    EXPECT_EQ(controller->currentPlayingText(), QStringLiteral(u"正在播放所有重音结果..."));
    EXPECT_EQ(toasts(QStringLiteral(u"正在播放所有重音结果")), 1);
    // 10000 ms is the longest estimate for a single text, so this one step also covers the wait of
    // the first playback, which stopping may have left pending.
    clock->clock.advance(10000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.isReady() && all.isReady(); }));
    EXPECT_FALSE(controller->isPlayingAudio());
}

TEST_F(StressControllerTest, AFailedPlaybackSaysWhichPlaybackFailedAndEndsIt)
{
    // The typed pointer is kept because throwSpeak is not reachable through speech, which points
    // to FakeSpeech. The controller is rebuilt so that it uses this engine.
    auto throwing = std::make_shared<ScThrowingSpeech>();
    speech = throwing;
    makeController();
    query(QStringLiteral(u"дом"));
    ASSERT_FALSE(controller->stressResults().isEmpty());
    const QString allStarted = QStringLiteral(u"正在播放所有重音结果");
    struct Case {
        const char *name;
        bool all;
        bool refuse;
        bool raise;
        // A refusal, where speak returns false, shows a fixed text. An exception shows a prefix
        // for the kind of playback plus a general message, and the expected toast does not carry
        // the exception's own "engine gone".
        QString toast;
    } cases[] = {
        { "word refused", false, true, false, QStringLiteral(u"重音单词播放失败") },
        { "word thrown", false, false, true, QStringLiteral(u"播放重音单词失败: 操作失败，请稍后重试") },
        { "all refused", true, true, false, QStringLiteral(u"所有重音结果播放失败") },
        { "all thrown", true, false, true, QStringLiteral(u"播放所有重音结果失败: 操作失败，请稍后重试") },
    };
    for (const Case &c : cases) {
        nextCase();
        throwing->failSpeak = c.refuse;
        throwing->throwSpeak = c.raise;
        runTask(c.all ? controller->playAllStressResults() : controller->playStressWord(QStringLiteral(u"до́м")));
        EXPECT_EQ(toasts(c.toast), 1) << c.name;
        EXPECT_FALSE(controller->isPlayingAudio()) << c.name;
        EXPECT_TRUE(controller->currentPlayingText().isEmpty()) << c.name;
    }
    EXPECT_EQ(toasts(allStarted), 0) << "no failure announces a started playback";

    nextCase();
    throwing->failSpeak = false;
    throwing->throwSpeak = false;
    auto word = controller->playStressWord(QStringLiteral(u"до́м"));
    testsupport::spinEvents(5);
    EXPECT_TRUE(controller->isPlayingAudio());
    EXPECT_EQ(toasts(allStarted), 0) << "only playing everything is announced";
    clock->clock.advance(10000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return word.isReady(); }));
    EXPECT_FALSE(controller->isPlayingAudio());
}

TEST_F(StressControllerTest, AnEstimatedEndClearsOnlyThePlaybackThatStartedIt)
{
    // Two characters give the minimum wait of 1000 ms, which starts at time 0 and outlives the
    // stop at 100.
    auto first = controller->playStressWord(QStringLiteral(u"да"));
    EXPECT_TRUE(controller->isPlayingAudio());
    clock->clock.advance(100);
    runTask(controller->stopAudio());
    // 40 characters would take 12000 ms and are capped at 10000, so this playback runs from 100 to
    // 10100.
    const QString longText(40, QChar(u'а'));
    auto second = controller->playStressWord(longText);
    EXPECT_TRUE(controller->isPlayingAudio());
    // The clock now stands at 1100, past the end of the first wait but well before that of the
    // second. If the first wait cleared the state without checking whose playback is current, the
    // second would seem to have ended here.
    clock->clock.advance(1000);
    testsupport::spinEvents(10);
    EXPECT_TRUE(first.isReady()) << "the first wait ended";
    EXPECT_TRUE(controller->isPlayingAudio()) << "but the second playback still plays";
    EXPECT_EQ(controller->currentPlayingText(), QStringLiteral(u"正在播放: ") + longText);
    // Brings the clock to exactly 10100, the end of the second wait.
    clock->clock.advance(9000);
    testsupport::spinEvents(10);
    EXPECT_TRUE(second.isReady());
    EXPECT_FALSE(controller->isPlayingAudio());
}

TEST_F(StressControllerTest, PlayAllWithoutStressSpeaksNothing)
{
    // The lookup succeeds and yields a result, but one without stress. This separates "nothing
    // playable" from "no results".
    stress->on(
        "POST", kScOne, Response::json(QByteArray::fromStdString(scStressJson(QStringLiteral(u"в"), false).dump())));
    query(QStringLiteral(u"в"));
    ASSERT_EQ(controller->stressResults().size(), 1);
    runTask(controller->playAllStressResults());
    EXPECT_TRUE(speech->spoken.isEmpty());
    EXPECT_EQ(toasts(QStringLiteral(u"没有可播放的重音结果")), 1);
}

TEST_F(StressControllerTest, TheReadyWordsArePreloadedAndTheJoinedTextFromFourOn)
{
    speech->engine = TtsEngineType::edgeTtsV2;
    // Must exist before makeController, which hands its pointer to the new controller.
    preloader = std::make_unique<TtsPreloadManager>(speech);
    makeController();
    // The preloader pauses on the clock between downloads.
    const auto settle = [&](auto done) {
        for (int i = 0; i < 100 && !done(); ++i) {
            clock->clock.advance(500);
            testsupport::spinEvents(5);
        }
        return done();
    };
    query(QStringLiteral(u"мир дом"));
    ASSERT_TRUE(settle([&] { return speech->preloads.size() >= 2; }));
    // The condition is never met, so all 100 rounds run. This gives a surplus preload, such as the
    // two words joined, time to appear before the exact list is compared.
    settle([] { return false; });
    EXPECT_EQ(speech->preloadedTexts(), (QStringList{ QStringLiteral(u"мир\u0301"), QStringLiteral(u"дом\u0301") }));

    speech->preloads.clear();
    query(QStringLiteral(u"а б в г"));
    const QString joined = QStringLiteral(u"а\u0301 б\u0301 в\u0301 г\u0301");
    ASSERT_TRUE(settle([&] { return speech->preloadedTexts().contains(joined); }))
        << speech->preloadedTexts().join(QLatin1Char(',')).toStdString();
}

TEST_F(StressControllerTest, ThePortalAddressTakesTheFirstRerororWord)
{
    struct Case {
        const char16_t *input;
        const char *address;
    };
    // The word is sent as percent-encoded UTF-8, so "мир" becomes D0 BC, D0 B8, D1 80. Brackets
    // around it are kept and do not stop it from counting. No query has run yet, so without a
    // matching word there is no result to fall back on and the query parameter is left out.
    const Case cases[] = {
        { u"hello мир дом", "https://portal.example/poisk?query=%D0%BC%D0%B8%D1%80&mode=all" },
        { u"", "https://portal.example/poisk?mode=all" },
        { u"hello", "https://portal.example/poisk?mode=all" },
        { u"(мир)", "https://portal.example/poisk?query=(%D0%BC%D0%B8%D1%80)&mode=all" },
    };
    for (const Case &c : cases) {
        controller->setInputText(QString::fromUtf16(c.input));
        EXPECT_EQ(controller->getGramotaUrl(), QString::fromLatin1(c.address))
            << QString::fromUtf16(c.input).toStdString();
    }
    query(QStringLiteral(u"дом"));
    // Changing the input keeps the earlier results, so the link falls back to the plain word "дом"
    // rather than its stressed form.
    controller->setInputText(QStringLiteral("hello"));
    EXPECT_EQ(
        controller->getGramotaUrl(), QStringLiteral("https://portal.example/poisk?query=%D0%B4%D0%BE%D0%BC&mode=all"))
        << "the first result's word when the input has none";
}

TEST_F(StressControllerTest, TheNewestQueryOwnsTheResultsAndTheLoadingFlag)
{
    stress->onHandler("POST", kScOne, [](const Request &r) {
        const QString word = QString::fromStdString(Json::parse(r.body.toStdString())["word"].get<std::string>());
        const Response answer = Response::json(QByteArray::fromStdString(scStressJson(word).dump()));
        // The delays, 400 against 50, make the older query finish last, which is the order in
        // which a late answer could overwrite newer results.
        return word == QStringLiteral(u"медленно") ? answer.withDelay(400) : answer.withDelay(50);
    });
    controller->setInputText(QStringLiteral(u"медленно"));
    auto first = controller->queryStress();
    // The input may change only after the first request has reached the server; this makes sure it
    // was sent with the slow word.
    ASSERT_TRUE(stress->waitForRequests(1));
    controller->setInputText(QStringLiteral(u"быстро"));
    auto second = controller->queryStress();
    ASSERT_TRUE(testsupport::waitUntil([&] { return second.isReady(); }));
    EXPECT_FALSE(first.isReady());
    // The newer query clears the loading flag although the older one is still under way.
    EXPECT_FALSE(controller->isLoading());
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.isReady(); }));
    ASSERT_EQ(controller->stressResults().size(), 1);
    EXPECT_EQ(controller->stressResults().first().originalWord, QStringLiteral(u"быстро"));
    EXPECT_EQ(controller->queryHistory(), (QList<QString>{ QStringLiteral(u"быстро") }))
        << "the dropped run adds nothing";
}

// The text goes to the clipboard as passed, accent included, and no query has to run first.
TEST_F(StressControllerTest, ACopiedFormIsOnTheClipboard)
{
    controller->copyStressedWord(QStringLiteral(u"до́м"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral(u"до́м"));
    EXPECT_EQ(toasts(QStringLiteral(u"复制成功")), 1);
}

} // namespace
