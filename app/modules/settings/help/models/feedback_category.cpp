/*
 * Gives each feedback category a server text and a chip label, and lists the categories. Both
 * switches let `other` fall through to the return after them, so a value outside the enumeration
 * also reads as other.
 */
#include "modules/settings/help/models/feedback_category.h"

QString feedbackCategoryValue(FeedbackCategory category)
{
    // Without a default label, a compiler that checks enum switches can report a category added
    // without a text.
    switch (category) {
    case FeedbackCategory::question:
        return QStringLiteral("question");
    case FeedbackCategory::suggestion:
        return QStringLiteral("suggestion");
    case FeedbackCategory::bug:
        return QStringLiteral("bug");
    case FeedbackCategory::other:
        break;
    }
    return QStringLiteral("other");
}

QString feedbackCategoryLabel(FeedbackCategory category)
{
    switch (category) {
    case FeedbackCategory::question:
        return QStringLiteral("问题反馈");
    case FeedbackCategory::suggestion:
        return QStringLiteral("功能建议");
    case FeedbackCategory::bug:
        return QStringLiteral("Bug 反馈");
    case FeedbackCategory::other:
        break;
    }
    return QStringLiteral("其他");
}

QList<FeedbackCategory> allFeedbackCategories()
{
    return {FeedbackCategory::question, FeedbackCategory::suggestion, FeedbackCategory::bug, FeedbackCategory::other};
}
