#include "modules/register/avatar_image_step.h"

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

AvatarImageStep::Picker &pickerSlot()
{
    static AvatarImageStep::Picker picker;
    return picker;
}

AvatarImageStep::Uploader &uploaderSlot()
{
    static AvatarImageStep::Uploader uploader;
    return uploader;
}

QCoro::Task<std::optional<QString>> dialogPick()
{
    QPointer<QFileDialog> dialog = new QFileDialog(fw::AppWindow::current(), QStringLiteral("选择图片"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("图片 (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
    dialog->open();
    // open() returns at once: wait for the dialog's answer without a nested event loop.
    const std::optional<int> result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog || !result || *result != QDialog::Accepted)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

} // namespace

void AvatarImageStep::setPicker(Picker picker)
{
    pickerSlot() = std::move(picker);
}

void AvatarImageStep::setUploader(Uploader uploader)
{
    uploaderSlot() = std::move(uploader);
}

QCoro::Task<std::optional<QString>> AvatarImageStep::pick()
{
    if (const Picker &picker = pickerSlot()) {
        auto picked = co_await picker();
        co_return picked;
    }
    auto picked = co_await dialogPick();
    co_return picked;
}

std::optional<QString> AvatarImageStep::compressNow(const QString &source)
{
    QImageReader reader(source);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (image.width() > maxWidth)
        image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    const QString dir = fw::AppPaths::tempDir() + QStringLiteral("/compressImgDir");
    if (!QDir().mkpath(dir))
        return std::nullopt;
    const QString target = dir + QLatin1Char('/') + QFileInfo(source).completeBaseName() + QLatin1Char('_')
        + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".jpg");
    if (!image.convertToFormat(QImage::Format_RGB32).save(target, "JPEG", 85))
        return std::nullopt;
    if (QFileInfo(target).size() >= QFileInfo(source).size()) {
        QFile::remove(target);
        return std::nullopt;
    }
    return target;
}

QCoro::Task<std::optional<QString>> AvatarImageStep::compress(QString source)
{
    QFuture<std::optional<QString>> future = QtConcurrent::run([source] { return compressNow(source); });
    auto result = co_await future;
    co_return result;
}

QCoro::Task<std::optional<QString>> AvatarImageStep::upload(QString file, QString picked)
{
    if (const Uploader &uploader = uploaderSlot()) {
        auto url = co_await uploader(file, picked);
        co_return url;
    }
    LogUtils::printLog(QStringLiteral("Register"), QStringLiteral("没有可用的上传服务"), QStringLiteral("upload"),
                       LogLevel::warn);
    co_return std::nullopt;
}
