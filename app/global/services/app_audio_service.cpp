/*
 * Starts the process-wide media handler on first use and forwards queue, pause, resume and stop
 * calls to it. Calls that begin playback go through _ensureInitializedFor, which starts the media
 * service, creates the handler bound to the calling instance and then prepares the artwork. The
 * remaining calls do nothing while no handler exists. The handler is static and can outlive an
 * instance, so coroutines keep their own reference to it and check that the instance still lives
 * before touching its members.
 */
#include "global/services/app_audio_service.h"

#include "design/palette.h"
#include "framework/app_paths.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/audio_notification_style.h"
#include "global/services/foreground_audio_handler.h"
#include "utils/log_utils.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <stdexcept>

// Methods copy this pointer before they await, so a resetHandler in the middle of a call cannot
// free the handler under a suspended coroutine.
std::shared_ptr<AppAudioService::ForegroundAudioHandler> AppAudioService::_handler;
// True while a start is under way; it must return to false on every way out, since waiting callers
// poll it.
bool AppAudioService::_starting = false;

namespace {

fw::MediaServiceConfig mediaConfig()
{
    fw::MediaServiceConfig config;
    config.channelId = QStringLiteral("com.quillbyte.vudedi.audio");
    config.channelName = QStringLiteral("Zorvik音频播放");
    config.channelDescription = QStringLiteral("TTS/随身听等音频的前台播放通知");
    config.color = Palette::flatPurple;
    config.icon = QStringLiteral("mipmap/launcher_icon");
    config.resumeOnClick = true;
    config.showBadge = true;
    config.bringToFrontOnClick = false;
    config.ongoing = true;
    config.stopForegroundOnPause = true;
    config.fastForwardIntervalMs = 10'000;
    config.rewindIntervalMs = 10'000;
    config.preloadArtwork = false;
    return config;
}

} // namespace

AppAudioService::AppAudioService(QObject *parent) : AppAudioService(nullptr, nullptr, parent) {}

AppAudioService::AppAudioService(std::shared_ptr<SpeechPlayback> speech, std::shared_ptr<fw::MediaNotification> media,
                                 QObject *parent)
    : QObject(parent), m_speech(speech ? std::move(speech) : makeHybridSpeechPlayback()),
      m_media(media ? std::move(media) : fw::MediaNotification::createDefault())
{
}

AppAudioService::~AppAudioService() = default;

AppAudioService *AppAudioService::to()
{
    return fw::Container::instance().tryFind<AppAudioService>();
}

bool AppAudioService::hasHandler()
{
    return _handler != nullptr;
}

void AppAudioService::resetHandler()
{
    _handler.reset();
    _starting = false;
}

bool AppAudioService::handOverNowPlaying(const QList<fw::MediaItem> &queue, const fw::MediaItem &item)
{
    const std::shared_ptr<ForegroundAudioHandler> handler = _handler;
    if (!handler)
        return false;
    handler->updateQueue(queue);
    handler->updateMediaItem(item);
    return true;
}

QCoro::Task<> AppAudioService::stopSharedHandler()
{
    if (std::shared_ptr<ForegroundAudioHandler> handler = _handler)
        co_await handler->stop();
}

QCoro::Task<> AppAudioService::ensureInitialized()
{
    co_await _ensureInitializedFor(to());
}

// A null service is allowed: the handler then gets default speech and media parts and no owner.
// Returning normally does not prove that a handler exists, so callers look at _handler again
// afterwards.
QCoro::Task<> AppAudioService::_ensureInitializedFor(AppAudioService *service)
{
    // An existing handler is reused and only its owner changes, so the instance that called last
    // becomes the owner and the media service is not started twice.
    if (_handler) {
        if (service)
            _handler->setOwner(service);
        co_return;
    }
    if (_starting) {
        // The wait ends when the first start finishes, whether it succeeded or failed; a failure
        // is thrown to the first caller and not to this one.
        while (_starting)
            co_await fw::Clock::instance().sleep(startPollMs);
        co_return;
    }
    _starting = true;
    try {
        std::shared_ptr<SpeechPlayback> speech = service ? service->m_speech : makeHybridSpeechPlayback();
        std::shared_ptr<fw::MediaNotification> media = service ? service->m_media : fw::MediaNotification::createDefault();
        // A refusal becomes an exception so that it takes the same path as other failures and
        // clears _starting.
        if (!media->start(mediaConfig()))
            throw std::runtime_error("media service refused to start");
        // Published only after the media service has started, so a failed start leaves _handler
        // null and the next call tries again.
        _handler = std::make_shared<ForegroundAudioHandler>(speech, media, service);
        if (AppAudioService *registered = to())
            registered->_prepareArtwork();
        else if (service)
            service->_prepareArtwork();
    } catch (...) {
        // Without this reset, callers already waiting and later ones would poll forever.
        _starting = false;
        throw;
    }
    _starting = false;
}

// Best effort: each failure returns with artworkUri unset, and the notification is then built
// without a picture.
void AppAudioService::_prepareArtwork()
{
    if (artworkUri)
        return;
    // The picture is compiled into the program as a Qt resource, which has no file URL, so it is
    // copied to a real file first.
    QFile asset(artworkAsset);
    if (!asset.open(QIODevice::ReadOnly))
        return;
    const QString path = QDir(fw::AppPaths::documentsDir()).filePath(QStringLiteral("now_playing_art.jpg"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // The URI is published only after the flush succeeds, so it does not point at a picture that
    // failed to write.
    if (out.write(asset.readAll()) < 0 || !out.flush())
        return;
    artworkUri = QUrl::fromLocalFile(path);
}

QCoro::Task<> AppAudioService::startTtsQueue(QList<QueueItem> items, double speed)
{
    QPointer<AppAudioService> self(this);
    co_await _ensureInitializedFor(this);
    std::shared_ptr<ForegroundAudioHandler> handler = _handler;
    // Both can be gone after the wait: the instance may have been deleted, or the start this call
    // waited for may have failed.
    if (!self || !handler)
        co_return;
    co_await handler->setQueue(items, speed);
    co_await handler->play();
}

QCoro::Task<> AppAudioService::pauseQueue()
{
    if (std::shared_ptr<ForegroundAudioHandler> handler = _handler)
        co_await handler->pause();
}

QCoro::Task<> AppAudioService::resumeQueue()
{
    if (std::shared_ptr<ForegroundAudioHandler> handler = _handler)
        co_await handler->play();
}

QCoro::Task<> AppAudioService::playFromWordIndex(int wordIndex)
{
    if (std::shared_ptr<ForegroundAudioHandler> handler = _handler)
        co_await handler->jumpToWordIndex(wordIndex);
}

QCoro::Task<> AppAudioService::startForeground(QString subtitle, QString title, AudioType audioType)
{
    QPointer<AppAudioService> self(this);
    co_await _ensureInitializedFor(this);
    std::shared_ptr<ForegroundAudioHandler> handler = _handler;
    if (!self || !handler)
        co_return;
    fw::MediaItem item;
    item.id = audioTypeName(audioType) + QStringLiteral("-playing");
    // Formatted once and used for both title fields, while the artist line gets an emoji and
    // displaySubtitle keeps the plain subtitle.
    item.title = AudioNotificationStyle::formatMediaTitle(title);
    item.displayTitle = item.title;
    item.artist = AudioNotificationStyle::addEmojiToArtist(subtitle, audioType);
    item.displaySubtitle = subtitle;
    item.album = AudioNotificationStyle::albumFor(audioType);
    item.displayDescription = AudioNotificationStyle::descriptionFor(audioType);
    item.durationMs = 60'000;
    if (artworkUri)
        item.artUri = *artworkUri;
    item.playable = true;
    const QList<fw::MediaItem> queue{item};
    handler->updateQueue(queue);
    handler->updateMediaItem(item);
    // A failure to show the badge is swallowed, so foregroundActive still turns true.
    try {
        co_await handler->showBadgeOnly();
    } catch (...) {
    }
    if (self)
        foregroundActive.set(true);
}

QCoro::Task<> AppAudioService::stopForeground()
{
    QPointer<AppAudioService> self(this);
    if (std::shared_ptr<ForegroundAudioHandler> handler = _handler) {
        co_await handler->stop();
        // Cleared only after stop has returned; if stop throws, or no handler exists, the flag
        // keeps its value.
        if (self)
            foregroundActive.set(false);
    }
}
