#pragma once

#include "design/icon_name.h"

/// The read-aloud controls' glyphs that no other screen uses yet (Material Icons, rounded).
namespace ReadAloudIcons {
inline constexpr IconName repeat_one{ "repeat_one", 0xe041, IconFont::materialRound };
inline constexpr IconName replay{ "replay", 0xe042, IconFont::materialRound };
inline constexpr IconName skip_previous{ "skip_previous", 0xe045, IconFont::materialRound };
inline constexpr IconName my_location{ "my_location", 0xe55c, IconFont::materialRound };
} // namespace ReadAloudIcons
