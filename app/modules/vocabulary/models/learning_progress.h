#pragma once

#include "base/bean/learning_record_bean.h"
#include "base/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

/// One plan wordbook's progress in the current learning mode.
struct LearningProgress {
    QString vocabularyBookId;
    qint64 learnedWords = 0;
    qint64 totalWords = 0;
    /// A fraction from 0 to 1 (screens multiply by 100); 0 when `totalWords` is below 1.
    double progressPercentage = 0.0;
    QDateTime lastStudyTime;
    QStringList learnedWordIds; ///< always empty
    qint64 wordReviewCount = 0;

    /// None for a record without wordbook or with an empty wordbook id. `now` stands in for a
    /// missing or unreadable `updatedAt`.
    static std::optional<LearningProgress> fromRecord(const LearningRecordBean &record, const QDateTime &now);
    /// {"vocabularyBookId", "learnedWords", "totalWords", "progressPercentage", "lastStudyTime",
    /// "learnedWordIds", "wordReviewCount"}.
    Json toJson() const;
    bool operator==(const LearningProgress &) const = default;
};

/// Why a learning mode shows its empty screen instead of words.
enum class LearningEmptyReason { dailyGoalCompleted, noReviewContent, noLearningContent, unknown };

/// "LearningEmptyReason." + the value's name.
QString learningEmptyReasonText(LearningEmptyReason reason);
