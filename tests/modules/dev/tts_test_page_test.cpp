// The speech test page against the whole speech stack (fake audio output, loopback servers).
#include "devpages_fixture.h"

#include "config/routes.h"
#include "support/doubles/fake_audio_backend.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts/tts_cache_manager.h"
#include "global/services/tts/tts_engine_factory.h"
#include "global/services/tts/tts_settings_manager.h"
#include "modules/dev/tts_test_page.h"
#include "modules/dev/views/dev_action_button.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>

namespace {

/// A loopback port nothing listens on.
QString deadUrl()
{
    // Port 0 lets the system pick a free port. The number has to be read before close(), since a
    // closed server reports port 0; after closing, connections to that port are refused at once
    // instead of timing out.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Runs the speech page with one speech address on the fake server `edge` and the other, like the
// app's own API, on dead ports. The speech services are not started here: a test that needs them
// calls startSpeech() before openPage().
class TtsTestPageTest : public DevPagesFixture {
protected:
    void SetUp() override
    {
        DevPagesFixture::SetUp();
        // The values in force before the test are kept so that TearDown can put them back; the
        // environment belongs to the whole process and would otherwise carry a finished fake
        // server's address into the next test.
        m_savedTts = qgetenv("ZORVIK_TTS_BASE_URL");
        m_savedTtsV2 = qgetenv("ZORVIK_TTS_V2_BASE_URL");
        qputenv("ZORVIK_TTS_BASE_URL", edge.baseUrl().toUtf8());
        qputenv("ZORVIK_TTS_V2_BASE_URL", deadUrl().toUtf8());
        Api::baseUrl = deadUrl();
    }
    void TearDown() override
    {
        DevPagesFixture::TearDown();
        // Back to the test main's unreachable addresses, never the real speech servers.
        qputenv("ZORVIK_TTS_BASE_URL", m_savedTts);
        qputenv("ZORVIK_TTS_V2_BASE_URL", m_savedTtsV2);
        Api::baseUrl = Api::defaultBaseUrl();
    }
    QByteArray m_savedTts, m_savedTtsV2;

    // Registers the speech services in the container and waits until they are ready. The order
    // matters: the settings manager is built with a pointer to the factory, so the factory goes
    // first. The container takes ownership, and the raw pointers kept here hold until the
    // fixture's teardown resets it.
    void startSpeech()
    {
        auto &c = fw::Container::instance();
        auto *factory = &c.put<TtsEngineFactory>(std::make_unique<TtsEngineFactory>());
        c.put<TtsCacheManager>(std::make_unique<TtsCacheManager>());
        c.put<TtsAudioPlayer>(std::make_unique<TtsAudioPlayer>(std::make_unique<fw::FakeAudioBackend>()));
        c.put<TtsSettingsManager>(std::make_unique<TtsSettingsManager>(factory));
        auto *sherpa = &c.put<SherpaOnnxTtsService>(std::make_unique<SherpaOnnxTtsService>());
        service = &c.put<HybridTtsService>(std::make_unique<HybridTtsService>());
        bool ready = false;
        // The pointers are passed as parameters, not captured: a coroutine copies its parameters
        // into its own frame, while captures live in the lambda object, a temporary that is gone
        // after this statement although the coroutine is still suspended.
        auto waiting = [](HybridTtsService *s, SherpaOnnxTtsService *o, bool *done) -> QCoro::Task<> {
            co_await s->ready();
            co_await o->initFuture();
            *done = true;
        }(service, sherpa, &ready);
        // The wait goes through pump because the services run on the manual clock's time, which
        // stands still unless something moves it on. ASSERT_TRUE leaves by a plain return, so this
        // helper has to be void.
        ASSERT_TRUE(pump([&] { return ready; }));
    }

    TtsTestPage *openPage() { return open<TtsTestPage>(Routes::devTtsTest); }

    FakeServer edge;
    HybridTtsService *service = nullptr;
};

TEST_F(TtsTestPageTest, OpensWithTheSampleTextAndTheEngineState)
{
    startSpeech();
    TtsTestPage *page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->text(), QStringLiteral("Привет! Как дела?"));
    EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("状态: 准备就绪"));
    // With fresh preferences the engine is edgeTtsV2; later tests rely on this start value to tell
    // whether a click has switched engines.
    EXPECT_EQ(page->engineLabel()->text(), QStringLiteral("当前引擎: edgeTtsV2"));
    EXPECT_EQ(page->systemLabel()->text(), QStringLiteral("系统TTS可用: 否"));
    EXPECT_FALSE(page->isTesting());
    render(QStringLiteral("tts_test_page"));
}

TEST_F(TtsTestPageTest, AnEmptyTextChangesNothing)
{
    startSpeech();
    TtsTestPage *page = openPage();
    ASSERT_NE(page, nullptr);
    page->setText(QString());
    QTest::mouseClick(page->systemButton(), Qt::LeftButton);
    QTest::mouseClick(page->edgeButton(), Qt::LeftButton);
    // The condition never holds, so this simply runs the event loop for 100 ms of real time,
    // giving a wrongly started request the chance to reach the server before the counts are
    // checked.
    pump([] { return false; }, 100);
    EXPECT_EQ(page->status(), QStringLiteral("准备就绪"));
    EXPECT_FALSE(page->isTesting());
    // The online button selects edgeTts when it has text to speak, so finding edgeTtsV2 here shows
    // that the click ended before the switch and not merely before the request.
    EXPECT_EQ(service->currentEngine()->value(), TtsEngineType::edgeTtsV2);
    EXPECT_EQ(edge.requestCount(), 0);
}

TEST_F(TtsTestPageTest, TheOnlineEngineTestSelectsThatEngineForTheWholeApp)
{
    startSpeech();
    // The answer fails, which ends the attempt without any sound, and it comes 400 ms late, so the
    // page is still busy while the buttons are checked and the picture is saved.
    edge.on("POST", QStringLiteral("/api/tts"), Response::json(500, "{}").withDelay(400));
    TtsTestPage *page = openPage();
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->edgeButton(), Qt::LeftButton);
    EXPECT_TRUE(page->isTesting());
    EXPECT_FALSE(page->systemButton()->isEnabled());
    EXPECT_TRUE(page->edgeButton()->isBusy());
    EXPECT_TRUE(page->stopButton()->isEnabled());
    EXPECT_EQ(page->status(), QStringLiteral("使用Edge TTS播放..."));
    render(QStringLiteral("tts_test_page_busy"));
    ASSERT_TRUE(pump([page] { return !page->isTesting(); }));
    EXPECT_EQ(page->status(), QStringLiteral("Edge TTS播放失败"));
    // The engine stays selected even though playback failed: pressing the button is a lasting
    // choice, not a trial that is undone on error.
    EXPECT_EQ(page->engineLabel()->text(), QStringLiteral("当前引擎: edgeTts"));
    // At least one request, not exactly one, so the test does not fix how often the service tries
    // before it gives up.
    EXPECT_GE(edge.requestCount("POST", QStringLiteral("/api/tts")), 1);

    // Left and opened again: the choice stays.
    ASSERT_TRUE(nav().back());
    // Going back takes the first page off the navigator, so the label is read from the newly
    // opened page; `page` must not be used after this point.
    TtsTestPage *again = openPage();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->engineLabel()->text(), QStringLiteral("当前引擎: edgeTts"));
}

TEST_F(TtsTestPageTest, LanguageButtonsReplaceTheTextAndStoreTheLanguage)
{
    startSpeech();
    TtsTestPage *page = openPage();
    ASSERT_NE(page, nullptr);
    // A text that matches neither sample makes the replacement visible. The Russian sample is also
    // the opening text, so the Chinese button is pressed first to give the later Russian click
    // something to change.
    page->setText(QStringLiteral("typed"));
    QTest::mouseClick(page->chineseButton(), Qt::LeftButton);
    EXPECT_EQ(page->text(), QStringLiteral("你好，这是语音测试。"));
    // The text changes within the click, but the language is stored by asynchronous work, so it is
    // waited for. Waiting for "zh" before the next click also keeps the two writes from
    // overlapping.
    ASSERT_TRUE(pump([this] { return service->language() == QStringLiteral("zh"); }));
    QTest::mouseClick(page->russianButton(), Qt::LeftButton);
    EXPECT_EQ(page->text(), QStringLiteral("Привет! Как дела?"));
    ASSERT_TRUE(pump([this] { return service->language() == QStringLiteral("ru"); }));
}

TEST_F(TtsTestPageTest, ConnectionCacheAndStopReportTheirOutcome)
{
    startSpeech();
    TtsTestPage *page = openPage();
    ASSERT_NE(page, nullptr);
    // One button press: the answer the fake server gives to the connection check, and the status
    // text expected afterwards. `what` names the case in failure messages.
    struct ActionCase {
        const char *what;
        DevActionButton *button;
        Response edgeAnswer;
        QString status;
    };
    // Neighbouring rows expect different status texts. This keeps the wait below honest: it cannot
    // succeed on the text left by the row before, for example "连接正常" while the refused check is
    // still running.
    const ActionCase cases[] = {
        { "connection fine", page->connectionButton(), Response::json(R"({"success":true})"),
            QStringLiteral("Edge TTS连接正常") },
        { "connection refused", page->connectionButton(), Response::json(503, "{}"),
            QStringLiteral("Edge TTS连接失败") },
        // Clearing is local: an unreachable speech server does not matter.
        { "clear cache", page->clearButton(), Response::json(503, "{}"), QStringLiteral("缓存清理完成") },
        { "stop", page->stopButton(), Response::json(503, "{}"), QStringLiteral("播放已停止") },
    };
    for (const ActionCase &c : cases) {
        // Set again for each row, so the same connection button meets a success first and a 503
        // next.
        edge.on("GET", QStringLiteral("/api/test"), c.edgeAnswer);
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_TRUE(pump([&] { return page->status() == c.status; })) << c.what << " " << page->status().toStdString();
        EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("状态: ") + c.status) << c.what;
        EXPECT_FALSE(page->isTesting()) << c.what;
    }
}

// startSpeech() is deliberately not called, so the container holds no speech service. The tasks
// are run directly through runTask, so each status is read after its action has ended.
TEST_F(TtsTestPageTest, WithoutTheSpeechServiceEveryActionSaysWhy)
{
    TtsTestPage *page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->engineLabel()->text(), QStringLiteral("当前引擎: 未初始化"));
    runTask(page->_testConnection());
    // Just the prefix is compared; what follows is the text of the underlying error, which the
    // test leaves open.
    EXPECT_TRUE(page->status().startsWith(QStringLiteral("连接测试失败: "))) << page->status().toStdString();
    runTask(page->_testSystemTts());
    EXPECT_TRUE(page->status().startsWith(QStringLiteral("TTS错误: "))) << page->status().toStdString();
    EXPECT_FALSE(page->isTesting());
    runTask(page->_clearCache());
    EXPECT_TRUE(page->status().startsWith(QStringLiteral("缓存清理失败: ")));
    runTask(page->stopSpeaking());
    // Stopping has nothing to stop here and still reports success, unlike the three actions above.
    EXPECT_EQ(page->status(), QStringLiteral("播放已停止"));
}

} // namespace
