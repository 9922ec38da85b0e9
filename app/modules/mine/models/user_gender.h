#pragma once

#include <QString>

#include <optional>

/// The user's gender, exchanged with the server and stored as the value's index.
enum class UserGender {
    female, male, other, unknown, attackHelicopter, walmartBag, quantumComputer, timeTraveler, alien, robot,
    mage, ninja, pirate, astronaut, superhero, wizard, dragon, unicorn, phoenix, siren, forestElf, spaceMarine,
    timeGuardian, chaosBringer, transgender, nonBinary, genderFluid, agender, bigender, pansexual, genderQueer,
    genderExplorer, genderNeutral, genderInclusive, genderFree, genderHarmony,
};

constexpr int userGenderCount = 36;

/// The value with that index; a number outside 0..35, or none, is `unknown` (not `female`).
UserGender userGenderFromIndex(std::optional<qint64> index);
int userGenderIndex(UserGender gender);
/// The bare name ("male"), as the profile's JSON writes it.
QString userGenderName(UserGender gender);
/// "UserGender.male".
QString userGenderText(UserGender gender);

/// The built-in label and icon name the gender selector falls back to ("女"/"female",
/// "男"/"male", "其他"/"person"); none for the other values.
struct BuiltInGenderLabel {
    QString label;
    QString icon;
};
std::optional<BuiltInGenderLabel> builtInGenderLabel(UserGender gender);
