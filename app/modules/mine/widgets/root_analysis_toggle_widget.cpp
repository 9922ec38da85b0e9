/*
 * Supplies the shared switch row with its texts, icon, flag to follow and tap action; the row's
 * behaviour comes from the base class.
 */
#include "modules/mine/widgets/root_analysis_toggle_widget.h"

#include "design/app_icon.h"
#include "global/services/study_settings_controller.h"

RootAnalysisToggleWidget::RootAnalysisToggleWidget(StudySettingsController &controller, QWidget *parent)
    : SettingsToggleRow(QStringLiteral("词根分析显示"),
                        QStringLiteral("显示词根、词干、动词体等深度语言学信息（数据可能存在错误）"), Icons::eco,
                        ToggleSource::of(controller.isRootAnalysisEnabled),
                        [c = QPointer<StudySettingsController>(&controller)] {
                            // The guarded pointer makes a tap do nothing once the controller is
                            // destroyed.
                            if (c)
                                c->toggleRootAnalysis();
                        },
                        parent)
{
}
