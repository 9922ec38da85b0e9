#pragma once

#include <QCoroTask>

class LearningRecordController;

/// The learning record's display-settings sheet: the three hide modes.
class LearningRecordSettingsDrawer {
public:
    /// Opens the sheet and returns at once; a tap on a mode sets it (not awaited) and closes it.
    static void show(LearningRecordController *controller);
};
