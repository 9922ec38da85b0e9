#pragma once

#include <QString>

/// Makes device identities.
class UuidUtil {
public:
    /// A random version-4 UUID (RFC 4122): 32 lower-case hex digits as 8-4-4-4-12.
    static QString generateUuid();
};
