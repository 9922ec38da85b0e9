#pragma once

#include "framework/lifecycle.h"
#include "global/services/tts/tts_engine_state.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// The engine side of the speech service: the engine state (current engine, system-engine flag,
/// the `preferEdge` permission) and the downloaders that turn a text into an audio file in the
/// speech cache folder: the first-generation voice on the Reroror speech server, the cloud voice
/// through the application server, and the second-generation voice. Downloaders never throw: every
/// failure is logged and gives none. Only answers that begin like audio are written.
class TtsEngineFactory : public QObject, public TtsEngineState, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 edgeTimeLimitMs = 30000;
    static constexpr qint64 qwenDownloadLimitMs = 60000;
    static constexpr qint64 connectionTestLimitMs = 10000;
    static constexpr qsizetype minAudioBytes = 100;

    /// `http` null: HttpUtils::instance().
    explicit TtsEngineFactory(HttpUtils *http = nullptr, QObject *parent = nullptr);
    ~TtsEngineFactory() override;

    /// The registered factory; throws fw::ServiceNotFound when there is none.
    static TtsEngineFactory &to();

    /// First-generation voice into "<cacheKey>.mp3"; none at once unless the engine is edgeTts or
    /// `preferEdge` is set.
    QCoro::Task<std::optional<QString>> downloadAudioFromEdgeTts(QString text, QString language, QString voice,
                                                                 QString cacheKey, double rate);
    /// Cloud voice into "<cacheKey>.wav" (the rate only takes part in the key).
    QCoro::Task<std::optional<QString>> downloadAudioFromQwenTts(QString text, QString language, QString voice,
                                                                 QString cacheKey);
    /// Second-generation voice into "<cacheKey>.mp3", with the current engine.
    QCoro::Task<std::optional<QString>> downloadAudioFromEdgeTtsV2(QString text, QString language, QString voice,
                                                                   QString cacheKey, double rate);
    /// Second-generation audio bytes, with the current engine.
    QCoro::Task<std::optional<QByteArray>> getEdgeTtsV2AudioStream(QString text, QString language, QString voice,
                                                                   double rate);

    /// The first-generation voice of "ru" or "zh": `voice` when it is one of the language's two
    /// names, else the male one for a hint of "Dmitry", "Yunxi" or "男声", else the female one.
    /// None for any other language.
    static std::optional<QString> getEdgeTtsVoice(const QString &language, const QString &voice);
    /// The cloud voice: `voice` when the language's list holds it, else "Katerina" or the list's
    /// first name.
    static QString getQwenVoice(const QString &language, const QString &voice);
    /// Language → {female, male}.
    static QMap<QString, QStringList> getAvailableEdgeTtsVoices();

    /// GET "/api/test" on the Reroror speech server within 10 s.
    QCoro::Task<bool> testEdgeTtsConnection();

    /// The speech cache folder the downloaders write to.
    static QString cacheFolder();

private:
    static QString _mapLangToQwenLanguageType(const QString &language);
    /// Fetches `url` as bytes and writes them as "<cacheKey>.<extension>"; `label` names the
    /// voice in the log lines.
    static QCoro::Task<std::optional<QString>> _fetchAudioFile(HttpUtils *http, QString url, QString cacheKey, QString extension,
                                                        QString label, qint64 limitMs);
    static void _log(const QString &message);

    HttpUtils *m_http;
};
