#pragma once

#include "widgets/settings/settings_toggle_row.h"

#include <QPointer>

class StudySettingsController;

/// The root-analysis switch: a switch row over the controller's flag, flipped through
/// `toggleRootAnalysis`.
class RootAnalysisToggleWidget : public SettingsToggleRow {
    Q_OBJECT
public:
    explicit RootAnalysisToggleWidget(StudySettingsController &controller, QWidget *parent = nullptr);
};
