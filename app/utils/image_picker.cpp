/*
 * Obtains a file path from a dialog or an installed override, and turns a chosen picture into a
 * bounded JPEG in the temporary folder. pickImage and pickFile ask the override slot first and
 * fall back to pickWithDialog. pickBackgroundImage chains pickImage with fitAndEncode on a worker,
 * carries failures back as text and throws them again after the wait. Its caller then owns the
 * temporary file and can hand it to placePicked.
 */
#include "utils/image_picker.h"

#include "framework/app_paths.h"
#include "framework/app_window.h"
#include "framework/navigator.h"
#include "framework/worker.h"
#include "utils/shown_failure.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QSaveFile>
#include <QUuid>
#include <QtConcurrent>

#include <stdexcept>

namespace {

// The slot is a function-local static, so the reference that pickImage and pickFile hold stays
// valid while they are suspended.
ImagePicker::PickFn &overrideSlot()
{
    static ImagePicker::PickFn pick;
    return pick;
}

/// The reader's own reason is English and technical: the learner gets ours.
QString readFailure(QImageReader::ImageReaderError error)
{
    switch (error) {
    case QImageReader::FileNotFoundError:
        return QStringLiteral("图片文件不存在");
    case QImageReader::DeviceError:
        return QStringLiteral("无法打开图片文件");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("不支持的图片格式");
    case QImageReader::InvalidDataError:
        return QStringLiteral("图片已损坏");
    case QImageReader::UnknownError:
        break;
    }
    return QStringLiteral("图片无法解码");
}

// Result of one encoding: a non-empty error means failure, otherwise path names the finished JPEG.
struct Encoded {
    QString path;
    QString error;
};

// Turns exceptions into data, so the waiting coroutine needs only to look at error. ShownFailure
// is caught first to keep its specific text.
Encoded encodeOffThread(const QString &path)
{
    try {
        return { ImagePicker::fitAndEncode(path), {} };
    } catch (const ShownFailure &e) {
        return { {}, e.shown() };
    } catch (const std::exception &) {
        // Whatever else broke, the learner reads the app's words.
        return { {}, QStringLiteral("图片无法解码") };
    }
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
    // With the default bounds a 4000 × 3000 picture is read at 1440 × 1080; one that already fits
    // keeps its size.
    if (original.isValid() && (original.width() > bounds.width() || original.height() > bounds.height()))
        reader.setScaledSize(original.scaled(bounds, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        throw ShownFailure(QStringLiteral("无法读取图片: ") + readFailure(reader.error()));
    // A second pass is needed because the first works on the stored size, before rotation: a 4000
    // × 3000 photo marked as turned by 90° is read at 1440 × 1080, comes out as 1080 × 1440 and is
    // reduced here to 810 × 1080. It also covers formats whose size isn't known before decoding.
    if (image.width() > bounds.width() || image.height() > bounds.height())
        image = image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString target
        = QDir(fw::AppPaths::tempDir())
              .filePath(QStringLiteral("picked_%1.jpg").arg(QUuid::createUuid().toString(QUuid::Id128)));
    QDir().mkpath(QFileInfo(target).absolutePath());
    // A half-written file must not stay behind in the temporary folder.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || !image.convertToFormat(QImage::Format_RGB32).save(&file, "JPEG", quality)
        || !file.commit())
        throw ShownFailure(QStringLiteral("无法写入图片"));
    return target;
}

void ImagePicker::placePicked(const QString &picked, const QString &target)
{
    // Neither call overwrites an existing file, so the name in target has to be free beforehand.
    const bool placed = QFile::rename(picked, target) || QFile::copy(picked, target);
    // After a successful rename this finds nothing; after a copy or a failure it removes the
    // temporary file.
    QFile::remove(picked);
    if (!placed) {
        QFile::remove(target);
        throw ShownFailure(QStringLiteral("无法保存图片"));
    }
}

QCoro::Task<std::optional<QString>> ImagePicker::pickBackgroundImage()
{
    const std::optional<QString> picked = co_await pickImage();
    if (!picked || picked->isEmpty())
        co_return std::nullopt;
    // A camera picture decodes for seconds: never on the UI thread.
    const QString path = *picked;
    QFuture<Encoded> work = QtConcurrent::run(encodeOffThread, path);
    const Encoded encoded = co_await fw::afterWork(std::move(work));
    if (!encoded.error.isEmpty())
        throw ShownFailure(encoded.error);
    co_return encoded.path;
}

QCoro::Task<std::optional<QString>> ImagePicker::pickWithDialog(QString title, QString nameFilter)
{
    // Not deleted on close: the selection is read after `finished`, then the dialog goes.
    QPointer<QFileDialog> dialog = new QFileDialog(fw::AppWindow::current(), title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter);
    dialog->open();
    // open() returns at once: wait for the answer without a nested event loop.
    const std::optional<int> result = co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog may have been destroyed with its parent window during the wait; the QPointer is
    // then null.
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    // Deletion is deferred because the coroutine may be resumed from inside the dialog's own
    // finished signal.
    dialog->deleteLater();
    if (!result || *result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
