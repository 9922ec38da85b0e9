#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

/// The posters the statistics cards share: by default SharePosterService's, which render the
/// poster and open the share sheet. Tests put recorders (or failures) in place with the setters;
/// an empty function restores the default.
class StatisticsPosters {
public:
    using DailyCheckIn = std::function<QCoro::Task<>(int streakDays, int wordsToday, int minutesToday)>;
    using Statistics = std::function<QCoro::Task<>(QString levelText, int streakDays, int masteredWords,
        int wordsToReview, int totalMinutes, int totalLearnedWords)>;

    static void setDailyCheckIn(DailyCheckIn share);
    static void setStatistics(Statistics share);

    static QCoro::Task<> shareDailyCheckIn(int streakDays, int wordsToday, int minutesToday);
    static QCoro::Task<> shareStatistics(QString levelText, int streakDays, int masteredWords, int wordsToReview,
        int totalMinutes, int totalLearnedWords);
};
