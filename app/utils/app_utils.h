#pragma once

#include <QString>

/// Small helpers about the application build and its server.
class AppUtils {
public:
    /// Completes a server-relative file path: a text starting with "http" comes back unchanged,
    /// any other is joined to `Api::baseUrl` with exactly one "/" between them (an empty path
    /// gives the base as it is).
    static QString appendHost(const QString &path);

    /// SHA-256 of the build signature kept at start-up followed by `timestamp` (the request's
    /// "request-timestamp"), as 64 lower-case hexadecimal digits; empty when either is empty.
    static QString buildSignatureHash(const QString &timestamp);
};
