#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/check_in/check_in_api.h"
#include "modules/check_in/check_in_calendar_handler.h"
#include "modules/check_in/check_in_dialog_handler.h"
#include "modules/check_in/models/check_in_models.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <QCoroTask>

#include <memory>
#include <optional>

class HttpUtils;

/// The controller of "/check-in": the current activity, the user's challenge and the displayed
/// month's grid; today's figures; joining, checking in, moving between months and the day
/// dialogs. Messages to the user are snackbars (CheckInMessages).
///
/// Today's figures are read from the latest grid of the current local month, kept apart from the
/// grid on display, so browsing another month never changes them. A grid is shown only while its
/// month is still the displayed one, so the header and the grid always show one month.
class CheckInController : public BaseController {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("CheckInController");
    static constexpr qint64 confettiMs = 3500;
    static constexpr int defaultWordsTarget = 20;
    static constexpr int defaultMinutesTarget = 15;

    /// `arguments`: the route's (a map whose "activityStatus" holds an ActivityStatus, or
    /// anything else). `http` null: the client singleton.
    explicit CheckInController(QVariant arguments = {}, HttpUtils *http = nullptr, QObject *parent = nullptr);
    ~CheckInController() override;

    fw::Observable<std::optional<ActivityInfo>> activityInfo;
    fw::Observable<std::optional<ActivityStatus>> activityStatus;
    fw::Observable<std::optional<ChallengeDetail>> challengeDetail;
    fw::Observable<QList<CalendarDay>> calendarDays;
    /// The first day of the displayed month (today's date until the first move).
    fw::Observable<QDate> currentMonth;
    fw::Observable<bool> isCheckingIn{ false };
    fw::Observable<std::optional<CheckInRecordModel>> todayCheckInRecord;
    fw::Observable<bool> showConfetti{ false };
    /// The latest grid of the current local month (what today's figures are read from).
    fw::Observable<QList<CalendarDay>> todayMonthDays;

    void onInit() override;

    QCoro::Task<> cargarActivityInfo();
    QCoro::Task<> cargarCalendar(int year, int month);
    QCoro::Task<> obtainChallengeDetail(QString challengeId);

    bool isTodayCheckedIn() const;
    int todayLearnedWords() const;
    int todayLearningMinutes() const;
    bool isTodayTaskCompleted() const;
    int wordsTarget() const;
    int minutesTarget() const;

    QCoro::Task<> realizeCheckIn();
    /// A tap while a join runs is ignored.
    QCoro::Task<> joinChallenge();
    QCoro::Task<> generarInviteLink(QString makeUpDate);
    bool isJoining() const { return m_joining; }

    void nextMonth();
    void previousMonth();
    void mostrarCheckInDetail(const CalendarDay &day);
    void mostrarMakeUpOptions(const CalendarDay &day);

    CheckInApi &api() { return m_api; }
    CheckInDialogHandler &dialogHandler() { return *_dialogHandler; }
    /// "yyyy-MM-dd" of the local today.
    static QString todayKey();

private:
    QCoro::Task<> _initializeData();
    void _updateTodayCheckInRecord();
    void _showMakeUpReminderIfNeeded(const QList<CalendarDay> &days);
    const CalendarDay *_todayCell() const;
    void _markTodayChecked(int words, int minutes);
    bool _gone(const QPointer<CheckInController> &self) const { return !self || closed(); }

    QVariant m_arguments;
    CheckInApi m_api;
    std::unique_ptr<CheckInDialogHandler> _dialogHandler;
    std::unique_ptr<CheckInCalendarHandler> _calendarHandler;
    bool m_joining = false;
};
