/*
 * Keeps synthesised speech as files in one folder and answers by key whether a recording is there,
 * fetching it when it is not. A map from key to path, filled from the folder on first use, is
 * asked before the disk. A miss goes through a table of running downloads, so callers with the
 * same key share one fetch, and then through pacing that limits how many fetches start per window.
 * Whatever the downloader returns is checked as audio before it enters the map. Coroutines that
 * can be suspended while the cache is destroyed hold a QPointer to it and test that before
 * touching members again.
 */
#include "global/services/tts/tts_cache_manager.h"

#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/first_frame.h"
#include "framework/worker.h"
#include "utils/log_utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent>
#include <QtEndian>

#include <QCoroFuture>

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

const QString kTtsCacheManagerTag = QStringLiteral("TtsCacheManager");
// Bytes read from the start of a file for judging it. The WAV check sees no more than this, so the
// header of the "data" chunk has to lie within it.
constexpr qint64 kHeadBytes = 4096;

void ttsCacheManagerLog(const QString &message)
{
    LogUtils::printLog(kTtsCacheManagerTag, message);
}

/// Keys double as file names: only plain names may reach the disk.
bool isSafeKey(const QString &key)
{
    // With '.' and '/' outside the set, a key such as "../x" cannot lead out of the cache folder.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    return safe.match(key).hasMatch();
}

// Matches the form generateCacheKey produces: an MD5 digest as 32 lower-case hex digits. It is
// stricter than isSafeKey, which also lets other plain names through.
bool isCacheKeyName(const QString &name)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    return hex.match(name).hasMatch();
}

/// Writes next to `path` and renames over it, so a reader never sees half a file. Empty on
/// success, else the error.
QString writeAtomically(const QString &path, const QByteArray &bytes)
{
    const QString part = path + QStringLiteral(".part");
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    // The flush brings buffered write errors, such as a full disk, to light before the rename, so
    // a short file does not take the final name.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Read before close(), which resets the error string.
        const QString error = file.errorString();
        file.close();
        QFile::remove(part);
        return error;
    }
    file.close();
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        return QStringLiteral("rename failed");
    }
    return {};
}

// The caller must make sure that four bytes exist from `at`; nothing is checked here.
quint32 ttsCacheManagerLe32(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(b.constData() + at));
}

/// Whether a RIFF/WAVE file holds all the data its header announces.
bool wavIsComplete(const QByteArray &head, qint64 fileSize)
{
    // Chunks start after the 12 bytes of "RIFF", the size and "WAVE". With a 16-byte "fmt " chunk
    // the walk goes from 12 to 12 + 8 + 16 = 36; a "data" chunk there announcing 1000 bytes needs
    // a file of at least 36 + 8 + 1000 = 1044 bytes.
    qint64 at = 12;
    while (at + 8 <= head.size()) {
        // Held in 64 bits so that adding a size near the 32-bit limit to the offset cannot wrap. A
        // "data" size of 0xffffffff means the length was unknown when the header was written, and
        // is accepted without comparison.
        const qint64 size = ttsCacheManagerLe32(head, at + 4);
        if (head.mid(at, 4) == "data")
            return size == 0xffffffffLL || at + 8 + size <= fileSize;
        // Chunks are padded to an even length, and the padding byte is not counted in the size: a
        // 5-byte chunk takes 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return false;
}

} // namespace

TtsCacheManager::TtsCacheManager(QObject *parent) : QObject(parent) {}

TtsCacheManager::~TtsCacheManager()
{
    // Callers suspended on a download must not outlive the cache unresumed.
    for (auto it = m_downloads.begin(); it != m_downloads.end(); ++it)
        it.value().complete(std::nullopt);
}

TtsCacheManager &TtsCacheManager::to()
{
    return fw::Container::instance().find<TtsCacheManager>();
}

// Every part that changes the sound goes into the hash, joined by ':', so another voice or rate
// gives another file. Changing the order, the separator or the number format changes the keys and
// leaves recordings already on disk unfound.
QString TtsCacheManager::generateCacheKey(const QString &text, const QString &language, const QString &voice,
                                          double rate)
{
    // The shortest form drops the fraction of whole numbers, so ".0" is put back: 1 becomes "1.0",
    // while 1.5 stays "1.5". Text with an exponent is left alone, and the test for 'n' does the
    // same for "nan" and "inf".
    QString rateText = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    if (!rateText.contains(QLatin1Char('.')) && !rateText.contains(QLatin1Char('e')) &&
        !rateText.contains(QLatin1Char('n')))
        rateText += QStringLiteral(".0");
    const QString joined = QStringList{text, language, voice, rateText, QStringLiteral("1.0"), QStringLiteral("1.0")}
                               .join(QLatin1Char(':'));
    return QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Judges by signature alone and needs at least four bytes, so an HTML or JSON error body is
// refused whatever its file name says.
bool TtsCacheManager::looksLikeAudio(const QByteArray &head)
{
    if (head.size() < 4)
        return false;
    if (head.startsWith("RIFF"))
        return head.size() >= 12 && head.mid(8, 4) == "WAVE";
    if (head.startsWith("ID3") || head.startsWith("OggS") || head.startsWith("fLaC"))
        return true;
    if (head.size() >= 8 && head.mid(4, 4) == "ftyp")
        return true;
    // MPEG audio frame sync (MP3, and AAC in ADTS): eleven set bits, a valid layer/bitrate.
    const auto b = reinterpret_cast<const uchar *>(head.constData());
    if (b[0] != 0xff || (b[1] & 0xe0) != 0xe0)
        return false;
    const int layer = (b[1] >> 1) & 3;
    // ADTS has twelve sync bits and layer 0; the mask ignores the version and checksum bits, so
    // both 0xf1 and 0xf9 pass.
    if (layer == 0)
        return (b[1] & 0xf6) == 0xf0; // ADTS
    const int version = (b[1] >> 3) & 3;
    // Version 1 is reserved and bitrate index 15 is invalid. For the bytes ff fb 90 the layer is
    // 1, the version 3 and the bitrate index 9, so they pass as MP3.
    return version != 1 && ((b[2] >> 4) & 0xf) != 0xf;
}

// Adds a check for cut-off files to the signature test, but only for WAV and for files opening
// with an ID3 tag. Other formats pass on their signature, since their first bytes are not read for
// a total length here.
bool TtsCacheManager::isUsableAudioFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const QByteArray head = file.read(kHeadBytes);
    if (size <= 0 || !looksLikeAudio(head))
        return false;
    if (head.startsWith("RIFF"))
        return wavIsComplete(head, size);
    if (head.startsWith("ID3") && head.size() >= 10) {
        const auto b = reinterpret_cast<const uchar *>(head.constData());
        // The tag size is stored with seven bits per byte and excludes the 10-byte header. Size
        // bytes 00 00 02 01 give 2 * 128 + 1 = 257, so the tag ends at 267 and the file must be
        // longer than that.
        const qint64 tag = 10 + ((qint64(b[6] & 0x7f) << 21) | (qint64(b[7] & 0x7f) << 14) |
                                 (qint64(b[8] & 0x7f) << 7) | (b[9] & 0x7f));
        // A tag that runs to (or past) the end leaves no audio: the file was cut off.
        return tag < size;
    }
    return true;
}

void TtsCacheManager::onInit()
{
    // Reading the folder opens every recording in it, and nothing speaks before the first frame:
    // it waits for the frame, unless a lookup comes first.
    fw::FirstFrame::after(this, [this] { _readFolderOnce(); });
}

// QCoro tasks start at once and _initCacheDirectory never suspends, so the folder has been read by
// the time this returns and callers can look in m_files straight away.
void TtsCacheManager::_readFolderOnce()
{
    if (!m_folderRead)
        fw::fireAndForget(_initCacheDirectory(), QStringLiteral("TtsCacheManager._initCacheDirectory"));
}

QCoro::Task<> TtsCacheManager::_initCacheDirectory()
{
    // Set before the work, so a failed attempt is not repeated by each lookup;
    // _ensureCacheDirectoryExists tries again when a file is to be written.
    m_folderRead = true;
    try {
        const QString path = fw::AppPaths::documentsDir() + QStringLiteral("/tts_cache");
        // Stored before the folder is known to exist. After a failed creation the path is
        // therefore still set, and later code has to test the folder itself.
        m_cacheDir = path;
        if (!QFileInfo(path).isDir()) {
            ttsCacheManagerLog(QStringLiteral("缓存目录不存在，创建: ") + path);
            QDir().mkpath(path);
            if (!QFileInfo(path).isDir()) {
                ttsCacheManagerLog(QStringLiteral(" [严重] 缓存目录创建失败: ") + path);
                throw std::runtime_error("无法创建缓存目录");
            }
        }
        ttsCacheManagerLog(QStringLiteral(" 缓存目录就绪: ") + path);
        _restoreCacheFromDisk();
    } catch (...) {
        const QString error = fw::describeException(std::current_exception());
        ttsCacheManagerLog(QStringLiteral("缓存目录初始化失败: ") + error);
        LogUtils::printErrorStack(QStringLiteral("缓存目录初始化失败: ") + error, QString(),
                                  QStringLiteral("TtsCacheManager._initCacheDirectory"));
    }
    co_return;
}

void TtsCacheManager::_restoreCacheFromDisk()
{
    try {
        if (!m_cacheDir || !QFileInfo(*m_cacheDir).isDir())
            return;
        const QDir dir(*m_cacheDir);
        // Leftovers of writes that never finished.
        for (const QString &part : dir.entryList({QStringLiteral("*.part")}, QDir::Files))
            QFile::remove(dir.filePath(part));
        int restored = 0;
        int skipped = 0;
        for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.mp3")}, QDir::Files)) {
            // Drops ".mp3"; a remaining name that is not 32 characters long cannot be a generated
            // key and is passed over.
            const QString key = info.fileName().chopped(4);
            if (key.size() != 32)
                continue;
            if (!isUsableAudioFile(info.absoluteFilePath())) {
                ++skipped;
                continue;
            }
            m_files.insert(key, info.absoluteFilePath());
            ++restored;
        }
        if (skipped > 0)
            ttsCacheManagerLog(QStringLiteral("跳过不完整的缓存文件: %1 个").arg(skipped));
        if (restored > 0)
            ttsCacheManagerLog(QStringLiteral("从磁盘恢复缓存: %1 个文件").arg(restored));
    } catch (const std::exception &e) {
        ttsCacheManagerLog(QStringLiteral("恢复磁盘缓存失败: ") + QString::fromUtf8(e.what()));
    }
}

// Empty while the folder path is unknown, so callers make sure m_cacheDir is set first.
QString TtsCacheManager::filePathFor(const QString &key, const QString &extension) const
{
    if (!m_cacheDir)
        return {};
    return *m_cacheDir + QLatin1Char('/') + key + QLatin1Char('.') + extension;
}

// A true result guarantees an entry in m_files, which getOrDownloadAudio relies on to fetch the
// path. Entries already in the map are only tested for existence and size; a file found by probing
// the disk gets the full audio check before it is added.
QCoro::Task<bool> TtsCacheManager::isCached(QString key)
{
    _readFolderOnce();
    const auto it = m_files.constFind(key);
    if (it != m_files.constEnd()) {
        const QFileInfo info(it.value());
        if (info.exists() && info.size() > 0)
            co_return true;
        // The file vanished or is empty, so the entry is dropped and the disk probe below decides
        // afresh.
        m_files.remove(key);
    }
    // Only names a cache key can have are probed: any other file is not ours to hand out.
    if (m_cacheDir && isCacheKeyName(key)) {
        const QString path = filePathFor(key);
        if (QFileInfo::exists(path) && isUsableAudioFile(path)) {
            m_files.insert(key, path);
            co_return true;
        }
    }
    co_return false;
}

// Consults the map but does not probe the folder for an unlisted file, as isCached does. An entry
// whose file is gone or empty is removed on the way.
QCoro::Task<std::optional<QString>> TtsCacheManager::getAudioFromCache(QString key)
{
    _readFolderOnce();
    const auto it = m_files.constFind(key);
    if (it == m_files.constEnd())
        co_return std::nullopt;
    const QString path = it.value();
    const QFileInfo info(path);
    if (info.exists() && info.size() > 0) {
        ttsCacheManagerLog(QStringLiteral("使用缓存音频: ") + path);
        co_return path;
    }
    m_files.remove(key);
    co_return std::nullopt;
}

// Removes the entry only if it still belongs to this download. After cancelAllDownloadingTasks a
// new download may have registered under the same key, and the old one finishing late must not
// remove it.
void TtsCacheManager::finishDownload(const QString &key, const SharedCompletion<std::optional<QString>> &completion)
{
    const auto it = m_downloads.constFind(key);
    if (it != m_downloads.constEnd() && it.value().sameAs(completion))
        m_downloads.remove(key);
}

QCoro::Task<std::optional<QString>> TtsCacheManager::getOrDownloadAudio(QString key, Downloader downloader)
{
    fw::Clock &clock = fw::Clock::instance();
    const qint64 startedAt = clock.nowMs();
    // The cache may be destroyed during any co_await below, so `self` is tested after each one
    // before members are used.
    QPointer<TtsCacheManager> self(this);

    const bool cached = co_await isCached(key);
    if (!self)
        co_return std::nullopt;
    if (cached) {
        const QString path = m_files.value(key);
        ttsCacheManagerLog(
            QStringLiteral("[性能追踪] 缓存命中 - 检查耗时: %1ms, 文件: %2").arg(clock.nowMs() - startedAt).arg(path));
        co_return path;
    }

    if (m_downloads.contains(key)) {
        ttsCacheManagerLog(QStringLiteral("[并发控制] 检测到正在下载的任务，等待完成 - cacheKey: ") + key);
        // A local copy, since the map entry may be removed while this caller waits.
        const SharedCompletion<std::optional<QString>> running = m_downloads.value(key);
        QCoro::Task<std::optional<QString>> joined = SharedCompletion<std::optional<QString>>::wait(running);
        const std::optional<QString> shared = co_await std::move(joined);
        co_return shared;
    }

    // Registered before the pacing wait: a second caller arriving during it joins this download.
    SharedCompletion<std::optional<QString>> completion;
    m_downloads.insert(key, completion);

    co_await _enforceRateLimit();
    if (!self) {
        completion.complete(std::nullopt);
        co_return std::nullopt;
    }

    ttsCacheManagerLog(
        QStringLiteral("[性能追踪] 缓存未命中 - 检查耗时: %1ms, 开始下载...").arg(clock.nowMs() - startedAt));
    const bool folderReady = co_await _ensureCacheDirectoryExists();
    if (!self) {
        completion.complete(std::nullopt);
        co_return std::nullopt;
    }
    if (!folderReady) {
        ttsCacheManagerLog(QStringLiteral("缓存目录不可用，下载失败"));
        completion.complete(std::nullopt);
        finishDownload(key, completion);
        co_return std::nullopt;
    }

    const qint64 downloadStart = clock.nowMs();
    std::optional<QString> result;
    std::exception_ptr error;
    try {
        QCoro::Task<std::optional<QString>> task = downloader();
        result = co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    // With the cache gone there is no map to update: joined callers are released empty-handed,
    // while the first caller still gets the downloader's own result or exception.
    if (!self) {
        completion.complete(std::nullopt);
        if (error)
            std::rethrow_exception(error);
        co_return result;
    }
    if (error) {
        ttsCacheManagerLog(QStringLiteral("[并发控制] 下载异常: ") + fw::describeException(error));
        // Joined callers receive the same exception that the first caller gets from the rethrow
        // below.
        completion.fail(error);
        finishDownload(key, completion);
        std::rethrow_exception(error);
    }

    if (result && !isUsableAudioFile(*result)) {
        // An error page or a cut-off body must not be replayed from the cache for ever.
        ttsCacheManagerLog(QStringLiteral("下载结果不是有效音频，已丢弃: ") + *result);
        QFile::remove(*result);
        result.reset();
    }
    if (result) {
        // Entered before the completion is signalled, so callers woken by it already find the key
        // in the cache.
        m_files.insert(key, *result);
        ttsCacheManagerLog(QStringLiteral("[性能追踪] 下载完成 - 耗时: %1ms, 文件: %2")
                               .arg(clock.nowMs() - downloadStart)
                               .arg(*result));
    } else {
        ttsCacheManagerLog(QStringLiteral("[性能追踪] 下载失败 - 耗时: %1ms").arg(clock.nowMs() - downloadStart));
    }
    completion.complete(result);
    finishDownload(key, completion);
    co_return result;
}

// Takes the path on trust of the caller: the file is not examined until a lookup tests that it
// exists and is not empty.
QCoro::Task<> TtsCacheManager::cacheAudio(QString key, QString path)
{
    _readFolderOnce();
    m_files.insert(key, path);
    co_return;
}

// Writes the file and returns its path without entering it in m_files; that happens in
// getOrDownloadAudio or cacheAudio. The extension must pass the same name check as the key because
// it becomes part of the path too.
QCoro::Task<std::optional<QString>> TtsCacheManager::writeAudioFile(QString key, QByteArray bytes, QString extension)
{
    if (!isSafeKey(key) || !isSafeKey(extension)) {
        ttsCacheManagerLog(QStringLiteral("缓存键无效，不写入: ") + key);
        co_return std::nullopt;
    }
    if (!looksLikeAudio(bytes.left(kHeadBytes))) {
        ttsCacheManagerLog(QStringLiteral("数据不是音频，不写入缓存: %1 (%2 字节)").arg(key).arg(bytes.size()));
        co_return std::nullopt;
    }
    QPointer<TtsCacheManager> self(this);
    const bool folderReady = co_await _ensureCacheDirectoryExists();
    if (!self || !folderReady)
        co_return std::nullopt;
    const QString path = filePathFor(key, extension);
    // Runs on a pool thread with its own copies of path and bytes. After the wait no member is
    // used, which is why `self` needs no further test.
    QFuture<QString> write = QtConcurrent::run(writeAtomically, path, bytes);
    const QString writeError = co_await fw::afterWork(std::move(write));
    if (!writeError.isEmpty()) {
        ttsCacheManagerLog(QStringLiteral("写入缓存文件失败: %1: %2").arg(path, writeError));
        co_return std::nullopt;
    }
    co_return path;
}

QCoro::Task<bool> TtsCacheManager::_ensureCacheDirectoryExists()
{
    try {
        if (!m_cacheDir) {
            ttsCacheManagerLog(QStringLiteral(" 缓存目录未初始化，尝试重新初始化"));
            // Swallows its own errors, so success is read from m_cacheDir afterwards.
            co_await _initCacheDirectory();
            if (!m_cacheDir) {
                ttsCacheManagerLog(QStringLiteral("缓存目录初始化失败"));
                co_return false;
            }
        }
        const QString path = *m_cacheDir;
        // Also covers a folder deleted while the program runs: it is made again before the next
        // write.
        if (!QFileInfo(path).isDir()) {
            ttsCacheManagerLog(QStringLiteral(" 缓存目录不存在，重新创建: ") + path);
            QDir().mkpath(path);
            if (!QFileInfo(path).isDir()) {
                ttsCacheManagerLog(QStringLiteral("缓存目录创建失败: ") + path);
                co_return false;
            }
            ttsCacheManagerLog(QStringLiteral(" 缓存目录重新创建成功: ") + path);
        }
        co_return true;
    } catch (const std::exception &e) {
        ttsCacheManagerLog(QStringLiteral("确保缓存目录存在失败: ") + QString::fromUtf8(e.what()));
    }
    co_return false;
}

// Start times are appended in order, so the oldest is first and the loop can stop at the first one
// still inside the window.
void TtsCacheManager::dropOldStarts(qint64 nowMs)
{
    while (!m_startTimes.isEmpty() && nowMs - m_startTimes.first() > paceWindowMs)
        m_startTimes.removeFirst();
}

QCoro::Task<> TtsCacheManager::_enforceRateLimit()
{
    fw::Clock &clock = fw::Clock::instance();
    dropOldStarts(clock.nowMs());
    if (m_startTimes.size() >= maxStartsPerSecond) {
        // Time until the oldest start leaves the window: if it was 300 ms ago, the wait is
        // paceWindowMs - 300.
        const qint64 waitMs = paceWindowMs - (clock.nowMs() - m_startTimes.first());
        if (waitMs >= 1) {
            ttsCacheManagerLog(QStringLiteral("[速率限制] 请求过快，等待 %1ms（当前速率: %2/%3 请求/秒）")
                                   .arg(waitMs)
                                   .arg(m_startTimes.size())
                                   .arg(maxStartsPerSecond));
            QPointer<TtsCacheManager> self(this);
            co_await clock.sleep(waitMs);
            if (!self)
                co_return;
        }
        dropOldStarts(fw::Clock::instance().nowMs());
    }
    // The start is recorded after any wait, so the window counts when downloads really begin
    // rather than when they were asked for.
    m_startTimes.append(fw::Clock::instance().nowMs());
}

QCoro::Task<> TtsCacheManager::clearCache()
{
    // Makes sure the folder path is known, so clearing also works when nothing has been looked up
    // before.
    _readFolderOnce();
    try {
        if (m_cacheDir && QFileInfo(*m_cacheDir).isDir()) {
            QDir(*m_cacheDir).removeRecursively();
            // The empty folder is put back at once so that later writes find it.
            QDir().mkpath(*m_cacheDir);
        }
        m_files.clear();
        ttsCacheManagerLog(QStringLiteral("缓存清理完成"));
    } catch (const std::exception &e) {
        ttsCacheManagerLog(QStringLiteral("缓存清理失败: ") + QString::fromUtf8(e.what()));
    }
    co_return;
}

// Releases the callers that joined a download, with no result. The downloaders themselves are not
// stopped: each first caller still receives its own outcome, and a new request for the same key
// starts a fresh download.
void TtsCacheManager::cancelAllDownloadingTasks()
{
    const int count = int(m_downloads.size());
    for (auto it = m_downloads.begin(); it != m_downloads.end(); ++it)
        it.value().complete(std::nullopt);
    m_downloads.clear();
    ttsCacheManagerLog(QStringLiteral("取消所有正在进行的下载任务: %1 个任务").arg(count));
}
