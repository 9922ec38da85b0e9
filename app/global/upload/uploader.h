#pragma once

#include "global/upload/picked_file.h"
#include "global/upload/upload_api.h"

#include <QString>

#include <QCoroTask>

#include <optional>

struct UploaderResult {
    bool success = false;
    /// The envelope's data on success (none when the server sent none).
    std::optional<QString> url;
};

/// Sends one picked avatar to the file endpoint.
class Uploader {
public:
    static inline const QString avatarCategory = QStringLiteral("avatar");

    /// Sends `filePath` (the shrunk copy or the picked file) named and typed after `picked`.
    /// Success is an envelope with code 2000; anything else, a thrown error included, is a
    /// failure. Never throws.
    QCoro::Task<UploaderResult> uploadMobileFilesToBackEnd(QString filePath, PickedFile picked);

    /// The user id, "_avatar" and the picked name's extension with its point (none without one).
    static QString uploadFileName(const PickedFile &picked);
    /// The picker's type when it knew one, else by the sent file's extension.
    static QString mimeType(const QString &filePath, const PickedFile &picked);

private:
    UploadApi m_api;
};
