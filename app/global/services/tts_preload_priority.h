#pragma once

#include "global/services/tts/tts_request_priority.h"

#include <QDateTime>
#include <QString>

#include <optional>

/// Urgency of a preload, most urgent first; maps one to one onto the throttle's priorities.
enum class TtsPreloadPriority { critical, high, normal, low };

/// "TtsPreloadPriority.high".
QString ttsPreloadPriorityText(TtsPreloadPriority priority);
TtsRequestPriority toRequestPriority(TtsPreloadPriority priority);

/// One preload request. Equal exactly when the ids are.
struct TtsPreloadTask {
    QString text;
    QString language;
    std::optional<QString> voice;
    TtsPreloadPriority priority = TtsPreloadPriority::normal;
    QDateTime createdAt;

    /// text:language:voice, "default" standing for no voice.
    QString id() const { return text + u':' + language + u':' + voice.value_or(QStringLiteral("default")); }
    bool operator==(const TtsPreloadTask &other) const { return id() == other.id(); }
};

inline size_t qHash(const TtsPreloadTask &task, size_t seed = 0)
{
    return qHash(task.id(), seed);
}
