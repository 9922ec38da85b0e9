#pragma once

#include "base/json.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

/// Outside JSON nested deeper than this (objects and arrays counted together) is refused before it
/// is parsed: copying, dumping and masking a value walk it recursively, and no real answer comes
/// near 256 levels.
constexpr int maxJsonDepth = 256;

/// Outside JSON holding more values than this (items and members counted together) is refused
/// before it is parsed: every value costs 16 bytes and more however short its text, so a body of
/// millions of tiny items would hold many times its size. A real answer holds far fewer; a body at
/// the client's size limit of records or of many keys stays below it.
constexpr std::size_t maxJsonValues = 4'000'000;

/// Whether `text` opens more than `limit` objects or arrays inside one another (strings skipped).
/// A linear scan without recursion, safe on any input.
bool exceedsJsonDepth(std::string_view text, int limit = maxJsonDepth);

/// `text` parsed as outside JSON: a discarded value when it is malformed, nested deeper than
/// maxJsonDepth or holds more than maxJsonValues values. Never throws.
Json parseOutsideJson(std::string_view text);
/// As above; when the value is discarded, `why` gets the reason (the parser's text, the depth or
/// the count).
Json parseOutsideJson(std::string_view text, std::string &why);
/// The raw body of an answer, parsed as above.
Json parseOutsideBody(const QByteArray &body);
/// A value kept in the preferences, parsed as above once it is at most `maxChars` characters long:
/// a damaged or foreign store is outside input too. Discarded past the size, with `why` naming it.
Json parseStoredJson(const QString &stored, qsizetype maxChars, std::string &why);

/// Whether parseOutsideJson would take `text` as far as its bounds go: neither nested deeper than
/// maxJsonDepth nor holding more than maxJsonValues values (malformed text may still pass).
bool withinOutsideBounds(std::string_view text);

/// Whether `value` has more than `limit` objects or arrays inside one another. Walks without
/// recursion, so it is safe on a value built by any means.
bool nestedDeeperThan(const Json &value, int limit = maxJsonDepth);
