/*
 * Opens the favourites' mode sheet on the learning record's own hide mode and hands the picked
 * mode to the controller, waiting for neither.
 */
#include "modules/learning_record/views/learning_record_settings_drawer.h"

#include "framework/async.h"
#include "modules/favorites/widgets/favorite_settings_drawer.h"
#include "modules/learning_record/controllers/learning_record_controller.h"

#include <QPointer>

void LearningRecordSettingsDrawer::show(LearningRecordController *controller)
{
    if (!controller)
        return;
    // The pick comes after show() has returned, so the callback drops it once the controller is
    // gone.
    QPointer<LearningRecordController> guard(controller);
    fw::fireAndForget(
        FavoriteSettingsDrawer::showModeSheet(QStringLiteral("显示设置"), true, controller, &controller->hideMode,
            [guard](QString mode) {
                if (guard)
                    fw::fireAndForget(
                        guard->setHideMode(mode), QStringLiteral("LearningRecordSettingsDrawer.setHideMode"));
            }),
        QStringLiteral("LearningRecordSettingsDrawer.show"));
}
