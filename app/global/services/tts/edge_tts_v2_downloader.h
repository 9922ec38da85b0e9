#pragma once

#include "base/json.h"
#include "global/services/tts/tts_engine_type.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <optional>

template <class T>
struct HttpResponse;

/// The second-generation speech server: "/tts/generate" answers with the address of the finished
/// audio, "/tts/generate-stream" with the audio itself. Nothing here throws; failures are logged
/// and give none.
class EdgeTtsV2Downloader {
public:
    /// Longest text the server accepts, in UTF-16 code units.
    static constexpr qsizetype maxTextLength = 5000;
    /// Shorter audio is refused as broken.
    static constexpr qsizetype minAudioBytes = 100;
    static constexpr qint64 timeLimitMs = 30000;

    /// The server's origin followed by "/api/v1".
    static QString baseAddress();

    /// The address of the generated audio, absolute.
    static QCoro::Task<std::optional<QString>> getAudioUrl(QString text, QString language, QString voice, double rate);
    /// Generates and stores the audio as "<cacheKey>.mp3" in the speech cache folder; the path.
    /// None unless `engineType` is edgeTtsV2.
    static QCoro::Task<std::optional<QString>> downloadAudio(QString text, QString language, QString voice,
                                                             QString cacheKey, TtsEngineType engineType, double rate);
    /// The audio bytes straight from the server. None unless `engineType` is edgeTtsV2.
    static QCoro::Task<std::optional<QByteArray>> getAudioStream(QString text, QString language, QString voice,
                                                                 TtsEngineType engineType, double rate);
    /// The voice to send for `language`: `voice` when it is a full name of that language, else the
    /// language's male or female voice as `voice` hints; none for a language without voices.
    static std::optional<QString> getVoice(const QString &language, const QString &voice);

private:
    /// The request body (text, voice, rate, volume, pitch, in this order); none when refused.
    static std::optional<Json> _requestBody(const QString &text, const QString &language, const QString &voice,
                                            double rate);
    /// The answer's object, moved out of it (or parsed from its text); an empty one otherwise.
    static Json _decodeJsonMap(HttpResponse<Json> response);
    static void _log(const QString &message);
};
