#pragma once

#include "design/icon_name.h"

#include <QString>

/// The icons gender options name (Material, rounded style).
enum class GenderIcon {
    female, male, transgender, person, face, childCare, elderly, helpOutline, rocketLaunch, psychology,
    localFireDepartment, pets, musicNote, forest, security, favorite, star, work, school, palette, sportsEsports,
};

/// Turns an option's icon name into an icon: lower-cased and trimmed, a leading "mdi-" dropped,
/// "-" read as "_"; a name outside the table is `person`. The profile edit screen's icon lookup.
class GenderIcons {
public:
    static GenderIcon fromString(const QString &name);
    /// The Material name of the icon ("child_care").
    static QString materialName(GenderIcon icon);
    /// The icon drawn for `icon`.
    static IconName icon(GenderIcon icon);
};
