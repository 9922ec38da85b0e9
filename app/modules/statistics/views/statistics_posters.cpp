/*
 * Forwards each share request to a replaceable function, or to SharePosterService when that
 * function is empty. The setters overwrite the stored function and each share call reads it
 * afresh, so a replacement counts from the next call on.
 */
#include "modules/statistics/views/statistics_posters.h"

#include "widgets/share_poster/share_poster_service.h"

namespace {

StatisticsPosters::DailyCheckIn &dailyCheckInShare()
{
    // Built on first use, so a setter called during another unit's static initialisation still
    // finds a constructed, empty function.
    static StatisticsPosters::DailyCheckIn share;
    return share;
}

StatisticsPosters::Statistics &statisticsShare()
{
    static StatisticsPosters::Statistics share;
    return share;
}

} // namespace

void StatisticsPosters::setDailyCheckIn(DailyCheckIn share)
{
    dailyCheckInShare() = std::move(share);
}

void StatisticsPosters::setStatistics(Statistics share)
{
    statisticsShare() = std::move(share);
}

QCoro::Task<> StatisticsPosters::shareDailyCheckIn(int streakDays, int wordsToday, int minutesToday)
{
    // Copied rather than referenced: a setter called while this coroutine is suspended then can't
    // destroy the function object whose task is still running.
    if (const DailyCheckIn share = dailyCheckInShare()) {
        auto sharing = share(streakDays, wordsToday, minutesToday);
        co_await std::move(sharing);
        co_return;
    }
    auto sharing = SharePosterService::shareDailyCheckInPoster(streakDays, wordsToday, minutesToday);
    co_await std::move(sharing);
}

QCoro::Task<> StatisticsPosters::shareStatistics(
    QString levelText, int streakDays, int masteredWords, int wordsToReview, int totalMinutes, int totalLearnedWords)
{
    if (const Statistics share = statisticsShare()) {
        auto sharing = share(levelText, streakDays, masteredWords, wordsToReview, totalMinutes, totalLearnedWords);
        co_await std::move(sharing);
        co_return;
    }
    auto sharing = SharePosterService::shareStatisticsPoster(
        levelText, streakDays, masteredWords, wordsToReview, totalMinutes, totalLearnedWords);
    co_await std::move(sharing);
}
