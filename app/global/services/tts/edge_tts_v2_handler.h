#pragma once

#include "global/services/tts/tts_handler_context.h"

#include <QString>

#include <QCoroTask>

/// The speak path of the default engine (second-generation online voice): plays
/// from the speech cache, else downloads into the cache and plays, else plays
/// the audio fetched as one stream (caching it in the background), else hands
/// the text to the fall-back. A request overtaken meanwhile plays nothing and
/// returns false without the fall-back.
class EdgeTtsV2Handler {
public:
    static QCoro::Task<bool> speak(QString text, QString language, QString voice, TtsHandlerContext context,
                                   TtsLanguageFallback fallback, double rate);

private:
    /// Stores the streamed text's file in the cache after the fact; failures are
    /// only logged.
    static QCoro::Task<> _cacheInBackground(TtsHandlerContext context, QString text, QString language, QString voice,
                                            QString key, double rate);
    static void _log(const QString &message);
};
