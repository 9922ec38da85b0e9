/*
 * Loads the activity, the challenge and the month grids through the API and publishes them as
 * observables, then runs joining, checking in and inviting on top of them. onInit must run before
 * the calendar, invite and dialog methods, because it creates the two handlers they call. The
 * network methods are coroutines that hold a QPointer to the controller and test _gone after
 * waiting, since the controller can close or be destroyed while a request is out. Today's figures
 * come from the challenge's record of today, or else from todayMonthDays. A successful check-in
 * first marks today locally, then reloads the challenge and the grid so that server data replaces
 * the mark.
 */
#include "modules/check_in/check_in_controller.h"

#include "base/http_utils.h"
#include "base/released_beside_ui.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/haptic_feedback_service.h"
#include "modules/check_in/check_in_messages.h"
#include "modules/check_in/check_in_palette.h"
#include "utils/log_utils.h"

#include <QVariantMap>

#include <exception>
#include <stdexcept>

namespace {

// Uses only the static tag, so a coroutine may call it even after its controller has gone.
void checkInLog(const QString &message, const QString &secTag = {})
{
    LogUtils::printLog(CheckInController::logTag, message, secTag);
}

/// The body of a raw answer; an answer without one counts as a failure of the call.
const Json &requireBody(const HttpResponse<Json> &response)
{
    // A missing body and a body that is not a JSON object are treated alike. The result refers
    // into the response, so the response must outlive every use of it.
    if (!response.data || !response.data->is_object()) {
        // An answer with a status code gets the fixed text; without one the status message
        // explains the failure, unless it is empty. The exception ends in the calling coroutine's
        // catch block and becomes a failure message.
        const QString reason = response.statusCode ? QStringLiteral("响应数据为空") : response.statusMessage;
        throw std::runtime_error(toStdString(reason.isEmpty() ? QStringLiteral("响应数据为空") : reason));
    }
    return *response.data;
}

// An empty text counts as no message, so the callers' value_or fallback applies to it as well.
std::optional<QString> messageOf(const Json &body)
{
    const Json *m = jsonread::member(body, "message");
    if (!m)
        return std::nullopt;
    const QString text = jsonread::textForm(*m);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Only a JSON boolean true counts; a missing member, the number 1 or the string "true" all give
// false.
bool successOf(const Json &body)
{
    const Json *s = jsonread::member(body, "success");
    return s && s->is_boolean() && s->get<bool>();
}

// The day of the month is left out, because currentMonth holds today's date at first and the first
// of a month after a move.
bool sameMonth(const QDate &a, int year, int month)
{
    return a.year() == year && a.month() == month;
}

// A target of 0 means nothing is required: with target 0 any value passes, with target 20 the
// value 19 fails and 20 passes.
bool targetMet(int value, int target)
{
    return target == 0 || value >= target;
}

} // namespace

CheckInController::CheckInController(QVariant arguments, HttpUtils *http, QObject *parent)
    : BaseController(parent), currentMonth(fw::Clock::instance().now().date()), m_arguments(std::move(arguments)),
      m_api(http)
{
}

CheckInController::~CheckInController() = default;

QString CheckInController::todayKey()
{
    return fw::Clock::instance().now().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// The handlers are created before _initializeData is called, because a QCoro task starts running
// at the call and goes straight to the calendar handler.
void CheckInController::onInit()
{
    BaseController::onInit();
    _dialogHandler = std::make_unique<CheckInDialogHandler>();
    // The make-up dialog keeps its own copy of this callback and may outlive the controller, so
    // the callback holds a guarded pointer instead of a bare this.
    QPointer<CheckInController> self(this);
    _dialogHandler->onGenerateInviteLink = [self](const QString &date) {
        if (self && !self->closed())
            fw::fireAndForget(self->generarInviteLink(date), QStringLiteral("CheckInController.generarInviteLink"));
    };
    _calendarHandler = std::make_unique<CheckInCalendarHandler>(m_api);
    // Any other kind of argument is ignored, and activityStatus then keeps its initial value.
    if (m_arguments.typeId() == QMetaType::QVariantMap) {
        const QVariant status = m_arguments.toMap().value(QStringLiteral("activityStatus"));
        // The stored type must be exactly ActivityStatus; a value that could merely be converted
        // to it is not taken.
        if (status.canConvert<ActivityStatus>() && status.metaType() == QMetaType::fromType<ActivityStatus>())
            activityStatus.set(status.value<ActivityStatus>());
    }
    fw::fireAndForget(_initializeData(), QStringLiteral("CheckInController._initializeData"));
}

QCoro::Task<> CheckInController::_initializeData()
{
    QPointer<CheckInController> self(this);
    isLoading.set(true);
    std::exception_ptr error;
    try {
        const QDate today = fw::Clock::instance().now().date();
        // Both tasks start when they are created, so the two requests run side by side and the
        // awaits below only collect their ends.
        QCoro::Task<> info = cargarActivityInfo();
        QCoro::Task<> calendar = cargarCalendar(today.year(), today.month());
        co_await std::move(info);
        co_await std::move(calendar);
        if (_gone(self))
            co_return;
        // Both loads have ended here, so the reminder also covers a grid that arrived before the
        // challenge detail, when cargarCalendar had no challenge to go by.
        if (challengeDetail())
            _showMakeUpReminderIfNeeded(calendarDays());
    } catch (...) {
        // The exception is kept and reported below, after the _gone test that guards both the
        // message and the loading flag.
        error = std::current_exception();
    }
    if (_gone(self))
        co_return;
    if (error) {
        checkInLog(QStringLiteral("初始化数据失败: ") + fw::describeException(error), QStringLiteral("init"));
        CheckInMessages::show(QStringLiteral("错误"), QStringLiteral("加载失败，请重试"));
    }
    isLoading.set(false);
}

// Publishes the activity and, for a user who has joined, goes on to the challenge detail before it
// clears isLoading. An answer without success or data changes nothing and shows no message; an
// exception is shown to the user.
QCoro::Task<> CheckInController::cargarActivityInfo()
{
    QPointer<CheckInController> self(this);
    isLoading.set(true);
    std::exception_ptr error;
    try {
        auto call = m_api.getActivityInfo();
        const auto response = co_await std::move(call);
        if (_gone(self))
            co_return;
        if (response.data && response.data->success == true && response.data->data) {
            const ActivityInfo info = *response.data->data;
            activityInfo.set(info);
            // The detail needs both a completed join and an id; otherwise challengeDetail stays as
            // it was.
            if (info.partStatus == PartStatus::joinCompleted && info.challengeId) {
                QCoro::Task<> detail = obtainChallengeDetail(*info.challengeId);
                co_await std::move(detail);
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (_gone(self))
        co_return;
    if (error)
        CheckInMessages::showFailure(QStringLiteral("加载活动信息失败: "), error);
    isLoading.set(false);
}

// Failures are logged here and not passed on, so a caller continues with the former detail. The id
// is taken by value because the coroutine outlives the call, and because callers pass the id held
// in the very challengeDetail that is replaced here.
QCoro::Task<> CheckInController::obtainChallengeDetail(QString challengeId)
{
    QPointer<CheckInController> self(this);
    try {
        auto call = m_api.getChallengeDetail(challengeId);
        const auto response = co_await std::move(call);
        if (_gone(self))
            co_return;
        if (response.data && response.data->success == true && response.data->data) {
            challengeDetail.set(*response.data->data);
            // Must follow the set above, as it searches the new detail for today's record.
            _updateTodayCheckInRecord();
        }
    } catch (...) {
        checkInLog(QStringLiteral("获取挑战详情失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("detail"));
    }
}

// Finds today's entry by comparing its date text with todayKey; the first match wins. Without a
// match the record is cleared, so yesterday's record does not count as today's once the date has
// changed.
void CheckInController::_updateTodayCheckInRecord()
{
    const std::optional<ChallengeDetail> &detail = challengeDetail();
    if (!detail) {
        todayCheckInRecord.set(std::nullopt);
        return;
    }
    const QString today = todayKey();
    for (const CheckInRecordModel &record : detail->recentCheckIns) {
        if (record.checkInDate == today) {
            todayCheckInRecord.set(record);
            return;
        }
    }
    todayCheckInRecord.set(std::nullopt);
}

QCoro::Task<> CheckInController::cargarCalendar(int year, int month)
{
    QPointer<CheckInController> self(this);
    std::exception_ptr error;
    try {
        const std::optional<ActivityInfo> &info = activityInfo();
        // Copied before the wait, so a later change of activityInfo does not affect this load.
        const std::optional<QDateTime> start = info ? info->activityStartTime : std::nullopt;
        QCoro::Task<QList<CalendarDay>> load = _calendarHandler->cargarCalendar(year, month, start);
        QList<CalendarDay> grid = co_await std::move(load);
        if (_gone(self))
            co_return;
        // Today is read after the wait: a January grid that arrives on 1 February is no longer the
        // current month and must not feed today's figures.
        const QDate today = fw::Clock::instance().now().date();
        const bool isCurrentMonth = sameMonth(today, year, month);
        if (isCurrentMonth)
            todayMonthDays.set(grid);
        // A month left while its grid was on the way is not shown.
        if (sameMonth(currentMonth(), year, month))
            calendarDays.set(grid);
        // The reminder follows the current month only, so browsing to another month does not raise
        // it.
        if (isCurrentMonth && challengeDetail()) {
            _updateTodayCheckInRecord();
            _showMakeUpReminderIfNeeded(grid);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (_gone(self))
        co_return;
    if (error)
        CheckInMessages::showFailure(QStringLiteral("加载日历失败: "), error);
}

// Stops at the first day that can still be made up, so several such days give a single message.
void CheckInController::_showMakeUpReminderIfNeeded(const QList<CalendarDay> &days)
{
    for (const CalendarDay &day : days) {
        if (day.canMakeUp && day.status != CheckInDayStatus::checked && day.status != CheckInDayStatus::past) {
            CheckInMessages::show(QStringLiteral("补签提醒"),
                QStringLiteral("您有需要补签的日期，请尽快补签，超过补签期限未补签将视为挑战失败哦。"),
                CheckInMessages::Look{ CheckInPalette::reminderFill(), true, 8000 });
            return;
        }
    }
}

// Returns null when the grid is empty or lacks today. The pointer refers to an element of the
// list, so callers read it at once and do not keep it.
const CalendarDay *CheckInController::_todayCell() const
{
    const QString today = todayKey();
    for (const CalendarDay &day : todayMonthDays())
        if (day.date == today)
            return &day;
    return nullptr;
}

// Either source is enough: the challenge's record of today, or a checked cell in the current
// month's grid.
bool CheckInController::isTodayCheckedIn() const
{
    if (todayCheckInRecord())
        return true;
    const CalendarDay *cell = _todayCell();
    return cell && cell->status == CheckInDayStatus::checked;
}

// The record wins over the grid: with 25 words in the record and 10 in the cell the result is 25.
// Without a record, a missing cell or an empty figure gives 0.
int CheckInController::todayLearnedWords() const
{
    if (const auto &record = todayCheckInRecord())
        return record->learnedWords;
    const CalendarDay *cell = _todayCell();
    return cell ? cell->learnedWords.value_or(0) : 0;
}

int CheckInController::todayLearningMinutes() const
{
    if (const auto &record = todayCheckInRecord())
        return record->learningMinutes;
    const CalendarDay *cell = _todayCell();
    return cell ? cell->learningMinutes.value_or(0) : 0;
}

// The default applies only while no activity is loaded; a 0 from the activity is kept and lets
// targetMet pass any count.
int CheckInController::wordsTarget() const
{
    const auto &info = activityInfo();
    return info ? info->dailyWordsRequired : defaultWordsTarget;
}

int CheckInController::minutesTarget() const
{
    const auto &info = activityInfo();
    return info ? info->dailyTimesRequired : defaultMinutesTarget;
}

// Both targets must be met: 20 words and 14 minutes against 20 and 15 is not complete.
bool CheckInController::isTodayTaskCompleted() const
{
    return targetMet(todayLearnedWords(), wordsTarget()) && targetMet(todayLearningMinutes(), minutesTarget());
}

// Shows today as checked before the server's grid is back. Both grids are treated, since the one
// on display may be of another month; a grid without today comes back unchanged.
void CheckInController::_markTodayChecked(int words, int minutes)
{
    const QString today = todayKey();
    const QString now = jsonwrite::formatDateTime(fw::Clock::instance().now());
    auto mark = [&](const QList<CalendarDay> &days) {
        QList<CalendarDay> out = days;
        for (CalendarDay &day : out) {
            if (day.date != today)
                continue;
            // The cell is built anew, so fields not set here, such as canMakeUp, fall back to
            // their defaults instead of keeping the old cell's values.
            CalendarDay checked;
            checked.date = day.date;
            checked.status = CheckInDayStatus::checked;
            checked.learnedWords = words;
            checked.learningMinutes = minutes;
            checked.checkInTime = now;
            day = checked;
        }
        return out;
    };
    todayMonthDays.set(mark(todayMonthDays()));
    calendarDays.set(mark(calendarDays()));
}

// Sends the check-in and sorts the answer by its code: success, a hint, or a failure with the
// server's message. isCheckingIn turns away a second call and stays set until the reloads have
// ended.
QCoro::Task<> CheckInController::realizeCheckIn()
{
    if (isCheckingIn())
        co_return;
    QPointer<CheckInController> self(this);
    isCheckingIn.set(true);
    std::exception_ptr error;
    try {
        auto call = m_api.checkIn();
        HttpResponse<Json> response = co_await std::move(call);
        const ReleasedBesideUi<Json> release(response);
        if (_gone(self))
            co_return;
        const Json &body = requireBody(response);
        const std::optional<double> code = jsonread::optNumber(body, "code");
        const QString message = messageOf(body).value_or(QStringLiteral("打卡失败"));
        if (code && *code == 2000) {
            CheckInMessages::show(QStringLiteral("成功"), QStringLiteral("打卡成功！"),
                CheckInMessages::Look{ CheckInPalette::successFill() });
            if (auto *haptics = fw::Container::instance().tryFind<HapticFeedbackService>())
                fw::fireAndForget(haptics->sustainedSuccessVibration(), QStringLiteral("CheckInController.haptics"));
            showConfetti.set(true);
            fw::Clock::instance().singleShot(confettiMs, this, [this] {
                // Confetti that has already been switched off is left alone.
                if (showConfetti())
                    showConfetti.set(false);
            });
            // The figures are read before the grids change, so the marked cell keeps the words and
            // minutes known so far.
            _markTodayChecked(todayLearnedWords(), todayLearningMinutes());
            if (const auto &detail = challengeDetail()) {
                // The challenge is reloaded before the calendar, because cargarCalendar looks up
                // today's record in challengeDetail.
                QCoro::Task<> reload = obtainChallengeDetail(detail->challengeId);
                co_await std::move(reload);
                if (_gone(self))
                    co_return;
            }
            const QDate today = fw::Clock::instance().now().date();
            QCoro::Task<> calendar = cargarCalendar(today.year(), today.month());
            co_await std::move(calendar);
        } else if (code && (*code == 6101 || *code == 6102)) {
            CheckInMessages::show(QStringLiteral("提示"), message, CheckInMessages::Look{ CheckInPalette::hintFill() });
        } else {
            CheckInMessages::show(
                QStringLiteral("失败"), message, CheckInMessages::Look{ CheckInPalette::failureFill() });
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (_gone(self))
        co_return;
    if (error)
        CheckInMessages::showFailure(QStringLiteral("打卡失败: "), error);
    isCheckingIn.set(false);
}

// m_joining turns away repeated taps until the reload has ended, not just until the answer is in.
QCoro::Task<> CheckInController::joinChallenge()
{
    if (m_joining) {
        checkInLog(QStringLiteral("参与挑战进行中，忽略重复点击"), QStringLiteral("join"));
        co_return;
    }
    QPointer<CheckInController> self(this);
    m_joining = true;
    isLoading.set(true);
    std::exception_ptr error;
    try {
        auto call = m_api.createChallenge();
        HttpResponse<Json> response = co_await std::move(call);
        const ReleasedBesideUi<Json> release(response);
        if (_gone(self))
            co_return;
        const Json &body = requireBody(response);
        if (successOf(body))
            CheckInMessages::show(QStringLiteral("成功"), QStringLiteral("参与挑战成功！"),
                CheckInMessages::Look{ CheckInPalette::successFill() });
        else
            CheckInMessages::show(QStringLiteral("失败"), messageOf(body).value_or(QStringLiteral("参与挑战失败")));
        // The activity is reloaded whether the join succeeded or was refused, so the page follows
        // the server's state in both cases.
        QCoro::Task<> reload = cargarActivityInfo();
        co_await std::move(reload);
    } catch (...) {
        error = std::current_exception();
    }
    if (_gone(self))
        co_return;
    if (error)
        CheckInMessages::showFailure(QStringLiteral("参与挑战失败: "), error);
    m_joining = false;
    isLoading.set(false);
}

QCoro::Task<> CheckInController::generarInviteLink(QString makeUpDate)
{
    QPointer<CheckInController> self(this);
    isLoading.set(true);
    std::exception_ptr error;
    try {
        const auto &detail = challengeDetail();
        // Copied out before the wait; without a loaded challenge the request goes out with no id.
        const std::optional<QString> challengeId = detail ? std::optional<QString>(detail->challengeId) : std::nullopt;
        auto call = m_api.generateInviteMakeUp(challengeId, makeUpDate);
        HttpResponse<Json> response = co_await std::move(call);
        const ReleasedBesideUi<Json> release(response);
        if (_gone(self))
            co_return;
        const Json &body = requireBody(response);
        if (successOf(body)) {
            if (const Json *data = jsonread::member(body, "data")) {
                jsonread::object(*data, "data");
                jsonread::as<QString>(data->contains("inviteUrl") ? (*data)["inviteUrl"] : Json(""), "inviteUrl");
                const QString code = jsonread::as<QString>(data->value("inviteCode", Json()), "inviteCode");
                const QString expire = jsonread::as<QString>(data->value("expireTime", Json()), "expireTime");
                // Continues the path begun in the make-up dialog: its card calls this coroutine,
                // and the code is shown in a second dialog.
                _dialogHandler->mostrarInviteDialog(code, expire);
            }
        } else {
            CheckInMessages::show(QStringLiteral("失败"), messageOf(body).value_or(QStringLiteral("生成邀请链接失败")));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (_gone(self))
        co_return;
    if (error)
        CheckInMessages::showFailure(QStringLiteral("生成邀请链接失败: "), error);
    isLoading.set(false);
}

// Counting from the first of the month keeps late days out of it: 31 January becomes 1 January,
// then 1 February. December moves on into the next year.
void CheckInController::nextMonth()
{
    const QDate next = QDate(currentMonth().year(), currentMonth().month(), 1).addMonths(1);
    // Set before the load, because cargarCalendar shows a grid only if its month is the displayed
    // one. After two quick moves from January to March, the February grid is dropped.
    currentMonth.set(next);
    fw::fireAndForget(cargarCalendar(next.year(), next.month()), QStringLiteral("CheckInController.nextMonth"));
}

void CheckInController::previousMonth()
{
    const QDate previous = QDate(currentMonth().year(), currentMonth().month(), 1).addMonths(-1);
    currentMonth.set(previous);
    fw::fireAndForget(
        cargarCalendar(previous.year(), previous.month()), QStringLiteral("CheckInController.previousMonth"));
}

// The challenge goes along so that the dialog can fill in figures the cell lacks.
void CheckInController::mostrarCheckInDetail(const CalendarDay &day)
{
    _dialogHandler->mostrarCheckInDetail(day, challengeDetail());
}

void CheckInController::mostrarMakeUpOptions(const CalendarDay &day)
{
    _dialogHandler->mostrarMakeUpOptions(day);
}
