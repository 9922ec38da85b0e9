/*
 * Puts a StudySettingsController in the container unless one is there, then registers its session
 * handoffs in either case.
 */
#include "modules/mine/settings/study_settings_binding.h"

#include "framework/container.h"
#include "global/services/study_settings_controller.h"

void StudySettingsBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().putOrFind<StudySettingsController>(
        [] { return std::make_unique<StudySettingsController>(); });
    StudySettingsController::registerSessionHandoffs();
}
