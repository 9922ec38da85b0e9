/*
 * Drives the speak path of the hybrid speech service against three local test servers and a
 * recording player, and checks which server is asked, what lands in the cache folder and what is
 * played. The expected chain runs from the second generation's file call to its stream call, then
 * through the offline step to the first generation and the remaining server. A test calls
 * startServices() once and then runs each coroutine through drive(); addresses are changed before
 * the start, while server replies can also change later. Time is read from the test clock, which
 * matters because an immediate repeat of the same text is refused.
 */
#include "hybrid_fixture.h"

#include "global/services/tts/tts_api.h"

#include "global/services/tts/edge_tts_v2_downloader.h"

namespace {

TEST_F(HybridTtsTest, DefaultEngineFetchesFromSecondGenerationServerAndPlays)
{
    startServices();
    ASSERT_EQ(factory->currentEngine(), TtsEngineType::edgeTtsV2);

    const bool spoken = drive(service->speak(QStringLiteral("Привет")));

    EXPECT_TRUE(spoken);
    const QList<Request> generate = v2.requests("POST", "/api/v1/tts/generate");
    ASSERT_EQ(generate.size(), 1);
    const Json body = bodyOf(generate.first());
    // The list comparison checks order as well as names: sorted keys would start with "pitch", so
    // the body must keep the order in which the client wrote it.
    QStringList keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys, (QStringList{"text", "voice", "rate", "volume", "pitch"}));
    EXPECT_EQ(body["text"], "Привет");
    EXPECT_EQ(body["voice"], "ru-RU-SvetlanaNeural");
    EXPECT_EQ(body["rate"], "+0%");
    EXPECT_EQ(body["volume"], "+0%");
    EXPECT_EQ(body["pitch"], "+0Hz");
    EXPECT_EQ(v2.requestCount("GET", "/api/v1/audio/v2.mp3"), 1);
    // The stream call is the second generation's fall-back, so it has to stay unused once the file
    // call has delivered audio.
    EXPECT_EQ(v2.requestCount("POST", "/api/v1/tts/generate-stream"), 0);

    const QStringList played = playedFiles();
    ASSERT_EQ(played.size(), 1);
    EXPECT_TRUE(played.first().startsWith(TtsEngineFactory::cacheFolder()));
    EXPECT_EQ(readFile(played.first()), v2Audio);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(edge.requestCount() + api.requestCount(), 0);
}

TEST_F(HybridTtsTest, RepeatWithinHalfSecondIsRefusedAndStopsTheFirst)
{
    startServices();
    // Taken before the first speak, so the measured span covers both calls. The ASSERT_LT below
    // guards the premise: had the clock run past the window, acceptance of the repeat would be
    // correct and the test would prove nothing.
    const qint64 firstAt = clock.clock.nowMs();
    ASSERT_TRUE(drive(service->speak(QStringLiteral("Привет"))));
    ASSERT_TRUE(player->isPlaying());
    // Clears the record so that a "stop" found later can only come from the second request.
    fake->clearCalls();
    const int requestsBefore = v2.requestCount();

    const bool again = drive(service->speak(QStringLiteral("Привет")));

    ASSERT_LT(clock.clock.nowMs() - firstAt, HybridTtsService::repeatWindowMs);
    EXPECT_FALSE(again);
    EXPECT_TRUE(fake->calls().contains(QStringLiteral("stop")));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(playedFiles().size(), 1);
    EXPECT_EQ(v2.requestCount(), requestsBefore);
}

TEST_F(HybridTtsTest, LaterRepeatPlaysFromTheCacheWithoutARequest)
{
    startServices();
    ASSERT_TRUE(drive(service->speak(QStringLiteral("Привет"))));
    const int requestsBefore = v2.requestCount();
    // Goes 100 ms past the window, so the repeat check no longer applies and only the cache can
    // explain the missing request.
    clock.clock.advance(HybridTtsService::repeatWindowMs + 100);

    const bool again = drive(service->speak(QStringLiteral("Привет")));

    EXPECT_TRUE(again);
    EXPECT_EQ(v2.requestCount(), requestsBefore);
    const QStringList played = playedFiles();
    ASSERT_EQ(played.size(), 2);
    // The same path twice shows that the repeat used the first entry and not a second copy.
    EXPECT_EQ(played.at(1), played.at(0));
}

TEST_F(HybridTtsTest, DifferentTextAtOnceIsAccepted)
{
    startServices();
    ASSERT_TRUE(drive(service->speak(QStringLiteral("Привет"))));
    // The address in the reply is relative, and the client is expected to resolve it below
    // /api/v1/, which gives the path served next. The different audio bytes tell this file from
    // the first one. The clock is not advanced, so acceptance here depends on the text alone.
    v2.on("POST", "/api/v1/tts/generate",
          Response::json(R"({"code":200,"message":"ok","data":{"audio_url":"audio/other.mp3"}})"));
    v2.on("GET", "/api/v1/audio/other.mp3", audioResponse(fakeMp3('o')));

    EXPECT_TRUE(drive(service->speak(QStringLiteral("Пока"))));
    const QStringList played = playedFiles();
    ASSERT_EQ(played.size(), 2);
    EXPECT_EQ(readFile(played.at(1)), fakeMp3('o'));
    EXPECT_EQ(v2.requestCount("GET", "/api/v1/audio/other.mp3"), 1);
}

TEST_F(HybridTtsTest, EmptyTextIsRefusedAtOnce)
{
    startServices();
    EXPECT_FALSE(drive(service->speak(QString())));
    EXPECT_FALSE(drive(service->preloadAudio(QString())));
    EXPECT_EQ(v2.requestCount() + edge.requestCount() + api.requestCount(), 0);
    EXPECT_TRUE(fake->played().isEmpty());
}

// Text that is too long for the second generation skips both of its server
// calls and goes straight to the offline fall-back, which (no voice installed)
// hands it to the first generation.
TEST_F(HybridTtsTest, TextOverTheLimitSkipsSecondGenerationAndFallsBack)
{
    startServices();
    // One character over the limit. The letter takes two bytes in UTF-8, so together with the test
    // at exactly the limit this pins the count to characters: a byte count would refuse a text
    // half as long.
    const QString longText(EdgeTtsV2Downloader::maxTextLength + 1, QChar(0x0434));

    EXPECT_TRUE(drive(service->speak(longText)));

    EXPECT_EQ(v2.requestCount(), 0);
    ASSERT_EQ(edge.requestCount("POST", "/api/tts"), 1);
    EXPECT_EQ(bodyOf(edge.requests("POST", "/api/tts").first())["voice"], "ru-RU-SvetlanaNeural");
    ASSERT_EQ(playedFiles().size(), 1);
    EXPECT_EQ(readFile(playedFiles().first()), edgeAudio);
}

TEST_F(HybridTtsTest, TextAtTheLimitIsSent)
{
    startServices();
    const QString text(EdgeTtsV2Downloader::maxTextLength, QChar(0x0434));
    EXPECT_TRUE(drive(service->speak(text)));
    EXPECT_EQ(v2.requestCount("POST", "/api/v1/tts/generate"), 1);
    EXPECT_EQ(edge.requestCount(), 0);
}

// "en" has no second-generation voice: no request there; the offline step finds
// no voice and the first generation speaks it in the settings language and
// voice.
TEST_F(HybridTtsTest, UnknownLanguageTakesTheOfflineFallbackChain)
{
    startServices();

    EXPECT_TRUE(drive(service->speak(QStringLiteral("hello"), QStringLiteral("en"))));

    EXPECT_EQ(v2.requestCount(), 0);
    ASSERT_EQ(edge.requestCount("POST", "/api/tts"), 1);
    const Json body = bodyOf(edge.requests("POST", "/api/tts").first());
    EXPECT_EQ(body["voice"], "ru-RU-SvetlanaNeural");
    EXPECT_EQ(body["quality"], "fast");
    // value(0) gives an empty name when nothing was played, so the comparison fails instead of
    // reading past the end of the list.
    EXPECT_EQ(readFile(playedFiles().value(0)), edgeAudio);
}

TEST_F(HybridTtsTest, AnswersThatAreNotAudioAreNeitherCachedNorPlayed)
{
    // The page is served with status 200 and has over 300 bytes, so neither an HTTP error nor an
    // empty body can account for the refusal.
    const QByteArray page = QByteArray("<html><body>") + QByteArray(300, 'x') + "</body></html>";
    v2.on("GET", "/api/v1/audio/v2.mp3", Response::html(200, page));
    v2.on("POST", "/api/v1/tts/generate-stream",
          Response::json(QByteArray(R"({"error":")") + QByteArray(200, 'e') + "\"}"));
    edge.on("GET", "/files/e.mp3", Response::html(200, page));
    api.on("GET", "/files/q.wav", Response::html(200, page));
    startServices();

    EXPECT_FALSE(drive(service->speak(QStringLiteral("Привет"))));

    // Every online path was tried once and refused what it got.
    EXPECT_EQ(v2.requestCount("GET", "/api/v1/audio/v2.mp3"), 1);
    EXPECT_EQ(v2.requestCount("POST", "/api/v1/tts/generate-stream"), 1);
    EXPECT_EQ(edge.requestCount("GET", "/files/e.mp3"), 1);
    EXPECT_EQ(api.requestCount("GET", "/files/q.wav"), 1);
    // The folder is listed and the cache is also asked by key further down, which would catch an
    // entry recorded without its file.
    EXPECT_TRUE(cacheFiles().isEmpty()) << cacheFiles().join(',').toStdString();
    EXPECT_TRUE(fake->played().isEmpty());
    const QString key = TtsCacheManager::generateCacheKey(QStringLiteral("Привет"), QStringLiteral("ru"),
                                                          QStringLiteral("ru-RU-SvetlanaNeural"), 0.0);
    EXPECT_FALSE(drive(cache->isCached(key)));
}

TEST_F(HybridTtsTest, NotAudioFromSecondGenerationFallsBackToAudioElsewhere)
{
    v2.on("GET", "/api/v1/audio/v2.mp3", Response::html(200, QByteArray(300, 'x')));
    v2.on("POST", "/api/v1/tts/generate-stream", Response::text(QByteArray(300, 'y')));
    startServices();

    EXPECT_TRUE(drive(service->speak(QStringLiteral("Привет"))));

    ASSERT_EQ(playedFiles().size(), 1);
    EXPECT_EQ(readFile(playedFiles().first()), edgeAudio);
    // Checks every file in the folder, so rejected bytes left under another name would show up
    // too.
    for (const QString &name : cacheFiles())
        EXPECT_EQ(readFile(TtsEngineFactory::cacheFolder() + '/' + name), edgeAudio) << name.toStdString();
}

// A cloud voice server that takes the request and never answers holds the word only as long as
// the synthesis limit, not for the client's time-outs and retries.
TEST_F(HybridTtsTest, ASilentCloudVoiceServerIsGivenUpAtTheSynthesisLimit)
{
    api.on("POST", "/api/tts/synthesize", Response::neverAnswer());
    startServices();
    LogCapture log(QStringLiteral("TtsApi"));
    const qint64 start = clock.clock.nowMs();
    TtsSynthesisRequest request{ QStringLiteral("Привет"), QStringLiteral("Cherry"), QStringLiteral("Russian") };
    // The last argument gives drive() two seconds more than the synthesis limit, so the call has
    // room to end by its own limit.
    const std::optional<TtsSynthesisResponse> answer
        = drive(TtsApi::synthesize(request), 50, TtsApi::synthesizeLimitMs + 2000);
    EXPECT_FALSE(answer.has_value());
    // The lower bound shows that the server was given its full time; the single log line shows
    // that the failure is reported once.
    EXPECT_GE(clock.clock.nowMs() - start, TtsApi::synthesizeLimitMs);
    EXPECT_EQ(log.countContaining(QStringLiteral("TTS合成异常: ")), 1);
}

// Nothing answers and no offline voice is installed: every step fails once, the
// chain does not go round again, and the request ends with false, retry waits
// included, in bounded clock time.
TEST_F(HybridTtsTest, NoServersAndNoVoiceEndsFalseInBoundedTime)
{
    // A closed local port refuses connections, so each step fails without a server having to
    // answer. All three addresses are replaced before startServices().
    const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    setEnv("ZORVIK_TTS_V2_BASE_URL", nowhere);
    setEnv("ZORVIK_TTS_BASE_URL", nowhere);
    Api::baseUrl = nowhere;
    startServices();
    const qint64 start = clock.clock.nowMs();

    // The bound given here is above the 120000 ms checked below, so a chain that takes too long is
    // caught by that check.
    const bool spoken = drive(service->speak(QStringLiteral("Привет")), 250, 300000);

    EXPECT_FALSE(spoken);
    EXPECT_LT(clock.clock.nowMs() - start, 120000);
    EXPECT_TRUE(fake->played().isEmpty());
}

TEST_F(HybridTtsTest, EveryEngineEndsFalseWithoutServersOrVoices)
{
    const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    setEnv("ZORVIK_TTS_V2_BASE_URL", nowhere);
    setEnv("ZORVIK_TTS_BASE_URL", nowhere);
    Api::baseUrl = nowhere;
    // Replaces the connectivity check with a fixed "offline", so the result does not depend on the
    // network of the machine running the test.
    HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
    startServices();
    // The default engine is left out because the test above already covers it.
    const TtsEngineType engines[] = {TtsEngineType::edgeTts, TtsEngineType::qwenTts, TtsEngineType::sherpaOnnx,
                                     TtsEngineType::system};
    int n = 0;
    for (TtsEngineType engine : engines) {
        SCOPED_TRACE(ttsEngineTypeText(engine).toStdString());
        settings->setEngineType(engine);
        // The pause and the numbered text both keep the repeat check out of play. A refused repeat
        // also returns false and would hide an engine that never ran its chain.
        clock.clock.advance(1000);
        EXPECT_FALSE(drive(service->speak(QStringLiteral("Слово %1").arg(++n)), 250, 300000));
    }
    EXPECT_TRUE(fake->played().isEmpty());
}

} // namespace
