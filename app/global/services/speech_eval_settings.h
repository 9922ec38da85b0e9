#pragma once

#include <QString>
#include <QtGlobal>

/// Run-time settings of the speech-evaluation engine. The engine's keys are never part of the
/// build: they come from ZORVIK_SPEECH_EVAL_APP_KEY / ZORVIK_SPEECH_EVAL_SECRET_KEY, else from
/// the owner-only file `speech-eval-keys.json` ({"appKey": …, "secretKey": …}) in the support
/// folder. A key is never written to a log, only whether it is there and well formed.
struct SpeechEvalSettings {
    static constexpr qint64 defaultScoreTimeoutMs = 30000;
    static inline const QString defaultChannelName = QStringLiteral("stkouyu_plugin");

    /// The engine's channel name (ZORVIK_SPEECH_EVAL_CHANNEL); the engine fixes it.
    QString channelName = defaultChannelName;
    /// ZORVIK_SPEECH_EVAL_ENGINE: "fake" for the demonstration engine; anything else means that no
    /// engine is installed.
    QString engine;
    QString appKey;
    QString secretKey;
    /// How long a stopped attempt may wait for its score (ZORVIK_SPEECH_EVAL_SCORE_TIMEOUT_MS).
    qint64 scoreTimeoutMs = defaultScoreTimeoutMs;

    /// The settings of this run: the environment, then the keys file for keys the environment
    /// leaves out. A keys file that others may read, or that is no JSON object, is ignored (logged).
    static SpeechEvalSettings load();
    static QString keysFilePath();

    /// 16 hexadecimal characters.
    bool hasWellFormedAppKey() const;
    /// 32 hexadecimal characters.
    bool hasWellFormedSecretKey() const;
};
