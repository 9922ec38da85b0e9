/*
 * Adapts the check-in calendar and the learning statistics to the shapes their consumers take, and
 * installs the adapters as plain function pointers. The milestone figures pass through a variant
 * map: `statisticsForMilestones` writes it and `detectMilestones` reads it back into a DTO for the
 * milestone service.
 */
#include "modules/statistics/services/statistics_hooks.h"

#include "global/services/learning_milestone_service.h"
#include "global/services/learning_statistics_service.h"
#include "modules/check_in/check_in_api.h"
#include "modules/statistics/milestones/milestone_checker.h"

#include <stdexcept>

namespace {

QCoro::Task<std::optional<QList<LearningStatisticsService::CheckInDay>>> readRange(QString startDate, QString endDate)
{
    static CheckInApi api; // keeps no state but the shared client
    auto call = api.getCheckInCalendarRange(std::move(startDate), std::move(endDate));
    const CheckInApi::CalendarResponse response = co_await std::move(call);
    // A failed call becomes nullopt, while a successful one without days becomes an empty list, so
    // the caller can tell the two apart.
    if (!response.data || response.data->success != true || !response.data->data)
        co_return std::nullopt;
    QList<LearningStatisticsService::CheckInDay> days;
    days.reserve(response.data->data->size());
    for (const CalendarDay &d : *response.data->data) {
        LearningStatisticsService::CheckInDay day;
        day.date = d.date;
        day.checked = d.status == CheckInDayStatus::checked;
        // Absent figures leave the defaults of `CheckInDay` in place.
        if (d.learnedWords)
            day.learnedWords = *d.learnedWords;
        if (d.learningMinutes)
            day.learningMinutes = *d.learningMinutes;
        days.append(day);
    }
    co_return days;
}

QCoro::Task<std::optional<QVariantMap>> statisticsForMilestones()
{
    auto call = LearningStatisticsService::instance().getLearningStatistics();
    const std::optional<LearningStatisticsDto> s = co_await std::move(call);
    if (!s)
        co_return std::nullopt;
    QVariantMap figures;
    // These keys must match the ones read in `detectMilestones`; a misspelt one would not fail but
    // read as 0 there.
    figures.insert(QStringLiteral("continuousLearningDays"), s->continuousLearningDays);
    figures.insert(QStringLiteral("totalLearnedWords"), s->totalLearnedWords);
    figures.insert(QStringLiteral("totalMasteredWords"), s->totalMasteredWords);
    co_return figures;
}

QList<LearningMilestone> detectMilestones(const QVariantMap &figures)
{
    LearningMilestoneService *service = LearningMilestoneService::to();
    // The exception ends up in the handler of `MilestoneChecker::checkAndShowMilestones`, which
    // logs it, so a missing service shows no dialogs.
    if (!service)
        throw std::runtime_error("LearningMilestoneService not registered");
    // Only these three figures cross the map; the other fields of the DTO keep their defaults.
    LearningStatisticsDto s;
    s.continuousLearningDays = figures.value(QStringLiteral("continuousLearningDays")).toLongLong();
    s.totalLearnedWords = figures.value(QStringLiteral("totalLearnedWords")).toLongLong();
    s.totalMasteredWords = figures.value(QStringLiteral("totalMasteredWords")).toLongLong();
    return service->detectNewMilestones(s);
}

} // namespace

void installStatisticsHooks()
{
    LearningStatisticsService::setCheckInCalendarSource(&readRange);
    MilestoneChecker::setStatisticsSource(&statisticsForMilestones);
    MilestoneChecker::setDetector(&detectMilestones);
}
