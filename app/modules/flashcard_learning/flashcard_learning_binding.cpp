/*
 * Registers what the flashcard route needs and tells the vocabulary side how to recognise a page
 * that is already open. The route arguments are read once and handed to the controller's factory,
 * so the book and both modes are fixed when the controller is made.
 */
#include "modules/flashcard_learning/flashcard_learning_binding.h"

#include "config/routes.h"
#include "framework/container.h"
#include "framework/route_page.h"
#include "modules/flashcard_learning/flashcard_controller.h"
#include "modules/flashcard_learning/services/flashcard_audio_service.h"
#include "modules/flashcard_learning/services/flashcard_brainwash_service.h"
#include "modules/flashcard_learning/services/flashcard_learning_stats_service.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"

#include <QVariantMap>

void FlashcardLearningBinding::dependencies(const fw::RouteContext &context)
{
    const QVariantMap arguments = context.arguments.toMap();
    // Absent arguments do not fail: the book id becomes an empty string and both modes become
    // false.
    const QString bookId = arguments.value(QStringLiteral("bookId")).toString();
    const bool review = arguments.value(QStringLiteral("isReviewMode"), false).toBool();
    const bool sentence = arguments.value(QStringLiteral("isSentenceMode"), false).toBool();
    fw::Container &container = fw::Container::instance();
    container.lazyPut<FlashcardBrainwashService>([] { return std::make_unique<FlashcardBrainwashService>(); });
    container.lazyPut<FlashcardAudioService>([] { return std::make_unique<FlashcardAudioService>(); });
    container.lazyPut<FlashcardLearningStatsService>([] { return std::make_unique<FlashcardLearningStatsService>(); });
    container.lazyPut<FlashcardController>(
        [bookId, sentence, review] { return std::make_unique<FlashcardController>(bookId, sentence, review); });
    // A start for the book and modes already open keeps the page as it is.
    VocabularyController::setSamePageProbe(Routes::flashcardLearning, [](const QVariantMap &probe) {
        // Without a controller the answer is false. Otherwise all three values must agree, so the
        // same book in review mode and in new-study mode counts as two different pages.
        auto *open = fw::Container::instance().tryFind<FlashcardController>();
        return open && open->bookId == probe.value(QStringLiteral("bookId")).toString()
            && open->isReviewMode == probe.value(QStringLiteral("isReviewMode")).toBool()
            && open->isSentenceMode == probe.value(QStringLiteral("isSentenceMode")).toBool();
    });
}
