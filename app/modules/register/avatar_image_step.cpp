/*
 * Carries out the avatar steps as coroutines: choose a picture, shrink it, send it. Choosing and
 * sending first look for an installed replacement function and otherwise use the app's own dialog
 * and upload service. The replacements live in process-wide slots, so installing one affects every
 * later call. An absent result means that a step gave nothing usable.
 */
#include "modules/register/avatar_image_step.h"

#include "utils/image_picker.h"

#include "base/image_utils.h"
#include "global/upload/file_upload_utils.h"
#include "global/upload/picked_file.h"
#include "utils/file_utils.h"

#include "framework/app_paths.h"
#include "framework/app_window.h"
#include "framework/navigator.h"
#include "utils/log_utils.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QUuid>
#include <QtConcurrent>

namespace {

AvatarImageStep::Picker &avatarImageStepPickerSlot()
{
    // A local static is created on first use, so a picker can be installed at any point of
    // start-up without depending on initialisation order.
    static AvatarImageStep::Picker picker;
    return picker;
}

AvatarImageStep::Uploader &uploaderSlot()
{
    static AvatarImageStep::Uploader uploader;
    return uploader;
}


} // namespace

void AvatarImageStep::setPicker(Picker picker)
{
    avatarImageStepPickerSlot() = std::move(picker);
}

void AvatarImageStep::setUploader(Uploader uploader)
{
    uploaderSlot() = std::move(uploader);
}

QCoro::Task<std::optional<QString>> AvatarImageStep::pick()
{
    if (const Picker &picker = avatarImageStepPickerSlot()) {
        auto picked = co_await picker();
        co_return picked;
    }
    auto picked = co_await ImagePicker::pickWithDialog(QStringLiteral("选择图片"));
    co_return picked;
}

QCoro::Task<std::optional<QString>> AvatarImageStep::compress(QString source)
{
    // Throws for a file that is neither a picture nor a video; the registration logs it.
    const QString target = FileUtils::getCompressFilePath(source);
    // The target path is only handed on when compressImg reports success; otherwise the caller has
    // to decide whether the original will do.
    const bool smaller = co_await ImageUtils::compressImg(source, target);
    if (!smaller)
        co_return std::nullopt;
    co_return target;
}

// The two paths may differ: file is what gets sent, possibly the shrunken copy, while picked
// supplies the original path and name.
QCoro::Task<std::optional<QString>> AvatarImageStep::upload(QString file, QString picked)
{
    if (const Uploader &uploader = uploaderSlot()) {
        auto url = co_await uploader(file, picked);
        co_return url;
    }
    PickedFile pickedFile;
    pickedFile.path = picked;
    pickedFile.name = QFileInfo(picked).fileName();
    const ImgUrlBean result = co_await FileUploadUtils::uploadFile(file, pickedFile);
    // Success alone is not enough: the answer must also carry a non-empty storage URL, or the
    // result is none.
    if (result.isSuccess() && result.storage && result.storage->backendStorageUrl &&
        !result.storage->backendStorageUrl->isEmpty())
        co_return *result.storage->backendStorageUrl;
    co_return std::nullopt;
}
