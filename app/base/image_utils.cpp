/*
 * Shrinks a picture into a second file and fetches a picture's bytes over HTTP, as two coroutines
 * that report a failure and give false or nullopt. Compression measures the source, derives a
 * width, lets a pool thread decode, scale and encode, then resumes to compare the two file sizes.
 * The download cuts the address into origin, path and query for the HTTP client. The two paths
 * share no state: compression reports to the log, the download to stderr.
 */
#include "base/image_utils.h"

#include "base/http_utils.h"
#include "base/model/api_response.h"
#include "config/api.h"
#include "framework/async.h"
#include "framework/worker.h"
#include "utils/asset_utils.h"
#include "utils/log_utils.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUrl>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <stdexcept>

namespace {

const QString kImageUtilsTag = QStringLiteral("compressImg");

// Binary megabytes with two decimals: 1572864 bytes read "1.50".
QString mib(qint64 bytes)
{
    return QString::number(double(bytes) / 1048576.0, 'f', 2);
}

// The steps of one compression follow each other within the logger's 250 ms per-key window:
// each kind of line has its own secondary tag so that none of them is throttled away.

/// Decodes, scales and encodes on a worker thread; false when the copy could not be written.
bool writeScaledCopy(const QString &source, const QString &target, int width)
{
    QImageReader reader(source);
    // Must be set before read(): it turns the pixels as the stored orientation asks, so the width
    // compared below is that of the upright picture.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return false;
    // Pictures are not enlarged. The height follows the ratio: 1440x1080 at width 720 becomes
    // 720x540.
    if (image.width() > width)
        image = image.scaledToWidth(width, Qt::SmoothTransformation);
    const bool png = target.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    // JPEG stores no alpha channel, so it is dropped before encoding; a PNG target keeps it.
    if (!png && image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);
    // The format is named because QImage would otherwise guess it from the suffix. The quality of
    // -1 leaves PNG at Qt's default.
    return image.save(target, png ? "PNG" : "JPEG", png ? -1 : ImageUtils::jpegQuality);
}

/// Writes straight to stderr: this is console output, not a log entry.
void console(const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

// Gives bytes for status 200 with data; another answer is printed and gives nullopt. Exceptions of
// the request pass through to getImageUint8ListFromUrl, which catches them.
QCoro::Task<std::optional<QByteArray>> directDownload(QString url)
{
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        url = Api::defaultBaseUrl() + url;
    const QUrl parsed(url);
    // port() is -1 when the address writes none, and the origin then carries none either; a
    // written 8443 is appended as ":8443".
    QString origin = parsed.scheme() + QStringLiteral("://") + parsed.host();
    if (parsed.port() != -1)
        origin += QLatin1Char(':') + QString::number(parsed.port());
    const QString path = parsed.path().isEmpty() ? QStringLiteral("/") : parsed.path();
    QueryParams query;
    for (const auto &item : QUrlQuery(parsed).queryItems(QUrl::FullyDecoded))
        query.append(item);
    RequestOptions options;
    options.baseUrl = origin;
    options.onlyWriteLogging = false;
    auto fetching = HttpUtils::instance().getBytes(path, options, query, ImageUtils::downloadLimitMs);
    const HttpResponse<QByteArray> response = co_await std::move(fetching);
    if (response.statusCode == 200 && response.data)
        co_return *response.data;
    console(QStringLiteral("直接下载图片失败，状态码：")
        + (response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null")));
    co_return std::nullopt;
}

} // namespace

// The fraction is cut off, not rounded: 719.6 gives 719, while 720 and 1080 both give 720.
int ImageUtils::targetWidth(double sourceWidth)
{
    return sourceWidth < maxCompressWidth ? int(sourceWidth) : maxCompressWidth;
}

// The paths are taken by value so that the coroutine owns them across its suspensions.
QCoro::Task<bool> ImageUtils::compressImg(QString sourcePath, QString targetPath)
{
    // Keeps the exception alive past the catch block, so that the logging runs after the handler
    // has ended.
    std::exception_ptr failure;
    try {
        auto measuring = AssetUtils::getImageSizeFromPath(sourcePath);
        const std::optional<QSizeF> size = co_await std::move(measuring);
        // Thrown rather than returned, so that an unreadable source is logged by the handler path
        // below.
        if (!size)
            throw std::runtime_error("无法解码图片: " + sourcePath.toStdString());
        const int width = targetWidth(size->width());
        LogUtils::printLog(kImageUtilsTag,
            QStringLiteral("开始压缩图片: ") + sourcePath + QStringLiteral(", 原始尺寸: ")
                + QString::number(int(size->width())) + QLatin1Char('x') + QString::number(int(size->height()))
                + QStringLiteral(", 目标宽度: ") + QString::number(width),
            QStringLiteral("start"));
        // QtConcurrent::run copies its arguments, so the worker holds its own strings.
        auto writing = QtConcurrent::run(writeScaledCopy, sourcePath, targetPath, width);
        const bool written = co_await fw::afterWork(std::move(writing));
        if (!written) {
            LogUtils::printLog(kImageUtilsTag, QStringLiteral("压缩失败：返回 null"), QStringLiteral("failed"));
            co_return false;
        }
        // Built after the write has finished, since QFileInfo caches what it reads about a file.
        const QFileInfo copy(targetPath);
        if (!copy.exists()) {
            LogUtils::printLog(kImageUtilsTag, QStringLiteral("压缩失败：压缩文件不存在"), QStringLiteral("failed"));
            co_return false;
        }
        const qint64 before = QFileInfo(sourcePath).size();
        const qint64 after = copy.size();
        LogUtils::printLog(kImageUtilsTag,
            QStringLiteral("压缩完成: ") + mib(before) + QStringLiteral("MB -> ") + mib(after) + QStringLiteral("MB"),
            QStringLiteral("done"));
        // An equal size counts as no gain and goes on to the removal.
        if (after < before)
            co_return true;
        LogUtils::printLog(kImageUtilsTag, QStringLiteral("压缩后文件更大，建议使用原图"), QStringLiteral("larger"));
        QFile::remove(targetPath);
        co_return false;
    } catch (...) {
        failure = std::current_exception();
    }
    LogUtils::printErrorStack(QStringLiteral("图片压缩异常: ") + fw::describeException(failure),
        envelopelog::stackOf(failure), kImageUtilsTag);
    co_return false;
}

// Awaiting inside the try brings exceptions of the download here. A bad status was already printed
// by directDownload, so its nullopt passes on without a second message.
QCoro::Task<std::optional<QByteArray>> ImageUtils::getImageUint8ListFromUrl(QString url)
{
    // The desktop build has no cached byte loader of its own: the direct download serves it.
    try {
        auto downloading = directDownload(url);
        co_return co_await std::move(downloading);
    } catch (...) {
        console(QStringLiteral("获取图片Uint8List失败：") + fw::describeException(std::current_exception()));
    }
    co_return std::nullopt;
}
