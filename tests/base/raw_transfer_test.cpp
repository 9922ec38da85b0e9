/*
 * Exercises raw byte transfers of the HTTP client against a fake server: bytes fetched into
 * memory, a posted speech request and downloads into a file. A test registers an answer for a
 * path, drives the client's coroutine to its end with runTask, then checks the response, the file
 * on disk or the recorded progress. The answer has to be registered before the call starts. Where
 * a failure must leave an existing file alone, the test first writes old content to the target and
 * compares it afterwards.
 */
#include "http_fixture.h"

#include "utils/network_exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened yields a marker text, so a missing file is not mistaken for an
// empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE returns only from this helper when the open fails; the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct Progress {
    QList<QPair<qint64, qint64>> calls;
    // The lambda keeps this object's address, so the Progress must stay in place until the
    // transfer has ended.
    ProgressCallback callback()
    {
        return [this](qint64 done, qint64 total) { calls.append({done, total}); };
    }
};

} // namespace

TEST_F(HttpTest, GetBytesKeepsTheBodyOnlyForStatus200)
{
    // The explicit length is needed because the first byte is zero and would otherwise end the
    // text at once.
    const QByteArray audio("\x00\x01\x02RIFF-bytes", 14);
    struct Case {
        int status;
        bool hasBody;
    };
    // 206 is in the success range too, yet its bytes are withheld just like those of 500: data
    // stays unset and body empty.
    for (const Case c : {Case{200, true}, Case{206, false}, Case{500, false}}) {
        SCOPED_TRACE(c.status);
        Response r = Response::text(c.status, audio);
        server.on("GET", "/audio", r.withHeader("Content-Type", "audio/wav"));
        const HttpResponse<QByteArray> response =
            runTask(http().getBytes(QStringLiteral("/audio"), RequestOptions{}, {}, 10'000));
        EXPECT_EQ(response.statusCode, c.status);
        EXPECT_EQ(response.data.has_value(), c.hasBody);
        EXPECT_EQ(response.body, c.hasBody ? audio : QByteArray());
        if (c.hasBody) {
            EXPECT_EQ(*response.data, audio);
        }
    }
}

TEST_F(HttpTest, GetBytesPastItsLimitThrowsATimeout)
{
    server.on("GET", "/slow", Response::neverAnswer());
    // The call's own limit of 200 is far below the 5000 given to runTask, so the client's timeout
    // comes first.
    EXPECT_THROW(runTask(http().getBytes(QStringLiteral("/slow"), RequestOptions{}, {}, 200), 5000), TimeoutException);
    EXPECT_EQ(http().pendingRequestCount(), 0);
}

TEST_F(HttpTest, PostBytesStreamsFromTheSpeechServer)
{
    // A second server stands beside the fixture's own, so the request counts below show which of
    // the two was called.
    FakeServer tts;
    setEnv("ZORVIK_TTS_V2_BASE_URL", tts.baseUrl());
    UserManager::instance().setSessionToken(QStringLiteral("secret-session-token-1234"));
    tts.on("POST", "/tts/generate-stream", Response::text("PCM").withHeader("Content-Type", "audio/mpeg"));
    const Json body = Json::object({{"text", "привет"}, {"voice", "ru"}});
    const HttpResponse<QByteArray> response =
        runTask(http().postBytes(body, RequestOptions{.baseUrl = tts.baseUrl()}));
    EXPECT_EQ(response.statusCode, 200);
    // Comparing the optional with a value also fails when data is unset, so no separate
    // has_value() check is needed.
    EXPECT_EQ(response.data, QByteArray("PCM"));
    ASSERT_EQ(tts.requestCount(), 1);
    const Request request = tts.lastRequest();
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(Json::parse(request.body.toStdString()), body);
    EXPECT_EQ(request.header("session-token"), "secret-session-token-1234");
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(HttpTest, DownloadReplacesTheFileOnlyWithAWholeBody)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("voice.bin");
    const QByteArray body(10'000, 'v');
    struct Case {
        const char *name;
        Response response;
        bool throws;
        std::optional<int> status;
        QByteArray fileAfter;
    };
    const Case cases[] = {
        {"not found", Response::text(404, "missing"), false, 404, "old model"},
        {"dropped mid-body", Response::dropMidBody(body), true, std::nullopt, "old model"},
        {"whole body", Response::text(body), false, 200, body},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, since the whole-body case replaces the content.
        writeFile(target, "old model");
        server.on("GET", "/models/voice.bin", c.response);
        Progress progress;
        auto call = http().downloadToFile(QStringLiteral("/models/voice.bin"), target, progress.callback());
        if (c.throws) {
            EXPECT_THROW(runTask(std::move(call), 5000), NetworkException);
        } else {
            const HttpResponse<QByteArray> r = runTask(std::move(call), 5000);
            EXPECT_EQ(r.statusCode, c.status);
            EXPECT_TRUE(r.body.isEmpty());
        }
        EXPECT_EQ(readFile(target), c.fileAfter);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"voice.bin"}); // no temporary left
        if (c.status == 200) {
            ASSERT_FALSE(progress.calls.isEmpty());
            // The last report must be complete, here (10000, 10000). The dropped case checks no
            // progress, as part of the body may have arrived.
            EXPECT_EQ(progress.calls.last(), (QPair<qint64, qint64>{body.size(), body.size()}));
        } else if (c.status == 404) {
            EXPECT_TRUE(progress.calls.isEmpty());
        }
    }
}

TEST_F(HttpTest, DownloadWithoutAnnouncedLengthReportsMinusOne)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("a.txt");
    const QByteArray body(5000, 'x');
    server.on("GET", "/a.txt", Response::noContentLength(body));
    Progress progress;
    const HttpResponse<QByteArray> r =
        runTask(http().downloadToFile(QStringLiteral("/a.txt"), target, progress.callback()));
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_EQ(readFile(target), body);
    ASSERT_FALSE(progress.calls.isEmpty());
    // Without an announced length the total is -1 in every report, while the received count still
    // climbs to 5000.
    for (const auto &call : progress.calls)
        EXPECT_EQ(call.second, -1);
    EXPECT_EQ(progress.calls.last().first, body.size());
}

TEST_F(HttpTest, DownloadFailuresBeforeTheBodyKeepTheFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("m.bin");
    writeFile(target, "old");
    server.on("GET", "/m.bin", Response::neverAnswer());
    EXPECT_THROW(runTask(http().downloadToFile(QStringLiteral("/m.bin"), target, {}, std::nullopt, {}, 200), 5000),
                 TimeoutException);
    EXPECT_EQ(readFile(target), "old");

    // The server now answers properly, which leaves the missing folder as the only cause of the
    // second failure.
    server.on("GET", "/m.bin", Response::text("new"));
    const QString inMissingFolder = dir.filePath("no/such/folder/m.bin");
    EXPECT_THROW(runTask(http().downloadToFile(QStringLiteral("/m.bin"), inMissingFolder, {}), 5000),
                 std::runtime_error);
    EXPECT_FALSE(QFile::exists(inMissingFolder));
    EXPECT_EQ(http().pendingRequestCount(), 0);
}
