/*
 * Converts a level's progress record to and from JSON, and keeps such records in a small list
 * searched by id. Decoding stops with an exception at the first bad field, so a caller never
 * receives a half-filled record.
 */
#include "modules/quest_learning/models/level_progress_data.h"

namespace {

// Reads 64 bits first and narrows only after the range check, so 3000000000 is reported as out of
// range instead of wrapping to a negative int.
int requiredProgressInt(const Json &obj, const char *key)
{
    const Json *v = jsonread::member(obj, key);
    if (!v)
        throw JsonDecodeError(std::string("\"") + key + "\": missing");
    const qint64 n = jsonread::as<qint64>(*v, key);
    if (n < INT_MIN || n > INT_MAX)
        throw JsonDecodeError(std::string("\"") + key + "\": out of range");
    return int(n);
}

} // namespace

Json LevelProgressData::toJson() const
{
    Json out = Json::object();
    out["levelId"] = jsonwrite::text(levelId);
    out["isCompleted"] = isCompleted;
    out["score"] = score;
    out["correctCount"] = correctCount;
    out["totalCount"] = totalCount;
    out["completedAt"] = jsonwrite::dateTime(completedAt);
    out["attempts"] = attempts;
    return out;
}

LevelProgressData LevelProgressData::fromJson(const Json &value)
{
    const Json &obj = jsonread::object(value, "level progress");
    LevelProgressData out;
    const Json *id = jsonread::member(obj, "levelId");
    if (!id)
        throw JsonDecodeError("\"levelId\": missing");
    out.levelId = jsonread::as<QString>(*id, "levelId");
    const Json *completed = jsonread::member(obj, "isCompleted");
    if (!completed)
        throw JsonDecodeError("\"isCompleted\": missing");
    out.isCompleted = jsonread::as<bool>(*completed, "isCompleted");
    out.score = requiredProgressInt(obj, "score");
    out.correctCount = requiredProgressInt(obj, "correctCount");
    out.totalCount = requiredProgressInt(obj, "totalCount");
    if (const Json *at = jsonread::member(obj, "completedAt")) {
        const QString text = jsonread::as<QString>(*at, "completedAt");
        out.completedAt = jsonread::parseDateTime(text);
        // A text that can't be parsed is an error, kept distinct from an absent key, which leaves
        // completedAt empty.
        if (!out.completedAt)
            throw JsonDecodeError("\"completedAt\": not a date-time");
    }
    // Presence is tested first because requiredProgressInt throws on a missing key.
    out.attempts = jsonread::member(obj, "attempts") ? requiredProgressInt(obj, "attempts") : 1;
    return out;
}

// The pointer refers into the list, so a later insert or clear may leave it dangling; use it at
// once or copy the record.
const LevelProgressData *LevelProgressMap::value(const QString &id) const
{
    const qsizetype i = indexOf(id);
    return i < 0 ? nullptr : &m_entries[i].second;
}

void LevelProgressMap::insert(const QString &id, LevelProgressData data)
{
    // Looking up first keeps each id unique in the list, which lets indexOf stop at its first
    // match.
    const qsizetype i = indexOf(id);
    if (i >= 0)
        m_entries[i].second = std::move(data);
    else
        m_entries.append({id, std::move(data)});
}

// A linear scan, so each lookup costs time in proportion to the number of entries.
qsizetype LevelProgressMap::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first == id)
            return i;
    return -1;
}
