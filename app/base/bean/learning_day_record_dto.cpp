/*
 * Converts one day's entry between JSON and the struct. On reading, both numbers pass through
 * sensible::count before they are stored; writing puts the stored values out as they stand.
 */
#include "base/bean/learning_day_record_dto.h"

#include "base/bean/sensible_count.h"

LearningDayRecordDto LearningDayRecordDto::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "LearningDayRecordDto");
    return LearningDayRecordDto{text(o, "date"), sensible::count(integer(o, "wordCount")),
        sensible::count(integer(o, "durationMinutes")),
                                boolean(o, "hasLearned")};
}

Json LearningDayRecordDto::toJson() const
{
    Json o = Json::object();
    o["date"] = jsonwrite::text(date);
    o["wordCount"] = wordCount;
    o["durationMinutes"] = durationMinutes;
    o["hasLearned"] = hasLearned;
    return o;
}
