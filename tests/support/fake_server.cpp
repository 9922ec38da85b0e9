/*
 * Serves scripted HTTP answers on a loopback port. Bytes go from accept() to readFrom(), which
 * buffers them per connection, parses out complete requests, logs them and queues them; pump()
 * takes them one at a time, asks responseFor() for the route's answer, and answer() writes it or
 * misbehaves as its kind demands. The Connection flags tie these steps together: busy holds the
 * queue back, closing ends it. It all runs from socket and timer signals, so the event loop must
 * turn for anything to be answered.
 */
#include "support/fake_server.h"

#include "base/http_utils.h"

#include "support/run_task.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace testsupport {

namespace {

// A client that sends headers without ever finishing them is cut off here.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;

// A code missing from the table gets a filler phrase, so 418 still makes a well-formed line:
// "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// The pointer leads into `headers` and holds only while that list is unchanged. With duplicates
// the first one wins.
const QByteArray *findHeader(const HeaderList &headers, QByteArrayView name)
{
    for (const auto &h : headers) {
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0)
            return &h.second;
    }
    return nullptr;
}

// Looks through repeated headers and comma lists alike: "Connection: keep-alive, Close" has the
// token "close".
bool headerHasToken(const HeaderList &headers, QByteArrayView name, QByteArrayView token)
{
    for (const auto &h : headers) {
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &part : h.second.split(',')) {
            if (QByteArrayView(part.trimmed()).compare(token, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

Response makeResponse(int status, const QByteArray &contentType, const QByteArray &body)
{
    Response r;
    r.status = status;
    r.headers.append({"Content-Type", contentType});
    r.body = body;
    return r;
}

// Incomplete means keep the bytes and parse again when more arrive; Bad ends the connection with a
// 400.
enum class Parse { Incomplete, Done, Bad };

// Decodes a chunked body starting at `pos`; on success `end` is the offset after the last CRLF.
Parse dechunk(const QByteArray &buf, qsizetype pos, QByteArray &body, qsizetype &end)
{
    body.clear();
    for (;;) {
        // Traced on "5\r\nhello\r\n0\r\n\r\n": eol is 1, the data starts at 3, pos moves to 10,
        // the zero size moves it to 13, and the empty line there gives end = 15.
        const qsizetype eol = buf.indexOf("\r\n", pos);
        if (eol < 0)
            return Parse::Incomplete;
        QByteArray sizeText = buf.mid(pos, eol - pos);
        // A chunk extension is dropped: "5;name=x" counts as size 5.
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        // Chunk sizes are hexadecimal, so "1a" is 26 bytes.
        const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return Parse::Bad;
        pos = eol + 2;
        if (size == 0)
            break;
        // The extra 2 is the CRLF after the data; it must have arrived too before pos can step
        // over it.
        if (buf.size() < pos + size + 2)
            return Parse::Incomplete;
        body += buf.mid(pos, size);
        pos += size + 2;
    }
    // Optional trailers, then the empty line.
    for (;;) {
        const qsizetype eol = buf.indexOf("\r\n", pos);
        if (eol < 0)
            return Parse::Incomplete;
        const bool empty = eol == pos;
        pos = eol + 2;
        if (empty)
            break;
    }
    end = pos;
    return Parse::Done;
}

// Takes one complete request off the front of `buf`.
Parse parseRequest(QByteArray &buf, Request &out)
{
    // Blank lines ahead of a request line are skipped, so stray line ends after an earlier body do
    // no harm.
    while (buf.startsWith("\r\n"))
        buf.remove(0, 2);
    const qsizetype headEnd = buf.indexOf("\r\n\r\n");
    // The limit applies only while the end of the headers is not in sight: 65536 bytes still wait,
    // 65537 are refused. Once the headers are complete, a large body is not held to it.
    if (headEnd < 0)
        return buf.size() > kMaxHeadBytes ? Parse::Bad : Parse::Incomplete;

    // Splitting at '\n' leaves a '\r' on each line; the request line loses it in trimmed(), the
    // headers in chop().
    const QList<QByteArray> lines = buf.left(headEnd).split('\n');
    const QList<QByteArray> start = lines.first().trimmed().split(' ');
    // Exactly one space must stand between the parts, as a doubled one yields a fourth, empty
    // part.
    if (start.size() != 3 || start[0].isEmpty() || !start[2].startsWith("HTTP/"))
        return Parse::Bad;

    Request req;
    req.method = start[0];
    req.target = start[1];
    req.version = start[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        // Refuses a line without a colon (-1) and one with an empty name (0).
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return Parse::Bad;
        req.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    // The query is cut off before decoding, so an encoded "%3F" stays part of the path. For
    // "/a%20b?x=1" q is 6, path is "/a b" and rawQuery "x=1".
    const qsizetype q = req.target.indexOf('?');
    req.path = QUrl::fromPercentEncoding(q < 0 ? req.target : req.target.left(q));
    req.rawQuery = q < 0 ? QString() : QString::fromLatin1(req.target.mid(q + 1));

    const qsizetype bodyStart = headEnd + 4;
    qsizetype end = bodyStart;
    // Chunked coding takes precedence over a Content-Length sent with it. With neither header the
    // body is empty and the request ends at bodyStart.
    if (headerHasToken(req.headers, "Transfer-Encoding", "chunked")) {
        const Parse p = dechunk(buf, bodyStart, req.body, end);
        if (p != Parse::Done)
            return p;
    } else if (const QByteArray *len = findHeader(req.headers, "Content-Length")) {
        bool ok = false;
        const qsizetype n = len->toLongLong(&ok);
        if (!ok || n < 0)
            return Parse::Bad;
        if (buf.size() < bodyStart + n)
            return Parse::Incomplete;
        req.body = buf.mid(bodyStart, n);
        end = bodyStart + n;
    }
    // Reached only for a complete request; `out` is untouched until now. What remains in the
    // buffer is the start of the next request on this connection.
    buf.remove(0, end);
    out = std::move(req);
    return Parse::Done;
}

// A Content-Length or Connection header set by the script replaces the generated one, so a test
// can announce a length that differs from the body.
QByteArray statusAndHeaders(const Response &r, bool withLength, bool closing)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
    for (const auto &h : r.headers)
        head += h.first + ": " + h.second + "\r\n";
    if (withLength && !findHeader(r.headers, "Content-Length"))
        head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    if (closing && !findHeader(r.headers, "Connection"))
        head += "Connection: close\r\n";
    return head + "\r\n";
}

} // namespace

// ---- Request ----

QByteArray Request::header(QByteArrayView name) const
{
    const QByteArray *v = findHeader(headers, name);
    return v ? *v : QByteArray();
}

bool Request::hasHeader(QByteArrayView name) const
{
    return findHeader(headers, name) != nullptr;
}

QString Request::queryValue(const QString &key) const
{
    return query().queryItemValue(key, QUrl::FullyDecoded);
}

// ---- Response ----

Response Response::json(int status, const QByteArray &body)
{
    return makeResponse(status, "application/json", body);
}

Response Response::text(int status, const QByteArray &body)
{
    return makeResponse(status, "text/plain; charset=utf-8", body);
}

Response Response::html(int status, const QByteArray &body)
{
    return makeResponse(status, "text/html; charset=utf-8", body);
}

Response Response::png(const QByteArray &body)
{
    Response r;
    r.body = body;
    r.headers = {{"Content-Type", "image/png"}};
    return r;
}

Response Response::redirect(int status, const QByteArray &location)
{
    Response r;
    r.status = status;
    r.headers.append({"Location", location});
    return r;
}

Response Response::dropMidBody(const QByteArray &body)
{
    Response r;
    r.kind = Kind::DropMidBody;
    r.body = body;
    return r;
}

Response Response::stallMidBody(const QByteArray &body)
{
    Response r;
    r.kind = Kind::StallMidBody;
    r.body = body;
    return r;
}

Response Response::neverAnswer()
{
    Response r;
    r.kind = Kind::NeverAnswer;
    return r;
}

Response Response::closeWithoutAnswer()
{
    Response r;
    r.kind = Kind::CloseWithoutAnswer;
    return r;
}

Response Response::noContentLength(const QByteArray &body)
{
    Response r;
    r.kind = Kind::NoContentLength;
    r.body = body;
    return r;
}

Response Response::raw(const QByteArray &bytes)
{
    Response r;
    r.kind = Kind::Raw;
    r.body = bytes;
    return r;
}

// Appends without replacing: giving Response::json another "Content-Type" sends both headers.
Response Response::withHeader(const QByteArray &name, const QByteArray &value) const
{
    Response r = *this;
    r.headers.append({name, value});
    return r;
}

Response Response::withDelay(int ms) const
{
    Response r = *this;
    r.delayMs = ms;
    return r;
}

Response Response::withStatus(int s) const
{
    Response r = *this;
    r.status = s;
    return r;
}

// ---- FakeServer ----

struct FakeServer::Route {
    QByteArray method;
    QString path;
    QList<Response> answers;
    // Index of the answer to give next; it stops at the last one.
    qsizetype next = 0;
    // When set, it is used and `answers` is ignored.
    Handler handler;

    bool isPrefix() const { return path.endsWith(u'*'); }
    bool matches(const QByteArray &m, const QString &p) const
    {
        if (m != method)
            return false;
        return isPrefix() ? p.startsWith(QStringView(path).chopped(1)) : p == path;
    }
};

// Per-socket state; requests on one connection are answered strictly in order.
struct FakeServer::Connection {
    QByteArray buffer;
    // Parsed and logged, but not yet answered.
    QList<Request> pending;
    bool busy = false;    // an answer is being delayed or will never come
    bool closing = false; // the connection is done: ignore anything else the client sends
};

FakeServer::FakeServer(QObject *parent)
    : QObject(parent)
    , server_(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, so several servers can run side by side.
    if (!server_->listen(QHostAddress::LocalHost, 0) || server_->serverPort() == 0)
        throw std::runtime_error("FakeServer: cannot listen on 127.0.0.1: " + server_->errorString().toStdString());
    port_ = server_->serverPort();
    connect(server_, &QTcpServer::newConnection, this, &FakeServer::accept);
}

FakeServer::~FakeServer()
{
    // Calls still waiting here end with the server, not on whatever takes its port next.
    HttpUtils::abortTransfersTo(QUrl(baseUrl()));
    // Close sockets while the members their handlers touch still exist; their pending delay
    // timers use the socket as context and die with it.
    const QSet<QTcpSocket *> sockets = open_;
    for (QTcpSocket *s : sockets) {
        // Without this, abort() would fire the disconnected handler, which changes open_ and
        // schedules the socket for deletion. The sockets are children of server_ and go with it
        // below.
        s->disconnect(this);
        s->abort();
    }
    open_.clear();
    delete server_;
}

QString FakeServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QUrl FakeServer::url(const QString &pathAndQuery) const
{
    const QString sep = pathAndQuery.startsWith(u'/') ? QString() : QStringLiteral("/");
    return QUrl(baseUrl() + sep + pathAndQuery);
}

// Replacing the whole route also restarts its sequence and drops an old handler. As method and
// path stay unique, findRoute never meets two matching prefixes of equal length.
void FakeServer::setRoute(Route route)
{
    for (auto &existing : routes_) {
        if (existing->method == route.method && existing->path == route.path) {
            *existing = std::move(route);
            return;
        }
    }
    routes_.append(std::make_shared<Route>(std::move(route)));
}

void FakeServer::on(const QByteArray &method, const QString &path, const Response &response)
{
    onSequence(method, path, {response});
}

void FakeServer::onSequence(const QByteArray &method, const QString &path, const QList<Response> &responses)
{
    // responseFor reads answers.at(next) without a check, so a route without a handler must hold
    // at least one answer.
    if (responses.isEmpty())
        throw std::invalid_argument("FakeServer::onSequence needs at least one response");
    Route r;
    r.method = method;
    r.path = path;
    r.answers = responses;
    setRoute(std::move(r));
}

void FakeServer::onHandler(const QByteArray &method, const QString &path, Handler handler)
{
    Route r;
    r.method = method;
    r.path = path;
    r.handler = std::move(handler);
    setRoute(std::move(r));
}

void FakeServer::clearRoutes()
{
    routes_.clear();
}

QList<Request> FakeServer::requests(const QByteArray &method, const QString &path) const
{
    QList<Request> out;
    for (const Request &r : log_) {
        // Compares with the decoded path, without query. A '*' is no wildcard here, so ask for the
        // path the client used, not for the route's pattern.
        if (r.method == method && r.path == path)
            out.append(r);
    }
    return out;
}

int FakeServer::requestCount(const QByteArray &method, const QString &path) const
{
    return int(requests(method, path).size());
}

Request FakeServer::lastRequest() const
{
    return log_.isEmpty() ? Request() : log_.last();
}

// `n` counts all requests logged since the last clearRequests(), not just those arriving during
// the wait.
bool FakeServer::waitForRequests(int n, int limitMs)
{
    return waitUntil([&] { return log_.size() >= n; }, limitMs);
}

FakeServer::Route *FakeServer::findRoute(const QByteArray &method, const QString &path)
{
    Route *best = nullptr;
    for (auto &r : routes_) {
        if (!r->matches(method, path))
            continue;
        if (!r->isPrefix())
            return r.get();
        if (!best || r->path.size() > best->path.size())
            best = r.get();
    }
    return best;
}

Response FakeServer::responseFor(const Request &request)
{
    Route *route = findRoute(request.method, request.path);
    if (!route)
        return Response::text(404, "no route for " + request.method + ' ' + request.path.toUtf8() + '\n');
    if (!route->handler) {
        const Response r = route->answers.at(route->next);
        // With three answers the index runs 0, 1, 2, 2, so the last one repeats.
        if (route->next + 1 < route->answers.size())
            ++route->next;
        return r;
    }
    // Handlers run inside socket and timer callbacks, and an exception must not escape into Qt's
    // event loop. It is printed and the client gets the 500 below.
    try {
        return route->handler(request);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "FakeServer: handler for %s %s threw: %s\n", request.method.constData(),
                     qPrintable(request.path), e.what());
    } catch (...) {
        std::fprintf(stderr, "FakeServer: handler for %s %s threw\n", request.method.constData(),
                     qPrintable(request.path));
    }
    return Response::text(500, "handler failed\n");
}

void FakeServer::accept()
{
    // One newConnection signal may stand for several waiting sockets, hence the loop.
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        open_.insert(socket);
        // Held by the readyRead handler and by any pending delay timer, so it lives as long as
        // either can still use it.
        auto conn = std::make_shared<Connection>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, conn] { readFrom(socket, conn); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            open_.remove(socket);
            // Deferred, because the socket is still emitting the signal that led here.
            socket->deleteLater();
        });
    }
}

void FakeServer::readFrom(QTcpSocket *socket, const std::shared_ptr<Connection> &conn)
{
    conn->buffer += socket->readAll();
    if (conn->closing)
        return;
    // One read may bring several requests or only part of one; the rest stays in the buffer for
    // the next readyRead.
    for (;;) {
        Request req;
        const Parse p = parseRequest(conn->buffer, req);
        if (p == Parse::Incomplete)
            break;
        if (p == Parse::Bad) {
            conn->closing = true;
            Response bad = Response::text(400, "malformed request\n");
            socket->write(statusAndHeaders(bad, true, true) + bad.body);
            // disconnectFromHost sends what has been written before it closes, so the answer still
            // goes out; abort() would discard it.
            socket->disconnectFromHost();
            return;
        }
        log_.append(req);
        Q_EMIT requestReceived(req);
        // Moved from last, after the log and the signal have used it.
        conn->pending.append(std::move(req));
    }
    pump(socket, conn);
}

void FakeServer::pump(QTcpSocket *socket, const std::shared_ptr<Connection> &conn)
{
    while (!conn->busy && !conn->closing && !conn->pending.isEmpty()) {
        const Request req = conn->pending.takeFirst();
        // The answer is chosen when the request's turn comes, not on arrival, so a route changed
        // while it waits in the queue applies to it.
        const Response resp = responseFor(req);
        if (resp.delayMs <= 0) {
            answer(socket, *conn, req, resp);
            continue;
        }
        // Holds back later requests: if the first is delayed by 50 ms and the second by none, the
        // second still goes out after it.
        conn->busy = true;
        // The socket is the context: a client that gives up during the delay deletes it, and the
        // timer dies with it instead of writing into freed memory.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(resp.delayMs, socket, [this, guard, conn, req, resp] {
            if (!guard || guard->state() != QAbstractSocket::ConnectedState)
                return;
            // Cleared before answer(), which may set it again for an answer that never completes;
            // pump() then takes up the waiting requests if the connection is still free.
            conn->busy = false;
            answer(guard, *conn, req, resp);
            pump(guard, conn);
        });
    }
}

void FakeServer::answer(QTcpSocket *socket, Connection &conn, const Request &request, const Response &r)
{
    const bool head = request.method == "HEAD";
    switch (r.kind) {
    case Response::Kind::NeverAnswer:
        // No timer clears this flag, so later requests on the connection are logged but stay
        // unanswered.
        conn.busy = true;
        return;
    case Response::Kind::CloseWithoutAnswer:
        conn.closing = true;
        socket->disconnectFromHost();
        return;
    case Response::Kind::Raw:
        conn.closing = true;
        socket->write(r.body);
        socket->disconnectFromHost();
        return;
    case Response::Kind::StallMidBody:
        conn.busy = true;
        // Announces the full length: a 10-byte body gives Content-Length 10 and 5 bytes sent. The
        // socket stays open and busy.
        socket->write(statusAndHeaders(r, true, false));
        socket->write(r.body.left(r.body.size() / 2));
        return;
    case Response::Kind::DropMidBody: {
        Response announced = r;
        // Half of a body under 2 bytes is nothing, so a filler is used instead: 1024 bytes
        // announced, 512 sent.
        if (announced.body.size() < 2)
            announced.body = QByteArray(1024, 'x');
        conn.closing = true;
        socket->write(statusAndHeaders(announced, true, false));
        socket->write(announced.body.left(announced.body.size() / 2));
        socket->disconnectFromHost();
        return;
    }
    case Response::Kind::NoContentLength:
        conn.closing = true;
        // Sends "Connection: close" in place of a length, since here the close marks the end of
        // the body.
        socket->write(statusAndHeaders(r, false, true) + (head ? QByteArray() : r.body));
        socket->disconnectFromHost();
        return;
    case Response::Kind::Normal:
        break;
    }
    // Either side can ask for the close, the script by adding a "Connection: close" header.
    // HTTP/1.0 requests get it regardless.
    const bool close = request.version == "HTTP/1.0" || headerHasToken(request.headers, "Connection", "close")
        || headerHasToken(r.headers, "Connection", "close");
    // Head and body apart: the socket keeps a shared body, where joining them copied a large one.
    socket->write(statusAndHeaders(r, true, close));
    // A HEAD answer keeps the Content-Length of the body it leaves out. Sent anyway, those bytes
    // would be taken for the start of the next answer.
    if (!head)
        socket->write(r.body);
    if (close) {
        // Stops the loop in pump() and makes readFrom() ignore whatever the client still sends.
        conn.closing = true;
        socket->disconnectFromHost();
    }
}

} // namespace testsupport
