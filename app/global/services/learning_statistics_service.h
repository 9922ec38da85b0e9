#pragma once

#include "base/bean/learning_achievement.h"
#include "base/bean/learning_statistics_dto.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <array>
#include <functional>
#include <optional>

/// The one source of the signed-in user's learning statistics: the server's record with its day
/// panels (seven days, 30-day calendar, minute totals, streak) rebuilt from the check-in calendar,
/// or merged with the local day records when that calendar cannot be read. A good record is kept
/// for 300 s; a request in flight is never doubled. The cached record belongs to the user id it was
/// fetched for. Reached through `instance()`; a test registers a subclass in the container.
class LearningStatisticsService : public QObject {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("LearningStatisticsService");
    static inline const QString statisticsPath = QStringLiteral("/api/learning/statistics");
    static constexpr qint64 cacheSeconds = 300;
    /// The fixed base of today's progress, in words.
    static constexpr qint64 dailyWordBase = 200;

    /// What the statistics read of one check-in calendar day.
    struct CheckInDay {
        QString date; ///< "yyyy-MM-dd"
        bool checked = false;
        std::optional<qint64> learnedWords;
        std::optional<qint64> learningMinutes;
    };
    /// Reads the check-in calendar from `startDate` to `endDate` ("yyyy-MM-dd"); none when the
    /// answer is unusable (no envelope, `success` not true, no data list). The check-in feature
    /// installs it at start-up; without one the calendar counts as unreadable.
    using CheckInCalendarSource
        = std::function<QCoro::Task<std::optional<QList<CheckInDay>>>(QString startDate, QString endDate)>;
    static void setCheckInCalendarSource(CheckInCalendarSource source);

    /// The registered instance, registered for the process on first use.
    static LearningStatisticsService &instance();
    LearningStatisticsService() = default;

    /// None when signed out (no request). While a request runs, the cached record at once. Else
    /// the cache when under 300 s old, or a fresh fetch; a failed fetch gives the cached record.
    virtual QCoro::Task<std::optional<LearningStatisticsDto>> getLearningStatistics();

    /// The cached record when it was fetched for the current user id; none otherwise. Never asks.
    std::optional<LearningStatisticsDto> cachedStatistics() const;
    /// Whether a request of `getLearningStatistics` is running; `requestEnded` follows.
    bool isRequestInFlight() const { return m_inFlight; }
    /// Drops the cached record, its time and the in-flight mark.
    void clearCache();
    /// Clears the current user's local day records.
    virtual QCoro::Task<> clearLocalStorage();

    static QList<LearningAchievement> buildAchievements(const LearningStatisticsDto &statistics);
    /// `todayLearnedWords` of 200, in per cent, within 0..100.
    static double getTodayProgressPercentage(const LearningStatisticsDto &statistics);
    /// "45分钟", "1小时", "2小时15分钟".
    static QString formatLearningDuration(qint64 minutes);
    /// Red, green, blue, alpha of a time-slot label.
    static std::array<int, 4> getTimeSlotColor(const QString &label);
    /// Halves away from zero.
    static qint64 roundHalfAway(double value);
    /// The `timeSlot` with the most words, the first among equals; none for an empty list.
    static std::optional<QString> busiestTimeSlot(const LearningStatisticsDto &statistics);

    /// The day records from `start` to `end` inclusive, calendar date by date, newest first.
    static QList<LearningDayRecordDto> _buildLearningRecordsFromCheckIn(
        const QHash<QString, CheckInDay> &days, const QDate &end, const QDate &start);
    /// The local day lists with today's records replaced by the server's today figures.
    static LearningStatisticsDto _mergeWithLocalData(const LearningStatisticsDto &server);

Q_SIGNALS:
    /// A request of `getLearningStatistics` ended (whatever its outcome).
    void requestEnded();

private:
    QCoro::Task<std::optional<LearningStatisticsDto>> fetch(QString userId);
    QCoro::Task<std::optional<LearningStatisticsDto>> _overridePanelFieldsFromCheckIn(LearningStatisticsDto server);
    QCoro::Task<std::optional<QHash<QString, CheckInDay>>> _fetchCheckInDayMap(QDate end, QDate start);
    QCoro::Task<> _saveTodayDataToLocal(LearningStatisticsDto statistics);

    std::optional<LearningStatisticsDto> m_cached;
    QString m_cachedUserId;
    std::optional<qint64> m_cachedAtMs;
    bool m_inFlight = false;
    /// Moved on by `clearCache`, so a request it interrupted neither stores nor clears the mark.
    quint64 m_generation = 0;
};
