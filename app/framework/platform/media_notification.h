#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace fw {

/// One now-playing entry as the system's media controls show it.
struct MediaItem {
    QString id;
    QString title;
    QString displayTitle;
    QString artist;
    QString album;
    QString displaySubtitle;
    QString displayDescription;
    QUrl artUri;
    qint64 durationMs = 0;
    bool playable = true;
};

enum class MediaProcessingState { idle, loading, buffering, ready, completed };
enum class MediaControl { play, pause, stop, previous, next };
enum class MediaAction { seek, seekForward, seekBackward };

struct MediaPlaybackState {
    bool playing = false;
    MediaProcessingState processingState = MediaProcessingState::idle;
    QList<MediaControl> controls;
    /// Indexes into `controls` shown in the compact notification.
    QList<int> compactIndices;
    QList<MediaAction> systemActions;
};

/// How the media service presents itself (channel, colours, behaviour of clicks).
struct MediaServiceConfig {
    QString channelId;
    QString channelName;
    QString channelDescription;
    quint32 color = 0;
    QString icon;
    bool resumeOnClick = true;
    bool showBadge = true;
    bool bringToFrontOnClick = false;
    bool ongoing = true;
    bool stopForegroundOnPause = true;
    qint64 fastForwardIntervalMs = 10'000;
    qint64 rewindIntervalMs = 10'000;
    bool preloadArtwork = false;
};

/// The operating system's media notification: playback state, queue and now-playing item.
class MediaNotification {
public:
    virtual ~MediaNotification() = default;
    /// Starts the media service; false when the platform refuses.
    virtual bool start(const MediaServiceConfig &config) = 0;
    virtual void setPlaybackState(const MediaPlaybackState &state) = 0;
    virtual void setQueue(const QList<MediaItem> &queue) = 0;
    virtual void setNowPlaying(const std::optional<MediaItem> &item) = 0;
    /// The service's standard stop: nothing is shown any more.
    virtual void stop() = 0;

    /// The platform's notification; on this desktop nothing is shown.
    static std::shared_ptr<MediaNotification> createDefault();
};

/// The desktop offers no media-notification service: every call is accepted and shows nothing.
class DesktopMediaNotification : public MediaNotification {
public:
    bool start(const MediaServiceConfig &) override { return true; }
    void setPlaybackState(const MediaPlaybackState &) override {}
    void setQueue(const QList<MediaItem> &) override {}
    void setNowPlaying(const std::optional<MediaItem> &) override {}
    void stop() override {}
};

} // namespace fw
