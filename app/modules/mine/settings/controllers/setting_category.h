#pragma once

#include <QString>

/// The symbol of a settings category.
enum class SettingCategoryIcon { tuneSliders, schoolCap, adminShield };

/// One category of the study settings screen: its icon, title and subtitle.
struct SettingCategory {
    SettingCategoryIcon icon;
    QString title;
    QString subtitle;
};
