#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

/// One request as the server received it.
struct Request {
    QByteArray method;
    QByteArray target;  ///< request target exactly as sent ("/a%20b?x=1")
    QString path;       ///< target without the query, percent-decoded
    QString rawQuery;   ///< text after '?', still percent-encoded; empty when none
    QByteArray version; ///< "HTTP/1.1"
    HeaderList headers; ///< arrival order, names in the case the client wrote them, duplicates kept
    QByteArray body;    ///< de-chunked when the client sent chunks

    /// First value of a header, name compared case-insensitively; empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    QUrlQuery query() const { return QUrlQuery(rawQuery); }
    /// Fully decoded value of a query item; empty when absent.
    QString queryValue(const QString &key) const;
};

/// A scripted answer. Builders return copies, so they chain: `Response::json("{}").withDelay(50)`.
struct Response {
    enum class Kind {
        Normal,             ///< status line, headers, Content-Length, body; keeps the connection alive
        DropMidBody,        ///< announces the full Content-Length, sends half the body, closes
        StallMidBody,       ///< announces the full Content-Length, sends half the body, stays silent
        NeverAnswer,        ///< reads the request and stays silent until the client gives up
        CloseWithoutAnswer, ///< closes without sending a byte (QNetworkAccessManager resends once)
        NoContentLength,    ///< no Content-Length: the body ends when the server closes
        Raw,                ///< writes `body` as the whole answer (no status line added), then closes
    };

    int status = 200;
    HeaderList headers;
    QByteArray body;
    int delayMs = 0; ///< wait before answering (a real timer; the client may give up meanwhile)
    Kind kind = Kind::Normal;

    static Response json(const QByteArray &body) { return json(200, body); }
    static Response json(int status, const QByteArray &body);
    static Response text(const QByteArray &body) { return text(200, body); }
    static Response text(int status, const QByteArray &body);
    static Response html(int status, const QByteArray &body);
    /// A 200 answer carrying `body` as an "image/png" picture.
    static Response png(const QByteArray &body);
    static Response redirect(int status, const QByteArray &location);
    static Response dropMidBody(const QByteArray &body);
    static Response stallMidBody(const QByteArray &body);
    static Response neverAnswer();
    static Response closeWithoutAnswer();
    static Response noContentLength(const QByteArray &body);
    static Response raw(const QByteArray &bytes);

    Response withHeader(const QByteArray &name, const QByteArray &value) const;
    Response withDelay(int ms) const;
    Response withStatus(int status) const;
};

/// Loopback HTTP/1.1 server with scripted routes and a log of every request.
///
/// Built on a plain QTcpServer with a small request parser rather than Qt HttpServer: it keeps
/// the header list byte-exact, answers after any delay without touching a socket the client has
/// already closed, and can misbehave on purpose (silence, half bodies, close-delimited bodies,
/// garbage). Connections are kept alive and requests on one connection are answered in order, so
/// QNetworkAccessManager's connection reuse works.
///
/// Routes match on method and path (query ignored). A path ending in '*' matches by prefix; an
/// exact route wins over a prefix one, a longer prefix over a shorter one. Unscripted requests get
/// a 404 with a short text body. Listening fails loudly: the constructor throws.
class FakeServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<Response(const Request &)>;

    explicit FakeServer(QObject *parent = nullptr);
    ~FakeServer() override;

    quint16 port() const { return port_; }
    QString baseUrl() const; ///< "http://127.0.0.1:<port>"
    QUrl url(const QString &pathAndQuery) const;

    /// Answers every matching request with `response` (replaces an earlier route).
    void on(const QByteArray &method, const QString &path, const Response &response);
    /// Each matching request takes the next answer; the last one repeats.
    void onSequence(const QByteArray &method, const QString &path, const QList<Response> &responses);
    /// Computes the answer per request; a handler that throws yields a 500.
    void onHandler(const QByteArray &method, const QString &path, Handler handler);
    void clearRoutes();

    /// Every complete request in arrival order (logged before it is answered).
    QList<Request> requests() const { return log_; }
    QList<Request> requests(const QByteArray &method, const QString &path) const;
    int requestCount() const { return int(log_.size()); }
    int requestCount(const QByteArray &method, const QString &path) const;
    /// The newest request; a default one when nothing arrived.
    Request lastRequest() const;
    void clearRequests() { log_.clear(); }
    /// Spins the event loop until at least `n` requests are logged; false on time-out.
    bool waitForRequests(int n, int limitMs = 5000);

    /// Client connections currently open (a client that gave up shows here as a drop).
    int openConnectionCount() const { return int(open_.size()); }

Q_SIGNALS:
    void requestReceived(const testsupport::Request &request);

private:
    struct Route;
    struct Connection;

    void accept();
    void readFrom(QTcpSocket *socket, const std::shared_ptr<Connection> &conn);
    void pump(QTcpSocket *socket, const std::shared_ptr<Connection> &conn);
    void answer(QTcpSocket *socket, Connection &conn, const Request &request, const Response &response);
    Response responseFor(const Request &request);
    Route *findRoute(const QByteArray &method, const QString &path);
    void setRoute(Route route);

    QTcpServer *server_ = nullptr;
    quint16 port_ = 0;
    QList<std::shared_ptr<Route>> routes_;
    QList<Request> log_;
    QSet<QTcpSocket *> open_;
};

} // namespace testsupport
