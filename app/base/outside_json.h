#pragma once

#include "base/json.h"

#include <string_view>

/// Outside JSON nested deeper than this (objects and arrays counted together) is refused before it
/// is parsed: copying, dumping and masking a value walk it recursively, and no real answer comes
/// near 256 levels.
constexpr int maxJsonDepth = 256;

/// Whether `text` opens more than `limit` objects or arrays inside one another (strings skipped).
/// A linear scan without recursion, safe on any input.
bool exceedsJsonDepth(std::string_view text, int limit = maxJsonDepth);

/// `text` parsed as outside JSON: a discarded value when it is malformed or nested deeper than
/// maxJsonDepth. Never throws.
Json parseOutsideJson(std::string_view text);
