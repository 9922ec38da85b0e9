#include "utils/image_picker.h"

#include "framework/app_paths.h"
#include "framework/app_window.h"
#include "framework/navigator.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QUuid>

#include <stdexcept>

namespace {

ImagePicker::PickFn &overrideSlot()
{
    static ImagePicker::PickFn pick;
    return pick;
}

} // namespace

void ImagePicker::setPickOverride(PickFn pick)
{
    overrideSlot() = std::move(pick);
}

QCoro::Task<std::optional<QString>> ImagePicker::pickImage()
{
    if (const PickFn &pick = overrideSlot()) {
        auto picked = co_await pick();
        co_return picked;
    }
    auto picked = co_await pickWithDialog();
    co_return picked;
}

QCoro::Task<std::optional<QString>> ImagePicker::pickFile(QString title, QString nameFilter)
{
    if (const PickFn &pick = overrideSlot()) {
        auto picked = co_await pick();
        co_return picked;
    }
    auto picked = co_await pickWithDialog(std::move(title), std::move(nameFilter));
    co_return picked;
}

QString ImagePicker::fitAndEncode(const QString &path, QSize bounds, int quality)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Decoding a huge picture only to shrink it would cost its full size in memory.
    const QSize original = reader.size();
    if (original.isValid() && (original.width() > bounds.width() || original.height() > bounds.height()))
        reader.setScaledSize(original.scaled(bounds, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(("无法读取图片: " + reader.errorString()).toStdString());
    if (image.width() > bounds.width() || image.height() > bounds.height())
        image = image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString target
        = QDir(fw::AppPaths::tempDir())
              .filePath(QStringLiteral("picked_%1.jpg").arg(QUuid::createUuid().toString(QUuid::Id128)));
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!image.convertToFormat(QImage::Format_RGB32).save(target, "JPEG", quality))
        throw std::runtime_error("无法写入图片");
    return target;
}

QCoro::Task<std::optional<QString>> ImagePicker::pickBackgroundImage()
{
    const std::optional<QString> picked = co_await pickImage();
    if (!picked || picked->isEmpty())
        co_return std::nullopt;
    co_return fitAndEncode(*picked);
}

QCoro::Task<std::optional<QString>> ImagePicker::pickWithDialog(QString title, QString nameFilter)
{
    QPointer<QFileDialog> dialog = new QFileDialog(fw::AppWindow::current(), title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter);
    dialog->open();
    // open() returns at once: wait for the answer without a nested event loop.
    const std::optional<int> result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog || !result || *result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().first();
}
