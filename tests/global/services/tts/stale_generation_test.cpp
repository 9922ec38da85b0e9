/*
 * Checks what the speech service does with a request that is overtaken by a stop or by a newer
 * request, and how waiting and preloading behave. Scripted servers answer the HTTP calls, some
 * with a delay, while a fake backend records what was played. The overtaking tests start speak()
 * without awaiting it, watch the request log until the slow answer is outstanding, and only then
 * interfere. The overtaken call must end with false, not with an exception, and its audio must not
 * reach the player.
 */
#include "hybrid_fixture.h"

namespace {

struct StaleCase {
    const char *name;
    TtsEngineType engine;
    /// Makes the path's decisive answer slow; the test stops speech while it is
    /// awaited.
    std::function<void(HybridTtsTest &)> script;
    // Picks the server whose request log shows that the slow answer is being awaited.
    FakeServer *(*slowServer)(HybridTtsTest &);
};

// The using declarations make these fixture members public, since the lambdas in the case table
// are not members and reach them through a cast.
class StaleGenerationTest : public HybridTtsTest {
public:
    using HybridTtsTest::api;
    using HybridTtsTest::edge;
    using HybridTtsTest::v2;
    using HybridTtsTest::v2Audio;
};

// Whatever path the request is on, audio that arrives after a stop (or a newer
// request) is not played, and the overtaken request takes no fall-back.
TEST_F(StaleGenerationTest, OvertakenRequestNeverPlays)
{
    const StaleCase cases[] = {
        {"second generation download", TtsEngineType::edgeTtsV2, [](HybridTtsTest &) {},
         [](HybridTtsTest &t) { return &static_cast<StaleGenerationTest &>(t).v2; }},
        {"second generation stream", TtsEngineType::edgeTtsV2,
         [](HybridTtsTest &t) {
             auto &s = static_cast<StaleGenerationTest &>(t);
             // The refused generate request is what moves the service on to generate-stream, whose
             // answer is the slow one here.
             s.v2.on("POST", "/api/v1/tts/generate", Response::json(503, R"({"code":503})"));
             s.v2.on("POST", "/api/v1/tts/generate-stream", audioResponse(s.v2Audio).withDelay(300));
         },
         [](HybridTtsTest &t) { return &static_cast<StaleGenerationTest &>(t).v2; }},
        {"first generation", TtsEngineType::edgeTts, [](HybridTtsTest &) {},
         [](HybridTtsTest &t) { return &static_cast<StaleGenerationTest &>(t).edge; }},
        {"cloud voice", TtsEngineType::qwenTts, [](HybridTtsTest &) {},
         [](HybridTtsTest &t) { return &static_cast<StaleGenerationTest &>(t).api; }},
    };
    startServices();
    HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
    int n = 0;
    for (const StaleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The working answers are set anew each round and the case's script runs after them, so
        // one case's 503 does not leak into the next.
        scriptWorkingServers();
        v2.on("GET", "/api/v1/audio/v2.mp3", audioResponse(v2Audio).withDelay(300));
        edge.on("GET", "/files/e.mp3", audioResponse(edgeAudio).withDelay(300));
        api.on("GET", "/files/q.wav", audioResponse(qwenAudio).withDelay(300));
        c.script(*this);
        settings->setEngineType(c.engine);
        FakeServer *slow = c.slowServer(*this);
        // The wait below accepts any audio path in this log, so a request left from the previous
        // round would end it too early.
        slow->clearRequests();
        fake->clearCalls();
        const int playedBefore = int(fake->played().size());
        // On the first generation engine the request itself posts here once, so one more is
        // allowed; on the others a single post would be a fall-back.
        const int edgeAsked = edge.requestCount("POST", "/api/tts") + (c.engine == TtsEngineType::edgeTts ? 1 : 0);
        clock.clock.advance(1000);

        std::optional<bool> result;
        std::exception_ptr error;
        bool done = false;
        // The counter gives each round a new text, because audio cached under an earlier one would
        // be played without asking the slow server.
        auto running = testsupport::detail::capture<bool>(service->speak(QStringLiteral("Слово %1").arg(++n)), &result,
                                                          &error, &done);
        // Wait until the slow answer is being awaited, then stop.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            // Only the awaited audio request matches these endings; the plain generate request
            // before it does not.
            const QList<Request> seen = slow->requests();
            return std::any_of(seen.begin(), seen.end(), [](const Request &r) {
                return r.path.endsWith(".mp3") || r.path.endsWith(".wav") || r.path.endsWith("generate-stream");
            });
        }));
        ASSERT_FALSE(done);
        drive(service->stop());
        spinWhile(done, 2, 60000);

        ASSERT_FALSE(error);
        EXPECT_EQ(result, std::optional<bool>(false));
        EXPECT_EQ(int(fake->played().size()), playedBefore);
        EXPECT_FALSE(fake->calls().join(' ').contains("play"));
        // No fall-back was entered by the overtaken request.
        EXPECT_EQ(edge.requestCount("POST", "/api/tts"), edgeAsked);
    }
}

TEST_F(HybridTtsTest, NewerRequestWinsOverOneStillDownloading)
{
    startServices();
    // The text in the body decides the file, so the first request gets the slow download and the
    // second the fast one.
    v2.onHandler("POST", "/api/v1/tts/generate", [](const Request &r) {
        const bool slow = QString::fromUtf8(r.body).contains(QStringLiteral("Первый"));
        const QByteArray url = slow ? "/audio/slow.mp3" : "/audio/fast.mp3";
        return Response::json(R"({"code":200,"data":{"audio_url":")" + url + R"("}})");
    });
    v2.on("GET", "/api/v1/audio/slow.mp3", audioResponse(fakeMp3('s')).withDelay(300));
    v2.on("GET", "/api/v1/audio/fast.mp3", audioResponse(fakeMp3('f')));

    std::optional<bool> first;
    std::exception_ptr error;
    bool firstDone = false;
    auto running =
        testsupport::detail::capture<bool>(service->speak(QStringLiteral("Первый")), &first, &error, &firstDone);
    // Two requests are the first text's generate call and its download, so the second speak()
    // starts while that download is held back.
    ASSERT_TRUE(v2.waitForRequests(2));
    const bool second = drive(service->speak(QStringLiteral("Второй")));
    spinWhile(firstDone, 2, 60000);

    EXPECT_TRUE(second);
    EXPECT_EQ(first, std::optional<bool>(false));
    const QStringList played = playedFiles();
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(readFile(played.first()), fakeMp3('f'));
    // The overtaken download still fills the cache for next time.
    const QString key = TtsCacheManager::generateCacheKey(QStringLiteral("Первый"), QStringLiteral("ru"),
                                                          QStringLiteral("ru-RU-SvetlanaNeural"), 0.0);
    EXPECT_TRUE(drive(cache->isCached(key)));
}

TEST_F(HybridTtsTest, WaitForCompletionFollowsThePlayer)
{
    startServices();
    EXPECT_TRUE(drive(service->waitForCompletion(1000)));
    ASSERT_TRUE(drive(service->speak(QStringLiteral("Привет"))));

    std::optional<bool> ended;
    std::exception_ptr error;
    bool done = false;
    auto waiting = testsupport::detail::capture<bool>(service->waitForCompletion(5000), &ended, &error, &done);
    // Gives the wait a chance to end too early before it is checked.
    testsupport::spinEvents(5);
    ASSERT_FALSE(done);
    fake->finish();
    spinWhile(done, 2, 1000);
    EXPECT_EQ(ended, std::optional<bool>(true));

    ASSERT_TRUE(drive(service->speak(QStringLiteral("Пока"))));
    // Nobody finishes the second playback, so the wait runs into its limit and gives false.
    EXPECT_FALSE(drive(service->waitForCompletion(1000), 50));
}

TEST_F(HybridTtsTest, PreloadFillsTheCacheWithoutPlaying)
{
    startServices();
    EXPECT_TRUE(drive(service->preloadAudio(QStringLiteral("Привет"))));
    EXPECT_EQ(v2.requestCount("GET", "/api/v1/audio/v2.mp3"), 1);
    EXPECT_TRUE(fake->played().isEmpty());
    // The repeated preload is answered from the cache: the generate count stays at 1, also after
    // the speak() below.
    EXPECT_TRUE(drive(service->preloadAudio(QStringLiteral("Привет"))));
    EXPECT_EQ(v2.requestCount("POST", "/api/v1/tts/generate"), 1);

    EXPECT_TRUE(drive(service->speak(QStringLiteral("Привет"))));
    EXPECT_EQ(v2.requestCount("POST", "/api/v1/tts/generate"), 1);
    EXPECT_EQ(playedFiles().size(), 1);

    settings->setEngineType(TtsEngineType::sherpaOnnx);
    EXPECT_TRUE(drive(service->preloadAudio(QStringLiteral("Новое"))));
    // The 2 are the generate call and the download of the first preload; with this engine the
    // preload succeeds without asking either server.
    EXPECT_EQ(v2.requestCount() + edge.requestCount(), 2);
}

} // namespace
