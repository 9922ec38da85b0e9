/*
 * Installs voice models and answers whether one is installed. downloadModel() is the entry: it
 * waits for initialisation, then reaches _fetchAndInstall(), directly for alternative voices and
 * through _ensureModelReady() for the others. That step clears the folder, downloads the archive,
 * unpacks it on a worker, loads the engine and writes the marker, in this order. The observables
 * downloading, extracting, currentKey and the two progress values report each stage to the views.
 * Inner steps throw on failure, and downloadModel() turns that into a logged false.
 */
#include "global/services/tts/sherpa_onnx_tts_service.h"

#include "base/http_utils.h"
#include "config/server_config.h"
#include "framework/async.h"
#include "framework/worker.h"
#include "global/services/tts/model_archive.h"
#include "global/services/tts/sherpa_onnx_internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStorageInfo>
#include <QUrl>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <stdexcept>

// The voice models: offered, downloaded with progress, unpacked on a worker thread and marked
// ready; a failed step leaves no half-installed model behind.

namespace {

// A voice counts as installed only when this file lies in its folder; the readiness checks look at
// nothing else there.
const QString kOkMarker = QStringLiteral(".ok");
const QString kArchiveFile = QStringLiteral("model.tar.bz2");
constexpr qint64 kDownloadTimeoutMs = 600000;

// Must list the alternative voices of modelKeys(). An unknown key takes the default branch of
// downloadModel() and fails there, because it has no folder.
bool isVariantKey(const QString &key)
{
    return key == QLatin1String("ru_ruslan") || key == QLatin1String("ru_dmitri") || key == QLatin1String("zh_alt");
}

} // namespace

// Depends on m_modelPaths, which _initService() fills: before that, and for an unknown key, the
// answer is false.
QCoro::Task<bool> SherpaOnnxTtsService::isModelReady(QString key)
{
    const QString dir = m_modelPaths.value(key);
    co_return !dir.isEmpty() && QFileInfo::exists(QDir(dir).filePath(kOkMarker));
}

// Gives true when the marker exists and false when it is missing and no download is allowed. It
// throws for an unknown key, a folder that cannot be made or a failed install. The folder is
// created even when the answer is false.
QCoro::Task<bool> SherpaOnnxTtsService::_ensureModelReady(QString key, bool allowDownload)
{
    const QString dir = m_modelPaths.value(key);
    if (dir.isEmpty())
        throw std::runtime_error(("未知模型: " + key).toStdString());
    if (QFileInfo::exists(QDir(dir).filePath(kOkMarker)))
        co_return true;
    if (!QDir().mkpath(dir))
        throw std::runtime_error(("无法创建目录: " + dir).toStdString());
    if (!allowDownload)
        co_return false;
    co_await _fetchAndInstall(key, key);
    co_return true;
}

QCoro::Task<bool> SherpaOnnxTtsService::downloadModel(QString key)
{
    // The service may be destroyed during any await, so this pointer is tested after each one
    // before a member is touched.
    QPointer<SherpaOnnxTtsService> self(this);
    std::exception_ptr error;
    bool ok = false;
    try {
        co_await initFuture();
        if (!self)
            co_return false;
        if (!isVariantKey(key)) {
            ok = co_await _ensureModelReady(key, true);
            if (!self)
                co_return false;
            if (ok)
                co_await _ensureBindingsFor(key);
            if (!self)
                co_return false;
            if (ok)
                _ensureEngineReady(key);
        } else {
            const QString dir = m_modelPaths.value(key);
            if (!QDir().mkpath(dir))
                throw std::runtime_error(("无法创建目录: " + dir).toStdString());
            // An installed alternative voice returns here without loading its engine, whereas the
            // default branch goes on to load it.
            if (QFileInfo::exists(QDir(dir).filePath(kOkMarker)))
                co_return true;
            // The progress line names the language whose voice is being fetched.
            const QString progressKey
                = key.startsWith(QLatin1String("zh")) ? QStringLiteral("zh") : QStringLiteral("ru");
            co_await _fetchAndInstall(key, progressKey);
            if (!self)
                co_return false;
            // The installed voice itself must load; the default voice of the language is not needed.
            co_await _ensureBindingsFor(key);
            if (!self)
                co_return false;
            _ensureEngineReady(key);
            ok = true;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        sherpaonnx::log(QStringLiteral("downloadModel.failed"),
            QStringLiteral("下载模型失败(") + key + QStringLiteral("): ") + sherpaonnx::errorText(error),
            LogLevel::error);
        if (self)
            _resetProgress();
        co_return false;
    }
    co_return ok;
}

// Rethrows a failure after emptying the folder. If the service is destroyed midway it simply
// returns: without the marker the leftovers do not count as a voice, and the next attempt clears
// them.
QCoro::Task<> SherpaOnnxTtsService::_fetchAndInstall(QString key, QString progressKey)
{
    QPointer<SherpaOnnxTtsService> self(this);
    const QString dir = m_modelPaths.value(key);
    const QString archivePath = QDir(dir).filePath(kArchiveFile);
    const QString url = ServerConfig::fileBaseUrl() + QStringLiteral("/mx/") + archiveNameFor(key);

    // Whatever an earlier failed attempt left behind must not mix with this model.
    _clearModelDir(dir);
    sherpaonnx::log(
        QStringLiteral("download.start"), QStringLiteral("开始下载模型(") + key + QStringLiteral("): ") + url);
    downloading.set(true);
    currentKey.set(progressKey);
    downloadProgress.set(0.0);
    m_lastLoggedPercent = -1;

    auto onProgress = [self, key](qint64 received, qint64 total) {
        // An unknown total gives no fraction, so the progress then stays where it was.
        if (!self || total <= 0)
            return;
        const double progress = std::clamp(double(received) / double(total), 0.0, 1.0);
        self->downloadProgress.set(progress);
        const int percent = std::clamp(int(std::floor(double(received) / double(total) * 100.0)), 0, 100);
        // Logs about every ten percent. Starting from -1, the first line comes at 9 or above;
        // after a line at 12, the next one waits for 22.
        if (percent >= self->m_lastLoggedPercent + 10) {
            self->m_lastLoggedPercent = percent;
            sherpaonnx::log(QStringLiteral("download.progress"),
                QStringLiteral("模型(") + key + QStringLiteral(")下载进度: ") + QString::number(percent)
                    + QStringLiteral("%"));
        }
    };

    std::exception_ptr error;
    try {
        co_await _downloadWithProgress(url, archivePath, onProgress);
        if (!self)
            co_return;
        downloading.set(false);
        sherpaonnx::log(QStringLiteral("extract.start"), QStringLiteral("开始解压模型(") + key + QStringLiteral(")"));
        extracting.set(true);
        extractionProgress.set(0.0);
        co_await _extractTarBz2(archivePath, dir);
        if (!self)
            co_return;
        sherpaonnx::log(QStringLiteral("extract.done"), QStringLiteral("模型(") + key + QStringLiteral(")解压完成"));
        extracting.set(false);
        extractionProgress.set(1.0);
        currentKey.set(QString());
        QFile::remove(archivePath);
        // The marker is the last step: only a voice the engine could load counts as installed.
        co_await _ensureBindingsFor(key);
        if (!self)
            co_return;
        _ensureEngineReady(key);
        _writeFileAtomic(QDir(dir).filePath(kOkMarker), QByteArrayLiteral("ok"));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        if (self) {
            _resetProgress();
            _clearModelDir(dir);
        }
        std::rethrow_exception(error);
    }
}

void SherpaOnnxTtsService::_clearModelDir(const QString &dir)
{
    // An empty path has to stop here, because QDir treats it as the current directory, whose
    // contents would then be deleted.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return;
    const QFileInfoList entries
        = QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // A link to a directory is removed as a link, so the files it points to stay.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

// Leaves the two progress values alone: with both flags down no progress is shown, and the next
// install sets them back to 0.
void SherpaOnnxTtsService::_resetProgress()
{
    downloading.set(false);
    extracting.set(false);
    currentKey.set(QString());
}

QCoro::Task<> SherpaOnnxTtsService::_downloadWithProgress(
    QString url, QString targetFile, std::function<void(qint64, qint64)> onProgress)
{
    const QUrl parsed(url);
    QString origin = parsed.scheme() + QStringLiteral("://") + parsed.host();
    // QUrl::port() gives -1 when the address names no port; an explicit 8080 is appended as
    // ":8080".
    if (parsed.port() >= 0)
        origin += QLatin1Char(':') + QString::number(parsed.port());
    RequestOptions options;
    options.baseUrl = origin;
    options.onlyWriteLogging = false;
    QueryParams query;
    for (const auto &item : QUrlQuery(parsed).queryItems(QUrl::FullyDecoded))
        query.append({ item.first, item.second });
    const QString path = parsed.path().isEmpty() ? QStringLiteral("/") : parsed.path();

    HttpResponse<QByteArray> response;
    std::exception_ptr error;
    try {
        response = co_await HttpUtils::instance().downloadToFile(
            path, targetFile, onProgress, options, query, kDownloadTimeoutMs);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        const QString text = sherpaonnx::errorText(error);
        const QStorageInfo storage(QFileInfo(targetFile).absolutePath());
        // A full disk is recognised by the error text or by zero bytes left on the target volume,
        // and gets its own message.
        if (text.contains(QLatin1String("No space left")) || (storage.isValid() && storage.bytesAvailable() == 0))
            throw std::runtime_error(("磁盘空间不足，无法保存模型: " + text).toStdString());
        std::rethrow_exception(error);
    }
    // Only 200 is accepted. A response without a status code is reported by its status message.
    if (!response.statusCode || *response.statusCode != 200) {
        const QString status = response.statusCode ? QString::number(*response.statusCode) : response.statusMessage;
        throw std::runtime_error(("下载失败: HTTP " + status).toStdString());
    }
}

QCoro::Task<> SherpaOnnxTtsService::_extractTarBz2(QString archivePath, QString targetDir)
{
    QPointer<SherpaOnnxTtsService> self(this);
    ExtractParams params{ archivePath, targetDir };
    // The worker gets a copy of the paths and calls a static function, so it touches no member of
    // a service that may be gone before it ends.
    QFuture<ExtractResult> future = QtConcurrent::run([params] { return _extractTarBz2Isolate(params); });
    const ExtractResult result = co_await fw::afterWork(std::move(future));
    if (!result.success)
        throw std::runtime_error(("解压失败: " + result.error).toStdString());
    // Progress jumps from 0 to 1 here, since the worker reports nothing but its final result.
    if (self)
        extractionProgress.set(1.0);
}

SherpaOnnxTtsService::ExtractResult SherpaOnnxTtsService::_extractTarBz2Isolate(const ExtractParams &params)
{
    const ModelArchiveResult extracted = extractModelArchive(params.archivePath, params.targetDir);
    return { extracted.success, extracted.error };
}
