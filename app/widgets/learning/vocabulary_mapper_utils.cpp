/*
 * Turns free-text category names and review states into fixed values. mapCategory and
 * mapThemeColor both trim and log the name, then pass it to groupOf, so a name's category and
 * colour come from the same group. isReviewed in turn rests on normalizeReviewStatus, which leaves
 * just two possible outcomes.
 */
#include "widgets/learning/vocabulary_mapper_utils.h"

#include "design/palette.h"
#include "utils/log_utils.h"

namespace {

const QString kVocabularyMapperUtilsTag = QStringLiteral("VocabularyMapperUtils");

enum class Group { basic, business, school, other };

// Matches substrings, and the first hit decides: "初中基础俄语" is basic, although it also holds a
// school keyword. The name is expected to be trimmed already.
Group groupOf(const QString &name)
{
    if (name.contains(QStringLiteral("基础俄")))
        return Group::basic;
    if (name.contains(QStringLiteral("商业")))
        return Group::business;
    if (name.contains(QStringLiteral("初中")) || name.contains(QStringLiteral("高中")))
        return Group::school;
    return Group::other;
}

} // namespace

QString VocabularyMapperUtils::safeToString(const std::optional<QString> &text)
{
    // Only an absent text gets the fallback; one made of blanks comes back empty.
    return text ? text->trimmed() : QStringLiteral("其它");
}

VocabularyCategory VocabularyMapperUtils::mapCategory(const std::optional<QString> &name)
{
    const QString trimmed = name.value_or(QString()).trimmed();
    LogUtils::printLog(kVocabularyMapperUtilsTag, QStringLiteral("映射分类: \"") + trimmed + QLatin1Char('"'));
    switch (groupOf(trimmed)) {
    case Group::basic:
        return VocabularyCategory::basicReroror;
    case Group::business:
        return VocabularyCategory::business;
    // Names with "高中" land here too, so both school levels share one category.
    case Group::school:
        return VocabularyCategory::juniorHigh;
    case Group::other:
        break;
    }
    return VocabularyCategory::other;
}

QColor VocabularyMapperUtils::mapThemeColor(const QString &name)
{
    const QString trimmed = name.trimmed();
    LogUtils::printLog(kVocabularyMapperUtilsTag, QStringLiteral("映射主题颜色: \"") + trimmed + QLatin1Char('"'));
    switch (groupOf(trimmed)) {
    case Group::basic:
        return QColor(Palette::flatPurple);
    case Group::business:
        return QColor(Palette::purple500);
    case Group::school:
        return QColor(Palette::orange500);
    case Group::other:
        break;
    }
    return QColor(Palette::blue500);
}

QString VocabularyMapperUtils::normalizeReviewStatus(const std::optional<QString> &status)
{
    if (!status)
        return pending;
    static const QStringList approvedForms = { QStringLiteral("1"), QStringLiteral("approved"), QStringLiteral("pass"),
        QStringLiteral("passed"), QStringLiteral("true"), QStringLiteral("通过"), QStringLiteral("已审核") };
    // The whole cleaned value must equal a listed form: " PASS " becomes "pass" and is approved,
    // while "pass1" stays pending. New forms must be added in lower case to match.
    return approvedForms.contains(status->trimmed().toLower()) ? approved : pending;
}

bool VocabularyMapperUtils::isReviewed(const std::optional<QString> &status)
{
    return normalizeReviewStatus(status) == approved;
}
