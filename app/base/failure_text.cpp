/*
 * Sorts a failure into a kind and words it for the learner. A status, a caught error or a bare
 * text each has its own path to a kind, and `reason` turns the kind into a sentence. Transport
 * failures take a finer route: their full text goes to the network table, which can word them more
 * closely than the kind alone. Other error texts serve only to choose the kind and are not shown,
 * except a ShownFailure's own.
 */
#include "base/failure_text.h"

#include "base/json.h"
#include "utils/network_exceptions.h"
#include "utils/network_utils.h"

#include <filesystem>

// The transport kinds ask the network table with a sample text that names the exception, so their
// wording lives in one place; the others are worded here. The switch has no default, which lets a
// compiler warn when a new kind is not handled.
QString FailureText::reason(Kind kind)
{
    switch (kind) {
    case Kind::offline:
        return NetworkUtils::getNetworkErrorMessage(QStringLiteral("SocketException: Connection failed"));
    case Kind::timedOut:
        return NetworkUtils::getNetworkErrorMessage(QStringLiteral("TimeoutException"));
    case Kind::secureChannel:
        return NetworkUtils::getNetworkErrorMessage(QStringLiteral("HandshakeException"));
    case Kind::exchangeFailed:
        return NetworkUtils::getNetworkErrorMessage(QStringLiteral("HttpException"));
    case Kind::serverError:
        return QStringLiteral("服务器繁忙，请稍后重试");
    case Kind::notFound:
        return QStringLiteral("请求的内容不存在");
    case Kind::refused:
        return QStringLiteral("没有访问权限，请重新登录后重试");
    case Kind::tooManyRequests:
        return QStringLiteral("请求过于频繁，请稍后重试");
    case Kind::badRequest:
        return QStringLiteral("请求失败，请稍后重试");
    case Kind::malformedAnswer:
        return QStringLiteral("服务器返回的数据有误，请稍后重试");
    case Kind::fileSystem:
        return QStringLiteral("无法保存文件，请检查存储空间");
    case Kind::unknown:
        break;
    }
    return QStringLiteral("操作失败，请稍后重试");
}

bool FailureText::isTransport(Kind kind)
{
    return kind == Kind::offline || kind == Kind::timedOut || kind == Kind::secureChannel
        || kind == Kind::exchangeFailed;
}

// The text counts only without a status. Then "TimeoutException: x" gives timedOut, while
// "FormatException: x" gives offline, as it names no transport kind. With a status, 503 gives
// serverError and 418 gives badRequest. It does not recognise success, so even 200 would give
// badRequest.
FailureText::Kind FailureText::kindOfStatus(std::optional<int> status, const QString &statusText)
{
    if (!status) {
        // Without a status the answer never came, whatever the text says.
        const Kind kind = kindOfText(statusText);
        return isTransport(kind) ? kind : Kind::offline;
    }
    const int code = *status;
    if (code >= 500)
        return Kind::serverError;
    if (code == 404)
        return Kind::notFound;
    if (code == 401 || code == 403)
        return Kind::refused;
    if (code == 429)
        return Kind::tooManyRequests;
    // The one status that maps to a transport kind, although an answer did arrive.
    if (code == 408)
        return Kind::timedOut;
    return Kind::badRequest;
}

// Matches names anywhere in the text, with case, and the first hit wins. The order therefore
// decides for nested texts: "HttpException: HandshakeException" is secureChannel, not
// exchangeFailed.
FailureText::Kind FailureText::kindOfText(const QString &text)
{
    if (text.contains(QLatin1String("TimeoutException")))
        return Kind::timedOut;
    if (text.contains(QLatin1String("HandshakeException")))
        return Kind::secureChannel;
    if (text.contains(QLatin1String("SocketException")))
        return Kind::offline;
    if (text.contains(QLatin1String("HttpException")))
        return Kind::exchangeFailed;
    // The client's own lead before the transport's reason.
    if (text.contains(QLatin1String("Can not connect")))
        return Kind::offline;
    if (text.contains(QLatin1String("FileSystemException")))
        return Kind::fileSystem;
    // The second pattern is how the JSON library's own exception messages begin.
    if (text.contains(QLatin1String("FormatException")) || text.contains(QLatin1String("[json.exception")))
        return Kind::malformedAnswer;
    return Kind::unknown;
}

// Rethrows the error only to learn its type. Handlers are tried from top to bottom, so the
// std::exception one has to stay below the JSON and file system ones, which derive from it and
// would otherwise never be reached.
FailureText::Kind FailureText::kindOf(std::exception_ptr error)
{
    // Rethrowing a null pointer is undefined, so it is answered first.
    if (!error)
        return Kind::unknown;
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException &) {
        return Kind::timedOut;
    } catch (const HandshakeException &) {
        return Kind::secureChannel;
    } catch (const HttpException &) {
        return Kind::exchangeFailed;
    } catch (const NetworkException &) {
        return Kind::offline;
    } catch (const JsonDecodeError &) {
        return Kind::malformedAnswer;
    } catch (const nlohmann::json::exception &) {
        return Kind::malformedAnswer;
    } catch (const std::filesystem::filesystem_error &) {
        return Kind::fileSystem;
    } catch (const std::exception &e) {
        // Errors without a type of their own are told by their text: a runtime_error that begins
        // with "FileSystemException: " becomes fileSystem.
        return kindOfText(QString::fromUtf8(e.what()));
    } catch (...) {
    }
    return Kind::unknown;
}

// Passes the transport text on whole when there is no status, so its details reach the network
// table. With a status, the kind alone decides.
QString FailureText::forStatus(std::optional<int> status, const QString &statusText)
{
    if (!status && isTransport(kindOfText(statusText)))
        return forText(statusText);
    return reason(kindOfStatus(status, statusText));
}

// Tries the cases that need the error's own text, then falls through to the kind. The ShownFailure
// handler must stay first, or a broader one could take the error and replace its wording. A null
// error throws nothing and ends in the general reason for unknown.
QString FailureText::forError(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ShownFailure &failure) {
        return failure.shown();
    } catch (const NetworkException &failure) {
        // A network error whose text names no kind still got no answer.
        return isTransport(kindOfText(failure.text())) ? forText(failure.text()) : reason(Kind::offline);
    } catch (const std::exception &failure) {
        // The transport's text carried in another error still tells a refused connection from a lost one.
        const QString text = QString::fromUtf8(failure.what());
        // Only transport text goes further. A runtime_error "FileSystemException: …, path = …"
        // drops out here and gets the fixed file system reason, so the path is not shown.
        if (isTransport(kindOfText(text)))
            return forText(text);
    } catch (...) {
    }
    return reason(kindOf(error));
}

QString FailureText::forText(const QString &errorText)
{
    // The network's own table tells a refused connection from a lost one.
    const Kind kind = kindOfText(errorText);
    return isTransport(kind) ? NetworkUtils::getNetworkErrorMessage(errorText) : reason(kind);
}
