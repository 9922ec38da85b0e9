#pragma once

#include "design/icon_name.h"
#include "design/icons.h"

/// The icons of the games, by the names the games give them (rows of the app's icon table).
namespace WordGamesIcons {
inline constexpr IconName backspace = Icons::backspace;
inline constexpr IconName checklist = Icons::checklist;
inline constexpr IconName extension = Icons::extension;
inline constexpr IconName find_in_page = Icons::find_in_page;
inline constexpr IconName games = Icons::games;
inline constexpr IconName question_mark = Icons::question_mark;
inline constexpr IconName sports_kabaddi = Icons::sports_kabaddi;
} // namespace WordGamesIcons
