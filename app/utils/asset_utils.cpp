#include "utils/asset_utils.h"

#include "framework/worker.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace {

std::optional<QSizeF> measureFile(const QString &path)
{
    const QString source = path.startsWith(QLatin1String("assets/")) ? QStringLiteral(":/") + path : path;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return AssetUtils::getImageSizeFromBytes(file.readAll());
}

} // namespace

std::optional<QSizeF> AssetUtils::getImageSizeFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file: a 4000 x 3000 photo marked as turned by 90
    // degrees measures 3000 x 4000.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return QSizeF(image.width(), image.height());
}

QCoro::Task<std::optional<QSizeF>> AssetUtils::getImageSizeFromPath(QString path)
{
    auto measuring = QtConcurrent::run(measureFile, path);
    co_return co_await fw::afterWork(std::move(measuring));
}
