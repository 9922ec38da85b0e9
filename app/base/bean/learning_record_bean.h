#pragma once

#include "base/bean/wordbook.h"
#include "base/json.h"

#include <QString>
#include <QStringList>

#include <optional>

/// One wordbook's learning record for one learning mode. The user is under the key "userid".
struct LearningRecordBean {
    std::optional<qint64> learningId;
    std::optional<QString> userid;
    std::optional<QString> wordbookId;
    std::optional<QString> learningMode;
    QStringList reviewWordIds; ///< strict array of strings; absent → empty
    std::optional<qint64> totalCount;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<Wordbook> wordbook;
    std::optional<qint64> todayLearnedCount;
    std::optional<qint64> todayReviewCount;
    std::optional<qint64> learnedWordCount;

    static LearningRecordBean fromJson(const Json &json);
    /// "wordbook" comes last and only when there is one.
    Json toJson() const;

    bool operator==(const LearningRecordBean &) const = default;
};
