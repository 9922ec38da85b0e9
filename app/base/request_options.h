#pragma once

#include <QString>

#include <optional>

/// Per-call settings of an HttpUtils call, owned by the caller.
struct RequestOptions {
    /// Another server's base URL for this call; none or empty means the application server.
    std::optional<QString> baseUrl;
    /// The call's response line goes to the log file only. Every response line already does, so
    /// this only travels with the request (as a header that never leaves the process).
    bool onlyWriteLogging = false;
    /// Leave out the application server's common headers (session, user and device): for calls
    /// to servers of others, which must not learn who the learner is.
    bool withoutCommonHeaders = false;
};
