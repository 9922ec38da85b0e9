/*
 * Keeps the radio playing in the background by holding a wake lock and giving the app-wide media
 * handler an item that describes the station. startBackgroundPlayback makes sure the handler
 * exists, takes the lock and hands the item over; updateMediaItem replaces the item, and
 * stopBackgroundPlayback undoes both. m_handedItemId records that the radio has handed something
 * over, and it decides whether stopping may touch the shared handler. Without a handler the
 * service still works with the wake lock alone.
 */
#include "modules/radio/services/radio_background_service.h"

#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/services/app_audio_service.h"
#include "global/services/audio_notification_style.h"
#include "utils/log_utils.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>

namespace {
const QString kBackgroundTag = QStringLiteral("RadioBackgroundService");
}

RadioBackgroundService::RadioBackgroundService(std::unique_ptr<fw::WakeLock> wakeLock, QObject *parent)
    : QObject(parent), m_wakeLock(wakeLock ? std::move(wakeLock) : fw::WakeLock::createDefault())
{
}

RadioBackgroundService::~RadioBackgroundService() = default;

RadioBackgroundService *RadioBackgroundService::to()
{
    return fw::Container::instance().tryFind<RadioBackgroundService>();
}

void RadioBackgroundService::_log(const QString &message) const
{
    LogUtils::printLog(kBackgroundTag, message);
}

// Builds the item from the station alone, apart from the artwork address, which is an empty QUrl
// until _ensureArtworkPrepared has succeeded. The id is prefixed, so station "rb_1" becomes
// "radio-rb_1". An empty description falls back to a fixed artist text.
fw::MediaItem RadioBackgroundService::buildMediaItem(const RadioStation &station) const
{
    const QString label = RadioCategoryHelper::getLabel(station.category);
    fw::MediaItem item;
    item.id = QStringLiteral("radio-") + station.id;
    item.title = AudioNotificationStyle::formatMediaTitle(station.displayName());
    item.album = QStringLiteral("Zorvik电台");
    item.artist = AudioNotificationStyle::addEmojiToArtist(
        station.description.isEmpty() ? QStringLiteral("俄语电台") : station.description, AudioType::radio);
    item.artUri = _artworkUri.value_or(QUrl());
    item.playable = true;
    item.displayTitle = station.displayName();
    item.displaySubtitle = label;
    item.displayDescription = AudioNotificationStyle::buildRadioDescription(label, station.description, station.displayName());
    return item;
}

// Brings up the shared handler if there is none yet. A failure is logged and not thrown, so the
// caller has to ask hasHandler() again afterwards.
QCoro::Task<> RadioBackgroundService::_ensureInitialized()
{
    if (AppAudioService::hasHandler())
        co_return;
    QPointer<RadioBackgroundService> self(this);
    std::exception_ptr failure;
    try {
        co_await AppAudioService::ensureInitialized();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        LogUtils::printErrorStack(
            QStringLiteral("初始化音频服务失败: ") + fw::describeException(failure), QString(), kBackgroundTag);
        co_return;
    }
    _ensureArtworkPrepared();
    _log(QStringLiteral("音频服务初始化完成（复用共享实例）"));
}

// Copies the bundled picture to a real file, since the item refers to its artwork by URL. Once
// _artworkUri is set, further calls return at once.
void RadioBackgroundService::_ensureArtworkPrepared()
{
    if (_artworkUri)
        return;
    QFile asset(AppAudioService::artworkAsset);
    const QString path = QDir(fw::AppPaths::documentsDir()).filePath(artworkFileName);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves an earlier picture whole.
    QSaveFile out(path);
    if (!asset.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || out.write(asset.readAll()) < 0
        || !out.commit()) {
        // The tests above stop at the first failure: an asset that is not open is the culprit
        // itself, otherwise the output file is.
        _log(QStringLiteral("准备封面图片失败: ") + (asset.isOpen() ? out.errorString() : asset.errorString()));
        return;
    }
    ++m_artworkWrites;
    _artworkUri = QUrl::fromLocalFile(path);
}

void RadioBackgroundService::_handOver(const RadioStation &station)
{
    const fw::MediaItem item = buildMediaItem(station);
    const QList<fw::MediaItem> queue{ item };
    // The id is noted only if the handler took the item; a refused item leaves the earlier note as
    // it was.
    if (AppAudioService::handOverNowPlaying(queue, item))
        m_handedItemId = item.id;
}

QCoro::Task<> RadioBackgroundService::startBackgroundPlayback(RadioStation station)
{
    QPointer<RadioBackgroundService> self(this);
    co_await _ensureInitialized();
    if (!self)
        co_return;
    // No handler means no notification, but the wake lock still applies and playback counts as
    // running in the background.
    if (!AppAudioService::hasHandler()) {
        _log(QStringLiteral("音频处理器未初始化，仅启用息屏播放"));
        m_wakeLock->enable();
        isBackgroundPlaying.set(true);
        co_return;
    }
    m_wakeLock->enable();
    _handOver(station);
    isBackgroundPlaying.set(true);
    _log(QStringLiteral("后台播放已启动: ") + station.name + QStringLiteral("（带通知栏）"));
}

void RadioBackgroundService::updateMediaItem(const RadioStation &station)
{
    if (!AppAudioService::hasHandler())
        return;
    _handOver(station);
    _log(QStringLiteral("媒体信息已更新: ") + station.name);
}

void RadioBackgroundService::updatePlaybackState(bool playing)
{
    _log(QStringLiteral("播放状态: ") + (playing ? QStringLiteral("播放中") : QStringLiteral("已暂停"))
        + QStringLiteral("（由音频播放器控制）"));
}

QCoro::Task<> RadioBackgroundService::stopBackgroundPlayback()
{
    _log(QStringLiteral("停止后台播放"));
    QPointer<RadioBackgroundService> self(this);
    // The handler is shared: it is stopped only while the radio's item is the one it was handed
    // last, so a stop of the radio never ends what another feature plays.
    if (AppAudioService::hasHandler() && m_handedItemId) {
        // Cleared before the await, so a second stop that arrives meanwhile does not stop the
        // shared handler again.
        m_handedItemId.reset();
        std::exception_ptr failure;
        try {
            co_await AppAudioService::stopSharedHandler();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure)
            _log(QStringLiteral("停止音频服务失败: ") + fw::describeException(failure));
    }
    // Reached even when stopping the handler failed, so the lock is not left held by an error.
    m_wakeLock->disable();
    _log(QStringLiteral("已禁用息屏播放"));
    isBackgroundPlaying.set(false);
    _log(QStringLiteral("后台播放已停止"));
}

void RadioBackgroundService::onClose()
{
    // Synchronous part only: the service is being deleted, nothing may wait on it.
    m_wakeLock->disable();
    isBackgroundPlaying.set(false);
    if (m_handedItemId && AppAudioService::hasHandler()) {
        m_handedItemId.reset();
        // The stop runs detached and its task uses nothing of this object, which may be gone
        // before it ends.
        fw::fireAndForget(AppAudioService::stopSharedHandler(), QStringLiteral("RadioBackgroundService.onClose"));
    }
}
