#include "radio_fixture.h"

#include <gtest/gtest.h>

using fw::FakeStreamPlayer;
using fw::StreamPlayer;
using testsupport::FakeServer;
using testsupport::Response;

namespace {

class RadioPlaybackTest : public RadioFixture {
protected:
    void SetUp() override
    {
        RadioFixture::SetUp();
        registerServices();
        makeLoadedController();
    }

    void select(const RadioStation &s) { choose(s); }

    static void script(std::function<FakeStreamPlayer::Script(StreamPlayer::Role, const QUrl &)> fn)
    {
        FakeStreamPlayer::scriptFor = std::move(fn);
    }
};

// AAC+ and plain HTTP go straight to the fallback player; nothing is probed.
TEST_F(RadioPlaybackTest, AacPlusAndPlainHttpGoToTheFallbackUnprobed)
{
    FakeServer host;
    host.on("HEAD", QStringLiteral("/*"), Response::text(""));
    const QString aacp = QStringLiteral("https://127.0.0.1:%1/live.aacp").arg(host.port());
    const QString http = host.baseUrl() + QStringLiteral("/live");
    for (const QString &url : { aacp, http }) {
        SCOPED_TRACE(url.toStdString());
        select(station(url.right(4), url));
        advance(RadioController::fallbackFirstCheckMs + 50);
        ASSERT_FALSE(fallbackStarts().isEmpty());
        EXPECT_EQ(fallbackStarts().last(), QUrl(url));
        EXPECT_EQ(controller->playbackState.value(), RadioPlaybackState::playing);
        EXPECT_EQ(toastsSaying(QStringLiteral("正在播放: 电台 ") + url.right(4)), 1);
    }
    EXPECT_TRUE(primaryStarts().isEmpty());
    EXPECT_EQ(host.requestCount(), 0);
}

// An address whose scheme is in capitals is not sent anywhere by its scheme: the primary plays it.
TEST_F(RadioPlaybackTest, CapitalSchemeGoesToThePrimaryUnprobed)
{
    const QString url = QStringLiteral("HTTPS://127.0.0.1:9/live");
    select(station(QStringLiteral("caps"), url));
    advance(RadioController::primaryFirstCheckMs + 50);
    ASSERT_EQ(primaryStarts().size(), 1);
    EXPECT_EQ(primaryStarts().first(), QUrl(url));
    EXPECT_TRUE(fallbackStarts().isEmpty());
    EXPECT_EQ(controller->playbackState.value(), RadioPlaybackState::playing);
}

// A probe that never gets an answer does not hold the station back: the HTTPS address starts on
// the primary player after the 3 s limit; a silent primary is checked at 3, 5, 7, 9 and 11 s and
// only then handed to the fallback player.
TEST_F(RadioPlaybackTest, ProbeTimeoutStartsThePrimaryAndChecksRunTo11Seconds)
{
    SilentServer silent;
    const QString url = QStringLiteral("https://127.0.0.1:%1/stream").arg(silent.port());
    script([](StreamPlayer::Role role, const QUrl &) {
        FakeStreamPlayer::Script s;
        s.start
            = role == StreamPlayer::Role::primary ? FakeStreamPlayer::Start::silent : FakeStreamPlayer::Start::plays;
        return s;
    });
    select(station(QStringLiteral("slow"), url));
    advance(RadioController::probeOpenMs - 200);
    EXPECT_TRUE(primaryStarts().isEmpty()) << "still probing";
    ASSERT_TRUE(pumpUntil([] { return !primaryStarts().isEmpty(); }));
    EXPECT_EQ(primaryStarts().first(), QUrl(url));
    EXPECT_EQ(controller->playbackState.value(), RadioPlaybackState::loading);

    advance(RadioController::primaryFirstCheckMs + 4 * RadioController::checkStepMs - 100);
    EXPECT_TRUE(fallbackStarts().isEmpty()) << "the fifth check at 11 s has not run yet";
    advance(200);
    ASSERT_EQ(fallbackStarts().size(), 1);
    EXPECT_EQ(fallbackStarts().first(), QUrl(url));
    advance(RadioController::fallbackFirstCheckMs + 50);
    EXPECT_EQ(controller->playbackState.value(), RadioPlaybackState::playing);
}

// A refused certificate with a plain-HTTP twin that answers audio plays the twin on the fallback
// player; a twin that answers HTML makes the attempt fail and the fallback tries HTTPS itself.
TEST_F(RadioPlaybackTest, RefusedCertificateTriesThePlainTwin)
{
    struct Case {
        QByteArray twinType;
        bool twinPlays;
    };
    for (const Case &c : { Case{ "audio/mpeg", true }, Case{ "text/html; charset=utf-8", false } }) {
        SCOPED_TRACE(c.twinType.toStdString());
        BrokenTlsServer host(c.twinType);
        const QString https = QStringLiteral("https://127.0.0.1:%1/stream.mp3").arg(host.port());
        const QString twin = QStringLiteral("http://127.0.0.1:%1/stream.mp3").arg(host.port());
        const qsizetype before = fallbackStarts().size();
        select(station(QString::fromLatin1(c.twinType.left(5)), https));
        ASSERT_TRUE(pumpUntil([&] { return fallbackStarts().size() > before; }));
        EXPECT_GE(host.tlsHellos, 1);
        EXPECT_EQ(host.plainRequests, 1);
        EXPECT_EQ(fallbackStarts().last(), QUrl(c.twinPlays ? twin : https));
        EXPECT_EQ(primaryStarts().size(), 0);
    }
}

// Choosing B while A is in its checks ends A's attempt silently; only B's result shows.
TEST_F(RadioPlaybackTest, SwitchMidCheckEndsTheOldAttemptSilently)
{
    script([](StreamPlayer::Role role, const QUrl &url) {
        FakeStreamPlayer::Script s;
        const bool slow = url.path().contains(QLatin1String("a"));
        s.start = role == StreamPlayer::Role::primary && slow ? FakeStreamPlayer::Start::silent
                                                              : FakeStreamPlayer::Start::plays;
        return s;
    });
    const RadioStation a = station(QStringLiteral("A"), QStringLiteral("HTTPS://127.0.0.1:9/a"));
    const RadioStation b = station(QStringLiteral("B"), QStringLiteral("HTTPS://127.0.0.1:9/b"));
    select(a);
    advance(RadioController::primaryFirstCheckMs + RadioController::checkStepMs);
    select(b);
    advance(RadioController::primaryFirstCheckMs + 5 * RadioController::checkStepMs + 3000);
    EXPECT_EQ(controller->currentStation.value()->id, QStringLiteral("B"));
    EXPECT_EQ(controller->playbackState.value(), RadioPlaybackState::playing);
    EXPECT_EQ(toastsSaying(QStringLiteral("正在播放: 电台 B")), 1);
    EXPECT_EQ(toastsSaying(QStringLiteral("正在播放: 电台 A")), 0);
    EXPECT_EQ(toastsSaying(QStringLiteral("播放失败，请尝试其他电台")), 0);
    EXPECT_TRUE(fallbackStarts().isEmpty()) << "A's attempt never reached its fallback";
}

// Drops without the stream sounding in between: 1/3, 2/3, 3/3, then "播放中断".
TEST_F(RadioPlaybackTest, FourDropsInARowEndInTheInterruptedToast)
{
    // The first start plays on the primary; every reconnect's primary stays silent, so the
    // station comes back on the fallback player, which does not reset the count.
    int primaryStartsSeen = 0;
    script([&primaryStartsSeen](StreamPlayer::Role role, const QUrl &) {
        FakeStreamPlayer::Script s;
        if (role == StreamPlayer::Role::primary && primaryStartsSeen++ > 0)
            s.start = FakeStreamPlayer::Start::silent;
        return s;
    });
    select(station(QStringLiteral("drop"), QStringLiteral("HTTPS://127.0.0.1:9/live")));
    advance(RadioController::primaryFirstCheckMs + 50);
    ASSERT_EQ(controller->playbackState.value(), RadioPlaybackState::playing);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(controller->playbackState.value(), RadioPlaybackState::playing);
        FakeStreamPlayer::latest(StreamPlayer::Role::primary)->reportDrop();
        if (n <= 3) {
            EXPECT_EQ(toastsSaying(QStringLiteral("电台连接中断，正在尝试重新连接... (%1/3)").arg(n)), 1);
            // The reconnect 2 s later, the primary's eleven seconds, the fallback's first check.
            advance(RadioController::reconnectDelayMs + 11'000 + RadioController::fallbackFirstCheckMs + 200, 20);
        }
    }
    EXPECT_EQ(toastsSaying(QStringLiteral("电台流媒体连接失败，请稍后重试")), 1);
    EXPECT_EQ(controller->playbackState.value(), RadioPlaybackState::error);
    EXPECT_EQ(controller->reconnectAttempts(), 0);
}

// A drop while stop runs neither reconnects nor resets the state from the end report; a second
// stop only logs.
TEST_F(RadioPlaybackTest, DropDuringStopDoesNotReconnect)
{
    select(station(QStringLiteral("s"), QStringLiteral("HTTPS://127.0.0.1:9/live")));
    advance(RadioController::primaryFirstCheckMs + 50);
    ASSERT_TRUE(controller->isPlaying());
    auto stopping = controller->stop();
    FakeStreamPlayer::latest(StreamPlayer::Role::primary)->reportDrop();
    auto again = controller->stop();
    runTask(std::move(stopping));
    runTask(std::move(again));
    advance(5000);
    EXPECT_EQ(controller->playbackState.value(), RadioPlaybackState::idle);
    EXPECT_EQ(controller->reconnectAttempts(), 0);
    EXPECT_EQ(primaryStarts().size(), 1);
    EXPECT_TRUE(controller->currentStation.value()) << "the station stays to be offered again";
}

// Fallback failures are told apart by their kind, each with its own toast.
TEST_F(RadioPlaybackTest, FallbackFailureKindsChooseTheirToasts)
{
    struct Case {
        StreamPlayer::ErrorKind kind;
        QString toast;
    };
    const Case cases[] = {
        { StreamPlayer::ErrorKind::missingBackend,
            QStringLiteral("播放器未初始化，请完全重启应用（停止应用后重新打开）") },
        { StreamPlayer::ErrorKind::certificate, QStringLiteral("该电台证书配置错误，无法播放（证书主机名不匹配）") },
        { StreamPlayer::ErrorKind::format, QStringLiteral("该电台流格式无法识别，可能不支持此格式或服务器配置错误") },
        { StreamPlayer::ErrorKind::connection, QStringLiteral("无法连接到该电台，请检查网络或尝试其他电台") },
        { StreamPlayer::ErrorKind::noAudioDevice, QStringLiteral("播放失败，请尝试其他电台") },
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.toast.toStdString());
        script([kind = c.kind](StreamPlayer::Role, const QUrl &) {
            FakeStreamPlayer::Script s;
            s.start = FakeStreamPlayer::Start::fails;
            s.failKind = kind;
            return s;
        });
        ++i;
        select(station(QStringLiteral("f%1").arg(i), QStringLiteral("http://127.0.0.1:9/x%1").arg(i)));
        advance(100);
        EXPECT_EQ(controller->playbackState.value(), RadioPlaybackState::error);
        EXPECT_EQ(toastsSaying(c.toast), 1);
        advance(6000); // past the toast's duplicate window
    }
}

// A fallback player that never starts is given up after its limit; a ready but silent one is
// started again.
TEST_F(RadioPlaybackTest, FallbackWaitsAreBounded)
{
    script([](StreamPlayer::Role, const QUrl &) {
        FakeStreamPlayer::Script s;
        s.start = FakeStreamPlayer::Start::hangs;
        return s;
    });
    select(station(QStringLiteral("hang"), QStringLiteral("http://127.0.0.1:9/hang")));
    advance(RadioController::fallbackStartLimitMs + RadioController::fallbackFirstCheckMs + 5 * 2000 + 500, 50);
    EXPECT_EQ(controller->playbackState.value(), RadioPlaybackState::error);
    EXPECT_EQ(toastsSaying(QStringLiteral("播放失败，请尝试其他电台")), 1);

    script([](StreamPlayer::Role, const QUrl &) {
        FakeStreamPlayer::Script s;
        s.start = FakeStreamPlayer::Start::silent;
        s.readyWhenSilent = true;
        s.playsOnResume = true;
        return s;
    });
    select(station(QStringLiteral("ready"), QStringLiteral("http://127.0.0.1:9/ready")));
    advance(RadioController::fallbackFirstCheckMs + RadioController::restartCheckMs + 100);
    EXPECT_EQ(controller->playbackState.value(), RadioPlaybackState::playing);
    EXPECT_EQ(FakeStreamPlayer::latest(StreamPlayer::Role::fallback)->resumeCalls, 1);
}

// Playing on the primary starts background playback: the wake lock and the radio's item on
// the shared handler; a stop ends both.
TEST_F(RadioPlaybackTest, PrimaryPlayingStartsBackgroundPlayback)
{
    select(station(QStringLiteral("bg"), QStringLiteral("HTTPS://127.0.0.1:9/live"), RadioCategory::news));
    advance(RadioController::primaryFirstCheckMs + 50);
    ASSERT_TRUE(controller->isPlaying());
    EXPECT_TRUE(background->isBackgroundPlaying.value());
    EXPECT_TRUE(wakeLock->isEnabled());
    ASSERT_FALSE(media->queue.isEmpty());
    EXPECT_EQ(media->queue.first().id, QStringLiteral("radio-bg"));
    EXPECT_EQ(media->queue.first().displaySubtitle, QStringLiteral("新闻"));
    runTask(controller->stop());
    EXPECT_FALSE(background->isBackgroundPlaying.value());
    EXPECT_FALSE(wakeLock->isEnabled());
}

// A stream that stalls after playing is reconnected; when the reconnect stays silent the attempt
// ends in the failure text, and the players' late ends (the silent stream's connection giving up,
// the primary's end after a failure) keep it instead of turning it into a silent idle.
TEST_F(RadioPlaybackTest, StallAfterPlayingEndsWithTheFailureText)
{
    int primaryStartsSeen = 0;
    script([&primaryStartsSeen](StreamPlayer::Role role, const QUrl &) {
        FakeStreamPlayer::Script s;
        if (role == StreamPlayer::Role::fallback || primaryStartsSeen++ > 0)
            s.start = FakeStreamPlayer::Start::silent;
        return s;
    });
    select(station(QStringLiteral("stall"), QStringLiteral("HTTPS://127.0.0.1:9/live")));
    advance(RadioController::primaryFirstCheckMs + 50);
    ASSERT_TRUE(controller->isPlaying());
    FakeStreamPlayer::latest(StreamPlayer::Role::primary)->reportDrop();
    EXPECT_EQ(toastsSaying(QStringLiteral("电台连接中断，正在尝试重新连接... (1/3)")), 1);
    ASSERT_TRUE(pumpUntil([&] { return controller->playbackState.value() == RadioPlaybackState::error; }));
    EXPECT_EQ(primaryStarts().size(), 2) << "one reconnect";
    EXPECT_EQ(controller->playbackFailure(), QStringLiteral("播放失败，请尝试其他电台"));

    FakeStreamPlayer *fallback = FakeStreamPlayer::latest(StreamPlayer::Role::fallback);
    ASSERT_NE(fallback, nullptr);
    fallback->reportFailure();
    advance(RadioController::logErrorCheckMs + 50);
    EXPECT_EQ(controller->playbackState.value(), RadioPlaybackState::error);
    FakeStreamPlayer::latest(StreamPlayer::Role::primary)->reportDrop();
    advance(RadioController::reconnectDelayMs + 50);
    EXPECT_EQ(controller->playbackState.value(), RadioPlaybackState::error);
    EXPECT_EQ(controller->playbackFailure(), QStringLiteral("播放失败，请尝试其他电台"));
    EXPECT_EQ(primaryStarts().size(), 2) << "a failed stream's end starts nothing";
}

// A name as the directory sent it, with its tabs, line breaks and runs of spaces, is shown
// trimmed and folded in the toast and the media item; the record keeps it as sent.
TEST_F(RadioPlaybackTest, NamesAreShownTrimmedAndFolded)
{
    const QString sent = QStringLiteral(" \tROCKANTENNE   Alternative\n(mp3)\u3000 ");
    RadioStation s = station(QStringLiteral("name"), QStringLiteral("HTTPS://127.0.0.1:9/live"));
    s.name = sent;
    EXPECT_EQ(s.displayName(), QStringLiteral("ROCKANTENNE Alternative (mp3)"));
    select(s);
    advance(RadioController::primaryFirstCheckMs + 50);
    ASSERT_TRUE(controller->isPlaying());
    EXPECT_EQ(toastsSaying(QStringLiteral("正在播放: ROCKANTENNE Alternative (mp3)")), 1);
    ASSERT_FALSE(media->queue.isEmpty());
    EXPECT_EQ(media->queue.first().displayTitle, QStringLiteral("ROCKANTENNE Alternative (mp3)"));
    EXPECT_EQ(controller->currentStation.value()->name, sent);
}

// A playlist is looked into before any player gets it: an entry that is not http(s), at any
// level (a segment, a key, a variant's segment, a PLS entry), keeps the station from playing; a
// playlist of http(s) entries, relative ones included, plays.
TEST_F(RadioPlaybackTest, PlaylistsWithNonHttpEntriesNeverPlay)
{
    FakeServer host;
    const auto m3u = [](const QByteArray &text) {
        return Response::text(text).withHeader("Content-Type", "application/vnd.apple.mpegurl");
    };
    host.on("GET", QStringLiteral("/segment.m3u8"), m3u("#EXTM3U\n#EXTINF:10,\nfile:///etc/passwd\n"));
    host.on("GET", QStringLiteral("/key.m3u8"),
        m3u("#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"file:///etc/key\"\n#EXTINF:10,\nseg.ts\n"));
    host.on("GET", QStringLiteral("/master.m3u8"), m3u("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=64000\nlow.m3u8\n"));
    host.on("GET", QStringLiteral("/low.m3u8"), m3u("#EXTM3U\n#EXTINF:10,\n/dev/../../etc/passwd\nfile:/etc/hosts\n"));
    host.on("GET", QStringLiteral("/list.pls"),
        Response::text("[playlist]\nNumberOfEntries=1\nFile1=file:///etc/passwd\n"));
    host.on("GET", QStringLiteral("/good.m3u8"),
        m3u("#EXTM3U\n#EXTINF:10,\nseg1.ts\n#EXTINF:10,\nhttps://cdn.example.org/seg2.ts\n"));
    struct Case {
        const char *path;
        bool plays;
    };
    const Case cases[] = { { "/segment.m3u8", false }, { "/key.m3u8", false }, { "/master.m3u8", false },
        { "/list.pls", false }, { "/good.m3u8", true } };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const qsizetype before = fallbackStarts().size();
        select(station(QStringLiteral("pl%1").arg(++i), host.baseUrl() + QString::fromLatin1(c.path)));
        ASSERT_TRUE(pumpUntil([&] {
            return controller->playbackState.value() == RadioPlaybackState::error || fallbackStarts().size() > before;
        }));
        EXPECT_EQ(fallbackStarts().size() > before, c.plays);
        if (!c.plays)
            EXPECT_EQ(controller->playbackFailure(), QStringLiteral("该电台暂时无法播放"));
        EXPECT_TRUE(primaryStarts().isEmpty());
        advance(6000); // past the toast's duplicate window
    }
}

TEST_F(RadioPlaybackTest, ToggleWithoutStationAsksForOne)
{
    runTask(controller->togglePlayPause());
    EXPECT_EQ(toastsSaying(QStringLiteral("请先选择电台")), 1);
    EXPECT_TRUE(primaryStarts().isEmpty());
}

} // namespace
