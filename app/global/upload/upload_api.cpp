/*
 * Reads a file into memory and posts it as a multipart form, together with a JSON text describing
 * it. The decoder given with the request turns the response body into the envelope that the caller
 * receives.
 */
#include "global/upload/upload_api.h"

#include "base/api/model_factories.h"
#include "base/http_utils.h"

#include <QFile>

#include <stdexcept>

// The client is borrowed: one passed in must outlive this object and its running uploads.
UploadApi::UploadApi(HttpUtils *http) : m_http(http ? http : &HttpUtils::instance())
{
}

QString UploadApi::fileDetail(const QString &uploadFileName, const QString &uploadCategory, const QString &mime)
{
    Json detail = Json::object();
    detail["fileName"] = toStdString(uploadFileName);
    detail["uploadCategory"] = toStdString(uploadCategory);
    detail["duration"] = 0;
    detail["aspectRatio"] = 0.0;
    detail["mime"] = toStdString(mime);
    return toQString(detail.dump());
}

QCoro::Task<HttpResponse<ApiResponse<QString>>> UploadApi::uploadFileToServer(
    QString filePath, QString uploadFileName, QString uploadCategory, QString mime)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            ("FileSystemException: " + file.errorString() + ", path = '" + filePath + "'").toStdString());
    // The whole file is held in memory; `FileUploadUtils` keeps it below 3 MiB before coming here.
    const QByteArray bytes = file.readAll();
    file.close();

    MultipartForm form;
    // Both parts get the same name and type, so the description matches the file part.
    form.append(MultipartField::file(QStringLiteral("file"), bytes, uploadFileName, mime));
    form.append(MultipartField::text(QStringLiteral("fileDetail"), fileDetail(uploadFileName, uploadCategory, mime)));
    PostArgs<ApiResponse<QString>> args;
    args.decoder = [](const Json *body) { return StringModelFactory::fromJson(body); };
    auto sending = m_http->postMultipart<ApiResponse<QString>>(uploadPath, std::move(form), std::move(args));
    co_return co_await std::move(sending);
}
