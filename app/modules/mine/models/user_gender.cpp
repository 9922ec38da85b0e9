/*
 * Maps gender values to and from their index, their bare name and, for three of them, a display
 * label. Numbers from outside come in through userGenderFromIndex, and the name functions build on
 * the plain cast in userGenderIndex.
 */
#include "modules/mine/models/user_gender.h"

#include <array>

namespace {

// Looked up by enum index, so the order must match UserGender entry for entry. An entry too many
// fails to compile, but one too few leaves a null pointer at the end.
constexpr std::array<const char *, userGenderCount> kNames = {
    "female", "male", "other", "unknown", "attackHelicopter", "walmartBag", "quantumComputer", "timeTraveler",
    "alien", "robot", "mage", "ninja", "pirate", "astronaut", "superhero", "wizard", "dragon", "unicorn",
    "phoenix", "siren", "forestElf", "spaceMarine", "timeGuardian", "chaosBringer", "transgender", "nonBinary",
    "genderFluid", "agender", "bigender", "pansexual", "genderQueer", "genderExplorer", "genderNeutral",
    "genderInclusive", "genderFree", "genderHarmony",
};

} // namespace

UserGender userGenderFromIndex(std::optional<qint64> index)
{
    // The range is checked before the cast: 35 gives genderHarmony, while 36, -1 and no value give
    // unknown.
    if (!index || *index < 0 || *index >= userGenderCount)
        return UserGender::unknown;
    return static_cast<UserGender>(*index);
}

int userGenderIndex(UserGender gender)
{
    return static_cast<int>(gender);
}

QString userGenderName(UserGender gender)
{
    const int i = userGenderIndex(gender);
    return i >= 0 && i < userGenderCount ? QString::fromLatin1(kNames[size_t(i)]) : QStringLiteral("unknown");
}

QString userGenderText(UserGender gender)
{
    return QStringLiteral("UserGender.") + userGenderName(gender);
}

std::optional<BuiltInGenderLabel> builtInGenderLabel(UserGender gender)
{
    switch (gender) {
    case UserGender::female:
        return BuiltInGenderLabel{QStringLiteral("女"), QStringLiteral("female")};
    case UserGender::male:
        return BuiltInGenderLabel{QStringLiteral("男"), QStringLiteral("male")};
    case UserGender::other:
        return BuiltInGenderLabel{QStringLiteral("其他"), QStringLiteral("person")};
    default:
        return std::nullopt;
    }
}
