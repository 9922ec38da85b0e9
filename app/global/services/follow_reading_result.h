#pragma once

#include "utils/shown_failure.h"

#include <QString>

#include <optional>
#include <stdexcept>

/// Grade band of an overall score, decided by the real value (89.9 is "良好", not "优秀").
enum class FollowReadingGrade { excellent, good, medium, pass, needsWork, unrated };

/// A score text the engine sent that cannot be read; the text, the app's own, says why.
class FollowReadingScoreError : public ShownFailure {
public:
    explicit FollowReadingScoreError(const QString &message);
    QString message() const { return QString::fromStdString(what()); }
};

/// The outcome of one follow-reading attempt: scores on a 0–100 scale (each may be absent), or a
/// failure with the text shown to the user. Immutable once made.
struct FollowReadingResult {
    /// Which scores a decoder reads; the others are ignored, whatever their type.
    enum class Scores { overallAndPronunciation, all };

    /// Longest score text read (the engine's records are a few kilobytes).
    static constexpr qsizetype maxScoreTextChars = 1 << 20;
    static inline const QString missingResultMessage = QStringLiteral("评测结果格式错误：缺少result字段");

    std::optional<double> overall;
    std::optional<double> pronunciation;
    std::optional<double> fluency;
    std::optional<double> completeness;
    std::optional<double> prosody;
    bool hasError = false;
    std::optional<QString> errorMessage;

    static FollowReadingResult failure(QString message);
    /// Reads the engine's score text: a JSON object whose "result" object holds the scores as
    /// numbers. Throws FollowReadingScoreError for a text that is no JSON object, a missing or
    /// null "result", a "result" that is no object, or a read score that is no number.
    static FollowReadingResult fromScoreText(const QString &text, Scores scores = Scores::all);

    FollowReadingGrade grade() const { return gradeOf(overall); }
    static FollowReadingGrade gradeOf(std::optional<double> overall);
    /// "优秀", "良好", "中等", "及格", "需改进" or "未评分".
    static QString gradeLabel(FollowReadingGrade grade);
    /// A score as shown: truncated toward zero; 0 when absent.
    static int points(std::optional<double> score);
    /// The overall badge's score: points, then " 分" ("89 分"); the grade's label goes beside it.
    QString scoreText() const;
    /// "评测失败: " followed by the message, or by "未知错误" without one.
    QString failureText() const;

    bool operator==(const FollowReadingResult &) const = default;
};
