#pragma once

#include "global/services/tts/tts_handler_context.h"

#include <QString>

#include <QCoroTask>

#include <optional>

/// The speak paths the speech service's fall-back chain is built from. Each obtains audio, plays
/// it through the audio file player and returns true, or hands the request to its fall-back and
/// returns what that returns. A path whose request has been overtaken (see
/// TtsHandlerContext::isCurrent) plays nothing and returns false. An absent rate stands for the
/// stored "hybrid_tts_rate".
class TtsHandlersManager {
public:
    /// Offline voices. Model of the language missing: the fall-back with the settings language and
    /// voice. Synthesis without a file, or an error: false.
    static QCoro::Task<bool> speakWithSherpa(QString text, QString language, std::optional<double> rate,
                                             TtsHandlerContext context, TtsVoiceFallback fallback);
    /// First-generation online voice through the speech cache; the fall-back on no audio or error.
    static QCoro::Task<bool> speakWithEdgeTts(QString text, QString language, QString voice,
                                              std::optional<double> rate, TtsHandlerContext context,
                                              TtsVoiceFallback fallback);
    /// Cloud voice through the speech cache; the fall-back on no audio or error.
    static QCoro::Task<bool> speakWithQwenTts(QString text, QString language, QString voice,
                                              std::optional<double> rate, TtsHandlerContext context,
                                              TtsLanguageFallback fallback);
    /// There is no system voice on this platform: always the fall-back, with the settings voice.
    static QCoro::Task<bool> speakWithSystemTts(QString text, QString language, TtsHandlerContext context,
                                                TtsVoiceFallback fallback, std::optional<double> rate);

    /// "ru" for a language starting with "ru", "zh" for one starting with "zh", else "ru".
    static QString sherpaLanguage(const QString &language);
};
