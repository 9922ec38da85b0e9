#pragma once

#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class SherpaOnnxTtsService;
class TtsAudioPlayer;
class TtsCacheManager;
class TtsEngineFactory;
class TtsSettingsManager;

/// A fall-back that speaks (text, language, rate); true when it handed audio to the player.
using TtsLanguageFallback = std::function<QCoro::Task<bool>(QString text, QString language, std::optional<double> rate)>;
/// A fall-back that speaks (text, language, voice, rate).
using TtsVoiceFallback =
    std::function<QCoro::Task<bool>(QString text, QString language, QString voice, std::optional<double> rate)>;

/// What every speak path is handed: the speech services and the play generation of the request it
/// serves. Made fresh for each path entered and not changed afterwards. The services are guarded
/// pointers: a path checks them after each wait, since the app may be shutting down meanwhile.
struct TtsHandlerContext {
    QPointer<TtsEngineFactory> engineFactory;
    QPointer<TtsCacheManager> cacheManager;
    QPointer<TtsAudioPlayer> audioPlayer;
    QPointer<TtsSettingsManager> settingsManager;
    QPointer<SherpaOnnxTtsService> sherpaService;
    /// The generation of the request this path serves.
    qint64 playGeneration = 0;
    /// The speech service's current generation; -1 once the service is gone.
    std::function<qint64()> currentPlayGeneration;

    /// Whether no newer request or stop has begun since the request started. A path plays nothing
    /// once this is false.
    bool isCurrent() const { return currentPlayGeneration && currentPlayGeneration() == playGeneration; }
};
