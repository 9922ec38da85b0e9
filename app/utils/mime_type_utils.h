#pragma once

#include <QString>

/// The MIME type of a path by its extension.
class MimeTypeUtils {
public:
    /// `fallback` when the path has no extension or one outside the known table.
    static QString getMimeTypeByPath(const QString &path,
                                     const QString &fallback = QStringLiteral("application/octet-stream"));
};
