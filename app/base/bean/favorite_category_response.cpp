/*
 * Reads and writes a user's favourite category and holds the arithmetic for its word count. Counts
 * stay 64-bit in the record and in addCounts, and are narrowed only by shownCount for display.
 */
#include "base/bean/favorite_category_response.h"

#include "framework/clock.h"

#include <algorithm>
#include <limits>

namespace {
// Dates must be text when present; one that does not parse is no error.
QDateTime favoriteCategoryDate(const Json &json, const char *key)
{
    // Throws when the value is present but not a text; only text that fails to parse reaches the
    // fallback.
    const std::optional<QString> text = jsonread::optText(json, key);
    if (text) {
        if (const std::optional<QDateTime> parsed = jsonread::parseDateTime(*text); parsed && parsed->isValid())
            return *parsed;
    }
    // Each missing date takes its own clock reading, so decoding the same JSON twice can give
    // records that compare unequal.
    return fw::Clock::instance().now();
}
} // namespace

FavoriteCategoryResponse FavoriteCategoryResponse::fromJson(const Json &json)
{
    const Json &obj = jsonread::object(json, "FavoriteCategoryResponse");
    FavoriteCategoryResponse c;
    c.id = jsonread::integer(obj, "id");
    c.userId = jsonread::text(obj, "userId");
    c.categoryName = jsonread::text(obj, "categoryName");
    c.description = jsonread::text(obj, "description");
    c.isDefault = jsonread::boolean(obj, "isDefault");
    c.wordCount = jsonread::integer(obj, "wordCount");
    c.createdAt = favoriteCategoryDate(obj, "createdAt");
    c.updatedAt = favoriteCategoryDate(obj, "updatedAt");
    return c;
}

Json FavoriteCategoryResponse::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["userId"] = toStdString(userId);
    out["categoryName"] = toStdString(categoryName);
    out["description"] = toStdString(description);
    out["isDefault"] = isDefault;
    out["wordCount"] = wordCount;
    // Qt::ISODate writes whole seconds, so milliseconds do not survive a round trip.
    out["createdAt"] = toStdString(createdAt.toString(Qt::ISODate));
    out["updatedAt"] = toStdString(updatedAt.toString(Qt::ISODate));
    return out;
}

FavoriteCategoryResponse FavoriteCategoryResponse::withWordCount(qint64 count) const
{
    FavoriteCategoryResponse copy = *this;
    copy.wordCount = count;
    return copy;
}

int FavoriteCategoryResponse::shownCount(qint64 count)
{
    // Clamping comes before the cast, so the value always fits: 3000000000 becomes 2147483647 and
    // -5 becomes 0.
    return int(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()));
}

qint64 FavoriteCategoryResponse::addCounts(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // The builtin returns true on overflow; a plain signed addition would be undefined behaviour
    // there.
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // Overflow needs two operands of the same sign, so the sign of b alone gives the direction:
    // the maximum plus 1 stays at the maximum.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}
