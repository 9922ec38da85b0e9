#pragma once

#include "design/icons.h"

#include <QString>

/// One category of the study settings screen: its icon, title and subtitle.
struct SettingCategory {
    IconName icon;
    QString title;
    QString subtitle;
};
