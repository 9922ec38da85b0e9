#pragma once

#include <QList>
#include <QString>

/// The four kinds of feedback the feedback page offers, in chip order.
enum class FeedbackCategory { question, suggestion, bug, other };

/// The category text sent to the server (the value's name).
QString feedbackCategoryValue(FeedbackCategory category);
/// The label on the page's chip.
QString feedbackCategoryLabel(FeedbackCategory category);
QList<FeedbackCategory> allFeedbackCategories();
