/*
 * Turns the score text of a follow-reading engine into a result value and into the texts and grade
 * shown for it. fromScoreText checks the text from the outside in, then reads each score through
 * one helper; whatever it refuses leaves as an exception, and failure() builds the result that
 * carries an error message instead. Grade and points both start from the same optional score but
 * treat it separately: the grade compares the real number, the points cut it to an integer.
 */
#include "global/services/follow_reading_result.h"

#include "base/json.h"
#include "base/outside_json.h"

#include <algorithm>
#include <cmath>

namespace {
// An absent score is a normal outcome and comes back empty; a score of the wrong type makes the
// whole text unreadable.
std::optional<double> followReadingScore(const Json &result, const char *key)
{
    const Json *value = jsonread::member(result, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        throw FollowReadingScoreError(
            QStringLiteral("评测结果格式错误：") + QString::fromLatin1(key) + QStringLiteral("不是数字"));
    return value->get<double>();
}
} // namespace

FollowReadingScoreError::FollowReadingScoreError(const QString &message) : ShownFailure(message)
{
}

FollowReadingResult FollowReadingResult::failure(QString message)
{
    FollowReadingResult result;
    result.hasError = true;
    result.errorMessage = std::move(message);
    return result;
}

FollowReadingResult FollowReadingResult::fromScoreText(const QString &text, Scores scores)
{
    // Checked before the UTF-8 copy and the parse, so an oversized text costs neither; 1,048,576
    // UTF-16 units still pass, one more is refused.
    if (text.size() > maxScoreTextChars)
        throw FollowReadingScoreError(QStringLiteral("评测结果过大"));
    const std::string utf8 = text.toStdString();
    const Json json = parseOutsideJson(utf8);
    if (!json.is_object())
        throw FollowReadingScoreError(QStringLiteral("评测结果不是有效的JSON对象"));
    const Json *result = jsonread::member(json, "result");
    if (!result)
        throw FollowReadingScoreError(missingResultMessage);
    if (!result->is_object())
        throw FollowReadingScoreError(QStringLiteral("评测结果格式错误：result不是对象"));
    FollowReadingResult out;
    out.overall = followReadingScore(*result, "overall");
    out.pronunciation = followReadingScore(*result, "pronunciation");
    // Scores that are not asked for are not even looked up and stay empty, so a string under
    // "fluency" throws only with Scores::all.
    if (scores == Scores::all) {
        out.fluency = followReadingScore(*result, "fluency");
        out.completeness = followReadingScore(*result, "completeness");
        out.prosody = followReadingScore(*result, "prosody");
    }
    return out;
}

FollowReadingGrade FollowReadingResult::gradeOf(std::optional<double> overall)
{
    if (!overall)
        return FollowReadingGrade::unrated;
    // The bands must be tested from the top down, as each test relies on the higher ones having
    // failed: 85 fails 90 and stops at 80.
    if (*overall >= 90)
        return FollowReadingGrade::excellent;
    if (*overall >= 80)
        return FollowReadingGrade::good;
    if (*overall >= 70)
        return FollowReadingGrade::medium;
    if (*overall >= 60)
        return FollowReadingGrade::pass;
    return FollowReadingGrade::needsWork;
}

QString FollowReadingResult::gradeLabel(FollowReadingGrade grade)
{
    switch (grade) {
    case FollowReadingGrade::excellent:
        return QStringLiteral("优秀");
    case FollowReadingGrade::good:
        return QStringLiteral("良好");
    case FollowReadingGrade::medium:
        return QStringLiteral("中等");
    case FollowReadingGrade::pass:
        return QStringLiteral("及格");
    case FollowReadingGrade::needsWork:
        return QStringLiteral("需改进");
    case FollowReadingGrade::unrated:
        break;
    }
    return QStringLiteral("未评分");
}

int FollowReadingResult::points(std::optional<double> score)
{
    if (!score || !std::isfinite(*score))
        return 0;
    // Clamped before the cast because converting a double outside the range of int is undefined;
    // ±1e9 fits, and 89.9 becomes 89.
    return int(std::trunc(std::clamp(*score, -1e9, 1e9)));
}

QString FollowReadingResult::scoreText() const
{
    return QString::number(points(overall)) + QStringLiteral(" 分");
}

QString FollowReadingResult::failureText() const
{
    // An empty message counts as none, so the text does not end after the colon.
    const QString message = errorMessage.value_or(QString());
    return QStringLiteral("评测失败: ") + (message.isEmpty() ? QStringLiteral("未知错误") : message);
}
