#pragma once

#include "base/bean/learning_day_record_dto.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

class SpService;

/// The learning days kept on this device per user id (the device identity while signed out):
/// today's record, the last seven days and the last 30 days, newest first, as JSON under
/// "learning_statistics_<id>_today", "..._recent_seven_days" and "..._learning_calendar". The
/// statistics fall back to them when the check-in calendar cannot be read. Every operation reads
/// the user id once, at its start: a sign-out during its writes never moves them to other keys.
/// Reached through `instance()`, which a test replaces by registering its own in the container.
class LearningStatisticsStorageService : public QObject {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("LearningStatisticsStorageService");
    static constexpr int sevenDays = 7;
    static constexpr int calendarDays = 30;

    /// The registered instance, registered for the process on first use.
    static LearningStatisticsStorageService &instance();
    LearningStatisticsStorageService() = default;

    /// Stores today's record and updates both lists. Failures are logged; a refused list write
    /// leaves the stored list as it was.
    virtual QCoro::Task<> saveTodayData(LearningDayRecordDto record);
    /// The seven days ending today, newest first, days without a record as zero records; an empty
    /// list when no user id is known.
    QList<LearningDayRecordDto> getRecentSevenDays() const;
    /// The same for 30 days.
    QList<LearningDayRecordDto> getLearningCalendar() const;
    /// Removes the three keys of the current user id.
    virtual QCoro::Task<> clearUserData();

    static QString _getStorageKey(const QString &userId, const QString &suffix);
    /// Year as a plain number, month and day zero-padded.
    static QString _formatDate(const QDate &date);
    /// Three "-"-separated integers making a valid date, else none.
    static std::optional<QDate> _parseDate(const QString &text);
    /// `days` zero records, today first.
    static QList<LearningDayRecordDto> _generateEmptyWindow(int days);
    /// The records of the `days` days ending today (the first of a date wins when `firstWins`,
    /// else the last), missing days as zero records, newest first.
    static QList<LearningDayRecordDto> _completeWindow(
        const QList<LearningDayRecordDto> &records, int days, bool firstWins);
    /// A JSON array of records; throws on text that is no such array.
    static QList<LearningDayRecordDto> _decodeList(const QString &text);
    static QString _encodeList(const QList<LearningDayRecordDto> &records);

private:
    QCoro::Task<> _updateRecentSevenDays(SpService *sp, QString userId, LearningDayRecordDto record);
    QCoro::Task<> _updateLearningCalendar(SpService *sp, QString userId, LearningDayRecordDto record);
    QList<LearningDayRecordDto> readWindow(const QString &suffix, int days, const QString &failure) const;
};
