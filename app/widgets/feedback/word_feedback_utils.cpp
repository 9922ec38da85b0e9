/*
 * Forwards a word error report to the sheet, reordering the arguments. The translation is
 * mandatory here, so even an empty one reaches the sheet as present.
 */
#include "widgets/feedback/word_feedback_utils.h"

#include "widgets/feedback/word_feedback_bottom_sheet.h"

void WordFeedbackUtils::showWordFeedbackDialog(const QString &word, const QString &translation,
    std::optional<QString> pronunciation, std::optional<QVariant> wordId, ExtraLines additionalInfo)
{
    WordFeedbackBottomSheet::show(
        word, std::move(wordId), translation, std::move(pronunciation), std::move(additionalInfo));
}
