/*
 * Loads pictures from the network or from local files and hands them back decoded, with failures
 * as error texts. A network load passes through the memory cache, the table of downloads under
 * way, then `fetchWithRetries` and `fetchOnce`, where Qt's network manager consults the disk
 * cache. Decoding runs on the thread pool, while the caches and the table are used by the
 * coroutines without a lock, so loads have to start on the loader's own thread. Memory cache and
 * table share one key, the address as text.
 */
#include "global/services/network_image_cache.h"

#include "base/reply_finished.h"
#include "framework/app_paths.h"
#include "framework/clock.h"
#include "framework/worker.h"
#include "utils/app_utils.h"
#include "utils/log_utils.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent>

#include <QCoroFuture>

namespace {

const QString kNetworkImageCacheTag = QStringLiteral("NetworkImageCache");
constexpr qint64 kDiskCacheBytes = 100LL * 1024 * 1024;
// Pictures served without an expiry stay usable this long, as a picture cache should.
constexpr qint64 kDefaultFreshSecs = 7LL * 24 * 3600;

// An empty function means that no resolver is installed, so setting an empty one brings back the
// default.
std::function<QString(const QString &)> &hostResolver()
{
    static std::function<QString(const QString &)> resolver;
    return resolver;
}

QImage decodeReader(QImageReader &reader)
{
    // Must be set before `read()`, which then applies the orientation stored in the picture.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Premultiplied ARGB is the format Qt's raster painter blends fastest. Converting here puts
    // the cost on the decoding thread; pictures without alpha keep their format.
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QImage decodeBytes(const QByteArray &bytes)
{
    // Declared before the reader, which keeps a pointer to it, so that it is destroyed after the
    // reader.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decodeReader(reader);
}

QImage decodeFile(const QString &path)
{
    QImageReader reader(path);
    return decodeReader(reader);
}

} // namespace

// Memory costs are counted in KiB, so 64 * 1024 allows 64 MiB of decoded pixels.
NetworkImageCache::NetworkImageCache(QObject *parent) : QObject(parent), m_memory(64 * 1024)
{
    m_manager = new QNetworkAccessManager(this);
    m_disk = new QNetworkDiskCache(this);
    m_disk->setCacheDirectory(QDir(fw::AppPaths::tempDir()).filePath(QStringLiteral("image_cache")));
    m_disk->setMaximumCacheSize(kDiskCacheBytes);
    m_manager->setCache(m_disk);
}

namespace {
QPointer<NetworkImageCache> &sharedCache()
{
    // The pointer clears itself when the loader is deleted, by `releaseInstance` or by the
    // application object, so `instance()` builds a new one instead of returning a dangling
    // reference.
    static QPointer<NetworkImageCache> shared;
    return shared;
}
} // namespace

NetworkImageCache &NetworkImageCache::instance()
{
    QPointer<NetworkImageCache> &shared = sharedCache();
    if (!shared)
        shared = new NetworkImageCache(QCoreApplication::instance());
    return *shared;
}

void NetworkImageCache::releaseInstance()
{
    delete sharedCache().data();
}

QString NetworkImageCache::resolveUrl(const QString &address)
{
    if (hostResolver())
        return hostResolver()(address);
    return AppUtils::appendHost(address);
}

void NetworkImageCache::setHostResolver(std::function<QString(const QString &)> resolver)
{
    hostResolver() = std::move(resolver);
}

// Downloads under way are not stopped; their pictures enter the memory cache when they finish.
void NetworkImageCache::clearAll()
{
    m_memory.clear();
    m_disk->clear();
}

QCoro::Task<ImageLoadResult> NetworkImageCache::load(QUrl url)
{
    const QString key = url.toString();
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return ImageLoadResult{{}, QStringLiteral("无效的图片地址: ") + key};
    // The cache owns the object and may delete it at a later insert, so it is copied out at once.
    // The copy shares the pixels.
    if (const QImage *hit = m_memory.object(key))
        co_return ImageLoadResult{*hit, {}};

    // A second request for an address already on its way waits for the first download.
    if (m_inFlight.contains(key)) {
        auto waiting = fw::Completion<ImageLoadResult>::wait(m_inFlight.value(key));
        co_return co_await waiting;
    }
    fw::Completion<ImageLoadResult> done;
    // Registered before the first suspension, so no other load of this address can slip in between
    // the check and the entry. From here on `done` must be completed, or the waiters would hang.
    m_inFlight.insert(key, done);
    auto fetching = fetchWithRetries(url);
    ImageLoadResult result = co_await fetching;
    // The entry goes and the picture is stored before `done` is completed. A waiter that asks
    // again as soon as it resumes then finds the picture in memory, or starts a new download after
    // a failure.
    m_inFlight.remove(key);
    if (result.ok()) {
        // A 1000 × 800 picture at 4 bytes a pixel costs 3,200,000 / 1024 = 3125. The minimum of 1
        // keeps tiny pictures from counting as free.
        const qint64 cost = std::max<qint64>(1, result.image.sizeInBytes() / 1024);
        if (cost < m_memory.maxCost())
            m_memory.insert(key, new QImage(result.image), int(cost));
    }
    done.complete(result);
    co_return result;
}

QCoro::Task<ImageLoadResult> NetworkImageCache::fetchWithRetries(QUrl url)
{
    ImageLoadResult last;
    // One first try plus `maxRetries` makes up to 4 attempts, with 3 pauses between them.
    for (int attempt = 0; attempt <= maxRetries; ++attempt) {
        if (attempt > 0)
            co_await fw::Clock::instance().sleep(retryDelayMs);
        auto once = fetchOnce(url);
        Attempt outcome;
        try {
            outcome = co_await once;
        } catch (...) {
            // An unexpected exception becomes a failure worth retrying, which keeps the promise
            // that loads do not throw.
            outcome = Attempt{{{}, QStringLiteral("图片下载异常")}, true};
        }
        if (outcome.result.ok())
            co_return outcome.result;
        last = outcome.result;
        LogUtils::printLog(kNetworkImageCacheTag,
            QStringLiteral("图片下载失败(第%1次): %2 %3").arg(attempt + 1).arg(url.toString(), last.error),
            QStringLiteral("ImageLoad"));
        if (!outcome.retryable)
            break;
    }
    co_return last;
}

QCoro::Task<NetworkImageCache::Attempt> NetworkImageCache::fetchOnce(QUrl url)
{
    QNetworkRequest request(url);
    // A cached copy is used without asking the server as long as it has not expired, which is why
    // `fetchOnce` adds an expiry date below.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(m_attemptTimeoutMs);
    QNetworkReply *reply = m_manager->get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // `total` is -1 when the server states no length, so the bytes received are checked as
        // well.
        if (received > maxBodyBytes || total > maxBodyBytes) {
            // Set before `abort()`, which can finish the reply at once. The mark tells this abort
            // from one by the transfer time-out.
            reply->setProperty("zorvikTooLarge", true);
            reply->abort();
        }
    });
    co_await replyFinished(reply);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
    const bool tooLarge = reply->property("zorvikTooLarge").toBool();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const QByteArray bytes = error == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();

    // Tested before the general error, because the abort sets one too. A retry would meet the same
    // oversized body, so none is made.
    if (tooLarge)
        co_return Attempt{{{}, QStringLiteral("图片过大")}, false};
    if (error != QNetworkReply::NoError)
        co_return Attempt{{{}, status > 0 ? QStringLiteral("HTTP %1").arg(status) : errorText}, true};
    if (status < 200 || status >= 300)
        co_return Attempt{{{}, QStringLiteral("HTTP %1").arg(status)}, true};

    auto decoding = decode(bytes);
    ImageLoadResult result = co_await decoding;
    if (!result.ok()) {
        // Never keep bytes that are not a picture: the next load asks the server again.
        m_disk->remove(url);
        co_return Attempt{result, false};
    }
    // Pictures read from the cache do not have their date renewed, so one stored on day 0 expires
    // after day 7 however often it is shown. An expiry date already in the entry is kept.
    if (!fromCache) {
        QNetworkCacheMetaData meta = m_disk->metaData(url);
        if (meta.isValid() && !meta.expirationDate().isValid()) {
            meta.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(kDefaultFreshSecs));
            m_disk->updateMetaData(meta);
        }
    }
    co_return Attempt{result, false};
}

QCoro::Task<ImageLoadResult> NetworkImageCache::decode(QByteArray bytes)
{
    if (bytes.isEmpty())
        co_return ImageLoadResult{{}, QStringLiteral("图片内容为空")};
    // Static and given its own handle on the bytes, the work depends on neither the reply nor the
    // loader.
    QFuture<QImage> future = QtConcurrent::run(decodeBytes, bytes);
    QImage image = co_await fw::afterWork(std::move(future));
    if (image.isNull())
        co_return ImageLoadResult{{}, QStringLiteral("无法解码图片")};
    co_return ImageLoadResult{image, {}};
}

// Bypasses the memory cache and the download table, so repeated calls for one path decode it
// again.
QCoro::Task<ImageLoadResult> NetworkImageCache::loadFile(QString path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        co_return ImageLoadResult{{}, QStringLiteral("图片文件不存在: ") + path};
    QFuture<QImage> future = QtConcurrent::run(decodeFile, path);
    QImage image = co_await fw::afterWork(std::move(future));
    if (image.isNull())
        co_return ImageLoadResult{{}, QStringLiteral("无法解码图片: ") + path};
    co_return ImageLoadResult{image, {}};
}
