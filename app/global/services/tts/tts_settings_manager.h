#pragma once

#include "framework/lifecycle.h"
#include "global/services/tts/tts_engine_state.h"
#include "global/services/tts/tts_engine_type.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>

class SpService;

/// The user's speech settings in the preferences store ("hybrid_tts_*"): engine, language,
/// voices, rate, volume, pitch, playback speed, automatic playback. Loads the engine choice into
/// the engine state at start-up, migrates settings of older versions once, and writes the backup
/// "tts_settings_backup.json" under documents whenever the engine is stored. Stored values of the
/// wrong kind read as their defaults.
class TtsSettingsManager : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static inline const QString engineTypeKey = QStringLiteral("hybrid_tts_engine_type");
    static inline const QString languageKey = QStringLiteral("hybrid_tts_language");
    static inline const QString voiceKey = QStringLiteral("hybrid_tts_voice");
    static inline const QString qwenVoiceKey = QStringLiteral("hybrid_tts_qwen_voice");
    static inline const QString rateKey = QStringLiteral("hybrid_tts_rate");
    static inline const QString volumeKey = QStringLiteral("hybrid_tts_volume");
    static inline const QString pitchKey = QStringLiteral("hybrid_tts_pitch");
    static inline const QString playbackSpeedKey = QStringLiteral("hybrid_tts_playback_speed");
    static inline const QString autoPlayKey = QStringLiteral("hybrid_tts_auto_play");
    static inline const QString preferEdgeKey = QStringLiteral("hybrid_tts_prefer_edge");
    static inline const QString migrationVersionKey = QStringLiteral("tts_settings_migration_version");
    static inline const QString backupFileName = QStringLiteral("tts_settings_backup.json");
    static inline const QString defaultQwenVoice = QStringLiteral("Katerina");
    static constexpr TtsEngineType _defaultEngineType = TtsEngineType::edgeTtsV2;
    /// Preferences of the retired word-voice engine, removed by the migration.
    static QStringList legacyKeys();

    /// `engineState` is the engine factory's (not owned); null: the registered TtsEngineState,
    /// else one of its own. The preferences are the registered SpService.
    explicit TtsSettingsManager(TtsEngineState *engineState = nullptr, QObject *parent = nullptr);
    ~TtsSettingsManager() override;

    /// The registered manager; throws fw::ServiceNotFound when there is none.
    static TtsSettingsManager &to();

    /// Language → {female, male} of the online voices ("ru", "zh").
    static QMap<QString, QStringList> getAvailableEdgeTtsVoices();
    /// Language → the 17 cloud voices ("ru", "zh").
    static QMap<QString, QStringList> getAvailableQwenTtsVoices();

    /// Start-up load; never throws.
    QCoro::Task<> loadSettings();

    void setEngineType(TtsEngineType type);
    void saveEngineType();
    TtsEngineType currentEngine() const;
    TtsEngineState &engineState() const;

    QString language() const;
    QCoro::Task<bool> setLanguage(QString language);
    QString voice() const;
    void setVoice(const QString &voice);

    double rate() const;
    double volume() const;
    double pitch() const;
    double playbackSpeed() const;
    bool autoPlay() const;
    QCoro::Task<bool> setRate(double rate);
    QCoro::Task<bool> setVolume(double volume);
    QCoro::Task<bool> setPitch(double pitch);
    QCoro::Task<bool> setPlaybackSpeed(double speed);
    QCoro::Task<bool> setAutoPlay(bool autoPlay);

    /// Sound parameters back to their defaults (sign-out); engine, language, voices and automatic
    /// playback stay. The defaults also go through the hybrid applier when one is set.
    void resetToDefaultSettings();

    /// Applies (rate, volume, pitch, playback speed) through HybridTtsService's setters; the
    /// hybrid service installs it while it is registered and clears it when it closes.
    using HybridApplier = std::function<void(double rate, double volume, double pitch, double playbackSpeed)>;
    void setHybridApplier(HybridApplier applier) { m_hybridApplier = std::move(applier); }

    /// "<documents>/tts_settings_backup.json".
    static QString backupFilePath();

private:
    SpService *prefs() const;
    QCoro::Task<> _migrateLegacyTtsSettings(QString storedName);
    void storeEngine(TtsEngineType type);
    /// Not awaited by its callers; the file is written on the spot (storeEngine defers it past a
    /// pending first frame).
    void _saveSettingsToFile();
    void logBackupFile();

    TtsEngineState *m_engineState = nullptr;
    std::unique_ptr<TtsEngineState> m_ownState;
    HybridApplier m_hybridApplier;
    bool m_backupWaitsForFrame = false;
};
