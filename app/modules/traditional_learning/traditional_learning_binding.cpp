/*
 * Registers a controller built from the route's arguments on first request, and gives the
 * vocabulary controller a probe that tells whether a requested run is the one already open.
 */
#include "modules/traditional_learning/traditional_learning_binding.h"

#include "config/routes.h"
#include "framework/container.h"
#include "framework/route_page.h"
#include "global/services/learning_goal_service.h"
#include "modules/traditional_learning/traditional_learning_controller.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"

#include <QVariantMap>

void TraditionalLearningBinding::dependencies(const fw::RouteContext &context)
{
    const QVariantMap arguments = context.arguments.toMap();
    const QVariant rawBook = arguments.value(QStringLiteral("bookId"));
    // A missing or null book id becomes an empty optional, which makes the controller skip its
    // load, instead of an empty string.
    const std::optional<QString> bookId
        = rawBook.isValid() && !rawBook.isNull() ? std::optional<QString>(rawBook.toString()) : std::nullopt;
    const bool review = arguments.value(QStringLiteral("isReviewMode"), false).toBool();
    const int goal = LearningGoalService::getDailyGoal();
    fw::Container::instance().lazyPut<TraditionalLearningController>(
        [bookId, review, goal] { return std::make_unique<TraditionalLearningController>(bookId, review, goal); });
    // A start for the book and mode already open keeps the page as it is.
    VocabularyController::setSamePageProbe(Routes::traditionalLearning, [](const QVariantMap &probe) {
        auto *open = fw::Container::instance().tryFind<TraditionalLearningController>();
        // A run opened without a book never matches, because an empty optional differs from any
        // string, even an empty one.
        return open && open->bookId == probe.value(QStringLiteral("bookId")).toString()
            && open->isReviewMode().value() == probe.value(QStringLiteral("isReviewMode")).toBool();
    });
}
