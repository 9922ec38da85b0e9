/*
 * Plays speech from a local file, from bytes in memory or from a recording fetched over HTTP,
 * through one fw::AudioBackend. Bytes and downloads first become files in a temporary folder, are
 * played by path and are deleted by a timer. Backend signals end in handleStarted, handlePaused
 * and handleCompleted, which publish the state in observables; handleCompleted also releases the
 * coroutines suspended in waitForCompletion. _playGeneration ties the asynchronous steps together:
 * stop() raises it, and a start that was suspended meanwhile compares it and gives up. After
 * onClose the player stays off, and new playbacks return false.
 */
#include "global/services/tts/tts_audio_player.h"

#include "base/http_utils.h"
#include "base/reply_finished.h"
#include "config/server_config.h"
#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/completion.h"
#include "framework/container.h"
#include "framework/worker.h"
#include "utils/log_utils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QtConcurrent>

#include <QCoroFuture>

#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>

namespace {

const QString kTtsAudioPlayerTag = QStringLiteral("TtsAudioPlayer");

void ttsAudioPlayerLog(const QString &message)
{
    LogUtils::printLog(kTtsAudioPlayerTag, message);
}

/// Writes `bytes` to `path`, flushed; empty on success, else the error.
QString writeFlushed(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    // write() returns -1 on an error and may report fewer bytes than asked; both count as a
    // failure, so a truncated file is never reported as written.
    if (file.write(bytes) != bytes.size())
        return file.errorString();
    if (!file.flush())
        return file.errorString();
    file.close();
    return {};
}

} // namespace

/// One pending playback: everybody waiting for its end.
struct TtsAudioPlayer::Waiter {
    bool done = false;
    std::vector<fw::Completion<bool>> gates;

    // `done` is set before the gates open. If a resumed coroutine waits on this same waiter again,
    // waitForCompletion sees the flag and returns at once instead of adding to the vector being
    // walked here.
    void complete()
    {
        done = true;
        for (auto &gate : gates)
            gate.complete(true);
        gates.clear();
    }
};

TtsAudioPlayer::TtsAudioPlayer(QObject *parent) : QObject(parent)
{
}

// A backend passed in is only stored here. Its volume and signal connections are set by onInit(),
// which therefore has to run before the first playback: ensureBackend() does no set-up when a
// backend already exists.
TtsAudioPlayer::TtsAudioPlayer(std::unique_ptr<fw::AudioBackend> backend, QObject *parent)
    : QObject(parent), _audioPlayer(std::move(backend))
{
}

TtsAudioPlayer::~TtsAudioPlayer()
{
    unsubscribe();
    // Nobody may stay suspended on a player that is gone.
    if (m_waiter)
        m_waiter->complete();
}

TtsAudioPlayer &TtsAudioPlayer::to()
{
    return fw::Container::instance().find<TtsAudioPlayer>();
}

// Sets up only a backend that was handed to the constructor. Without one, creation is left to
// ensureBackend() at the first use.
void TtsAudioPlayer::onInit()
{
    if (_audioPlayer)
        setUpBackend();
}

// Building the backend loads the media module (Qt Multimedia, the sound server's client) and asks
// the system for its audio outputs: several megabytes that wait for the first playback.
bool TtsAudioPlayer::ensureBackend()
{
    // After onClose no new backend may be built, otherwise a late playAudio or setPlaybackRate
    // would bring the closed player back to life.
    if (m_disposed)
        return false;
    if (!_audioPlayer)
        setUpBackend();
    return _audioPlayer != nullptr;
}

// Creates the backend if there is none, then sets the volume and connects the signals. Exceptions
// end here as a log line; when create() throws, _audioPlayer stays null, so the next
// ensureBackend() tries again.
void TtsAudioPlayer::setUpBackend()
{
    try {
        if (!_audioPlayer)
            _audioPlayer = fw::AudioBackend::create();
        _audioPlayer->setVolume(1.0);
        subscribe();
    } catch (const std::exception &e) {
        ttsAudioPlayerLog(QStringLiteral("播放器初始化失败: ") + QString::fromUtf8(e.what()));
    }
}

// The order matters: the flag goes up first so that handlers and suspended starts see a closed
// player, then the signals are cut so that the stop below reports nothing back, and only then are
// the waiters released.
void TtsAudioPlayer::onClose()
{
    m_disposed = true;
    unsubscribe();
    if (_audioPlayer) {
        // Ownership leaves the unique_ptr here and passes to deleteLater(). _audioPlayer is null
        // from now on, which is what the methods that resume after a suspension test for.
        fw::AudioBackend *backend = _audioPlayer.release();
        try {
            backend->stop();
        } catch (...) {
        }
        // Reports already queued by the backend must find it alive but ignored.
        backend->deleteLater();
    }
    if (m_waiter) {
        m_waiter->complete();
        m_waiter.reset();
    }
}

// Drops the earlier connections first, so that calling it twice does not make each backend signal
// arrive twice. It dereferences nothing itself but needs _audioPlayer to be set, since connect()
// cannot work with a null sender.
void TtsAudioPlayer::subscribe()
{
    unsubscribe();
    fw::AudioBackend *backend = _audioPlayer.get();
    m_subscriptions.push_back(connect(backend, &fw::AudioBackend::stateChanged, this, &TtsAudioPlayer::onBackendState));
    m_subscriptions.push_back(connect(backend, &fw::AudioBackend::completed, this, [this] {
        if (!m_disposed)
            handleCompleted();
    }));
    m_subscriptions.push_back(connect(backend, &fw::AudioBackend::durationChanged, this, [this](qint64 ms) {
        if (!m_disposed)
            duration.set(ms);
    }));
    m_subscriptions.push_back(connect(backend, &fw::AudioBackend::positionChanged, this, [this](qint64 ms) {
        if (!m_disposed)
            position.set(ms);
    }));
    // A source that cannot be played ends its playback; waiters must not sit out their time-out.
    m_subscriptions.push_back(connect(backend, &fw::AudioBackend::errorOccurred, this, [this](const QString &message) {
        if (m_disposed)
            return;
        ttsAudioPlayerLog(QStringLiteral("播放器错误: ") + message);
        handleCompleted();
    }));
}

void TtsAudioPlayer::unsubscribe()
{
    for (const auto &connection : m_subscriptions)
        disconnect(connection);
    m_subscriptions.clear();
}

// The backend's own reports lead to the same handlers that pause(), resume() and stop() call
// directly. One change can thus be handled twice, so the handlers have to stay harmless when
// repeated.
void TtsAudioPlayer::onBackendState(fw::AudioBackend::PlayerState state)
{
    if (m_disposed)
        return;
    switch (state) {
    case fw::AudioBackend::PlayerState::stopped:
        handleCompleted();
        break;
    case fw::AudioBackend::PlayerState::playing:
        handleStarted();
        break;
    case fw::AudioBackend::PlayerState::paused:
        handlePaused();
        break;
    }
}

void TtsAudioPlayer::handleStarted()
{
    isPlaying.set(true);
    isPaused.set(false);
    ttsState.set(TtsState::playing);
    // Normally the waiter already exists from renewWaiter(). It is missing when an earlier end
    // report has used it up, for instance on a resume() after a stop, and without a new one
    // waitForCompletion would return at once while sound is playing.
    if (!m_waiter)
        m_waiter = std::make_shared<Waiter>();
    ttsAudioPlayerLog(QStringLiteral("[性能追踪] TTS实际开始播放 - 时间戳: %1").arg(fw::Clock::instance().nowMs()));
}

// The waiter is left alone: a paused playback has not ended, so coroutines in waitForCompletion
// stay suspended and their time-out keeps running during the pause.
void TtsAudioPlayer::handlePaused()
{
    isPlaying.set(false);
    isPaused.set(true);
    ttsState.set(TtsState::paused);
    ttsAudioPlayerLog(QStringLiteral("TTS暂停"));
}

// Common end of a playback: natural completion, a stopped report, a backend error, a failed start
// and an explicit stop() all come here. A second call for the same playback finds no waiter and
// only sets the same values again. Position and duration keep their last values; stop() resets
// them itself.
void TtsAudioPlayer::handleCompleted()
{
    isPlaying.set(false);
    isPaused.set(false);
    ttsState.set(TtsState::stopped);
    if (m_waiter) {
        // The waiter is taken out of the member before its gates open. Code resumed by a gate may
        // start the next playback, and the waiter made for that one must not be cleared or
        // completed here.
        auto waiter = std::move(m_waiter);
        m_waiter.reset();
        if (!waiter->done)
            waiter->complete();
    }
    ttsAudioPlayerLog(QStringLiteral("TTS播放完成"));
}

void TtsAudioPlayer::renewWaiter()
{
    // Whoever waited for the superseded playback is done waiting: it will not be heard to its end.
    if (m_waiter && !m_waiter->done)
        m_waiter->complete();
    m_waiter = std::make_shared<Waiter>();
}

bool TtsAudioPlayer::startFile(const QString &path, qint64 startedAtMs)
{
    try {
        _audioPlayer->play(QUrl::fromLocalFile(path));
        ttsAudioPlayerLog(QStringLiteral("[性能追踪] play() 后台完成耗时（本地文件）: %1ms")
                              .arg(fw::Clock::instance().nowMs() - startedAtMs));
        return true;
    } catch (const std::exception &e) {
        ttsAudioPlayerLog(QStringLiteral("DeviceFileSource失败，回退UrlSource: ") + QString::fromUtf8(e.what()));
    }
    try {
        const QString url = path.startsWith(QStringLiteral("file://")) ? path : QStringLiteral("file://") + path;
        _audioPlayer->play(QUrl(url));
        ttsAudioPlayerLog(QStringLiteral("[性能追踪] play() 回退到UrlSource成功"));
        return true;
    } catch (const std::exception &e) {
        ttsAudioPlayerLog(QStringLiteral("[性能追踪] play() 回退也失败: ") + QString::fromUtf8(e.what()));
    }
    return false;
}

// Checks the file, prepares the state, pauses for audioContextDelayMs and then starts. True means
// started, not finished; the end is awaited with waitForCompletion(). A missing or empty file
// returns false before the current playback's waiters are disturbed.
QCoro::Task<bool> TtsAudioPlayer::playAudio(QString filePath)
{
    ttsAudioPlayerLog(QStringLiteral("开始播放音频: ") + filePath);
    try {
        const QFileInfo info(filePath);
        if (!info.exists()) {
            ttsAudioPlayerLog(QStringLiteral("文件不存在: ") + filePath);
            co_return false;
        }
        if (info.size() < 1) {
            ttsAudioPlayerLog(QStringLiteral("文件大小为0: ") + filePath);
            co_return false;
        }
    } catch (const std::exception &e) {
        // An exception during the check is only logged and the start is still attempted;
        // startFile() then decides.
        ttsAudioPlayerLog(QStringLiteral("文件校验失败: ") + QString::fromUtf8(e.what()));
    }
    if (!ensureBackend()) {
        ttsAudioPlayerLog(QStringLiteral("播放音频失败: 播放器未初始化"));
        co_return false;
    }

    const qint64 startedAt = fw::Clock::instance().nowMs();
    position.set(0);
    duration.set(0);
    // The new waiter is made before the pause below, so that a caller who waits while the start is
    // still pending suspends instead of being told that the playback is over.
    renewWaiter();

    // The audio context (speaker, focus) has no desktop counterpart; the pause before the start stays.
    QPointer<TtsAudioPlayer> self(this);
    // Remembered to notice a stop during the pause. With _playGeneration at 4, a stop() raises it
    // to 5, and 4 != 5 then cancels this start.
    const qint64 generation = _playGeneration;
    co_await fw::Clock::instance().sleep(audioContextDelayMs);
    // `self` has to be tested first: when the player was destroyed during the pause, reading
    // m_disposed or _audioPlayer would touch freed memory.
    if (!self || m_disposed || !_audioPlayer)
        co_return false;
    if (generation != _playGeneration) {
        // Stopped during the pause: the file must not start after the stop.
        ttsAudioPlayerLog(QStringLiteral("播放已停止，取消启动: ") + filePath);
        co_return false;
    }

    if (!startFile(filePath, startedAt)) {
        // Nothing will report an end for a start that never happened.
        handleCompleted();
        co_return false;
    }
    co_return true;
}

QCoro::Task<> TtsAudioPlayer::playAudioFile(QString filePath)
{
    const bool started = co_await playAudio(filePath);
    Q_UNUSED(started);
}

QString TtsAudioPlayer::ensureTempDirectory()
{
    return _ensureTempDirectory();
}

// Returns the temporary folder and creates it when needed. The remembered path is checked again on
// each call, because the folder can be removed while the application runs. Failure is logged and
// rethrown, so callers must catch it.
QString TtsAudioPlayer::_ensureTempDirectory()
{
    try {
        if (m_tempDir) {
            if (QFileInfo(*m_tempDir).isDir())
                return *m_tempDir;
            ttsAudioPlayerLog(QStringLiteral("[目录修复] 缓存的临时目录已被清理: ") + *m_tempDir);
            m_tempDir.reset();
        }
        const QString path = fw::AppPaths::documentsDir() + QStringLiteral("/tts_temp");
        if (!QFileInfo(path).isDir()) {
            ttsAudioPlayerLog(QStringLiteral("[目录修复] 临时目录不存在，重新创建: ") + path);
            QDir().mkpath(path);
            // The folder's existence decides, not the result of mkpath(), so a folder that
            // something else created in the meantime is fine too.
            if (!QFileInfo(path).isDir()) {
                ttsAudioPlayerLog(QStringLiteral(" [严重] 临时目录创建失败: ") + path);
                throw std::runtime_error("无法创建临时目录");
            }
            ttsAudioPlayerLog(QStringLiteral(" [目录修复] 临时目录创建成功: ") + path);
        }
        m_tempDir = path;
        return path;
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(QStringLiteral("确保临时目录存在失败: ") + QString::fromUtf8(e.what()), QString(),
            QStringLiteral("TtsAudioPlayer._ensureTempDirectory"));
        throw;
    }
}

void TtsAudioPlayer::scheduleFileDeletion(const QString &path, qint64 delayMs, bool userFile)
{
    // Captures copies and not the player, because the timer may run it after the player has been
    // destroyed. A file that is already gone is no error and is not logged.
    const auto remove = [path, userFile] {
        if (!QFile::exists(path))
            return;
        if (QFile::remove(path))
            ttsAudioPlayerLog(
                (userFile ? QStringLiteral("[用户音频] 临时文件已删除: ") : QStringLiteral("临时文件已清理: ")) + path);
        else
            ttsAudioPlayerLog(
                (userFile ? QStringLiteral("[用户音频] 删除临时文件失败: ") : QStringLiteral("清理临时文件失败: "))
                + path);
    };
    // A delay of zero or less deletes at once, before the function returns; the paths where a
    // start failed use this.
    if (delayMs <= 0) {
        remove();
        return;
    }
    // Bound to the application: the file goes even when the player is gone by then.
    fw::Clock::instance().singleShot(delayMs, nullptr, remove);
}

// Writes the bytes to a file on a worker thread and plays that file. `generation` tells how recent
// the request is: with _playGeneration at 3, a request with 2 is refused, 3 is accepted, and 5 is
// accepted and becomes the current generation, which makes anything older stale.
QCoro::Task<bool> TtsAudioPlayer::playAudioStream(QByteArray audioBytes, qint64 generation)
{
    const qint64 startedAt = fw::Clock::instance().nowMs();
    if (generation < _playGeneration) {
        ttsAudioPlayerLog(
            QStringLiteral("❌ 播放代次过期（generation: %1 < _playGeneration: %2），拒绝播放以避免播放错误音频")
                .arg(generation)
                .arg(_playGeneration));
        co_return false;
    }
    if (generation > _playGeneration) {
        ttsAudioPlayerLog(QStringLiteral("更新播放代次: %1 -> %2").arg(_playGeneration).arg(generation));
        _playGeneration = generation;
    }
    if (audioBytes.isEmpty()) {
        ttsAudioPlayerLog(QStringLiteral("音频流数据为空"));
        co_return false;
    }
    // Fewer than minStreamBytes bytes are not treated as audio. Like the check for empty data,
    // this comes before renewWaiter(), so refused data does not end the wait for the current
    // playback.
    if (audioBytes.size() < minStreamBytes) {
        ttsAudioPlayerLog(QStringLiteral("音频流大小异常: %1 字节").arg(audioBytes.size()));
        co_return false;
    }
    if (!ensureBackend()) {
        ttsAudioPlayerLog(QStringLiteral("播放音频流异常: 播放器未初始化"));
        co_return false;
    }

    position.set(0);
    duration.set(0);
    renewWaiter();

    QString path;
    try {
        const QString dir = _ensureTempDirectory();
        qint64 stamp = QDateTime::currentMSecsSinceEpoch();
        // Two streams within one millisecond must not share (and delete) one file.
        do {
            path = QStringLiteral("%1/stream_%2.mp3").arg(dir).arg(stamp++);
        } while (QFile::exists(path));
    } catch (const std::exception &e) {
        ttsAudioPlayerLog(QStringLiteral("[严重] 写入临时文件失败: ") + QString::fromUtf8(e.what()));
        co_return false;
    }

    QPointer<TtsAudioPlayer> self(this);
    // The worker gets the path and the bytes as its own arguments and touches no member, so the
    // player may be stopped, closed or destroyed while the write runs.
    QFuture<QString> write = QtConcurrent::run(writeFlushed, path, audioBytes);
    const QString writeError = co_await fw::afterWork(std::move(write));
    if (!self)
        co_return false;
    if (!writeError.isEmpty()) {
        ttsAudioPlayerLog(QStringLiteral("[严重] 写入临时文件失败: ") + writeError);
        QFile::remove(path);
        co_return false;
    }
    const QFileInfo written(path);
    if (!written.exists()) {
        ttsAudioPlayerLog(QStringLiteral(" [严重] 临时文件创建失败: ") + path);
        co_return false;
    }
    // A different size on disk is only logged; playback goes on with what was written.
    if (written.size() != audioBytes.size())
        ttsAudioPlayerLog(QStringLiteral(" [警告] 文件大小不匹配: 预期 %1 字节, 实际 %2 字节")
                              .arg(audioBytes.size())
                              .arg(written.size()));

    // A stop during the write has made this audio stale.
    if (generation < _playGeneration || m_disposed || !_audioPlayer) {
        ttsAudioPlayerLog(
            QStringLiteral("❌ 播放代次过期（generation: %1 < _playGeneration: %2），拒绝播放以避免播放错误音频")
                .arg(generation)
                .arg(_playGeneration));
        QFile::remove(path);
        co_return false;
    }

    try {
        if (isPlaying.value()) {
            // A failure to stop the previous sound must not prevent the new one, so it is logged
            // and play() is tried anyway.
            try {
                _audioPlayer->stop();
            } catch (const std::exception &e) {
                ttsAudioPlayerLog(QStringLiteral("停止播放时出错（忽略）: ") + QString::fromUtf8(e.what()));
            }
        }
    } catch (...) {
        ttsAudioPlayerLog(QStringLiteral("停止播放或设置音频上下文异常: ")
            + fw::describeException(std::current_exception()) + QStringLiteral("，继续尝试播放"));
    }
    if (!_audioPlayer)
        co_return false;

    try {
        _audioPlayer->play(QUrl::fromLocalFile(path));
    } catch (const std::exception &e) {
        ttsAudioPlayerLog(QStringLiteral("播放音频流异常: ") + QString::fromUtf8(e.what()));
        scheduleFileDeletion(path, 0, false);
        co_return false;
    }
    ttsAudioPlayerLog(
        QStringLiteral("[性能追踪] 音频流开始播放 - 耗时: %1ms").arg(fw::Clock::instance().nowMs() - startedAt));
    // The backend reads the file during playback, so it is removed only after streamFileLifetimeMs
    // and not right after the start.
    scheduleFileDeletion(path, streamFileLifetimeMs, false);
    co_return true;
}

// Fetches a recording into the temporary folder and returns its path, or none on failure. The body
// stays in memory until the address, size and status have been checked, so a refused download
// leaves no file behind.
QCoro::Task<std::optional<QString>> TtsAudioPlayer::downloadUserAudio(QString url)
{
    QString path;
    try {
        const QString dir = _ensureTempDirectory();
        qint64 micros
            = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
        do {
            path = QStringLiteral("%1/user_%2.m4a").arg(dir).arg(micros++);
        } while (QFile::exists(path));
    } catch (const std::exception &e) {
        ttsAudioPlayerLog(QStringLiteral("[用户音频] 下载异常: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    const QUrl target(url);
    const QString scheme = target.scheme().toLower();
    // Only the system's own servers hold learners' recordings, over the scheme they are configured
    // with (https outside tests): never a local file, another host or clear text to a lookalike.
    if (!target.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        || !ServerConfig::isOwnServer(target)) {
        ttsAudioPlayerLog(QStringLiteral("[用户音频] 下载异常: 不支持的地址 ") + url);
        co_return std::nullopt;
    }
    // Created at the first download and kept for later ones; the player is its parent and deletes
    // it.
    if (!m_http)
        m_http = new QNetworkAccessManager(this);
    QNetworkRequest request(target);
    // Asks for an uncompressed body, so that the declared and received sizes compared below are
    // those of the audio itself.
    request.setRawHeader("accept-encoding", "identity");
    // With this policy Qt holds each redirect until redirectAllowed is emitted on the reply, which
    // the handler below does only for an own server.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = m_http->get(request);
    QPointer<QNetworkReply> guard(reply);
    // Each hop is judged again, so a redirect cannot carry the download to another host.
    connect(reply, &QNetworkReply::redirected, reply, [guard, url](const QUrl &next) {
        if (!guard)
            return;
        if (ServerConfig::isOwnServer(next)) {
            Q_EMIT guard->redirectAllowed();
            return;
        }
        ttsAudioPlayerLog(QStringLiteral("[用户音频] 下载异常: 拒绝跳转到 ") + next.toString() + QStringLiteral(" (")
            + url + QLatin1Char(')'));
        guard->abort();
    });
    // The timer has the reply as its context and also holds a guarded pointer, so it does nothing
    // once the download has finished or the reply is gone.
    fw::Clock::instance().singleShot(userDownloadLimitMs, reply, [guard] {
        if (guard && guard->isRunning())
            guard->abort();
    });
    // The body is kept in memory: it has the size bound of every other answer kept there.
    const qint64 maxBytes = HttpUtils::instance().bodyLimits().memoryBytes;
    // Shared between the signal handlers and this coroutine. It lets the code after the wait tell
    // an abort for size from other failures.
    auto tooLarge = std::make_shared<bool>(false);
    // Qt reports a total of -1 while the size is unknown, which passes the test. With a limit of
    // 1000, (600, -1) goes on, while (0, 1500) is aborted before any of the body has arrived.
    const auto refuseOver = [guard, maxBytes, tooLarge](qint64 received, qint64 total) {
        if (received <= maxBytes && total <= maxBytes)
            return;
        *tooLarge = true;
        if (guard && guard->isRunning())
            guard->abort();
    };
    connect(reply, &QNetworkReply::downloadProgress, reply, refuseOver);
    // The declared size is judged with the head: a server that names too much and then sends
    // nothing would otherwise hold the download until its time limit.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [guard, refuseOver] {
        if (!guard)
            return;
        const QVariant length = guard->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            refuseOver(0, length.toLongLong());
    });
    QPointer<TtsAudioPlayer> self(this);
    co_await replyFinished(reply);
    reply->deleteLater();
    if (!self)
        co_return std::nullopt;
    // The bytes that actually arrived are measured as well, so the limit does not rest on the
    // progress signals alone.
    if (*tooLarge || reply->bytesAvailable() > maxBytes) {
        ttsAudioPlayerLog(QStringLiteral("[用户音频] 下载异常: 音频超过 %1 字节").arg(maxBytes));
        co_return std::nullopt;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Handles failures without any HTTP answer, such as a refused connection. A 404 also sets an
    // error but carries a status, so it is reported by its code in the next check.
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        ttsAudioPlayerLog(QStringLiteral("[用户音频] 下载异常: ") + reply->errorString());
        co_return std::nullopt;
    }
    if (status != 200) {
        ttsAudioPlayerLog(QStringLiteral("[用户音频] 下载失败，状态码: %1").arg(status));
        co_return std::nullopt;
    }
    const QByteArray body = reply->readAll();
    const QString writeError = writeFlushed(path, body);
    if (!writeError.isEmpty()) {
        ttsAudioPlayerLog(QStringLiteral("[用户音频] 下载异常: ") + writeError);
        QFile::remove(path);
        co_return std::nullopt;
    }
    ttsAudioPlayerLog(QStringLiteral("[用户音频] 音频已缓存至本地: %1, 大小: %2 字节").arg(path).arg(body.size()));
    co_return path;
}

// Downloads first and then plays the result like any local file, including the pause before the
// start. True means that playback was started.
QCoro::Task<bool> TtsAudioPlayer::playUserAudioUrl(QString url)
{
    ttsAudioPlayerLog(QStringLiteral("[用户音频] 开始播放用户上传音频: ") + url);
    QPointer<TtsAudioPlayer> self(this);
    std::optional<QString> file;
    try {
        file = co_await downloadUserAudio(url);
    } catch (...) {
        LogUtils::printErrorStack(
            QStringLiteral("用户音频播放失败: ") + fw::describeException(std::current_exception()), QString(),
            QStringLiteral("TtsAudioPlayer.playUserAudioUrl"));
        co_return false;
    }
    if (!self)
        co_return false;
    if (!file) {
        ttsAudioPlayerLog(QStringLiteral("[用户音频] 下载音频失败"));
        co_return false;
    }
    const bool started = co_await playAudio(*file);
    if (!started) {
        // Nothing will read the file after a failed start, so it is deleted now; after a
        // successful one it stays for userFileLifetimeMs.
        scheduleFileDeletion(*file, 0, true);
        co_return false;
    }
    scheduleFileDeletion(*file, userFileLifetimeMs, true);
    co_return true;
}

QCoro::Task<> TtsAudioPlayer::stop()
{
    // Raised before anything else, even without a backend, because a playAudio may be in its pause
    // or a stream write may be running, and both compare this number when they resume.
    ++_playGeneration;
    if (!_audioPlayer) {
        // Nothing has played yet: nothing to stop, and no failure.
        position.set(0);
        duration.set(0);
        co_return;
    }
    try {
        _audioPlayer->stop();
    } catch (const std::exception &e) {
        ttsAudioPlayerLog(QStringLiteral("停止播放失败: ") + QString::fromUtf8(e.what()));
        // When the backend fails to stop, the sound may still be playing, so the state, the
        // waiters and the position are left as they are.
        co_return;
    }
    // Called directly, so the waiters are released without depending on a stopped report from the
    // backend. The position and duration are cleared after it because it does not touch them.
    handleCompleted();
    ttsAudioPlayerLog(QStringLiteral("显式停止：重置进度并完成等待，清空当前播放文本"));
    position.set(0);
    duration.set(0);
}

QCoro::Task<> TtsAudioPlayer::pause()
{
    if (!_audioPlayer)
        co_return; // nothing has played yet
    try {
        _audioPlayer->pause();
        // Updates the observables at once; a paused report from the backend later sets the same
        // values again.
        handlePaused();
    } catch (const std::exception &e) {
        ttsAudioPlayerLog(QStringLiteral("暂停播放失败: ") + QString::fromUtf8(e.what()));
    }
    co_return;
}

QCoro::Task<> TtsAudioPlayer::resume()
{
    if (!_audioPlayer)
        co_return; // nothing has played yet
    try {
        _audioPlayer->resume();
        handleStarted();
    } catch (const std::exception &e) {
        ttsAudioPlayerLog(QStringLiteral("继续播放失败: ") + QString::fromUtf8(e.what()));
    }
    co_return;
}

QCoro::Task<> TtsAudioPlayer::setPlaybackRate(double rate)
{
    try {
        // A rate chosen before the first playback holds for it.
        if (!ensureBackend())
            throw std::runtime_error("播放器未初始化");
        _audioPlayer->setPlaybackRate(rate);
        ttsAudioPlayerLog(QStringLiteral("设置播放速度: %1").arg(rate));
    } catch (const std::exception &e) {
        ttsAudioPlayerLog(QStringLiteral("设置播放速度失败: ") + QString::fromUtf8(e.what()));
    }
    co_return;
}

// Returns false only on a time-out. True means that the playback is over for whatever reason, be
// it its natural end, a stop, an error or a newer playback replacing it, and also that nothing was
// pending at the time of the call.
QCoro::Task<bool> TtsAudioPlayer::waitForCompletion(qint64 timeoutMs)
{
    // A copy of the shared pointer, since handleCompleted() and renewWaiter() drop or replace
    // m_waiter. The wait stays tied to the playback that was current at the call.
    const std::shared_ptr<Waiter> waiter = m_waiter;
    if (!waiter || waiter->done)
        co_return true;
    fw::Completion<bool> gate;
    // The gate is held both by the waiter and by the timer below. Neither cancels the other, so it
    // can be completed from both sides.
    waiter->gates.push_back(gate);
    // Bound to the application: the gate opens on time even when the player is gone.
    fw::Clock::instance().singleShot(timeoutMs, nullptr, [gate]() mutable { gate.complete(false); });
    const bool completed = co_await fw::Completion<bool>::wait(gate);
    co_return completed;
}

// Makes pending starts and older stream requests stale without stopping the sound that is playing
// or releasing its waiters; stop() does both.
void TtsAudioPlayer::incrementGeneration()
{
    ++_playGeneration;
    ttsAudioPlayerLog(QStringLiteral("递增播放代次: %1").arg(_playGeneration));
}

void TtsAudioPlayer::setCurrentPlayingText(const std::optional<QString> &text)
{
    ttsAudioPlayerLog(QStringLiteral("设置当前播放文本: ") + (text ? *text : QStringLiteral("null")));
}
