/*
 * Takes a picked image through three checks, existence, size and decoding, then uploads it and
 * turns the outcome into an `ImgUrlBean`. A check that fails shows its toast, logs the reason and
 * ends the coroutine before anything is sent. Exceptions are logged in the catch block and then
 * reach the shared failure return at the end.
 */
#include "global/upload/file_upload_utils.h"

#include "framework/async.h"
#include "global/upload/uploader.h"
#include "utils/asset_utils.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QFileInfo>

namespace {

const QString kFileUploadUtilsTag = QStringLiteral("FileUploadUtils");

ImgUrlBean refuse(const QString &error)
{
    LogUtils::printLog(kFileUploadUtilsTag, error, {}, LogLevel::warn);
    return ImgUrlBean::failure(error);
}

} // namespace

QString FileUploadUtils::sizeText(qint64 bytes)
{
    // 1048576 is the bytes in one MiB: 1310720 bytes give "1.25".
    return QString::number(double(bytes) / 1048576.0, 'f', 2);
}

QCoro::Task<ImgUrlBean> FileUploadUtils::uploadFile(QString filePath, PickedFile picked)
{
    try {
        const QFileInfo info(filePath);
        if (!info.isFile()) {
            ToastUtils::showError(QStringLiteral("上传失败"));
            co_return refuse(QStringLiteral("文件不存在: ") + filePath);
        }
        const qint64 bytes = info.size();
        // Compares the unrounded value: 3145727 bytes pass and 3145728 are refused, although
        // `sizeText` prints "3.00" for both.
        if (double(bytes) / 1048576.0 >= 3.0) {
            ToastUtils::showWarning(QStringLiteral("文件太大了"));
            co_return refuse(QStringLiteral("文件太大了: ") + sizeText(bytes) + QStringLiteral("MB"));
        }
        // Measured before sending: a file that is no picture must not become someone's avatar.
        auto measuring = AssetUtils::getImageSizeFromPath(filePath);
        const std::optional<QSizeF> size = co_await std::move(measuring);
        if (!size) {
            ToastUtils::showError(QStringLiteral("所选文件不是有效的图片"));
            co_return refuse(QStringLiteral("文件不是有效的图片: ") + filePath);
        }

        // Lives in the coroutine's frame, so it outlasts the awaited upload that uses it.
        Uploader uploader;
        auto uploading = uploader.uploadMobileFilesToBackEnd(filePath, picked);
        const UploaderResult result = co_await std::move(uploading);
        if (!result.success) {
            ToastUtils::showError(QStringLiteral("上传失败"));
            // Not sent through `refuse`: the uploader has already logged the reason.
            co_return ImgUrlBean::failure(QStringLiteral("上传失败"));
        }
        ImageStorageInfo storage;
        storage.backendStorageUrl = result.url;
        storage.width = size->width();
        storage.height = size->height();
        storage.fileSize = sizeText(bytes);
        co_return ImgUrlBean::success(storage);
    } catch (...) {
        LogUtils::printLog(kFileUploadUtilsTag,
            QStringLiteral("上传异常: ") + fw::describeException(std::current_exception()), {}, LogLevel::warn);
    }
    ToastUtils::showError(QStringLiteral("上传失败"));
    co_return ImgUrlBean::failure(QStringLiteral("上传失败"));
}
