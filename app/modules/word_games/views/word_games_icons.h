#pragma once

#include "design/icon_name.h"

/// The Material icons (rounded font) the games show that the app's icon table does not list yet.
namespace WordGamesIcons {
inline constexpr IconName backspace{ "backspace", 0xe14a, IconFont::materialRound };
inline constexpr IconName checklist{ "checklist", 0xe6b1, IconFont::materialRound };
inline constexpr IconName extension{ "extension", 0xe87b, IconFont::materialRound };
inline constexpr IconName find_in_page{ "find_in_page", 0xe880, IconFont::materialRound };
inline constexpr IconName games{ "games", 0xe021, IconFont::materialRound };
inline constexpr IconName question_mark{ "question_mark", 0xeb8b, IconFont::materialRound };
inline constexpr IconName sports_kabaddi{ "sports_kabaddi", 0xea34, IconFont::materialRound };
} // namespace WordGamesIcons
