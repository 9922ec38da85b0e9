/*
 * Turns a finished flashcard run into the record of the shared completion widget and shows that
 * widget without margins. The controller is read once, so later changes in it do not reach the
 * screen, while the restart action goes back to it through a guarded pointer.
 */
#include "modules/flashcard_learning/views/flashcard_completion_view.h"

#include "config/routes.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/flashcard_learning/flashcard_controller.h"
#include "modules/learning_run/completion/learning_completion_widget.h"
#include "modules/learning_run/completion/learning_share_service.h"

#include <QPointer>
#include <QVBoxLayout>

LearningCompletionData FlashcardCompletionView::completionData(FlashcardController &c)
{
    QPointer<FlashcardController> controller(&c);
    // A second pass appends the unmastered cards again; the run studied each word once.
    QList<QString> ids;
    for (const FlashcardData &card : c.flashcards.value())
        ids.append(card.id);
    // The deck size keeps the repeats: 10 words of which 3 came round again give 13 here.
    const int cards = int(c.flashcards.size());
    const int total = LearningCompletionData::wordsStudied(ids);
    LearningCompletionData::Arguments a;
    a.correctCount = c.masteredCount();
    a.isReview = c.isReviewMode;
    a.onAdjustTarget = [] {
        fw::fireAndForget(fw::Navigator::instance().toNamed(Routes::studySettings),
            QStringLiteral("FlashcardCompletionView.adjustTarget"));
    };
    // Nothing is saved here: the end of the run already did.
    a.onMainAction = [] { fw::Navigator::instance().back(); };
    const auto again = [controller] {
        // The callback may outlive the controller; a late press then does nothing.
        if (!controller)
            return;
        fw::fireAndForget(
            controller->isReviewMode ? controller->restartReview() : controller->restartLearningPractice(),
            QStringLiteral("FlashcardCompletionView.again"));
    };
    if (c.isReviewMode)
        a.onReviewAgain = again;
    else
        a.onLearnAgain = again;
    a.accuracy = c.accuracyRate();
    // An estimate of 120 seconds per deck entry, not a measured time: 13 entries give 1560
    // seconds, or 26 minutes.
    a.duration = std::chrono::seconds(qint64(cards) * 120);
    a.totalWords = total;
    a.wrongCount = c.unmasteredCount();
    const LearningCompletionData data = LearningCompletionData::create(a);
    // The share callback holds the record as it stood before the callback was added, so it does
    // not have to capture itself.
    return data.copyWith([data] {
        fw::fireAndForget(
            LearningShareService::shareAchievement(data), QStringLiteral("FlashcardCompletionView.share"));
    });
}

FlashcardCompletionView::FlashcardCompletionView(FlashcardController *controller, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FlashcardCompletionView"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    if (controller)
        v->addWidget(new LearningCompletionWidget(completionData(*controller)));
}
