/*
 * Flattens a word list into text items for speech, each a small string map with language, word
 * index and word id. buildForegroundTtsQueue corrects the start index and repeat count, walks the
 * list once as a ring, and lets _buildWordItems add the items of each word. It also collects the
 * distinct word ids in playing order.
 */
#include "modules/walkman/services/walkman_queue_builder.h"

#include "modules/walkman/services/walkman_letter_spelling_service.h"
#include "utils/log_utils.h"

#include <QSet>

namespace {
const QString kQueueTag = QStringLiteral("WalkmanQueueBuilder");

// Numbers travel as strings because the map holds string values. wordIndex is the place in the
// original word list, not in the queue.
WalkmanQueueItem item(const QString &text, const char *language, int wordIndex, const QString &wordId)
{
    return { { QStringLiteral("text"), text }, { QStringLiteral("language"), QString::fromLatin1(language) },
        { QStringLiteral("wordIndex"), QString::number(wordIndex) }, { QStringLiteral("wordId"), wordId } };
}
} // namespace

QueueBuildResult WalkmanQueueBuilder::buildForegroundTtsQueue(
    WalkmanConfig config, int startIndex, const QList<WalkmanWord> &words)
{
    QueueBuildResult result;
    const int n = int(words.size());
    if (n == 0) {
        LogUtils::printLog(kQueueTag, QStringLiteral(" 单词列表为空，返回空队列"));
        return result;
    }
    if (startIndex < 0 || startIndex >= n) {
        LogUtils::printLog(kQueueTag, QStringLiteral(" 起始索引越界: %1/%2，使用0").arg(startIndex).arg(n));
        startIndex = 0;
    }
    if (config.repeatCount < 1) {
        LogUtils::printLog(kQueueTag, QStringLiteral(" 重复次数无效: %1，使用1").arg(config.repeatCount));
        // config is a by-value parameter, so the correction stays inside this call.
        config = config.copyWith({ .repeatCount = 1 });
    }
    LogUtils::printLog(kQueueTag,
        QStringLiteral("开始构建队列: 起始索引=%1, 单词数=%2, 重复次数=%3")
            .arg(startIndex)
            .arg(n)
            .arg(config.repeatCount));
    // Five is the most items one repetition can give, so 20 words with 2 repetitions reserve 200.
    // Widening n first keeps the product out of int range limits.
    result.items.reserve(qsizetype(n) * config.repeatCount * 5);
    QSet<QString> seen;
    for (int k = 0; k < n; ++k) {
        // Wraps past the end: with 5 words and start 3 the order is 3, 4, 0, 1, 2.
        const int index = (startIndex + k) % n;
        const WalkmanWord &word = words[index];
        result.items.append(_buildWordItems(config, word, index));
        // A word id that occurs twice is listed once as active, though both entries are spoken.
        if (!seen.contains(word.wordId)) {
            seen.insert(word.wordId);
            result.activeWordIds.append(word.wordId);
        }
    }
    LogUtils::printLog(kQueueTag,
        QStringLiteral(" 队列构建完成: 播放项数=%1, 活跃单词数=%2")
            .arg(result.items.size())
            .arg(result.activeWordIds.size()));
    return result;
}

QList<WalkmanQueueItem> WalkmanQueueBuilder::_buildWordItems(
    const WalkmanConfig &config, const WalkmanWord &word, int wordIndex)
{
    QList<WalkmanQueueItem> items;
    // Worked out once, outside the repeat loop. A word without Cyrillic letters gives an empty
    // spelling, and its item is left out.
    const QString spelled
        = config.spellLettersEnabled ? WalkmanLetterSpellingService::buildRerororLetterSpelling(word.word) : QString();
    const QString example = word.examples.value_or(QString());
    const QString exampleTranslation = word.exampleTranslation.value_or(QString());
    // Repetitions follow one another per word: with repeatCount 2 the whole group is spoken twice
    // before the next word. A count below 1 yields no items, which the caller rules out.
    for (int r = 0; r < config.repeatCount; ++r) {
        items.append(item(word.word, "ru", wordIndex, word.wordId));
        if (!spelled.isEmpty())
            items.append(item(spelled, "ru", wordIndex, word.wordId));
        if (!config.onlyPlayWord && !word.translation.isEmpty())
            items.append(item(word.translation, "zh", wordIndex, word.wordId));
        if (!config.skipExamples) {
            if (!example.isEmpty())
                items.append(item(example, "ru", wordIndex, word.wordId));
            if (!exampleTranslation.isEmpty())
                items.append(item(exampleTranslation, "zh", wordIndex, word.wordId));
        }
    }
    return items;
}
