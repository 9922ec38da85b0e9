#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "framework/platform/media_notification.h"
#include "global/services/audio_type.h"
#include "global/services/speech_playback.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QCoroTask>

#include <memory>
#include <optional>

/// The foreground playback queue: plays a list of texts one after another and presents it to the
/// system's media notification. The queue runs in one media handler per process, started on
/// first use and shared by every caller.
class AppAudioService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    using QueueItem = QMap<QString, QString>;

    static constexpr qint64 startPollMs = 50;
    static inline const QString artworkAsset = QStringLiteral(":/lib/assets/images/app_logo_4x.jpg");

    explicit AppAudioService(QObject *parent = nullptr);
    /// With another speech road and notification (tests); null parts take the app's defaults.
    AppAudioService(std::shared_ptr<SpeechPlayback> speech, std::shared_ptr<fw::MediaNotification> media,
                    QObject *parent = nullptr);
    ~AppAudioService() override;

    /// The registered instance, or null.
    static AppAudioService *to();
    /// Starts the media service once per process; a concurrent caller waits for the first.
    static QCoro::Task<> ensureInitialized();
    static bool hasHandler();
    /// Drops the process's handler (shutdown and tests); the next use starts the media service again.
    static void resetHandler();
    /// Hands the shared handler a queue and its now-playing item (the radio's station); false,
    /// and nothing done, while no handler exists.
    static bool handOverNowPlaying(const QList<fw::MediaItem> &queue, const fw::MediaItem &item);
    /// Stops the shared handler (speech, queue, an idle state); nothing while none exists.
    static QCoro::Task<> stopSharedHandler();

    QCoro::Task<> startTtsQueue(QList<QueueItem> items, double speed);
    QCoro::Task<> pauseQueue();
    /// Restarts the loop; paused speech itself is resumed by the caller.
    QCoro::Task<> resumeQueue();
    QCoro::Task<> playFromWordIndex(int wordIndex);
    QCoro::Task<> startForeground(QString subtitle, QString title, AudioType audioType = AudioType::walkman);
    QCoro::Task<> stopForeground();

    fw::Observable<bool> foregroundActive{false};
    std::optional<QUrl> artworkUri;
    fw::Observable<int> queueIndex{0};
    fw::Observable<int> queueLength{0};
    fw::Observable<QString> currentText{QString()};
    fw::Observable<QString> currentLanguage{QString()};
    fw::Observable<bool> queuePlaying{false};
    fw::Observable<int> currentWordIndex{0};

private:
    class ForegroundAudioHandler;

    static QCoro::Task<> _ensureInitializedFor(AppAudioService *service);
    void _prepareArtwork();

    std::shared_ptr<SpeechPlayback> m_speech;
    std::shared_ptr<fw::MediaNotification> m_media;

    static std::shared_ptr<ForegroundAudioHandler> _handler;
    static bool _starting;
};
