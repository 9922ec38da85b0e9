// The follow-reading card driven by a scripted engine: engine check, recording clock, evaluation,
// score panel and saving; the ways an attempt ends without its score; reuse for another text;
// and how each state looks in both themes.
#include "widgets/themed_window_fixture.h"

#include "framework/platform/fake_engine_channel.h"
#include "global/services/follow_reading_api.h"
#include "global/services/speech_eval_plugin.h"
#include "support/doubles/fake_speech.h"
#include "support/http_answers.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "widgets/learning/follow_reading_result_panel.h"
#include "widgets/learning/word_follow_reading_state.h"
#include "widgets/learning/word_follow_reading_widget.h"
#include "widgets/pill_button.h"

#include <QLabel>
#include <QStackedWidget>

namespace {

using fw::FakeEngineChannel;
using testsupport::Response;
using testsupport::spinEvents;
using testsupport::waitUntil;

// Builds the text the engine sends as a score. A missing value leaves its key out: (nullopt, 42.5)
// gives {"result":{"pronunciation":42.5}}, which is how an unrated attempt is made.
QString scoreText(std::optional<double> overall, std::optional<double> pronunciation)
{
    Json result = Json::object();
    if (overall)
        result["overall"] = *overall;
    if (pronunciation)
        result["pronunciation"] = *pronunciation;
    Json score = Json::object();
    score["result"] = result;
    return toQString(score.dump());
}

// Parses the saved body, so the tests compare fields and not the order or spacing of the text.
Json bodyOf(const testsupport::Request &request)
{
    return Json::parse(request.body.toStdString());
}

// All cards of a test share one scripted engine through the SpeechEvalPlugin singleton, and one
// speech double. That sharing is what lets one card take over another's attempt.
class FollowReadingCardTest : public ThemedWindowFixture {
protected:
    // The base class comes first, then data, preferences, clock and server, and the window after
    // the theme has started. By default the engine answers a stop with 89.9 overall and 75 for
    // pronunciation.
    void SetUp() override
    {
        ThemedWindowFixture::SetUp();
        useFreshDataRoot();
        startPrefs();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        quietUi();
        startTheme(false);
        showBareWindow(QSize(420, 760));
        server->on("POST", FollowReadingApi::savePath, Response::json(R"({"success":true,"code":2000})"));
        engine = std::make_shared<FakeEngineChannel>();
        engine->scoreAfterStop = scoreText(89.9, 75);
        // The plugin is a singleton, so state from an earlier test is dropped before the scripted
        // channel is set. The same reset at tear-down keeps this engine out of the next test.
        SpeechEvalPlugin::resetInstance();
        SpeechEvalPlugin::instance().setChannel(engine);
        atTearDown([] { SpeechEvalPlugin::resetInstance(); });
        speech = std::make_shared<FakeSpeech>();
    }

    // Creates a shown card with the window as parent. The test owns it through the unique_ptr; a
    // card deleted this way removes itself from the window, so there is no second delete.
    std::unique_ptr<WordFollowReadingWidget> makeCard(const QString &text, std::function<void()> onPlay = {})
    {
        auto card
            = std::make_unique<WordFollowReadingWidget>(text, QStringLiteral("ru"), std::move(onPlay), window.get());
        card->setSpeech(speech);
        // The window is 420 wide, and 16 on each side leaves 388.
        card->setFixedWidth(388);
        card->move(16, 16);
        card->show();
        // One pass of the event loop lets the card's start-up questions to the engine go through
        // before the test goes on.
        spinEvents(0);
        return card;
    }

    // Looks the button up by object name and returns null when there is none; the helpers below
    // use the result unchecked.
    static PillButton *button(const WordFollowReadingWidget &card, const char *name)
    {
        return card.findChild<PillButton *>(QString::fromLatin1(name));
    }
    // Returns an empty string for a missing label and for a hidden one, so a cleared panel reads
    // the same either way.
    static QString label(const WordFollowReadingWidget &card, const char *name)
    {
        const auto *found = card.findChild<QLabel *>(QString::fromLatin1(name));
        return found && found->isVisibleTo(&card) ? found->text() : QString();
    }
    /// "idle", "recording" or "evaluating": the recording section on show.
    static QString section(const WordFollowReadingWidget &card)
    {
        // Reads the object name of the page on top of the stack. Any page other than the start and
        // recording ones counts as evaluating.
        const QString page
            = card.findChild<QStackedWidget *>(QStringLiteral("followReadingSection"))->currentWidget()->objectName();
        if (page == QLatin1String("followReadingStart"))
            return QStringLiteral("idle");
        if (page == QLatin1String("followReadingRecording"))
            return QStringLiteral("recording");
        return QStringLiteral("evaluating");
    }
    static QString startLabel(const WordFollowReadingWidget &card)
    {
        return button(card, "followReadingStart")->text();
    }

    // Clicks and lets queued work run, so the section can be checked straight after the call.
    void start(WordFollowReadingWidget &card)
    {
        button(card, "followReadingStart")->click();
        spinEvents(0);
    }
    void stop(WordFollowReadingWidget &card)
    {
        button(card, "followReadingStop")->click();
        spinEvents(0);
    }
    // Moves the manual clock without real waiting; the event pass afterwards lets whatever became
    // due take effect.
    void advance(qint64 ms)
    {
        clock->clock.advance(ms);
        spinEvents(0);
    }
    int saves() const { return server->requestCount("POST", FollowReadingApi::savePath); }
    // Both conditions are needed: a score that comes during the recording clears isEvaluating
    // while the recording page is still on show.
    bool idleAgain(const WordFollowReadingWidget &card)
    {
        return waitUntil([&] { return !card.state().isEvaluating.value() && section(card) == QLatin1String("idle"); });
    }

    std::shared_ptr<FakeEngineChannel> engine;
    std::shared_ptr<FakeSpeech> speech;
};

// Follows one successful attempt from engine check to saved score and then starts a second one.
TEST_F(FollowReadingCardTest, AnAttemptGoesFromIdleThroughRecordingAndEvaluatingToASavedScore)
{
    LogCapture log(WordFollowReadingState::logTag);
    int played = 0;
    auto card = makeCard(QStringLiteral("дом"), [&] { ++played; });
    ASSERT_TRUE(waitUntil([&] { return card->state().isSdkInitialized.value(); }));
    // The card asks for the engine's status first and starts it because the answer was no. These
    // two calls are all that opening the card sends.
    ASSERT_EQ(engine->calls.size(), 2);
    EXPECT_EQ(engine->calls[0].method, SpeechEvalPlugin::getEngineStatusMethod);
    EXPECT_EQ(engine->calls[1].method, SpeechEvalPlugin::initEngineMethod);
    EXPECT_EQ(section(*card), QStringLiteral("idle"));
    EXPECT_EQ(startLabel(*card), QStringLiteral("开始跟读"));
    button(*card, "followReadingListen")->click();
    EXPECT_EQ(played, 1);

    start(*card);
    EXPECT_EQ(speech->stopCalls, 1) << "speech stops before the recording";
    EXPECT_EQ(section(*card), QStringLiteral("recording"));
    EXPECT_EQ(label(*card, "followReadingClock"), QStringLiteral("00:00"));
    EXPECT_EQ(engine->startSettings(),
        QStringList{ QStringLiteral(R"({"request":{"refText":"дом","coreType":"word.eval.ru"}})") });
    EXPECT_EQ(log.countContaining(QStringLiteral("开始评测: 文本=\"дом\", 单词数=1, 模式=word.eval.ru")), 1);
    advance(1000);
    EXPECT_EQ(label(*card, "followReadingClock"), QStringLiteral("00:01"));
    // The clock now stands at 1 + 64 = 65 seconds, shown as 01:05.
    advance(64000);
    EXPECT_EQ(label(*card, "followReadingClock"), QStringLiteral("01:05"));

    // Without the hold the score would follow the stop directly and the evaluating section could
    // not be observed.
    engine->holdScore = true;
    stop(*card);
    EXPECT_EQ(engine->calls.last().method, SpeechEvalPlugin::stopMethod);
    EXPECT_TRUE(engine->calls.last().arguments.isEmpty());
    EXPECT_EQ(section(*card), QStringLiteral("evaluating"));
    EXPECT_EQ(saves(), 0);
    ASSERT_TRUE(engine->deliverHeldScore());
    ASSERT_TRUE(idleAgain(*card));

    // The shown points are cut, not rounded: 89.9 becomes 89. The saved score below keeps its
    // fraction.
    EXPECT_EQ(label(*card, "followReadingPoints"), QStringLiteral("89 分"));
    EXPECT_EQ(label(*card, "followReadingGrade"), QStringLiteral("良好"));
    EXPECT_EQ(label(*card, "followReadingPronunciation"), QStringLiteral("75"));
    EXPECT_EQ(startLabel(*card), QStringLiteral("重新跟读"));
    ASSERT_EQ(saves(), 1);
    const Json body = bodyOf(server->requests().last());
    // Exactly three fields are sent, so an extra one added to the request will fail here.
    EXPECT_EQ(body.size(), 3u);
    EXPECT_EQ(body["wordText"], "дом");
    EXPECT_DOUBLE_EQ(body["overallScore"].get<double>(), 89.9);
    EXPECT_DOUBLE_EQ(body["pronunciationScore"].get<double>(), 75);
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("评测完成，得分: 89")));

    // Starting again first clears the shown result.
    start(*card);
    EXPECT_FALSE(card->state().evaluationResult.value().has_value());
    EXPECT_EQ(label(*card, "followReadingPoints"), QString());
    EXPECT_EQ(section(*card), QStringLiteral("recording"));
}

// The flag is set before the card exists, so the status question finds a running engine and the
// init call must not follow.
TEST_F(FollowReadingCardTest, AnEngineAlreadyRunningIsNotStartedAgain)
{
    engine->initialized = true;
    auto card = makeCard(QStringLiteral("дом"));
    ASSERT_TRUE(waitUntil([&] { return card->state().isSdkInitialized.value(); }));
    EXPECT_TRUE(engine->callsOf(SpeechEvalPlugin::initEngineMethod).isEmpty());
}

// Start has to give up before it touches anything else: the speech double must not have been
// stopped and no recording may begin.
TEST_F(FollowReadingCardTest, WithoutAnEngineStartingSaysTheSdkIsNotReady)
{
    // Replaces the channel from SetUp before the card is made, because the card asks for the
    // engine as it opens.
    SpeechEvalPlugin::instance().setChannel(
        std::make_shared<fw::MissingEngineChannel>(QStringLiteral("stkouyu_plugin")));
    LogCapture log(WordFollowReadingState::logTag);
    auto card = makeCard(QStringLiteral("дом"));
    spinEvents(0);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("初始化SDK失败: MissingPluginException")), 1);
    start(*card);
    EXPECT_EQ(toastMessages(), QStringList{ QStringLiteral("SDK未初始化") });
    EXPECT_EQ(section(*card), QStringLiteral("idle"));
    EXPECT_FALSE(card->state().isEvaluating.value());
    EXPECT_EQ(speech->stopCalls, 0);
}

// Two cards open while the engine is still starting. The older one misses the outcome and must ask
// again when it is started, instead of reporting that the SDK is not ready.
TEST_F(FollowReadingCardTest, AStartUpOutcomeTakenOverByAnotherCardIsAskedForAgainAtStart)
{
    // The engine accepts the init call but reports nothing, which leaves both cards waiting until
    // the event is sent by hand.
    engine->initOutcome = FakeEngineChannel::InitOutcome::silent;
    auto first = makeCard(QStringLiteral("дом"));
    auto second = makeCard(QStringLiteral("кот"));
    spinEvents(0);
    engine->sendEvent(QStringLiteral("onInitEngineSuccess"));
    // From here on a status question answers yes; the first card depends on that in its start
    // below.
    engine->initialized = true;
    EXPECT_FALSE(first->state().isSdkInitialized.value()) << "only the newest listener hears the outcome";
    EXPECT_TRUE(second->state().isSdkInitialized.value());
    start(*first);
    EXPECT_EQ(section(*first), QStringLiteral("recording"));
    EXPECT_TRUE(toastMessages().isEmpty());
}

// Words are counted between runs of white space, so "добрый \t  день " has two and "  дом  " one.
// One word uses word.eval.ru and more than one sent.eval.ru, while the reference text keeps its
// spaces.
TEST_F(FollowReadingCardTest, TheEngineModeFollowsTheWordCountAndTheTextIsSentUntrimmed)
{
    struct Case {
        const char *text;
        const char *mode;
        int words;
    };
    const Case cases[]
        = { { "дом", "word.eval.ru", 1 }, { "  дом  ", "word.eval.ru", 1 }, { "добрый день", "sent.eval.ru", 2 },
              { "добрый \t  день ", "sent.eval.ru", 2 }, { "Я читаю книгу.", "sent.eval.ru", 3 } };
    engine->initialized = true;
    // Each card closes while recording, which stops the engine: a score coming back then would
    // still be saved and announced after this test has ended, in the next one.
    engine->scoreAfterStop.reset();
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // A new capture for each case keeps the expected count at one line.
        LogCapture log(WordFollowReadingState::logTag);
        auto card = makeCard(text);
        start(*card);
        const Json setting = Json::parse(engine->startSettings().last().toStdString());
        EXPECT_EQ(toQString(setting["request"]["refText"].get<std::string>()), text);
        EXPECT_EQ(setting["request"]["coreType"], c.mode) << c.text;
        EXPECT_EQ(
            log.countContaining(QStringLiteral(", 单词数=%1, 模式=%2").arg(c.words).arg(QLatin1String(c.mode))), 1)
            << c.text;
    }
}

// Without an overall value the panel shows 0 points and the unrated grade, but the pronunciation
// is still shown, cut from 42.5 to 42. Nothing is saved or announced.
TEST_F(FollowReadingCardTest, AScoreWithoutOverallShowsUnratedAndSavesNothing)
{
    engine->initialized = true;
    engine->scoreAfterStop = scoreText(std::nullopt, 42.5);
    auto card = makeCard(QStringLiteral("дом"));
    start(*card);
    stop(*card);
    ASSERT_TRUE(idleAgain(*card));
    EXPECT_EQ(label(*card, "followReadingPoints"), QStringLiteral("0 分"));
    EXPECT_EQ(label(*card, "followReadingGrade"), QStringLiteral("未评分"));
    EXPECT_EQ(label(*card, "followReadingPronunciation"), QStringLiteral("42"));
    // A save sent by mistake would be under way by now; waiting for it to end makes the count of
    // zero meaningful.
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(toastMessages().isEmpty());
}

// Each text breaks at a different step: no result object, no JSON, and a value of the wrong type.
// All end in the failure panel with the step's own message and the label for another try.
TEST_F(FollowReadingCardTest, UnusableScoreTextsShowTheFailurePanel)
{
    struct Case {
        const char *name;
        QString text;
        QString shown;
    };
    const QList<Case> cases = {
        { "no result", QStringLiteral(R"({"overall":90})"),
            QStringLiteral("评测失败: 解析结果失败: 评测结果格式错误：缺少result字段") },
        { "not JSON", QStringLiteral("<html>"), QStringLiteral("评测失败: 解析结果失败: 评测结果不是有效的JSON对象") },
        { "overall not a number", QStringLiteral(R"({"result":{"overall":"high"}})"),
            QStringLiteral("评测失败: 解析结果失败: 评测结果格式错误：overall不是数字") },
    };
    engine->initialized = true;
    // Each card closes while recording, which stops the engine: a score coming back then would
    // still be saved and announced after this test has ended, in the next one.
    engine->scoreAfterStop.reset();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(WordFollowReadingState::logTag);
        // Set before the stop, because the engine sends this text in answer to it.
        engine->scoreAfterStop = c.text;
        auto card = makeCard(QStringLiteral("дом"));
        start(*card);
        advance(1000); // past the log's throttle of one tag
        stop(*card);
        ASSERT_TRUE(idleAgain(*card));
        EXPECT_EQ(label(*card, "followReadingFailureText"), c.shown);
        EXPECT_EQ(startLabel(*card), QStringLiteral("重新跟读"));
        EXPECT_EQ(log.countStartingWith(QStringLiteral("处理评测结果失败: ")), 1);
    }
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(toastMessages().isEmpty());
}

// The engine refuses first the start and then the stop. In both cases the card must return to
// idle, or its buttons would stay stuck in an attempt that no longer exists.
TEST_F(FollowReadingCardTest, FailedStartsAndStopsToastAndLeaveTheCardIdle)
{
    engine->initialized = true;
    auto card = makeCard(QStringLiteral("дом"));
    engine->failingMethods = { SpeechEvalPlugin::startMethod };
    start(*card);
    EXPECT_EQ(section(*card), QStringLiteral("idle"));
    EXPECT_FALSE(card->state().isEvaluating.value());
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("启动评测失败")));

    // Replaces the whole list, so starting works again and only the stop fails.
    engine->failingMethods = { SpeechEvalPlugin::stopMethod };
    start(*card);
    ASSERT_EQ(section(*card), QStringLiteral("recording"));
    stop(*card);
    EXPECT_EQ(section(*card), QStringLiteral("idle"));
    EXPECT_FALSE(card->state().isEvaluating.value());
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("停止评测失败")));
    // A minute passes to show that the failed stop left no time limit running, which would put a
    // failure panel on an idle card.
    advance(60000);
    EXPECT_FALSE(card->state().evaluationResult.value().has_value()) << "no time-out after a failed stop";
}

// The engine may score before the user stops. The score is shown at once, yet the recording
// section stays until the stop, which then skips evaluating.
TEST_F(FollowReadingCardTest, AScoreDuringTheRecordingIsShownAndTheStopThenLeadsStraightToIdle)
{
    engine->initialized = true;
    // No score may follow the stop here; the event sent by hand is the one score of this test.
    engine->scoreAfterStop.reset();
    auto card = makeCard(QStringLiteral("дом"));
    start(*card);
    engine->sendEvent(QStringLiteral("onScore"), { { QStringLiteral("result"), scoreText(92, 90) } });
    ASSERT_TRUE(waitUntil([&] { return !card->state().isEvaluating.value(); }));
    EXPECT_EQ(section(*card), QStringLiteral("recording"));
    EXPECT_EQ(label(*card, "followReadingGrade"), QStringLiteral("优秀"));
    stop(*card);
    EXPECT_EQ(section(*card), QStringLiteral("idle"));
    advance(60000);
    EXPECT_FALSE(card->state().evaluationResult.value()->hasError) << "the shown score is not replaced by a time-out";
}

// The engine works on one attempt at a time, so a start on one card ends whatever another was
// doing. It is tried first on a card waiting for its score and then on one still recording.
TEST_F(FollowReadingCardTest, ACardWhoseScoreAnotherStartTookOverReturnsToIdle)
{
    engine->initialized = true;
    engine->holdScore = true;
    engine->scoreAfterStop = scoreText(70, 70);
    auto first = makeCard(QStringLiteral("дом"));
    auto second = makeCard(QStringLiteral("кот"));
    start(*first);
    stop(*first);
    ASSERT_EQ(section(*first), QStringLiteral("evaluating"));
    // The engine has not scored the first attempt yet when the second card starts.
    start(*second);
    // The first card goes back without a failure panel: its label is the one for a first try, not
    // for another try.
    EXPECT_EQ(section(*first), QStringLiteral("idle"));
    EXPECT_FALSE(first->state().isEvaluating.value());
    EXPECT_EQ(startLabel(*first), QStringLiteral("开始跟读"));
    EXPECT_EQ(section(*second), QStringLiteral("recording"));

    // A recording taken over is let go too.
    start(*first);
    EXPECT_EQ(section(*second), QStringLiteral("idle"));
    EXPECT_EQ(section(*first), QStringLiteral("recording"));
    stop(*first);
    // The score now belongs to the first card's newest attempt; the second card must stay without
    // a result.
    ASSERT_TRUE(engine->deliverHeldScore());
    ASSERT_TRUE(idleAgain(*first));
    EXPECT_EQ(label(*first, "followReadingPoints"), QStringLiteral("70 分"));
    EXPECT_FALSE(second->state().evaluationResult.value().has_value());
    // Runs through the full time limit to show that the second card's own limit is not still
    // counting.
    advance(SpeechEvalSettings::defaultScoreTimeoutMs);
    EXPECT_FALSE(second->state().evaluationResult.value().has_value()) << "a card let go waits for nothing";
}

// The limit starts at the stop. One millisecond before it ends the card still evaluates, and the
// last one brings the failure panel.
TEST_F(FollowReadingCardTest, NoScoreWithinTheTimeLimitEndsInTheFailurePanelAndALateScoreIsDropped)
{
    engine->initialized = true;
    engine->holdScore = true;
    auto card = makeCard(QStringLiteral("дом"));
    start(*card);
    // Five seconds of recording come first; if they counted, the limit would be over too early in
    // the next check.
    advance(5000);
    stop(*card);
    ASSERT_EQ(section(*card), QStringLiteral("evaluating"));
    advance(SpeechEvalSettings::defaultScoreTimeoutMs - 1);
    EXPECT_EQ(section(*card), QStringLiteral("evaluating")) << "the recording time does not count";
    advance(1);
    EXPECT_EQ(section(*card), QStringLiteral("idle"));
    EXPECT_EQ(label(*card, "followReadingFailureText"), QStringLiteral("评测失败: 评测超时，请重试"));
    EXPECT_EQ(startLabel(*card), QStringLiteral("重新跟读"));

    // The score arrives after the card has given up, and must neither replace the panel nor be
    // saved.
    ASSERT_TRUE(engine->deliverHeldScore());
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    EXPECT_EQ(saves(), 0) << "the late score of an attempt given up is not saved";
    EXPECT_EQ(label(*card, "followReadingFailureText"), QStringLiteral("评测失败: 评测超时，请重试"));

    // The limit is a setting.
    SpeechEvalSettings settings = SpeechEvalPlugin::instance().settings();
    // Changes a copy of the settings and puts it back, so the other values stay as they were. The
    // new limit is set before the next attempt starts.
    settings.scoreTimeoutMs = 5000;
    SpeechEvalPlugin::instance().setSettings(settings);
    start(*card);
    stop(*card);
    advance(5000);
    EXPECT_EQ(section(*card), QStringLiteral("idle"));
    EXPECT_TRUE(card->state().evaluationResult.value()->hasError);
}

// The attempt outlives its card: destroying the card sends the stop, and the score that follows is
// still saved and announced.
TEST_F(FollowReadingCardTest, ACardClosedWhileRecordingStopsTheEngineAndItsScoreIsStillSaved)
{
    engine->initialized = true;
    auto card = makeCard(QStringLiteral("дом"));
    start(*card);
    card.reset();
    EXPECT_EQ(engine->calls.last().method, SpeechEvalPlugin::stopMethod);
    // Saving happens after the card is gone and takes a round trip to the server, so it is waited
    // for, and so is the toast.
    ASSERT_TRUE(waitUntil([&] { return saves() == 1; }));
    EXPECT_EQ(bodyOf(server->requests().last())["wordText"], "дом");
    ASSERT_TRUE(waitUntil([&] { return toastMessages().contains(QStringLiteral("评测完成，得分: 89")); }));

    // A card closed while idle sends nothing.
    auto idle = makeCard(QStringLiteral("кот"));
    // Opening the card may itself call the engine, so the count is taken after that and must not
    // change when the idle card closes.
    const qsizetype calls = engine->calls.size();
    idle.reset();
    EXPECT_EQ(engine->calls.size(), calls);
}

// Reuses one card for several texts. The same text changes nothing, a new one stops the recording
// and clears the result, and a text that does not apply hides the card until one that does comes
// along.
TEST_F(FollowReadingCardTest, ACardGivenAnotherTextLetsTheOldAttemptGo)
{
    engine->initialized = true;
    auto card = makeCard(QStringLiteral("дом"));
    start(*card);
    stop(*card);
    ASSERT_TRUE(idleAgain(*card));
    ASSERT_TRUE(card->state().evaluationResult.value().has_value());

    card->setReferenceText(QStringLiteral("дом"));
    EXPECT_TRUE(card->state().evaluationResult.value().has_value()) << "the same text keeps the card as it is";

    start(*card);
    card->setReferenceText(QStringLiteral("кот"));
    EXPECT_EQ(engine->calls.last().method, SpeechEvalPlugin::stopMethod) << "the old recording is stopped";
    spinEvents(0);
    EXPECT_EQ(section(*card), QStringLiteral("idle"));
    EXPECT_EQ(startLabel(*card), QStringLiteral("开始跟读"));
    // Two saves: the finished first attempt and the one cut off by the new text. The second score
    // still goes to the server but must not appear on the card, which now stands for another word.
    ASSERT_TRUE(waitUntil([&] { return saves() == 2; }));
    EXPECT_EQ(bodyOf(server->requests().last())["wordText"], "дом") << "the old attempt is saved for its own text";
    EXPECT_FALSE(card->state().evaluationResult.value().has_value());

    start(*card);
    EXPECT_EQ(toQString(Json::parse(engine->startSettings().last().toStdString())["request"]["refText"]),
        QStringLiteral("кот"));

    // Latin text does not apply, so the card folds to no height while keeping its object for the
    // next text.
    card->setReferenceText(QStringLiteral("hello"));
    EXPECT_FALSE(card->isCardShown());
    EXPECT_EQ(card->maximumHeight(), 0);
    card->setReferenceText(QStringLiteral("собака"));
    EXPECT_TRUE(card->isCardShown());
    EXPECT_TRUE(card->isVisible());
}

// Minutes run on past an hour and may take three digits: 3660 seconds show as 61:00 and 6000 as
// 100:00.
TEST_F(FollowReadingCardTest, TheClockShowsWholeMinutesUncapped)
{
    engine->initialized = true;
    auto card = makeCard(QStringLiteral("дом"));
    start(*card);
    const std::pair<qint64, const char *> marks[]
        = { { 59, "00:59" }, { 60, "01:00" }, { 600, "10:00" }, { 3660, "61:00" }, { 6000, "100:00" } };
    qint64 at = 0;
    for (const auto &[seconds, text] : marks) {
        // The marks count from the start of the recording, but advance() adds to the clock, so
        // only the difference is passed: 59, then 1, then 540 seconds.
        advance((seconds - at) * 1000);
        at = seconds;
        EXPECT_EQ(label(*card, "followReadingClock"), QString::fromLatin1(text)) << seconds;
    }
}

// Takes one card through each of its states and outcomes in both themes, then shows a second one
// that has no engine.
TEST_F(FollowReadingCardTest, EachStateLooksRightInBothThemes)
{
    engine->initialized = true;
    for (const bool dark : { false, true }) {
        setDark(dark);
        const QString suffix = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        const auto shoot = [&](WordFollowReadingWidget &card, const QString &name) {
            // A few passes: a wrapped text learns its width from the pass before.
            for (int pass = 0; pass < 3; ++pass) {
                card.adjustSize();
                spinEvents(0);
            }
            // Only the card is grabbed here, and the theme suffix keeps the two passes in separate
            // files.
            const QString path = screenshot(QStringLiteral("follow_reading"), name + suffix, &card);
            EXPECT_FALSE(QImage(path).isNull()) << name.toStdString();
        };
        struct Scored {
            const char *name;
            QString score;
        };
        auto card = makeCard(QStringLiteral("здравствуйте"));
        shoot(*card, QStringLiteral("idle"));
        start(*card);
        advance(7000);
        shoot(*card, QStringLiteral("recording"));
        // Keeps the card in evaluating long enough for its screenshot.
        engine->holdScore = true;
        stop(*card);
        shoot(*card, QStringLiteral("evaluating"));
        // The held score is not delivered. The first start in the loop below begins a new attempt,
        // and its score comes directly after the stop.
        engine->holdScore = false;
        // A good, a poor and an unrated score, then a text without a result object, which leads to
        // the failure panel.
        const Scored outcomes[] = { { "scored_good", scoreText(92.4, 88) }, { "scored_poor", scoreText(45.5, 38) },
            { "scored_unrated", scoreText(std::nullopt, 64) }, { "failed", QStringLiteral(R"({"score":1})") } };
        for (const Scored &s : outcomes) {
            engine->scoreAfterStop = s.score;
            start(*card);
            stop(*card);
            ASSERT_TRUE(idleAgain(*card)) << s.name;
            shoot(*card, QString::fromLatin1(s.name));
        }
        // The card goes before the channel is swapped, and its toasts are taken away so that the
        // exact comparison of messages below sees just the new one.
        card.reset();
        takeToastsFromWindow(false);

        // Without an engine the card looks idle and the start says why it cannot go on.
        SpeechEvalPlugin::instance().setChannel(std::make_shared<fw::MissingEngineChannel>(QStringLiteral("x")));
        auto missing = makeCard(QStringLiteral("здравствуйте"));
        missing->move(16, 110); // below the toast
        missing->adjustSize();
        start(*missing);
        ASSERT_EQ(toastMessages(), QStringList{ QStringLiteral("SDK未初始化") });
        spinEvents(30);
        const QString missingPath
            = testenv::artefactDir(QStringLiteral("follow_reading")) + QStringLiteral("/sdk_missing") + suffix + ".png";
        // Grabs the window instead of the card, so the toast above the card is in the picture; the
        // height ends 16 below the card.
        ASSERT_TRUE(testenv::savePng(window->grab(QRect(0, 0, window->width(), missing->geometry().bottom() + 16)), missingPath));
        missing.reset();
        takeToastsFromWindow(false);
        advance(6000);
        // The dark pass needs the scripted engine again.
        SpeechEvalPlugin::instance().setChannel(engine);
    }
}

} // namespace
