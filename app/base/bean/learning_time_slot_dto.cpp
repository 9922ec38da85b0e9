/*
 * Converts one time slot's figures to and from JSON. The braces in fromJson fill members by
 * position, so their order must follow the declaration in the header.
 */
#include "base/bean/learning_time_slot_dto.h"

LearningTimeSlotDto LearningTimeSlotDto::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "LearningTimeSlotDto");
    return LearningTimeSlotDto{text(o, "timeSlot"), integer(o, "count"), integer(o, "wordCount"), real(o, "percentage")};
}

Json LearningTimeSlotDto::toJson() const
{
    Json o = Json::object();
    o["timeSlot"] = jsonwrite::text(timeSlot);
    o["count"] = count;
    o["wordCount"] = wordCount;
    o["percentage"] = jsonwrite::real(percentage);
    return o;
}
