/*
 * Works out the name and type of an avatar, sends it through `UploadApi` and reduces the response
 * to a flag and a URL. The result starts as a failure and changes only for an accepted envelope,
 * so the error paths just log.
 */
#include "global/upload/uploader.h"

#include "framework/async.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"
#include "utils/mime_type_utils.h"

#include <QFileInfo>

QString Uploader::uploadFileName(const PickedFile &picked)
{
    // Only the part after the last point counts: for user id 42, "me.old.PNG" gives
    // "42_avatar.PNG" and "photo" gives "42_avatar".
    const QString suffix = QFileInfo(picked.fileName()).suffix();
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    return UserManager::instance().getUserid() + QStringLiteral("_avatar") + extension;
}

QString Uploader::mimeType(const QString &filePath, const PickedFile &picked)
{
    // An empty type counts as unknown, like a missing one.
    if (picked.mimeType && !picked.mimeType->isEmpty())
        return *picked.mimeType;
    return MimeTypeUtils::getMimeTypeByPath(filePath, QStringLiteral("application/octet-stream"));
}

QCoro::Task<UploaderResult> Uploader::uploadMobileFilesToBackEnd(QString filePath, PickedFile picked)
{
    UploaderResult result;
    try {
        const QString name = uploadFileName(picked);
        const QString mime = mimeType(filePath, picked);
        auto sending = m_api.uploadFileToServer(filePath, name, avatarCategory, mime);
        const HttpResponse<ApiResponse<QString>> response = co_await std::move(sending);
        if (response.data && response.data->isOk()) {
            result.success = true;
            result.url = response.data->data;
        } else {
            // The reason comes from the envelope when there is one, else from the HTTP status
            // message.
            LogUtils::printLog(QStringLiteral("Uploader"),
                QStringLiteral("上传失败: ")
                    + (response.data ? response.data->message.value_or(QString()) : response.statusMessage),
                {}, LogLevel::warn);
        }
    } catch (...) {
        LogUtils::printLog(QStringLiteral("Uploader"),
            QStringLiteral("上传异常: ") + fw::describeException(std::current_exception()), {}, LogLevel::warn);
    }
    co_return result;
}
