#pragma once

#include "framework/lifecycle.h"
#include "global/services/tts_engine_type.h"
#include "utils/shared_completion.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <optional>

class SherpaOnnxTtsService;
class TtsAudioPlayer;
class TtsCacheManager;
class TtsEngineFactory;
class TtsSettingsManager;

/// The app's one speech facade. At registration it looks up the other speech services and loads
/// the speech settings; `ready` completes when that is done and rethrows its failure to every
/// waiter. No engine of this build produces sound yet, so `speak` logs the text and reports that
/// nothing was spoken.
class HybridTtsService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    /// The same text again within this window is not spoken twice.
    static constexpr qint64 repeatWindowMs = 500;

    explicit HybridTtsService(QObject *parent = nullptr);

    /// The registered service; throws fw::ServiceNotFound when there is none.
    static HybridTtsService &to();

    void onInit() override;
    /// Completes once the set-up of `onInit` is done; throws its failure.
    QCoro::Task<> ready();
    bool isReady() const { return m_ready.isDone() && m_factory; }

    /// Throws std::logic_error before the set-up has succeeded.
    TtsEngineFactory &engineFactory() const;

    /// True only when an engine spoke the text. Empty text and a repeat within `repeatWindowMs`
    /// give false at once.
    QCoro::Task<bool> speak(QString text, QString language = {}, QString voice = {},
                            std::optional<double> rate = std::nullopt);
    QCoro::Task<> stop();
    QCoro::Task<> clearCache();
    void setEngineType(TtsEngineType type);
    QCoro::Task<> setLanguage(QString language);
    /// No first-generation speech server is configured for this build: false.
    QCoro::Task<bool> testEdgeTtsConnection();

    /// "zh" for Chinese characters without Cyrillic, "ru" for Cyrillic without Chinese, else
    /// `fallback`.
    static QString detectLanguage(const QString &text, const QString &fallback);

private:
    void _setUp();

    SharedCompletion<bool> m_ready;
    QPointer<TtsEngineFactory> m_factory;
    QPointer<TtsCacheManager> m_cache;
    QPointer<TtsAudioPlayer> m_player;
    QPointer<TtsSettingsManager> m_settings;
    QPointer<SherpaOnnxTtsService> m_offline;
    QString m_lastText;
    qint64 m_lastTextAtMs = 0;
};
