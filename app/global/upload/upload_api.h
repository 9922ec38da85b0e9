#pragma once

#include "base/http_response.h"
#include "base/model/api_response.h"

#include <QString>

#include <QCoroTask>

class HttpUtils;

/// The application server's file endpoint.
class UploadApi {
public:
    static inline const QString uploadPath = QStringLiteral("/api/file/upload");

    /// `http` null: the client singleton.
    explicit UploadApi(HttpUtils *http = nullptr);

    /// POSTs the multipart form "file" (the bytes, named `uploadFileName`, typed `mime`) and
    /// "fileDetail" (JSON: fileName, uploadCategory, duration 0, aspectRatio 0.0, mime). The
    /// envelope's data is the stored file's URL. Throws when the file cannot be read.
    QCoro::Task<HttpResponse<ApiResponse<QString>>> uploadFileToServer(
        QString filePath, QString uploadFileName, QString uploadCategory, QString mime);

    /// The "fileDetail" text, members in sending order.
    static QString fileDetail(const QString &uploadFileName, const QString &uploadCategory, const QString &mime);

private:
    HttpUtils *m_http;
};
