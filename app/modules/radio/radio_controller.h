#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "framework/platform/stream_player.h"
#include "modules/radio/models/radio_station.h"
#include "modules/radio/services/radio_stream_cache.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class PlainProbe;
class RadioBrowserApiService;

/// The one controller of both radio screens: the station list (built-in, directory and fall-back
/// stations), favourites, search and category filter, playback through two players with probes,
/// fall-backs and reconnects, the region check and the sleep-timer hook. Lives while "/radio" is
/// on the stack; "/radio/detail" shares it.
class RadioController : public BaseController {
    Q_OBJECT
public:
    // Playback timings (fw::Clock).
    static constexpr qint64 probeOpenMs = 3'000;
    static constexpr qint64 probeAnswerMs = 3'000;
    static constexpr qint64 primaryStartLimitMs = 15'000;
    static constexpr qint64 primaryFirstCheckMs = 3'000;
    static constexpr qint64 checkStepMs = 2'000;
    static constexpr int checkCount = 5;
    static constexpr qint64 fallbackFirstCheckMs = 2'000;
    static constexpr qint64 fallbackStartLimitMs = 10'000;
    static constexpr qint64 restartCheckMs = 1'000;
    static constexpr qint64 switchPauseMs = 100;
    static constexpr int maxReconnects = 3;
    static constexpr qint64 reconnectDelayMs = 2'000;
    static constexpr qint64 logErrorCheckMs = 500;
    static constexpr qint64 apiRetryMs = 1'000;
    static constexpr qint64 cacheLifetimeMs = 24LL * 60 * 60 * 1000;
    static inline const QString favoritesKey = QStringLiteral("radio_favorite_stations");
    static inline const QString checkResultKey = QStringLiteral("radio_google_check_result");
    static inline const QString checkTimeKey = QStringLiteral("radio_google_check_time");
    static inline const QString probeUserAgent = QStringLiteral(
        "Mozilla/5.0 (Linux; Android 10) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/91.0.4472.120 Mobile "
        "Safari/537.36");

    explicit RadioController(QObject *parent = nullptr);
    ~RadioController() override;

    /// The registered instance, or null.
    static RadioController *to();

    void onInit() override;
    void onClose() override;

    // List side.
    QCoro::Task<> refreshApiStations();
    void toggleFavorite(const RadioStation &station);
    bool isFavorite(const RadioStation &station) const;
    QList<RadioStation> getFavoriteStations() const;
    QList<RadioStation> getFilteredStations() const;
    void setSearchQuery(const QString &text);
    void setCategory(std::optional<RadioCategory> category);

    // Playback.
    QCoro::Task<> selectStation(RadioStation station);
    QCoro::Task<> play();
    void pause();
    void resume();
    QCoro::Task<> togglePlayPause();
    QCoro::Task<> stop();

    /// The stations of `incoming` whose stream address (or, unresolved, directory key) `existing`
    /// lacks, in their order
    /// (duplicates inside `incoming` kept).
    static QList<RadioStation> newByStreamUrl(const QList<RadioStation> &existing, const QList<RadioStation> &incoming);

    // Region.
    void enableAdvancedMode();
    static bool _isInNightTimeWindow(const QDateTime &localTime);
    std::optional<bool> _getCachedGoogleCheckResult() const;
    QCoro::Task<> _saveGoogleCheckResult(bool restricted);

    bool isPlaying() const { return playbackState.value() == RadioPlaybackState::playing; }
    bool isPaused() const { return playbackState.value() == RadioPlaybackState::paused; }
    bool isRadioLoading() const { return playbackState.value() == RadioPlaybackState::loading; }
    /// What the learner was told when the last attempt failed; empty unless the state is `error`.
    QString playbackFailure() const
    {
        return playbackState.value() == RadioPlaybackState::error ? m_failure : QString();
    }

    fw::StreamPlayer *audioPlayer() const { return _audioPlayer.get(); }
    fw::StreamPlayer *fallbackPlayer() const { return _fallbackPlayer.get(); }
    bool isUsingFallbackPlayer() const { return _isUsingFallbackPlayer; }
    int reconnectAttempts() const { return _reconnectAttempts; }
    const std::optional<QString> &activeStationId() const { return _activeStationId; }

    fw::ObservableList<RadioStation> stations;
    fw::Observable<std::optional<RadioStation>> currentStation;
    fw::Observable<RadioPlaybackState> playbackState{ RadioPlaybackState::idle };
    fw::Observable<QString> searchQuery;
    fw::Observable<std::optional<RadioCategory>> selectedCategory;
    fw::ObservableList<QString> favoriteStationIds;
    fw::Observable<bool> isLoadingFromApi{ false };
    fw::Observable<bool> apiStationsLoaded{ false };
    fw::Observable<bool> isCheckingLocation{ true };
    fw::Observable<bool> isRegionRestricted{ false };

private:
    // List side (radio_controller.cpp).
    void _loadStations();
    void _loadFavorites();
    bool _initApiService();
    QCoro::Task<> _loadStationsFromApi();
    void _loadWhitelistStations();
    void _appendNew(const QList<RadioStation> &incoming, const QString &logPattern);

    // Playback (radio_playback.cpp).
    void _initAudioPlayer();
    void _setupAudioPlayerListeners();
    void _onPrimaryState(fw::StreamPlayer::State state);
    void _onPrimaryCompleted();
    void _onPrimaryLog(const QString &message);
    QCoro::Task<> _playWithFallbackPlayer(RadioStation station, QString address);
    QCoro::Task<> _attemptAutoReconnect();
    /// The stream of a station found through the directory: the kept address while it is fresh,
    /// else a new lookup (the kept one when that fails); none after saying why it cannot play.
    QCoro::Task<std::optional<QString>> _resolveStreamOf(RadioStation station);
    /// Gives the station of this id its resolved address, in the list and as the current one.
    void _applyStream(const QString &stationId, const QString &streamUrl);
    /// Stations that carry a directory key get the address kept from an earlier play.
    QList<RadioStation> _withKeptStreams(QList<RadioStation> list) const;
    void _releaseFallbackPlayer();
    void _stopPrimary();
    void _failFallback(const QString &error, std::optional<fw::StreamPlayer::ErrorKind> kind);
    /// Ends the attempt in `error` with `message` as its error toast, kept for the screens.
    void _fail(const QString &message, const QString &title = QStringLiteral("错误"));
    bool _attemptIsCurrent(const QString &attemptId) const;
    void _startBackgroundService();
    void _stopBackgroundService();
    QCoro::Task<> _awaitBackgroundStop();
    void _updateBackgroundServiceState(bool playing);

    // Region and sleep timer (radio_region_check.cpp).
    QCoro::Task<> _checkUserLocation();
    void _initSleepTimer();

    void _log(const QString &message) const;

    QPointer<RadioBrowserApiService> _apiService;
    std::unique_ptr<fw::StreamPlayer> _audioPlayer;
    std::unique_ptr<fw::StreamPlayer> _fallbackPlayer;
    std::unique_ptr<PlainProbe> m_probe;
    bool _isUsingFallbackPlayer = false;
    std::optional<QString> _activeStationId;
    bool _isStopping = false;
    int _reconnectAttempts = 0;
    QString m_failure;
    QMetaObject::Connection m_sleepWatch;
    /// The resolved-stream store, read once when the list is built.
    RadioStreamCache m_streamCache;
};
