/*
 * Prepares the progressive route: it registers the page's controller and installs two probes
 * through which other code asks about the study setting and the open page. Both probes look their
 * object up at each call, so they keep no pointer that could outlive it.
 */
#include "modules/progressive_learning/progressive_learning_binding.h"

#include "config/routes.h"
#include "framework/container.h"
#include "framework/route_page.h"
#include "global/services/study_settings_controller.h"
#include "modules/progressive_learning/progressive_learning_controller.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"

#include "widgets/learning/word_follow_reading_widget.h"

#include <QVariantMap>

void ProgressiveLearningBinding::dependencies(const fw::RouteContext &context)
{
    const QString bookId = context.parameters.value(QStringLiteral("vocabularyBookId"));
    const QVariantMap arguments = context.arguments.toMap();
    // Arguments that are not a map turn into an empty one, so review mode is then off.
    const bool review = arguments.value(QStringLiteral("isReviewMode"), false).toBool();
    // The factory may run after this method has returned, so it captures both values by copy.
    fw::Container::instance().lazyPut<ProgressiveLearningController>(
        [review, bookId] { return std::make_unique<ProgressiveLearningController>(review, bookId); });
    // The follow-reading section on the stage screens follows the learner's study setting.
    WordFollowReadingWidget::setSettingProbe([] {
        auto *settings = fw::Container::instance().tryFind<StudySettingsController>();
        // Without a settings controller, follow reading counts as enabled.
        return !settings || settings->isFollowReadingEnabled();
    });
    // A start for the book and mode already open keeps the page as it is.
    VocabularyController::setSamePageProbe(Routes::progressiveLearning, [](const QVariantMap &probe) {
        auto *open = fw::Container::instance().tryFind<ProgressiveLearningController>();
        // With no open controller the answer is false; otherwise book and mode must both match.
        return open && open->vocabularyBookId == probe.value(QStringLiteral("vocabularyBookId")).toString()
            && open->isReviewMode.value() == probe.value(QStringLiteral("isReviewMode")).toBool();
    });
}
