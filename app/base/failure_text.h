#pragma once

#include "utils/shown_failure.h"

#include <QString>

#include <exception>
#include <optional>

/// What the learner reads when something outside the app failed: the app's own Chinese reason,
/// never the transport's, the decoder's or an exception's words, an address or a path (the logs
/// keep those). A message whose wording puts a prefix first ("变格查询异常: ") puts the reason
/// after it. Every service and controller words its failures here.
namespace FailureText {

enum class Kind {
    offline, ///< no answer: the connection could not be made or broke
    timedOut, ///< no answer in time
    secureChannel, ///< the TLS handshake failed
    exchangeFailed, ///< the HTTP exchange itself broke (protocol, redirects, a body over its limit)
    serverError, ///< a 5xx answer
    notFound, ///< 404
    refused, ///< 401 / 403
    tooManyRequests, ///< 429
    badRequest, ///< any other status the app did not expect
    malformedAnswer, ///< an answer the decoder could not read
    fileSystem, ///< a folder or file could not be made, written or read
    unknown, ///< anything else
};

/// The learner's reason for `kind`.
QString reason(Kind kind);
/// True for the kinds where no answer came (offline, timed out, TLS, a broken exchange).
bool isTransport(Kind kind);

/// The kind of an answer that did not succeed: without a status (no answer at all) it reads the
/// client's transport text ("SocketException: …", "TimeoutException: …").
Kind kindOfStatus(std::optional<int> status, const QString &statusText = {});
/// The kind of a caught error.
Kind kindOf(std::exception_ptr error);
/// The kind of a text that is all that is left of an error (led by its kind name).
Kind kindOfText(const QString &errorText);

/// reason(kindOfStatus(status, statusText)).
QString forStatus(std::optional<int> status, const QString &statusText = {});
/// The reason for a caught error: a ShownFailure's own text, else reason(kindOf(error)).
QString forError(std::exception_ptr error);
/// reason(kindOfText(errorText)).
QString forText(const QString &errorText);

} // namespace FailureText
