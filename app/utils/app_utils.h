#pragma once

#include <QString>

/// Small helpers about the application build.
class AppUtils {
public:
    /// SHA-256 of the build signature kept at start-up followed by `timestamp` (the request's
    /// "request-timestamp"), as 64 lower-case hexadecimal digits; empty when either is empty.
    static QString buildSignatureHash(const QString &timestamp);
};
