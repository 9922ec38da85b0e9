#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

enum class PlaybackState { idle, playing, paused };

/// The items of one repetition of a word, in play order.
enum class PlaybackItemType { rerororWord, letterSpelling, chineseTranslation, rerororExample, chineseExample };

/// One entry of the foreground queue: "text", "language", "wordIndex" (decimal) and "wordId".
using WalkmanQueueItem = QMap<QString, QString>;

struct QueueBuildResult {
    QList<WalkmanQueueItem> items;
    /// Each word id once, in the order the words first occur in items.
    QStringList activeWordIds;
};
