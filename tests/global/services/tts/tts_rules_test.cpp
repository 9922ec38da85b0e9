/*
 * Pins the speech rules in tables: how rate, volume and pitch turn into prosody strings, which
 * voice a language gets, how the language of a text is detected and how answered audio addresses
 * are resolved. Fixture tests prepare fake servers, start the services, make one request per row
 * and read what the server received. The prosody tests answer with a failure on purpose, since
 * only the request matters to them. The plain tests call static functions and need no server or
 * start.
 */
#include "hybrid_fixture.h"

#include "global/services/tts/edge_tts_v2_downloader.h"
#include "global/services/tts/tts_url.h"

namespace {

// One row for either generation: the inputs, then the strings expected in the request. Neutral is
// 0.0 for the rate but 1.0 for volume and pitch.
struct ProsodyCase {
    const char *name;
    QString text;
    QString language;
    double rate;
    double volume;
    double pitch;
    const char *rateText;
    const char *volumeText;
    const char *pitchText;
};

TEST_F(HybridTtsTest, SecondGenerationProsodyStrings)
{
    // The busy answer ends the call without an address, and the count below shows that it is not
    // retried.
    v2.on("POST", "/api/v1/tts/generate", Response::json(R"({"code":500,"message":"busy"})"));
    startServices();
    // The limit counts characters, not bytes: these 50 letters take 100 bytes in UTF-8 and still
    // count as short.
    const QString ru50(50, QChar(0x0434));
    const QString ru51(51, QChar(0x0434));
    const QString zh80(80, QChar(0x4F60));
    // The rate becomes a percentage held within ±50, so 0.7 gives +50%. Values very close to -0.4
    // count as normal: -0.395 gives +0%, while -0.38 gives -38%. Russian text over 50 characters
    // drops to -30%, but only at a normal rate; an explicit 0.1 stays +10%. Volume is the distance
    // from 1.0 in percent (0.8 gives -20%), and pitch is that distance times 50 in Hz (1.2 gives
    // +10Hz).
    const ProsodyCase cases[] = {
        {"normal", "да", "ru", 0.0, 1.0, 1.0, "+0%", "+0%", "+0Hz"},
        {"-0.4 reads as normal", "да", "ru", -0.4, 1.0, 1.0, "+0%", "+0%", "+0Hz"},
        {"-0.395 reads as normal", "да", "ru", -0.395, 1.0, 1.0, "+0%", "+0%", "+0Hz"},
        {"-0.38", "да", "ru", -0.38, 1.0, 1.0, "-38%", "+0%", "+0Hz"},
        {"0.7 clamps", "да", "ru", 0.7, 1.0, 1.0, "+50%", "+0%", "+0Hz"},
        {"-0.6 clamps", "да", "ru", -0.6, 1.0, 1.0, "-50%", "+0%", "+0Hz"},
        {"long Reroror slows down", ru51, "ru", 0.0, 1.0, 1.0, "-30%", "+0%", "+0Hz"},
        {"long Reroror at -0.4 slows down", ru51, "ru-RU", -0.4, 1.0, 1.0, "-30%", "+0%", "+0Hz"},
        {"50 characters stay", ru50, "ru", 0.0, 1.0, 1.0, "+0%", "+0%", "+0Hz"},
        {"long Reroror at 0.1", ru51, "ru", 0.1, 1.0, 1.0, "+10%", "+0%", "+0Hz"},
        {"long Chinese stays", zh80, "zh", 0.0, 1.0, 1.0, "+0%", "+0%", "+0Hz"},
        {"volume 0.8, pitch 1.2", "да", "ru", 0.0, 0.8, 1.2, "+0%", "-20%", "+10Hz"},
        {"pitch 0.9", "да", "ru", 0.0, 1.0, 0.9, "+0%", "+0%", "-5Hz"},
    };
    for (const ProsodyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Volume and pitch are changed after the services have started, so they must be read for
        // each request. Both are set in every row because the values would otherwise carry over
        // from the row before.
        runTask(prefs->setDouble(QStringLiteral("hybrid_tts_volume"), c.volume));
        runTask(prefs->setDouble(QStringLiteral("hybrid_tts_pitch"), c.pitch));
        v2.clearRequests();
        const std::optional<QString> url = drive(EdgeTtsV2Downloader::getAudioUrl(c.text, c.language, {}, c.rate));
        EXPECT_FALSE(url);
        // An assertion that stops the test, as first() below needs a request to be there.
        ASSERT_EQ(v2.requestCount("POST", "/api/v1/tts/generate"), 1);
        const Json body = bodyOf(v2.requests("POST", "/api/v1/tts/generate").first());
        EXPECT_EQ(body["rate"], c.rateText);
        EXPECT_EQ(body["volume"], c.volumeText);
        EXPECT_EQ(body["pitch"], c.pitchText);
    }
}

TEST_F(HybridTtsTest, FirstGenerationProsodyStringsAndBody)
{
    edge.on("POST", "/api/tts", Response::json(R"({"success":false})"));
    startServices(TtsEngineType::edgeTts);
    // Here the rate is doubled and held within ±100: 0.25 gives +50%, and -0.7 would be -140% but
    // gives -100%. Volume and pitch follow the same arithmetic as in the second generation.
    const ProsodyCase cases[] = {
        {"0.25 doubles", "да", "ru", 0.25, 1.0, 1.0, "+50%", "+0%", "+0Hz"},
        {"-0.7 clamps", "да", "ru", -0.7, 1.0, 1.0, "-100%", "+0%", "+0Hz"},
        {"normal", "да", "ru", 0.0, 1.0, 1.0, "+0%", "+0%", "+0Hz"},
        {"volume 1.2, pitch 1.1", "да", "ru", 0.0, 1.2, 1.1, "+0%", "+20%", "+5Hz"},
        {"volume 0.5", "да", "zh", 0.0, 0.5, 1.0, "+0%", "-50%", "+0Hz"},
    };
    for (const ProsodyCase &c : cases) {
        SCOPED_TRACE(c.name);
        runTask(prefs->setDouble(QStringLiteral("hybrid_tts_volume"), c.volume));
        runTask(prefs->setDouble(QStringLiteral("hybrid_tts_pitch"), c.pitch));
        edge.clearRequests();
        const std::optional<QString> path =
            drive(factory->downloadAudioFromEdgeTts(c.text, c.language, {}, QStringLiteral("k"), c.rate));
        EXPECT_FALSE(path);
        ASSERT_EQ(edge.requestCount("POST", "/api/tts"), 1);
        const Json body = bodyOf(edge.requests("POST", "/api/tts").first());
        // Collects the keys in the order the body yields them. The expected list is not
        // alphabetical, so the order of the fields is checked along with their names.
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys << QString::fromStdString(it.key());
        EXPECT_EQ(keys, (QStringList{"text", "voice", "rate", "volume", "pitch", "quality"}));
        EXPECT_EQ(body["rate"], c.rateText);
        EXPECT_EQ(body["volume"], c.volumeText);
        EXPECT_EQ(body["pitch"], c.pitchText);
    }
}

TEST_F(HybridTtsTest, FirstGenerationAsksNothingForUnsupportedLanguageOrOtherEngine)
{
    startServices(TtsEngineType::edgeTts);
    EXPECT_FALSE(drive(factory->downloadAudioFromEdgeTts("hi", "en", {}, "k", 0.0)));
    // The language is now a supported one, so the engine setting alone has to stop the call.
    settings->setEngineType(TtsEngineType::qwenTts);
    EXPECT_FALSE(drive(factory->downloadAudioFromEdgeTts("да", "ru", {}, "k", 0.0)));
    EXPECT_EQ(edge.requestCount(), 0);
}

TEST_F(HybridTtsTest, FirstGenerationRefusesShortAudioAndFailedAnswers)
{
    // A fixed answer to the connectivity check, so the failing rows do not depend on the network
    // of the machine.
    HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
    startServices(TtsEngineType::edgeTts);
    struct Case {
        const char *name;
        Response generate;
        // Each row fails for one reason. The first offers a usable file but reports no success,
        // the second is one byte under the minimum, and the third reports success in its body
        // under status 500.
        Response file;
    } cases[] = {
        {"success false", Response::json(R"({"success":false,"data":{"audio_url":"/files/e.mp3"}})"),
         audioResponse(fakeMp3())},
        {"99 bytes", Response::json(R"({"success":true,"data":{"audio_url":"/files/e.mp3"}})"),
         audioResponse(fakeMp3('a', 99).left(99))},
        {"status 500", Response::json(500, R"({"success":true})"), audioResponse(fakeMp3())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        edge.on("POST", "/api/tts", c.generate);
        edge.on("GET", "/files/e.mp3", c.file);
        EXPECT_FALSE(drive(factory->downloadAudioFromEdgeTts("да", "ru", {}, "k", 0.0)));
        EXPECT_TRUE(cacheFiles().isEmpty());
    }
    // Exactly 100 bytes are enough, the other side of the 99-byte row. Registering a path again
    // replaces its earlier answer.
    edge.on("GET", "/files/e.mp3", audioResponse(fakeMp3('a', 100).left(100)));
    edge.on("POST", "/api/tts", Response::json(R"({"success":true,"data":{"audio_url":"/files/e.mp3"}})"));
    const std::optional<QString> stored = drive(factory->downloadAudioFromEdgeTts("да", "ru", {}, "k", 0.0));
    ASSERT_TRUE(stored);
    EXPECT_EQ(QFileInfo(*stored).size(), 100);
}

TEST(TtsVoiceRules, SecondGenerationVoiceChoice)
{
    struct Case {
        const char *language;
        const char *voice;
        std::optional<QString> expected;
    } cases[] = {
        {"ru", "", QStringLiteral("ru-RU-SvetlanaNeural")},
        {"ru", "ru-RU-DmitryNeural", QStringLiteral("ru-RU-DmitryNeural")},
        {"ru-RU", "RU-ru-customNeural", QStringLiteral("RU-ru-customNeural")},
        {"ru", "zh-CN-YunxiNeural", QStringLiteral("ru-RU-SvetlanaNeural")},
        {"zh", "ru-RU-DmitryNeural", QStringLiteral("zh-CN-XiaoxiaoNeural")},
        {"zh-CN", "zh-CN-YunxiNeural", QStringLiteral("zh-CN-YunxiNeural")},
        {"ru", "male", QStringLiteral("ru-RU-DmitryNeural")},
        {"ru", "female", QStringLiteral("ru-RU-SvetlanaNeural")},
        {"zh", "Female", QStringLiteral("zh-CN-XiaoxiaoNeural")},
        {"zh", "female-male", QStringLiteral("zh-CN-YunxiNeural")},
        {"zh", "男声", QStringLiteral("zh-CN-YunxiNeural")},
        {"en", "male", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " / " + c.voice);
        EXPECT_EQ(EdgeTtsV2Downloader::getVoice(c.language, QString::fromUtf8(c.voice)), c.expected);
    }
}

TEST(TtsVoiceRules, FirstGenerationAndCloudVoiceChoice)
{
    struct EdgeCase {
        const char *language;
        const char *voice;
        std::optional<QString> expected;
    } edgeCases[] = {
        {"ru", "", QStringLiteral("ru-RU-SvetlanaNeural")},
        {"ru", "Dmitry", QStringLiteral("ru-RU-DmitryNeural")},
        {"zh", "Yunxi voice", QStringLiteral("zh-CN-YunxiNeural")},
        {"zh", "男声", QStringLiteral("zh-CN-YunxiNeural")},
        {"zh", "zh-CN-XiaoxiaoNeural", QStringLiteral("zh-CN-XiaoxiaoNeural")},
        {"ru", "zh-CN-YunxiNeural", QStringLiteral("ru-RU-DmitryNeural")},
        {"ru-RU", "", std::nullopt},
        {"en", "", std::nullopt},
    };
    for (const EdgeCase &c : edgeCases) {
        SCOPED_TRACE(std::string(c.language) + " / " + c.voice);
        EXPECT_EQ(TtsEngineFactory::getEdgeTtsVoice(c.language, QString::fromUtf8(c.voice)), c.expected);
    }
    // A known name is kept for any of these languages; an unknown or empty one becomes Katerina.
    EXPECT_EQ(TtsEngineFactory::getQwenVoice("fr", "Ethan"), "Ethan");
    EXPECT_EQ(TtsEngineFactory::getQwenVoice("ru", "Somebody"), "Katerina");
    EXPECT_EQ(TtsEngineFactory::getQwenVoice("zh", "Cherry"), "Cherry");
    EXPECT_EQ(TtsEngineFactory::getQwenVoice("en", ""), "Katerina");
}

TEST(TtsLanguageDetection, CyrillicAgainstIdeographs)
{
    struct Case {
        const char *text;
        std::optional<QString> expected;
    } cases[] = {
        {"Привет", QStringLiteral("ru")},
        {"ёлка", QStringLiteral("ru")},
        {"Ёж", QStringLiteral("ru")},
        {"你好", QStringLiteral("zh")},
        {"你好 hello 123", QStringLiteral("zh")},
        {"Привет 你好", std::nullopt},
        {"hello", std::nullopt},
        {"123 !?", std::nullopt},
        {"Ѣ Ї", std::nullopt},   // Cyrillic outside а–я and ё
        {"ぁ カ", std::nullopt}, // kana are not the ideograph block
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HybridTtsService::detectLanguage(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST_F(HybridTtsTest, MixedOrUnmarkedTextSpeaksInTheSettingsLanguage)
{
    startServices();
    runTask(settings->setLanguage(QStringLiteral("zh")));
    struct Case {
        const char *text;
        const char *voice;
    } cases[] = {
        {"Привет 你好", "zh-CN-XiaoxiaoNeural"},
        {"hello", "zh-CN-XiaoxiaoNeural"},
        {"Пока", "ru-RU-SvetlanaNeural"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        v2.clearRequests();
        // Moves a second on between rows, so that limits based on elapsed time do not hold back
        // the next request.
        clock.clock.advance(1000);
        EXPECT_TRUE(drive(service->speak(QString::fromUtf8(c.text))));
        ASSERT_EQ(v2.requestCount("POST", "/api/v1/tts/generate"), 1);
        EXPECT_EQ(bodyOf(v2.requests("POST", "/api/v1/tts/generate").first())["voice"], c.voice);
    }
}

TEST(TtsUrlRules, JoiningAndSplitting)
{
    struct Case {
        const char *base;
        const char *url;
        const char *expected;
    } cases[] = {
        {"https://tts.example/api/v1", "/audio/a.mp3", "https://tts.example/api/v1/audio/a.mp3"},
        {"https://tts.example/api/v1", "audio/a.mp3", "https://tts.example/api/v1/audio/a.mp3"},
        {"https://tts.example/api/v1/", "/audio/a.mp3", "https://tts.example/api/v1/audio/a.mp3"},
        {"https://tts.example/", "//a.mp3", "https://tts.example/a.mp3"},
        {"https://tts.example/api/v1", "https://cdn.example/x.mp3?sig=1", "https://cdn.example/x.mp3?sig=1"},
        {"https://tts.example/api/v1", "HTTP://cdn.example/x.mp3", "HTTP://cdn.example/x.mp3"},
        {"https://tts.example/api/v1", "httpdocs/a.mp3", "https://tts.example/api/v1/httpdocs/a.mp3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ttsurl::join(c.base, c.url), c.expected);
    }
    // The path keeps its percent encoding while query values are decoded: "%20" stays, but "x%2By"
    // becomes "x+y". An address without a path gives "/".
    const QUrl url(QStringLiteral("http://127.0.0.1:8080/files/a%20b.mp3?sig=x%2By&t=1"));
    EXPECT_EQ(ttsurl::originOf(url), "http://127.0.0.1:8080");
    EXPECT_EQ(ttsurl::originOf(QUrl("https://cdn.example/x")), "https://cdn.example");
    EXPECT_EQ(ttsurl::pathOf(url), "/files/a%20b.mp3");
    EXPECT_EQ(ttsurl::pathOf(QUrl("https://cdn.example")), "/");
    const QueryParams query = ttsurl::queryOf(url);
    ASSERT_EQ(query.size(), 2);
    EXPECT_EQ(query.at(0), (QPair<QString, QString>("sig", "x+y")));
    EXPECT_EQ(query.at(1), (QPair<QString, QString>("t", "1")));
    EXPECT_TRUE(ttsurl::queryOf(QUrl("https://cdn.example/x")).isEmpty());
}

// The server's audio address may be absolute (another host, with a query) or
// relative to the base address; the download goes to that address's own origin,
// path and query.
TEST_F(HybridTtsTest, SecondGenerationDownloadsFromTheAnsweredAddress)
{
    FakeServer cdn;
    cdn.on("GET", "/cdn/v.mp3", audioResponse(v2Audio));
    startServices();
    struct Case {
        QByteArray audioUrl;
        FakeServer *host;
        QString path;
    } cases[] = {
        {cdn.baseUrl().toUtf8() + "/cdn/v.mp3?sig=a%2Bb", &cdn, "/cdn/v.mp3"},
        {"/audio/v2.mp3", &v2, "/api/v1/audio/v2.mp3"},
        {"audio/v2.mp3", &v2, "/api/v1/audio/v2.mp3"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.audioUrl.toStdString());
        v2.on("POST", "/api/v1/tts/generate",
              Response::json(R"({"code":200,"data":{"audio_url":")" + c.audioUrl + R"("}})"));
        c.host->clearRequests();
        // Pads the counter to 32 characters, the length of a real cache key: 31 zeros and a 1 for
        // the first row. A new key per row keeps an earlier file from answering for it.
        const QString key = QStringLiteral("%1").arg(++n, 32, 10, QChar('0'));
        const std::optional<QString> path = drive(factory->downloadAudioFromEdgeTtsV2("да", "ru", {}, key, 0.0));
        ASSERT_TRUE(path);
        ASSERT_EQ(c.host->requestCount("GET", c.path), 1);
        // The plus sign must survive the trip. Passing the encoded value on as plain text would
        // deliver "a%2Bb", and sending a bare plus could be read as a space.
        if (c.host == &cdn)
            EXPECT_EQ(cdn.lastRequest().queryValue("sig"), "a+b");
        EXPECT_EQ(readFile(*path), v2Audio);
    }
}

} // namespace
