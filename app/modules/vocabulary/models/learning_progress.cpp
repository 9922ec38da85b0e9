/*
 * Converts a server learning record into one wordbook's progress, writes that progress as JSON and
 * gives the empty-screen reasons their text form.
 */
#include "modules/vocabulary/models/learning_progress.h"

std::optional<LearningProgress> LearningProgress::fromRecord(const LearningRecordBean &record, const QDateTime &now)
{
    if (!record.wordbook || !record.wordbook->wordbookId || record.wordbook->wordbookId->isEmpty())
        return std::nullopt;
    LearningProgress p;
    p.vocabularyBookId = *record.wordbook->wordbookId;
    p.learnedWords = record.learnedWordCount.value_or(0);
    // The record's own count wins even when it is 0; the wordbook's count is read only if the
    // record has none, and with neither the total stays 0.
    if (record.totalCount)
        p.totalWords = *record.totalCount;
    else if (record.wordbook->wordCount)
        p.totalWords = qint64(*record.wordbook->wordCount);
    // The guard avoids a division by zero; otherwise 30 learned of 120 gives 0.25.
    p.progressPercentage = p.totalWords < 1 ? 0.0 : double(p.learnedWords) / double(p.totalWords);
    std::optional<QDateTime> updated;
    if (record.updatedAt)
        updated = jsonread::parseDateTime(*record.updatedAt);
    p.lastStudyTime = updated && updated->isValid() ? *updated : now;
    p.wordReviewCount = record.todayReviewCount.value_or(0);
    return p;
}

Json LearningProgress::toJson() const
{
    Json o = Json::object();
    o["vocabularyBookId"] = toStdString(vocabularyBookId);
    o["learnedWords"] = learnedWords;
    o["totalWords"] = totalWords;
    o["progressPercentage"] = jsonwrite::real(progressPercentage);
    o["lastStudyTime"] = jsonwrite::dateTime(lastStudyTime);
    o["learnedWordIds"] = jsonwrite::textList(learnedWordIds);
    o["wordReviewCount"] = wordReviewCount;
    return o;
}

QString learningEmptyReasonText(LearningEmptyReason reason)
{
    // Indexed by the enum's value, so the order must match its declaration and a new reason needs
    // its name here too.
    static const char *const names[] = { "dailyGoalCompleted", "noReviewContent", "noLearningContent", "unknown" };
    return QStringLiteral("LearningEmptyReason.") + QLatin1String(names[int(reason)]);
}
