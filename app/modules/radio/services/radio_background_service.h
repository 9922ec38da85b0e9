#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "framework/platform/media_notification.h"
#include "framework/platform/wake_lock.h"
#include "modules/radio/models/radio_station.h"

#include <QObject>
#include <QUrl>

#include <QCoroTask>

#include <memory>
#include <optional>

/// Keeps the radio audible with nobody touching the app: holds the screen awake and hands the
/// app's shared media handler the station's now-playing item. Failures are only logged.
class RadioBackgroundService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static inline const QString artworkFileName = QStringLiteral("radio_art.jpg");

    /// `wakeLock` null: the desktop's screen-saver inhibition.
    explicit RadioBackgroundService(std::unique_ptr<fw::WakeLock> wakeLock = {}, QObject *parent = nullptr);
    ~RadioBackgroundService() override;

    static RadioBackgroundService *to();

    QCoro::Task<> startBackgroundPlayback(RadioStation station);
    /// Replaces the now-playing item while a station is being switched (not awaited).
    void updateMediaItem(const RadioStation &station);
    /// Only logged: the players own the playing state.
    void updatePlaybackState(bool playing);
    QCoro::Task<> stopBackgroundPlayback();
    void onClose() override;

    fw::MediaItem buildMediaItem(const RadioStation &station) const;
    fw::WakeLock &wakeLock() const { return *m_wakeLock; }
    /// The id of the radio item last handed to the shared handler and not stopped since.
    const std::optional<QString> &handedItemId() const { return m_handedItemId; }
    /// How many times the artwork file was written.
    int artworkWrites() const { return m_artworkWrites; }

    fw::Observable<bool> isBackgroundPlaying{ false };
    std::optional<QUrl> _artworkUri;

private:
    QCoro::Task<> _ensureInitialized();
    void _ensureArtworkPrepared();
    void _handOver(const RadioStation &station);
    void _log(const QString &message) const;

    std::unique_ptr<fw::WakeLock> m_wakeLock;
    std::optional<QString> m_handedItemId;
    int m_artworkWrites = 0;
};
