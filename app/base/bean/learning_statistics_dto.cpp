/*
 * Decodes the statistics into plain totals and four lists, and encodes them under the same keys.
 * The totals pass through sensible::count on reading. List elements are decoded by their own
 * types, so day records treat their counts the same way, while time slots and curve stages keep
 * theirs as read.
 */
#include "base/bean/learning_statistics_dto.h"

#include "base/bean/sensible_count.h"

LearningStatisticsDto LearningStatisticsDto::fromJson(const Json &json)
{
    using namespace jsonread;
    const Json &o = object(json, "LearningStatisticsDto");
    LearningStatisticsDto s;
    s.totalLearnedWords = sensible::count(integer(o, "totalLearnedWords"));
    s.totalReviewWords = sensible::count(integer(o, "totalReviewWords"));
    s.totalMasteredWords = sensible::count(integer(o, "totalMasteredWords"));
    s.todayLearnedWords = sensible::count(integer(o, "todayLearnedWords"));
    s.totalLearningMinutes = sensible::count(integer(o, "totalLearningMinutes"));
    s.todayLearningMinutes = sensible::count(integer(o, "todayLearningMinutes"));
    // This list and learningCalendar share one element type, so a change to the day record's
    // decoding affects both. The number of entries is not compared with seven.
    s.recentSevenDays = records<LearningDayRecordDto>(o, "recentSevenDays");
    s.memoryCurve = records<MemoryCurveDto>(o, "memoryCurve");
    s.timeSlotDistribution = records<LearningTimeSlotDto>(o, "timeSlotDistribution");
    s.learningCalendar = records<LearningDayRecordDto>(o, "learningCalendar");
    s.continuousLearningDays = sensible::count(integer(o, "continuousLearningDays"));
    return s;
}

Json LearningStatisticsDto::toJson() const
{
    using jsonwrite::records;
    Json o = Json::object();
    o["totalLearnedWords"] = totalLearnedWords;
    o["totalReviewWords"] = totalReviewWords;
    o["totalMasteredWords"] = totalMasteredWords;
    o["todayLearnedWords"] = todayLearnedWords;
    o["totalLearningMinutes"] = totalLearningMinutes;
    o["todayLearningMinutes"] = todayLearningMinutes;
    o["recentSevenDays"] = records(recentSevenDays);
    o["memoryCurve"] = records(memoryCurve);
    o["timeSlotDistribution"] = records(timeSlotDistribution);
    o["learningCalendar"] = records(learningCalendar);
    o["continuousLearningDays"] = continuousLearningDays;
    return o;
}
