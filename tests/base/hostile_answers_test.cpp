// Answers from a broken or hostile server: deep, endless, trickling, huge; redirects that would
// carry a body abroad; multipart parts that would add headers.
#include "base/http_fixture.h"

#include "base/api/model_factories.h"
#include "base/outside_json.h"
#include "utils/network_exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

/// A raw server that answers every request with a head and then a body that never ends: a chunk
/// of `chunk` bytes every `everyMs` (0 bytes: silence after the head).
class EndlessServer : public QObject {
public:
    // Listens before the constructor returns, so `baseUrl()` has a real port from the start. Port
    // 0 lets the system pick a free one, and a failed listen throws because no case could run
    // without it.
    EndlessServer(int chunk, int everyMs) : m_chunk(chunk), m_everyMs(everyMs)
    {
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("EndlessServer: listen failed");
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Counts the filler bytes written to all connections of this server, without the head.
    // Repeated attempts by the client add up here.
    qint64 sent() const { return m_sent; }

private:
    // The handlers use the socket as their context object, so they end when it is deleted.
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            socket->readAll();
            // `readyRead` can fire more than once for a single request. The flag keeps a second
            // firing from sending another head and starting another timer.
            if (socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            // There is no Content-Length, and with "Connection: close" the body lasts until the
            // connection ends. The client therefore cannot tell from the head how much will come.
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{\"code\":2000,");
            // For the silent case the connection stays open with the body just begun, so only the
            // client's own limit can end the wait.
            if (m_chunk == 0)
                return;
            // The timer is a child of the socket and is deleted with it.
            auto *timer = new QTimer(socket);
            QPointer<QTcpSocket> guard(socket);
            connect(timer, &QTimer::timeout, socket, [this, guard] {
                if (!guard || guard->state() != QAbstractSocket::ConnectedState)
                    return;
                // Keep the send queue short: a client that stopped reading must not fill our memory.
                if (guard->bytesToWrite() > 4 * m_chunk)
                    return;
                // Spaces are legal JSON whitespace at this point, so the body stays an unfinished
                // but so far valid document and does not fail by a syntax error.
                guard->write(QByteArray(m_chunk, ' '));
                m_sent += m_chunk;
            });
            timer->start(m_everyMs);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    int m_chunk;
    int m_everyMs;
    qint64 m_sent = 0;
};

// The envelope object adds one level to the arrays: `maxJsonDepth - 1` brackets make a document
// exactly `maxJsonDepth` deep.
QByteArray nestedBody(int depth)
{
    return "{\"code\":2000,\"data\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

} // namespace

TEST_F(HttpTest, DeeplyNestedAnswerIsADecodeFailureNotACrash)
{
    // The first depth is far past the limit, the second close above it, so both a gross and a
    // narrow excess must be turned away.
    for (const int depth : { 30000, maxJsonDepth + 1 }) {
        SCOPED_TRACE(depth);
        // Lines left from the previous depth would satisfy the search for the response line below.
        // The filters are reset as well so that the same kind of line can be logged again.
        log->lines.clear();
        LogUtils::resetFilters();
        server->on("GET", "/api/deep", Response::json(nestedBody(depth)));
        GetArgs<ApiResponse<bool>> args;
        args.decoder = &BoolModelFactory::fromJson;
        args.retryCount = 2;
        // The failure must reach the caller as an exception even though the arguments allow
        // retries.
        EXPECT_THROW(runTask(http().get<ApiResponse<bool>>(QStringLiteral("/api/deep"), args), 5000), JsonDecodeError);
        // The answer is logged once, as text.
        const LogCapture::Line *line = responseLine();
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->message.contains(QStringLiteral("statusCode:200")));
    }
    // At the limit the answer still decodes.
    server->on("GET", "/api/deep", Response::json(nestedBody(maxJsonDepth - 1)));
    const HttpResponse<Json> r = getJson("/api/deep");
    ASSERT_TRUE(r.data);
    EXPECT_TRUE((*r.data)["data"].is_array());
}

TEST_F(HttpTest, EndlessAndTricklingBodiesEndTheCall)
{
    struct Case {
        const char *what;
        int chunk;
        int everyMs;
        const char *reason;
    };
    // Each case runs into a different limit. 64 KiB chunks pass the 2 MiB cap after about 32
    // writes. One byte every 50 ms never leaves a gap of 400 ms, so only the total of 1500 ms
    // stops it. Silence trips the idle limit.
    const Case cases[] = {
        { "endless flood", 64 * 1024, 1, "larger than" },
        { "trickle under the idle limit", 1, 50, "took longer than the limit" },
        { "silence after the head", 0, 0, "stopped for" },
    };
    HttpUtils::BodyLimits limits;
    limits.idleMs = 400;
    limits.memoryTotalMs = 1500;
    limits.memoryBytes = 2 * 1024 * 1024;
    http().setBodyLimits(limits);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EndlessServer endless(c.chunk, c.everyMs);
        GetArgs<Json> args;
        args.options = RequestOptions{ .baseUrl = endless.baseUrl() };
        args.retryCount = 2;
        const HttpResponse<Json> r = runTask(http().get<Json>(QStringLiteral("/api/stream"), args), 10000);
        // The head said 200, yet an answer cut off in its body counts as no answer: no status, no
        // data, and the reason in the message.
        EXPECT_FALSE(r.statusCode);
        EXPECT_FALSE(r.data);
        EXPECT_TRUE(r.statusMessage.contains(QString::fromLatin1(c.reason))) << r.statusMessage.toStdString();
        // Never much more than the cap was taken in.
        EXPECT_LT(endless.sent(), limits.memoryBytes + 8 * 1024 * 1024);
        // A call ended by a limit must also leave the list of pending requests.
        EXPECT_EQ(http().pendingRequestCount(), 0);
    }
    http().setBodyLimits({});
}

TEST_F(HttpTest, ByteCallsAndDownloadsKeepTheirOwnSizeCaps)
{
    // The sizes are chosen around the two caps: 900 fits both, 3000 is over the memory cap of 1000
    // but under the download cap of 5000, and 6000 is over both.
    HttpUtils::BodyLimits limits;
    limits.memoryBytes = 1000;
    limits.downloadBytes = 5000;
    http().setBodyLimits(limits);
    const QByteArray small(900, 'a');
    const QByteArray medium(3000, 'b');
    const QByteArray large(6000, 'c');
    server->on("GET", "/small", Response::text(small));
    server->on("GET", "/medium", Response::text(medium));
    server->on("GET", "/large", Response::text(large));
    // Without an announced length the excess can only be found by counting bytes as they arrive,
    // so this path needs its own case.
    server->on("GET", "/large-unannounced", Response::noContentLength(large));

    EXPECT_EQ(runTask(http().getBytes(QStringLiteral("/small"), {})).data, small);
    // A byte call reports the excess as a response without a status, whereas the download below
    // throws.
    const HttpResponse<QByteArray> over = runTask(http().getBytes(QStringLiteral("/medium"), {}));
    EXPECT_FALSE(over.statusCode);
    EXPECT_FALSE(over.data);
    EXPECT_TRUE(over.statusMessage.contains(QStringLiteral("larger than 1000 bytes")))
        << over.statusMessage.toStdString();

    // A download streams to disk: above the memory cap is fine, above its own cap it fails and
    // leaves no file.
    const QString dir = testenv::freshZorvikHome();
    const QString fits = dir + QStringLiteral("/medium.bin");
    EXPECT_EQ(runTask(http().downloadToFile(QStringLiteral("/medium"), fits, {})).statusCode, 200);
    EXPECT_EQ(QFileInfo(fits).size(), medium.size());
    for (const char *path : { "/large", "/large-unannounced" }) {
        SCOPED_TRACE(path);
        const QString target = dir + QStringLiteral("/large.bin");
        EXPECT_THROW(runTask(http().downloadToFile(QString::fromLatin1(path), target, {})), HttpException);
        EXPECT_FALSE(QFileInfo::exists(target));
        // The wildcard and the hidden flag also catch a partial file kept under a longer name
        // beginning with the target's.
        EXPECT_TRUE(QDir(dir).entryList({ QStringLiteral("large.bin*") }, QDir::Files | QDir::Hidden).isEmpty());
    }
    http().setBodyLimits({});
}

TEST_F(HttpTest, HugeBodyIsLoggedAsAMaskedPrefixWithItsSize)
{
    const QByteArray filler(400 * 1024, 'x');
    // The token stands ahead of the 400 KiB of filler, so it falls in the part that is logged and
    // the masking is really exercised.
    const QByteArray body
        = R"({"code":2000,"sessionToken":"AbCd0123456789SECRETmiddlePartWxYz","data":")" + filler + R"("})";
    server->on("GET", "/api/big", Response::json(body));
    const HttpResponse<Json> r = getJson("/api/big");
    ASSERT_EQ(r.statusCode, 200);
    ASSERT_TRUE(r.data);
    // Shortening applies to the log alone; the caller still gets the full value.
    EXPECT_EQ((*r.data)["data"].get<std::string>().size(), std::size_t(filler.size()));

    ASSERT_EQ(log->countContaining(QStringLiteral("响应拦截")), 1);
    const LogCapture::Line *line = responseLine();
    ASSERT_NE(line, nullptr);
    // The extra 4096 characters allow for the rest of the log line around the body prefix.
    EXPECT_LT(line->message.size(), HttpUtils::loggedBodyChars + 4096);
    // The size at the end is that of the whole body in bytes, not of the prefix shown.
    EXPECT_TRUE(line->message.endsWith(QStringLiteral("(共 %1 字节)").arg(body.size())))
        << line->message.right(60).toStdString();
    EXPECT_TRUE(line->message.contains(QStringLiteral("\"sessionToken\":\"***\""))); // masked whole off the UI thread
    EXPECT_FALSE(line->message.contains(QStringLiteral("SECRETmiddle")));
}

TEST_F(HttpTest, KeepBodyRedirectsCarryTheBodyOnlyToOurOwnServers)
{
    FakeServer foreign;
    foreign.on("POST", "/login", Response::json(R"({"code":2000})"));
    server->on("POST", "/api/here", Response::json(R"({"code":2000})"));
    // 307 and 308 oblige a client to repeat the request with the same method and body, so
    // following one hands the credentials to whatever server the redirect names.
    for (const int status : { 307, 308 }) {
        SCOPED_TRACE(status);
        // Both servers serve both rounds, so the counts must start again for each status.
        server->clearRequests();
        foreign.clearRequests();
        // This target is an absolute address on the other server, while the next one is a path
        // that stays on the server first asked.
        server->on("POST", "/api/login", Response::redirect(status, (foreign.baseUrl() + "/login").toUtf8()));
        server->on("POST", "/api/moved", Response::redirect(status, "/api/here"));

        Json credentials = Json::object();
        credentials["email"] = "a@b.c";
        credentials["password"] = "hunter2";
        PostArgs<Json> args;
        args.retryCount = 2;
        const HttpResponse<Json> refused = runTask(http().post<Json>(QStringLiteral("/api/login"), credentials, args));
        EXPECT_FALSE(refused.statusCode);
        EXPECT_TRUE(refused.statusMessage.contains(QStringLiteral("foreign host")))
            << refused.statusMessage.toStdString();
        // An error in the response would not be enough: the other server must not have been
        // contacted at all.
        EXPECT_EQ(foreign.requestCount(), 0);

        const HttpResponse<Json> kept = runTask(http().post<Json>(QStringLiteral("/api/moved"), credentials, args));
        EXPECT_EQ(kept.statusCode, 200);
        ASSERT_EQ(server->requestCount("POST", "/api/here"), 1);
        // The redirect within the own server must arrive as a POST with its body intact.
        EXPECT_TRUE(server->requests("POST", "/api/here").first().body.contains("hunter2"));
    }
}

TEST_F(HttpTest, MultipartPartsWithLineBreaksInTheirHeadersAreRefusedBeforeSending)
{
    server->on("POST", "/api/upload", Response::json(R"({"code":2000})"));
    // Each entry puts a line break into one value that ends up in a part's header: the name, the
    // file name or the content type. A lone LF and a lone CR are covered as well as the CRLF pair.
    const MultipartField fields[] = {
        MultipartField::text(QStringLiteral("a\r\nX-Injected: 1"), QStringLiteral("v")),
        MultipartField::text(QStringLiteral("a\nb"), QStringLiteral("v")),
        MultipartField::file(
            QStringLiteral("file"), "abc", QStringLiteral("a.txt\r\nX-Injected: 1"), QStringLiteral("text/plain")),
        MultipartField::file(
            QStringLiteral("file"), "abc", QStringLiteral("a.txt"), QStringLiteral("text/plain\r\nX-Injected: 1")),
        MultipartField::file(QStringLiteral("file"), "abc", QStringLiteral("a.txt"), QStringLiteral("text/plain\r")),
    };
    for (const MultipartField &bad : fields) {
        SCOPED_TRACE(
            (bad.name + QLatin1Char('|') + bad.fileName.value_or(QString()) + QLatin1Char('|') + bad.contentType)
                .toStdString());
        // A good part goes first, so checking only the first part of a form would not pass.
        MultipartForm form{ MultipartField::text(QStringLiteral("ok"), QStringLiteral("1")), bad };
        EXPECT_THROW(runTask(http().postMultipart<Json>(QStringLiteral("/api/upload"), form)), HttpException);
    }
    // Checked once after all five forms: not even the good part in front of a bad one may have
    // gone out.
    EXPECT_EQ(server->requestCount(), 0);

    // Line breaks in a part's body are data, not headers.
    MultipartForm fine{ MultipartField::text(QStringLiteral("note"), QStringLiteral("line 1\r\nline 2")) };
    EXPECT_EQ(runTask(http().postMultipart<Json>(QStringLiteral("/api/upload"), fine)).statusCode, 200);
    EXPECT_EQ(server->requestCount(), 1);
}

TEST_F(HttpTest, LargeAnswersDecodeLikeSmallOnes)
{
    // Past the size parsed on a worker thread, and below it.
    const int sizes[] = { 1000, 3 * 1024 * 1024 };
    // Small and large bodies take different paths, and the same expectations for both keep the two
    // from drifting apart.
    for (const int size : sizes) {
        SCOPED_TRACE(size);
        const std::string text(std::size_t(size), 'x');
        const QByteArray json = QByteArray::fromStdString(Json{ { "code", 2000 }, { "data", text } }.dump());
        server->on("GET", "/api/big", Response::json(json));
        HttpResponse<Json> r = getJson("/api/big");
        ASSERT_TRUE(r.data);
        EXPECT_EQ((*r.data)["data"].get_ref<const std::string &>().size(), std::size_t(size));

        // Text that is not JSON reaches the decoder as the string QString::fromUtf8 makes of it,
        // broken UTF-8 and a byte-order mark included.
        const QByteArray plain = QByteArray(size, 'y') + QStringLiteral(u" дом").toUtf8();
        // Besides plain text these are text with bytes that are invalid in UTF-8, text behind a
        // byte-order mark, and JSON that breaks off. The last one starts like an object but must
        // still arrive as a whole string.
        const QByteArray texts[] = { plain, plain + "\xFF\xFE", "\xEF\xBB\xBF" + plain, "{\"cut\": " + plain };
        for (const QByteArray &body : texts) {
            server->on("GET", "/api/text", Response::text(200, body));
            r = getJson("/api/text");
            ASSERT_TRUE(r.data);
            ASSERT_TRUE(r.data->is_string());
            EXPECT_EQ(toQString(r.data->get_ref<const std::string &>()), QString::fromUtf8(body));
        }
    }
}

TEST_F(HttpTest, LargeAnswersAreDecodedBesideTheUiThreadAndTheirOutcomeComesBack)
{
    // Below and past the size decoded on a worker thread.
    const std::size_t sizes[] = { 1000, std::size_t(HttpUtils::parseOnWorkerBytes) + 1000 };
    // The size is that of the filler; the envelope adds a few bytes. The margin of 1000 puts the
    // large case clearly past the threshold.
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const bool large = size > std::size_t(HttpUtils::parseOnWorkerBytes);
        const std::string filler(size, 'x');
        server->on("GET", "/api/big",
            Response::json(QByteArray::fromStdString(Json{ { "code", 2000 }, { "data", filler } }.dump())));
        // A new capture for each size keeps the decoder's line of the small round from being found
        // in the large one.
        log.emplace();

        GetArgs<qsizetype> args;
        args.decoder = [](Json *body) {
            // A decoder that logs, as the list decoders do for a bad item.
            LogUtils::printLog(QStringLiteral("Decoder"),
                QThread::currentThread() == qApp->thread() ? QStringLiteral("ui") : QStringLiteral("worker"));
            return qsizetype((*body)["data"].get_ref<const std::string &>().size());
        };
        const HttpResponse<qsizetype> r = runTask(http().get<qsizetype>(QStringLiteral("/api/big"), args));
        ASSERT_TRUE(r.data);
        EXPECT_EQ(*r.data, qsizetype(size));
        // The decoder's line reaches the log, written on the UI thread. A worker that is done
        // before the answer is awaited hands the answer back at once, ahead of its queued line.
        testsupport::waitUntil([&] { return log->firstTagged(QStringLiteral("Decoder")) != nullptr; }, 2000);
        const LogCapture::Line *line = log->firstTagged(QStringLiteral("Decoder"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->message, large ? QStringLiteral("worker") : QStringLiteral("ui"));

        // A decoder's error reaches the caller, from a worker too.
        GetArgs<int> failing;
        // The return type has to be spelled out: a lambda that only throws would be deduced as
        // void and would not fit a decoder returning int.
        failing.decoder = [](Json *) -> int { throw JsonDecodeError("\"data\": expected an object, got string"); };
        EXPECT_THROW(runTask(http().get<int>(QStringLiteral("/api/big"), failing)), JsonDecodeError);
    }
}

namespace {

/// Notes the thread it is destroyed on (a moved-from one notes nothing).
struct FreedOn {
    // Shared with the test, which reads the thread after the object is gone. It is atomic because
    // a worker may write it.
    std::shared_ptr<std::atomic<QThread *>> where;
    // Only the destructor writes the thread. A moved-from shared pointer is null, so passing the
    // value along leaves no false note.
    ~FreedOn()
    {
        if (where)
            *where = QThread::currentThread();
    }
    FreedOn(std::shared_ptr<std::atomic<QThread *>> w) : where(std::move(w)) { }
    // Declaring a destructor suppresses the implicit moves, so they are asked for by name. This
    // also removes copying, and one marker stands for one decoded value.
    FreedOn(FreedOn &&) noexcept = default;
    // Overwrites the target's pointer without noting a thread for the value that was there.
    FreedOn &operator=(FreedOn &&) noexcept = default;
};

} // namespace

TEST_F(HttpTest, TheDecodedValueOfALargeAnswerIsFreedBesideTheUiThreadHoweverTheCallerLetsGo)
{
    // The three ways a caller can give up the response: let it go out of scope, assign another
    // over it, or hand it over explicitly.
    enum class LetGo { leavesScope, assignedOver, released };
    const struct Case {
        const char *what;
        std::size_t size;
        LetGo letGo;
        bool onWorker;
    } cases[] = {
        { "small, leaves scope", 1000, LetGo::leavesScope, false },
        { "large, leaves scope", std::size_t(HttpUtils::parseOnWorkerBytes) + 1000, LetGo::leavesScope, true },
        { "large, assigned over", std::size_t(HttpUtils::parseOnWorkerBytes) + 1000, LetGo::assignedOver, true },
        { "large, released", std::size_t(HttpUtils::parseOnWorkerBytes) + 1000, LetGo::released, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server->on("GET", "/api/big",
            Response::json(
                QByteArray::fromStdString(Json{ { "code", 2000 }, { "data", std::string(c.size, 'x') } }.dump())));
        auto where = std::make_shared<std::atomic<QThread *>>(nullptr);
        GetArgs<FreedOn> args;
        args.decoder = [where](Json *) { return FreedOn(where); };
        {
            HttpResponse<FreedOn> r = runTask(http().get<FreedOn>(QStringLiteral("/api/big"), args));
            ASSERT_TRUE(r.data);
            // Lets queued pool work finish first, so a value freed too early by a worker would
            // show in the next check.
            QThreadPool::globalInstance()->waitForDone();
            ASSERT_EQ(where->load(), nullptr) << "not freed while the caller holds it";
            if (c.letGo == LetGo::assignedOver)
                r = HttpResponse<FreedOn>();
            else if (c.letGo == LetGo::released)
                HttpUtils::releaseBesideUi(std::move(r));
        }
        // Freeing may still be queued in the pool when the block ends; without this wait the
        // thread could be read before it is noted.
        QThreadPool::globalInstance()->waitForDone();
        // Must come before the comparison: a null pointer also differs from the UI thread and
        // would pass as a worker.
        ASSERT_NE(where->load(), nullptr);
        EXPECT_EQ(where->load() != qApp->thread(), c.onWorker);
    }
}
