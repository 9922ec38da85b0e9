/*
 * Converts one memory curve stage to and from JSON. Decoding fills the struct by position;
 * swapping its two integer members would still compile but misplace values.
 */
#include "base/bean/memory_curve_dto.h"

MemoryCurveDto MemoryCurveDto::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "MemoryCurveDto");
    return MemoryCurveDto{integer(o, "stage"), text(o, "stageName"), integer(o, "wordCount"), real(o, "percentage")};
}

Json MemoryCurveDto::toJson() const
{
    Json o = Json::object();
    o["stage"] = stage;
    o["stageName"] = jsonwrite::text(stageName);
    o["wordCount"] = wordCount;
    o["percentage"] = jsonwrite::real(percentage);
    return o;
}
