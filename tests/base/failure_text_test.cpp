#include "base/failure_text.h"

#include "base/json.h"
#include "utils/network_exceptions.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <system_error>

namespace {

const QString kOffline = QStringLiteral("网络或者服务器连接失败，请检查网络设置或稍后重试");
const QString kLost = QStringLiteral("网络连接异常，请稍后重试");
const QString kTimedOut = QStringLiteral("请求超时，请检查网络速度");
const QString kBusy = QStringLiteral("服务器繁忙，请稍后重试");
const QString kMalformed = QStringLiteral("服务器返回的数据有误，请稍后重试");
const QString kUnknown = QStringLiteral("操作失败，请稍后重试");

std::exception_ptr thrown(const std::function<void()> &raise)
{
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

/// What the learner may read: the app's Chinese (an abbreviation such as "HTTP" at most), no
/// words of the layers, no path or address.
void expectLearnersWords(const QString &shown)
{
    static const QRegularExpression foreign(QStringLiteral("[a-z/:.]"));
    static const QRegularExpression chinese(QStringLiteral("\\p{Han}"));
    EXPECT_TRUE(shown.contains(chinese)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(foreign)) << shown.toStdString();
}

} // namespace

// An answer that did not succeed reads as its class: no answer as the transport's kind, a
// status as what it means to the learner; never the status line or the client's lead.
TEST(FailureTextTest, AnAnswerReadsAsItsClass)
{
    struct Case {
        const char *name;
        std::optional<int> status;
        QString statusText;
        QString shown;
    };
    const Case cases[] = {
        { "refused", std::nullopt,
            QStringLiteral("Can not connect to server. Reason: SocketException: Connection failed (refused)"),
            kOffline },
        { "closed", std::nullopt,
            QStringLiteral("Can not connect to server. Reason: SocketException: Connection closed by the server"),
            kLost },
        { "timed out", std::nullopt,
            QStringLiteral("Can not connect to server. Reason: TimeoutException: No answer within 30000 ms"),
            kTimedOut },
        { "broken exchange", std::nullopt,
            QStringLiteral("Can not connect to server. Reason: HttpException: HTTP exchange failed"),
            QStringLiteral("HTTP请求失败，请稍后重试") },
        { "no answer, no words", std::nullopt, QString(), kOffline },
        { "no answer, a foreign text", std::nullopt, QStringLiteral("Host unreachable: 10.0.0.1"), kOffline },
        { "500", 500, QStringLiteral("Internal Server Error"), kBusy },
        { "503", 503, QStringLiteral("Service Unavailable"), kBusy },
        { "404", 404, QStringLiteral("Not Found"), QStringLiteral("请求的内容不存在") },
        { "401", 401, QStringLiteral("Unauthorized"), QStringLiteral("没有访问权限，请重新登录后重试") },
        { "403", 403, QStringLiteral("Forbidden"), QStringLiteral("没有访问权限，请重新登录后重试") },
        { "408", 408, QStringLiteral("Request Timeout"), kTimedOut },
        { "429", 429, QStringLiteral("Too Many Requests"), QStringLiteral("请求过于频繁，请稍后重试") },
        { "400", 400, QStringLiteral("Bad Request"), QStringLiteral("请求失败，请稍后重试") },
        { "204", 204, QString(), QStringLiteral("请求失败，请稍后重试") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = FailureText::forStatus(c.status, c.statusText);
        EXPECT_EQ(shown, c.shown);
        expectLearnersWords(shown);
    }
}

// A caught error reads as its kind: transport, time-out, decoder, file system; the app's own
// shown text is handed on, and anything else reads as the app's general text.
TEST(FailureTextTest, ACaughtErrorReadsAsItsKind)
{
    struct Case {
        const char *name;
        std::exception_ptr error;
        QString shown;
    };
    const Case cases[] = {
        { "socket", thrown([] { throw SocketException(QStringLiteral("Connection failed (127.0.0.1:9)")); }),
            kOffline },
        { "time-out", thrown([] { throw TimeoutException(QStringLiteral("DNS lookup of x took longer")); }),
            kTimedOut },
        { "handshake", thrown([] { throw HandshakeException(QStringLiteral("certificate")); }),
            QStringLiteral("SSL连接失败，请检查网络安全设置") },
        // A network error whose text names no kind still got no answer: never the general text.
        { "network error of no named kind",
            thrown([] { throw NetworkException(QStringLiteral("Operation canceled"), QStringLiteral("127.0.0.1:9")); }),
            kOffline },
        // The client's transport text inside another error keeps the network table's finer reading.
        { "transport text in another error", thrown([] {
             throw std::runtime_error(
                 "Can not connect to server. Reason: SocketException: Connection closed by the server");
         }),
            QStringLiteral("网络连接异常，请稍后重试") },
        { "decoder", thrown([] { throw JsonDecodeError("\"success\": expected a boolean, got string"); }), kMalformed },
        { "JSON parser", thrown([] { (void)Json::parse("{\"a\":"); }), kMalformed },
        { "JSON type", thrown([] { (void)Json::array().at("key"); }), kMalformed },
        { "file system", thrown([] {
             throw std::filesystem::filesystem_error("cannot create directory", std::filesystem::path("/data/x"),
                 std::make_error_code(std::errc::io_error));
         }),
            QStringLiteral("无法保存文件，请检查存储空间") },
        { "file system by its text",
            thrown([] { throw std::runtime_error("FileSystemException: Creation failed, path = '/data/books'"); }),
            QStringLiteral("无法保存文件，请检查存储空间") },
        { "the app's own text",
            thrown([] { throw ShownFailure(QStringLiteral("无法创建目录 /data/bg"), QStringLiteral("无法创建目录")); }),
            QStringLiteral("无法创建目录") },
        { "an engine's words", thrown([] { throw std::runtime_error("QMediaPlayer: resource error at /tmp/a.wav"); }),
            kUnknown },
        { "not an exception", thrown([] { throw 42; }), kUnknown },
        { "nothing", nullptr, kUnknown },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = FailureText::forError(c.error);
        EXPECT_EQ(shown, c.shown);
        expectLearnersWords(shown);
    }
}
