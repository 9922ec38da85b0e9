#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "global/services/tts/tts_engine_type.h"
#include "global/services/tts/tts_handler_context.h"
#include "utils/shared_completion.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

class SherpaOnnxTtsService;
class TtsAudioPlayer;
class TtsCacheManager;
class TtsEngineFactory;
class TtsSettingsManager;

/// The one road by which the app speaks. `speak` picks the engine of the speech
/// settings, runs its speak path and, when that gets no audio, walks a fixed
/// chain of fall-backs (second-generation voice → offline voice →
/// first-generation voice → cloud voice). Each of the offline, first-generation
/// and cloud steps runs at most once per request, so a request without network
/// and without offline voices ends with false.
///
/// Every accepted request and every `stop` moves the play generation on; a path
/// whose request has been overtaken plays nothing. A repeat of the same text
/// within 500 ms is refused (after stopping what plays). Registered in the
/// container after the other speech services; start-up awaits `ready()`.
class HybridTtsService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 repeatWindowMs = 500;
    static constexpr qint64 stopSettleMs = 50;
    static constexpr qint64 defaultCompletionTimeoutMs = 120000;

    explicit HybridTtsService(QObject *parent = nullptr);
    ~HybridTtsService() override;

    /// Starts the initialisation (service lookup, settings load) without waiting
    /// for it.
    void onInit() override;
    void onClose() override;
    /// Completes once the initialisation has loaded the settings; throws its
    /// error when it failed.
    QCoro::Task<> ready() const;
    bool isReady() const { return m_ready.isDone(); }

    /// "zh" for text with CJK ideographs and no Cyrillic letters, "ru" for the
    /// reverse, none for both or neither.
    static std::optional<QString> detectLanguage(const QString &text);

    /// True when an engine handed audio to the player (playback goes on after the
    /// return).
    QCoro::Task<bool> speak(QString text, std::optional<QString> language = std::nullopt,
                            std::optional<QString> voice = std::nullopt,
                            std::optional<double> customRate = std::nullopt);
    /// Cancels speech: moves the generation on and stops the player. Never
    /// throws.
    QCoro::Task<> stop();
    QCoro::Task<> pause();
    QCoro::Task<> resume();
    /// True at once when nothing plays, true when playback ends within
    /// `timeoutMs`, else false.
    QCoro::Task<bool> waitForCompletion(qint64 timeoutMs = defaultCompletionTimeoutMs);
    /// Puts the text's audio into the speech cache without playing it.
    QCoro::Task<bool> preloadAudio(QString text, std::optional<QString> language = std::nullopt,
                                   std::optional<QString> voice = std::nullopt,
                                   std::optional<double> customRate = std::nullopt);
    /// Empties the speech cache and the offline voices' cache.
    QCoro::Task<> clearCache();
    /// Offers the offline voice download when a default voice is missing; one
    /// dialog at a time.
    QCoro::Task<> promptSherpaDownloadIfNeeded();
    QCoro::Task<bool> testEdgeTtsConnection();

    /// The engine factory's observables; null before the initialisation found the
    /// factory.
    const fw::Observable<TtsEngineType> *currentEngine() const;
    const fw::Observable<bool> *isSystemTtsAvailable() const;
    /// The player's playing flag; null before the initialisation found the
    /// player.
    const fw::Observable<bool> *isPlaying() const;

    QString language() const;
    QString voice() const;
    double rate() const;
    double pitch() const;
    double volume() const;
    double playbackSpeed() const;
    bool autoPlay() const;
    void setEngineType(TtsEngineType type);
    void setVoice(const QString &voice);
    QCoro::Task<bool> setLanguage(QString language);
    QCoro::Task<bool> setRate(double rate);
    QCoro::Task<bool> setPitch(double pitch);
    QCoro::Task<bool> setVolume(double volume);
    QCoro::Task<bool> setPlaybackSpeed(double speed);
    QCoro::Task<bool> setAutoPlay(bool autoPlay);
    static QMap<QString, QStringList> getAvailableEdgeTtsVoices();
    static QMap<QString, QStringList> getAvailableQwenTtsVoices();

    qint64 playGeneration() const { return _playGeneration; }
    /// The player found at initialisation (null before).
    TtsAudioPlayer *audioPlayer() const { return m_player; }

    /// Set by the offline voice download dialog while its downloads run.
    fw::Observable<bool> downloadInProgress{false};

private:
    /// One speak request's walk along the fall-backs.
    struct Request {
        qint64 generation = 0;
        bool sherpaTried = false;
        bool edgeTried = false;
        bool qwenTried = false;
    };
    using RequestPtr = std::shared_ptr<Request>;

    QCoro::Task<> _initServices();
    TtsHandlerContext _makeContext(const RequestPtr &request) const;
    QCoro::Task<bool> _runEngineChain(QString text, QString language, QString voice, double rate, RequestPtr request,
                                      qint64 startedAtMs);
    static QCoro::Task<bool> _fallbackToSherpa(QPointer<HybridTtsService> self, RequestPtr request, QString text,
                                               QString language, std::optional<double> rate);
    static QCoro::Task<bool> _fallbackToEdgeTts(QPointer<HybridTtsService> self, RequestPtr request, QString text,
                                                QString language, QString voice, std::optional<double> rate);
    static QCoro::Task<bool> _fallbackToQwenTts(QPointer<HybridTtsService> self, RequestPtr request, QString text,
                                                QString language, QString voice, std::optional<double> rate);
    TtsLanguageFallback _sherpaStep(const RequestPtr &request);
    TtsVoiceFallback _edgeStep(const RequestPtr &request);
    TtsVoiceFallback _qwenStep(const RequestPtr &request);
    /// Whether the request may still take a fall-back step; logs why not.
    static bool _mayContinue(const QPointer<HybridTtsService> &self, const RequestPtr &request, bool &tried,
                             const QString &step);
    QCoro::Task<> _showSherpaDownloadDialog();
    QString _resolveLanguage(const QString &text, const std::optional<QString> &language) const;
    TtsEngineType _engine() const;
    static void _log(const QString &message);

    SharedCompletion<bool> m_ready;
    QPointer<TtsEngineFactory> m_factory;
    QPointer<TtsCacheManager> m_cache;
    QPointer<TtsAudioPlayer> m_player;
    QPointer<TtsSettingsManager> m_settings;
    QPointer<SherpaOnnxTtsService> m_sherpa;
    qint64 _playGeneration = 0;
    bool m_dialogShown = false;
    std::optional<qint64> m_lastRequestMs;
    QString m_lastRequestText;
    bool _isSpeaking = false;
};
