// Follow reading of a paragraph: the dialog the readers share, the controller's recording flow
// against a scripted engine, the scores shown and saved, and the late or broken scores.
#include "reading_fixture.h"

#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/platform/fake_engine_channel.h"
#include "global/services/app_audio_service.h"
#include "global/services/follow_reading_api.h"
#include "global/services/speech_eval_plugin.h"
#include "modules/reading/detail/reading_detail_controller.h"
#include "support/clock_pump.h"
#include "support/doubles/fake_speech.h"
#include "support/log_capture.h"
#include "widgets/learning/follow_reading_dialog.h"
#include "widgets/learning/follow_reading_result_panel.h"

#include "framework/toast_layer.h"
#include "widgets/toasts/toast_bar.h"

#include <QChildEvent>
#include <QElapsedTimer>
#include <QLabel>

namespace {

using fw::FakeEngineChannel;
using testsupport::Response;
using testsupport::spinEvents;

// The one sentence the whole flow is checked against: it is the first paragraph of the article,
// the text handed to startFollowReading, a part of the engine's start settings and the wordText of
// each compared save.
const QString kParagraph = QStringLiteral("Мы читаем книгу.");

// The blank line splits the content into two paragraphs, so index 0 in openDialog() and kParagraph
// name the same text. Changing one without the other would follow a paragraph the article does not
// have there.
Article followArticle()
{
    Article a;
    a.id = QStringLiteral("follow");
    a.title = QStringLiteral("Книга");
    a.content = kParagraph + QStringLiteral("\n\nВторой абзац.");
    return a;
}

// Builds the engine's answer with the scores nested under "result". Only the keys passed in are
// written, so a score left out is absent and not zero: overall 77 alone gives a result object with
// that single key. Several tests depend on that difference.
QString score(std::initializer_list<std::pair<const char *, double>> values)
{
    Json result = Json::object();
    for (const auto &[key, value] : values)
        result[key] = value;
    Json body = Json::object();
    body["result"] = result;
    return toQString(body.dump());
}

/// Every toast message the window's toast layer is given, in order.
class ToastRecorder : public QObject {
public:
    explicit ToastRecorder(QWidget *layer) { layer->installEventFilter(this); }
    QStringList messages;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt sends ChildAdded at the moment the parent is set. The cast and the read of the
        // message therefore work only for a bar that is already fully built when it is given to
        // the layer; during its own constructor it would not yet count as a ToastBar.
        if (event->type() == QEvent::ChildAdded)
            if (auto *bar = qobject_cast<ToastBar *>(static_cast<QChildEvent *>(event)->child()))
                messages << bar->message();
        // Returning false lets the layer go on handling the event, so recording does not change
        // how toasts are shown.
        return false;
    }
};

class ReadingFollowTest : public ReadingFixture {
protected:
    // The bare window has to be up before the recorder can hook into its toast layer, and the
    // engine channel has to be in place before open() waits for the SDK to become ready.
    void SetUp() override
    {
        ReadingFixture::SetUp();
        startPrefs();
        startTheme();
        quietUi();
        showBareWindow(QSize(420, 760));
        toasts = std::make_unique<ToastRecorder>(window->toastLayer());
        atTearDown([this] { toasts.reset(); });
        // The default is a save that succeeds. Tests that need a failing or slow save register
        // another answer for the same path.
        server->on("POST", FollowReadingApi::savePath, Response::json(R"({"success":true,"code":2000})"));
        // Shared with the plugin, so a test can still script scores, failures and held answers
        // after the channel has been handed over.
        engine = std::make_shared<FakeEngineChannel>();
        // The plugin is a singleton. It is reset first so that the channel is set on a fresh
        // instance, with no state left from an earlier test.
        SpeechEvalPlugin::resetInstance();
        SpeechEvalPlugin::instance().setChannel(engine);
        atTearDown([] {
            fw::Container::instance().reset();
            AppAudioService::resetHandler();
        });
        atTearDown([this] {
            // A test may have closed and destroyed the controller itself, as the one for late
            // scores does. Both checks are needed to avoid a null access and a second onClose().
            if (c && !c->closed())
                c->onClose();
            c.reset();
            SpeechEvalPlugin::resetInstance();
        });
    }

    // The id is empty because the article itself travels along as the argument. The two callbacks
    // at the end do nothing here.
    void open()
    {
        c = std::make_unique<ReadingDetailController>(
            QString(), QVariant::fromValue(followArticle()), &service, speech,
            [](QStringList, QString) -> QCoro::Task<> { co_return; }, [] {});
        c->onInit();
        // Recording is refused until the SDK is ready, so each test would race with the start-up
        // without this wait. A failed ASSERT only leaves this helper, not the test that called it.
        ASSERT_TRUE(pump([&] { return c->isSdkInitialized(); }));
    }

    // Waits on the same clock that tests move by hand with advance(). The result is false when the
    // condition never came true, which is why nearly all callers wrap it in an ASSERT.
    template <typename Pred> bool pump(Pred pred, qint64 stepMs = 10)
    {
        return testsupport::pumpUntil(clock->clock, pred, 15000, stepMs);
    }

    /// Opens the dialog for the first paragraph; null when it did not show.
    FollowReadingDialog *openDialog()
    {
        // The task is started and not awaited, since the test has to press buttons in the dialog
        // while the flow goes on. The result of the pump is ignored on purpose: a dialog that
        // never came up reaches the caller as null.
        fw::fireAndForget(c->startFollowReading(0, kParagraph), QStringLiteral("test"));
        pump([&] { return dialog() != nullptr; });
        return dialog();
    }
    // Null both when no modal is open and when the topmost one is of another type. Callers that
    // use the result directly must know that the dialog is up.
    FollowReadingDialog *dialog() const
    {
        return qobject_cast<FollowReadingDialog *>(window->modalLayer()->topContent());
    }
    /// Records and stops; waits until the score has been handled.
    void recordOnce()
    {
        // The buttons are found by their visible label, so the same spot is pressed under two
        // names: one starts the evaluation, the other, which replaces it while recording, stops
        // it.
        ASSERT_TRUE(dialog()->press(QStringLiteral("跟读测评")));
        ASSERT_TRUE(pump([&] { return c->isRecording(); }));
        spinEvents(5); // the dialog follows on the next turn
        ASSERT_TRUE(dialog()->press(QStringLiteral("停止测评")));
        // isEvaluating falls back to false only after the stop and the handling of the score, so
        // it marks the end of the round. The turns spun afterwards let the dialog draw the result
        // before badge() reads it.
        ASSERT_TRUE(pump([&] { return !c->isEvaluating(); }));
        spinEvents(20);
    }
    // Returns the parsed bodies of the save requests in the order they arrived. They pile up over
    // the whole test, so callers compare with a running count or look at the last one.
    QList<Json> saved() const
    {
        QList<Json> out;
        for (const testsupport::Request &r : server->requests("POST", FollowReadingApi::savePath))
            out << Json::parse(r.body.toStdString());
        return out;
    }
    // Joins the two labels with a space, as in "89 分 良好". The text is empty when either label is
    // missing, for example before a result is shown. The dialog has to be open.
    QString badge() const
    {
        auto *points = dialog()->findChild<QLabel *>(QStringLiteral("followReadingPoints"));
        auto *grade = dialog()->findChild<QLabel *>(QStringLiteral("followReadingGrade"));
        return points && grade ? points->text() + QLatin1Char(' ') + grade->text() : QString();
    }

    // Counts exact matches since the start of the test, as the recorder is never emptied. Tests
    // with several rounds therefore use a different score for each toast they count.
    int toastsSaying(const QString &message) const { return int(toasts->messages.count(message)); }

    ArticleService service;
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    std::shared_ptr<FakeEngineChannel> engine;
    std::unique_ptr<ToastRecorder> toasts;
    std::unique_ptr<ReadingDetailController> c;
};

TEST(FollowReadingDialogRulesTest, ClockText)
{
    // 75 seconds are one minute and 15 seconds, 600 show that the minutes take two digits without
    // padding, and a negative count such as -3 is held at zero.
    const std::vector<std::pair<int, QString>> cases{ { 0, QStringLiteral("00:00") }, { 75, QStringLiteral("01:15") },
        { 600, QStringLiteral("10:00") }, { -3, QStringLiteral("00:00") } };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(FollowReadingDialog::clockText(seconds), text) << seconds;
}

TEST_F(ReadingFollowTest, TheDialogSitsOverABlurOfThePageUnderIt)
{
    // A hard black and white edge on the page, above where the card sits.
    QWidget edge(window->routeHost());
    edge.setGeometry(0, 0, window->width(), 40);
    edge.setAutoFillBackground(true);
    QPalette palette = edge.palette();
    palette.setColor(QPalette::Window, Qt::white);
    edge.setPalette(palette);
    // A child of the white strip that covers its left half, which puts the edge exactly at the
    // middle of the window. Both widgets live on the stack and are destroyed in reverse order, the
    // child first, so neither is deleted twice.
    QWidget dark(&edge);
    dark.setGeometry(0, 0, window->width() / 2, 40);
    dark.setAutoFillBackground(true);
    palette.setColor(QPalette::Window, Qt::black);
    dark.setPalette(palette);
    edge.show();
    edge.raise();
    spinEvents(5);
    const int middle = window->width() / 2;
    // Measures the contrast across the edge, from 4 pixels left to 3 pixels right of the middle,
    // halfway down the strip. In a window 420 wide these are x 206 and 213: sharp black against
    // white gives about 255, a blur brings the two values close together.
    const auto step = [&](const QImage &image) {
        return std::abs(image.pixelColor(middle + 3, 20).lightness() - image.pixelColor(middle - 4, 20).lightness());
    };
    ASSERT_GT(step(window->grab().toImage()), 200) << "sharp before";

    open();
    FollowReadingDialog *shown = openDialog();
    ASSERT_NE(shown, nullptr);
    spinEvents(10);
    // The samples are taken at y 20 inside a strip 40 high. If the card reached up there, they
    // would measure the card and not the backdrop.
    ASSERT_GT(shown->geometry().top(), 40);
    const QImage over = window->grab().toImage();
    screenshot(QStringLiteral("reading"), QStringLiteral("follow_dialog_backdrop"), nullptr, 30);
    EXPECT_LT(step(over), 60) << "the edge is blurred under the dialog";
    // This sample is far from the edge, near the right border, where blurred white would still be
    // close to 255. A value under 250 can therefore only come from the tint.
    EXPECT_LT(over.pixelColor(window->width() - 5, 20).lightness(), 250) << "and tinted";
    window->modalLayer()->dismissAll();
    spinEvents(10);
    // The same measurement after closing shows that the blur belongs to the modal layer and left
    // nothing behind on the page.
    EXPECT_GT(step(window->grab().toImage()), 200) << "the page itself is untouched";
}

TEST_F(ReadingFollowTest, ScoresAreShownInTheirBandAndOnlyPresentOnesAreSaved)
{
    struct Case {
        QString scoreText;
        QString badge;
        FollowReadingGrade grade;
        // Empty where the body is not compared. That does not mean that nothing is saved: the case
        // with only an overall score of 90 still counts as a save.
        std::optional<Json> body;
    };
    // Bodies are compared as a whole, so a key written for a missing score would fail the test.
    // This one leaves out fluency, completeness and prosody because the engine's answer does not
    // have them.
    Json good = Json::object();
    good["wordText"] = toStdString(kParagraph);
    good["overallScore"] = 89.9;
    good["pronunciationScore"] = 75.0;
    good["learningMode"] = "reading";
    Json all = Json::object();
    all["wordText"] = toStdString(kParagraph);
    all["overallScore"] = 59.99;
    all["pronunciationScore"] = 50.0;
    all["fluencyScore"] = 60.0;
    all["completenessScore"] = 70.0;
    all["prosodyScore"] = 40.0;
    all["learningMode"] = "reading";
    // The scores sit just under the limits of the bands. 89.9 is shown as 89 and stays 良好, and
    // 59.99 is shown as 59 and stays 需改进: the number is cut and not rounded, while the saved value
    // keeps its decimals.
    const std::vector<Case> cases{
        { score({ { "overall", 89.9 }, { "pronunciation", 75 } }), QStringLiteral("89 分 良好"),
            FollowReadingGrade::good, good },
        { score({ { "overall", 59.99 }, { "pronunciation", 50 }, { "fluency", 60 }, { "completeness", 70 },
              { "prosody", 40 } }),
            QStringLiteral("59 分 需改进"), FollowReadingGrade::needsWork, all },
        { score({ { "overall", 90 } }), QStringLiteral("90 分 优秀"), FollowReadingGrade::excellent, std::nullopt },
        { score({ { "pronunciation", 80 } }), QStringLiteral("0 分 未评分"), FollowReadingGrade::unrated,
            std::nullopt },
    };
    open();
    int saves = 0;
    for (const Case &k : cases) {
        engine->scoreAfterStop = k.scoreText;
        ASSERT_NE(openDialog(), nullptr);
        recordOnce();
        ASSERT_TRUE(c->evaluationResult().has_value()) << k.scoreText.toStdString();
        EXPECT_EQ(badge(), k.badge);
        EXPECT_EQ(dialog()->resultPanel()->result()->grade(), k.grade);
        const auto bars = dialog()->resultPanel()->shownBars();
        // The panel keeps its four bars whatever was scored. In the first case fluency is missing
        // and its bar stands at 0, although the save leaves that key out.
        ASSERT_EQ(bars.size(), 4) << "all four bars, a missing score at 0";
        EXPECT_EQ(bars[1].first, QStringLiteral("流利度"));
        if (k.grade == FollowReadingGrade::good)
            EXPECT_EQ(bars[1].second, 0);
        // Only a result with an overall score is saved. The running count goes 1, 2, 3 and stays
        // at 3 for the last case, which has just a pronunciation score.
        const bool overall = k.grade != FollowReadingGrade::unrated;
        saves += overall ? 1 : 0;
        ASSERT_EQ(saved().size(), saves) << k.scoreText.toStdString();
        if (k.body)
            EXPECT_EQ(saved().last(), *k.body);
        // refText is cleared once the flow behind the closed dialog has ended. Opening the next
        // one earlier could mix two rounds.
        window->modalLayer()->dismissTop();
        ASSERT_TRUE(pump([&] { return !c->refText.has_value(); }));
        EXPECT_FALSE(c->evaluationResult().has_value()) << "the next dialog starts without a result";
    }
    EXPECT_EQ(toastsSaying(QStringLiteral("评测完成，得分: 89")), 1);
    // An unrated result shows 0 in the badge, but that 0 is not announced as a score.
    EXPECT_EQ(toastsSaying(QStringLiteral("评测完成，得分: 0")), 0);
}

TEST_F(ReadingFollowTest, UnreadableScoresShowTheFailureAndSaveNothing)
{
    // Each text breaks at a deeper level: no JSON at all, JSON without a result, a result that is
    // not an object, and an overall score that is not a number.
    const QStringList texts{ QStringLiteral("not json at all"), QStringLiteral(R"({"score":90})"),
        QStringLiteral(R"({"result":5})"), QStringLiteral(R"({"result":{"overall":"high"}})") };
    open();
    for (const QString &text : texts) {
        engine->scoreAfterStop = text;
        ASSERT_NE(openDialog(), nullptr);
        recordOnce();
        ASSERT_TRUE(c->evaluationResult().has_value());
        EXPECT_TRUE(c->evaluationResult()->hasError) << text.toStdString();
        // failureText() puts "评测失败: " in front of the stored errorMessage, which itself starts
        // with "解析结果失败: ". Only the common beginning is checked, as the rest differs with the kind
        // of error.
        EXPECT_TRUE(c->evaluationResult()->failureText().startsWith(QStringLiteral("评测失败: 解析结果失败: ")))
            << c->evaluationResult()->failureText().toStdString();
        window->modalLayer()->dismissTop();
        ASSERT_TRUE(pump([&] { return !c->refText.has_value(); }));
    }
    EXPECT_TRUE(saved().isEmpty());
    // A further round with the second text pins the exact message for a missing result, this time
    // on errorMessage without the prefix meant for display.
    engine->scoreAfterStop = QStringLiteral(R"({"score":90})");
    ASSERT_NE(openDialog(), nullptr);
    recordOnce();
    EXPECT_EQ(c->evaluationResult()->errorMessage,
        QStringLiteral("解析结果失败: ") + FollowReadingResult::missingResultMessage);
}

TEST_F(ReadingFollowTest, AFailedSaveKeepsTheScoresWithoutASuccessToast)
{
    struct Case {
        Response answer;
        QString logged;
    };
    // A save can fail in two ways: with an HTTP error, or with a normal HTTP answer whose body
    // says that it failed. In the second case the server's own message has to appear in the log.
    const std::vector<Case> cases{ { Response::json(500, R"({"success":false,"code":500})"),
                                       QStringLiteral("保存跟读记录失败: ") },
        { Response::json(R"({"success":false,"code":6001,"message":"保存失败"})"),
            QStringLiteral("保存跟读记录失败: 保存失败") } };
    open();
    for (const Case &k : cases) {
        // A new capture for each case, so the count of one below covers this round alone.
        LogCapture log(QStringLiteral("ReadingDetailController"));
        server->on("POST", FollowReadingApi::savePath, k.answer);
        engine->scoreAfterStop = score({ { "overall", 77 } });
        ASSERT_NE(openDialog(), nullptr);
        recordOnce();
        ASSERT_TRUE(c->evaluationResult().has_value());
        // The failed save must not turn into a failed evaluation: the score of 77 and its badge
        // stay, and the failure shows up only as a warning in the log.
        EXPECT_FALSE(c->evaluationResult()->hasError);
        EXPECT_EQ(c->evaluationResult()->overall, std::optional<double>(77));
        EXPECT_EQ(badge(), QStringLiteral("77 分 中等"));
        EXPECT_EQ(log.countStartingWith(QStringLiteral("保存跟读记录失败: ")), 1);
        ASSERT_NE(log.first(k.logged), nullptr) << k.logged.toStdString();
        EXPECT_EQ(log.first(k.logged)->level, LogLevel::warn);
        window->modalLayer()->dismissTop();
        ASSERT_TRUE(pump([&] { return !c->refText.has_value(); }));
    }
    EXPECT_EQ(toastsSaying(QStringLiteral("评测完成，得分: 77")), 0);
}

TEST_F(ReadingFollowTest, ADialogClosedDuringTheSaveGetsNoScoreToast)
{
    // Replaces the immediate answer from SetUp. The 300 ms leave a gap between the arrival of the
    // request and the end of the save, in which the dialog can be closed.
    server->on("POST", FollowReadingApi::savePath, Response::json(R"({"success":true,"code":2000})").withDelay(300));
    struct Case {
        bool closeDuringSave;
        int overall;
    };
    open();
    // Left open, the slow save ends in the toast; how long that took bounds the wait below.
    qint64 saveMs = 0;
    // The order matters: the round left open measures saveMs, and the round closed early uses it
    // to decide how long to wait for a toast that should not come.
    for (const Case &k : { Case{ false, 88 }, Case{ true, 66 } }) {
        engine->scoreAfterStop = score({ { "overall", double(k.overall) } });
        const QString toast = QStringLiteral("评测完成，得分: %1").arg(k.overall);
        const qsizetype savesBefore = saved().size();
        ASSERT_NE(openDialog(), nullptr);
        ASSERT_TRUE(dialog()->press(QStringLiteral("跟读测评")));
        ASSERT_TRUE(pump([&] { return c->isRecording(); }));
        spinEvents(5);
        ASSERT_TRUE(dialog()->press(QStringLiteral("停止测评")));
        // The request has arrived, but its answer is still delayed, so a dialog closed now is
        // closed in the middle of the save. recordOnce() cannot be used here because it waits
        // until the evaluation is over.
        ASSERT_TRUE(testsupport::waitUntil([&] { return saved().size() == savesBefore + 1; }));
        QElapsedTimer since;
        since.start();
        if (!k.closeDuringSave) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return toastsSaying(toast) == 1; }));
            saveMs = since.elapsed();
            window->modalLayer()->dismissTop();
            ASSERT_TRUE(pump([&] { return !c->refText.has_value(); }));
            continue;
        }
        window->modalLayer()->dismissTop();
        ASSERT_TRUE(pump([&] { return !c->refText.has_value(); }));
        // Absence can only be shown by waiting clearly longer than the toast took before. With a
        // measured 310 ms the wait is 3 × 310 + 500 = 1430 ms.
        EXPECT_FALSE(testsupport::waitUntil([&] { return toastsSaying(toast) > 0; }, int(3 * saveMs + 500)))
            << "the closed dialog's score is not announced";
        EXPECT_FALSE(c->evaluationResult().has_value());
        EXPECT_FALSE(c->isEvaluating());
    }
    EXPECT_EQ(saved().size(), 2) << "the save itself goes through";
    EXPECT_EQ(saved().last()["overallScore"], 66.0);
}

TEST_F(ReadingFollowTest, ALateScoreIsDroppedOnceTheDialogOrThePageHasClosed)
{
    // The engine keeps the score back until deliverHeldScore() is called, which lets the test
    // choose what is closed before it arrives.
    engine->holdScore = true;
    engine->scoreAfterStop = score({ { "overall", 95 } });
    open();
    // The dialog closed while the score was on its way.
    ASSERT_NE(openDialog(), nullptr);
    ASSERT_TRUE(dialog()->press(QStringLiteral("跟读测评")));
    ASSERT_TRUE(pump([&] { return c->isRecording(); }));
    window->modalLayer()->dismissTop();
    ASSERT_TRUE(pump([&] { return !c->isRecording() && !c->refText.has_value(); }));
    EXPECT_EQ(engine->callsOf(SpeechEvalPlugin::stopMethod).size(), 1) << "closing stops the engine's recording";
    ASSERT_TRUE(engine->deliverHeldScore());
    // The handover runs through queued calls. Without running them, the checks below would pass
    // simply because the score had not arrived yet.
    ASSERT_TRUE(testsupport::runQueuedCalls()) << "the score was handed on";
    EXPECT_FALSE(c->evaluationResult().has_value());
    EXPECT_TRUE(saved().isEmpty());

    // The page closed: the score never reaches the controller that is gone.
    ASSERT_NE(openDialog(), nullptr);
    ASSERT_TRUE(dialog()->press(QStringLiteral("跟读测评")));
    ASSERT_TRUE(pump([&] { return c->isRecording(); }));
    // Closed and destroyed while still recording, with the dialog open. The teardown copes with a
    // controller that is already gone.
    c->onClose();
    c.reset();
    ASSERT_TRUE(pump([&] { return dialog() == nullptr; }));
    // The stop has to reach the engine before there is a score to deliver, so this wait comes
    // before the delivery.
    ASSERT_TRUE(pump([&] { return engine->hasHeldScore(); })) << "the page's close stops the engine's recording";
    ASSERT_TRUE(engine->deliverHeldScore());
    ASSERT_TRUE(testsupport::runQueuedCalls()) << "the score was handed on";
    EXPECT_TRUE(saved().isEmpty());
}

TEST_F(ReadingFollowTest, RecordingFlowClockAndRefusals)
{
    open();
    // Not ready: the toast, nothing recorded.
    c->isSdkInitialized.set(false);
    runTask(c->startRecording());
    EXPECT_EQ(toastsSaying(QStringLiteral("SDK未初始化，请稍后再试")), 1);
    EXPECT_FALSE(c->isRecording());
    c->isSdkInitialized.set(true);

    // Recording while the article is read stops the reading first.
    speech->itemMs = 100'000;
    fw::fireAndForget(c->readArticle(*c->article()), QStringLiteral("test"));
    ASSERT_TRUE(pump([&] { return !speech->spoken.isEmpty(); }));
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(dialog()->statusTexts(), QStringList{ QStringLiteral("先听原文，然后点击跟读测评按钮") });
    EXPECT_EQ(dialog()->actionLabels(), (QStringList{ QStringLiteral("播放原文"), QStringLiteral("跟读测评") }));
    ASSERT_TRUE(dialog()->press(QStringLiteral("跟读测评")));
    ASSERT_TRUE(pump([&] { return c->isRecording(); }));
    EXPECT_FALSE(c->isPlaying());
    EXPECT_FALSE(c->isReadingSession());
    const QStringList settings = engine->startSettings();
    ASSERT_EQ(settings.size(), 1);
    EXPECT_TRUE(settings[0].contains(QStringLiteral("sent.eval.ru")));
    EXPECT_TRUE(settings[0].contains(kParagraph));

    // Moves the clock by 75 seconds at once. The same value is checked as a number and as the
    // dialog's text 01:15.
    clock->clock.advance(75'000);
    spinEvents(20);
    EXPECT_EQ(c->recordingDuration(), 75);
    EXPECT_EQ(dialog()->statusTexts(), (QStringList{ QStringLiteral("正在测评..."), QStringLiteral("01:15") }));
    EXPECT_EQ(dialog()->actionLabels(), (QStringList{ QStringLiteral("播放原文"), QStringLiteral("停止测评") }));
    EXPECT_EQ(runTask(c->stopRecording()), std::optional<QString>(QStringLiteral("stopped")));
    // A second stop gives an empty answer instead of the engine's "stopped", so stopping twice is
    // harmless.
    EXPECT_EQ(runTask(c->stopRecording()), std::nullopt) << "nothing records any more";
    // Had the timer gone on, these 5 seconds would make it 80.
    clock->clock.advance(5000);
    EXPECT_EQ(c->recordingDuration(), 75) << "the clock stopped with the recording";

    // This reader never has a recording of its own to play.
    runTask(c->playRecording());
    EXPECT_EQ(toastsSaying(QStringLiteral("没有录音文件")), 1);
    // A path that is set but leads to no file gets its own message, different from the one for no
    // path at all.
    c->recordingPath.set(home + QStringLiteral("/missing.m4a"));
    runTask(c->playRecording());
    EXPECT_EQ(toastsSaying(QStringLiteral("录音文件不存在")), 1);
    spinEvents(10);
    // The button for the recording appears although the file does not exist: the dialog goes by
    // the path alone, and the file is looked for only on playing.
    EXPECT_EQ(dialog()->actionLabels(),
        (QStringList{ QStringLiteral("播放原文"), QStringLiteral("播放录音"), QStringLiteral("重新测评") }));
    window->modalLayer()->dismissTop();
    ASSERT_TRUE(pump([&] { return !c->recordingPath().has_value(); }));
}

TEST_F(ReadingFollowTest, EngineFailuresAreReported)
{
    engine->failingMethods.insert(SpeechEvalPlugin::startMethod);
    open();
    ASSERT_NE(openDialog(), nullptr);
    ASSERT_TRUE(dialog()->press(QStringLiteral("跟读测评")));
    ASSERT_TRUE(pump([&] { return toastsSaying(QStringLiteral("启动评测失败")) == 1; }));
    EXPECT_FALSE(c->isRecording());
    EXPECT_FALSE(c->isEvaluating());
    // The assignment replaces the whole set, so starting works again and only stopping fails. That
    // the second press records also shows that the failed start left nothing blocked.
    engine->failingMethods = { SpeechEvalPlugin::stopMethod };
    ASSERT_TRUE(dialog()->press(QStringLiteral("跟读测评")));
    ASSERT_TRUE(pump([&] { return c->isRecording(); }));
    // A failed stop returns empty, just like a stop with nothing to record, and the toast tells
    // the two apart. Both flags must still fall back to false, or the reader would be stuck in its
    // recording state.
    EXPECT_EQ(runTask(c->stopRecording()), std::nullopt);
    EXPECT_EQ(toastsSaying(QStringLiteral("停止评测失败")), 1);
    EXPECT_FALSE(c->isRecording());
    EXPECT_FALSE(c->isEvaluating());
}

} // namespace
