#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "global/services/holiday_info.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

/// Decides, once per start, which holiday egg belongs to the local day: a festival of the lunar
/// year table, a fixed-date holiday, a generated greeting for a special date or a learning
/// milestone. Remembers in the preferences whether today's egg was already shown.
///
/// The day is read at `onInit` and kept for the rest of the process; only the debug mode and its
/// override holiday recompute it.
class HolidayEggService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    /// The signed-in user's start of study, or none; read by the learning milestones.
    using StartDateSource = std::function<std::optional<QDateTime>()>;

    explicit HolidayEggService(QObject *parent = nullptr);

    /// The registered instance (registers one when none is).
    static HolidayEggService &to();

    /// Loads the switch, resets the shown flag on a new day, then determines today's holiday.
    void onInit() override;

    fw::Observable<std::optional<HolidayInfo>> currentHoliday;
    fw::Observable<bool> hasShownToday{false};
    fw::Observable<bool> eggEnabled{true};
    fw::Observable<bool> &isEnabled = eggEnabled;
    fw::Observable<bool> isDebugMode{false};
    fw::Observable<std::optional<HolidayInfo>> overrideHoliday;

    /// Eggs on, today's not shown yet, and a holiday today.
    bool shouldShowEgg() const;
    /// Marks today's egg as shown, in memory at once and in the preferences (not awaited).
    void markEggAsShown();
    /// 05:20 or 05:21 local time, whatever the holiday.
    static bool isMorningSpecialTime();

    bool isNewYear() const;
    bool isChristmas() const;
    bool isAprilFools() const;
    bool isSpringFestivalSeason() const;
    bool isGreenHoliday() const;

    void setDebugMode(bool on);
    /// Takes effect at once only while the debug mode is on.
    void setOverrideHoliday(std::optional<HolidayInfo> holiday);

    /// Replaces where the milestones read the start date from (the signed-in user by default).
    void setStartDateSource(StartDateSource source) { m_startDate = std::move(source); }

    /// "2025-1-22" and "1-22": the day keys of both tables.
    static QString fullDayKey(const QDate &date);
    static QString monthDayKey(const QDate &date);

private:
    void _loadSettings();
    void _checkAndResetIfNewDay();
    void _checkTodayHoliday();
    std::optional<HolidayInfo> _getHolidayForDate(const QDate &date) const;
    /// The lunar festivals of 2025 to 2030, by full day key. Greetings of `currentYear` texts.
    static QHash<QString, HolidayInfo> _getYearSpecificLunarHolidays();
    /// Month-day entries; lunar-named ones only keep other eggs off those days.
    static QHash<QString, HolidayInfo> _getFixedHolidays(int currentYear);
    std::optional<HolidayInfo> _getSpecialDate(const QDate &date) const;
    std::optional<HolidayInfo> _getLearningMilestone(const QDate &date) const;
    static bool _isLunarFestival(const QString &name);
    bool nameIs(std::initializer_list<const char *> names) const;

    StartDateSource m_startDate;
};
