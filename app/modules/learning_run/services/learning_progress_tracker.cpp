/*
 * Turns learning activity into increments of words and whole minutes and reports them in batches.
 * Amounts pass through three places: the session counters, the unconfirmed totals of this object,
 * and per-user preferences that outlast it. _sendReport merges the last two with the new
 * increments, and _reportSettled puts a failed report back into the unconfirmed totals. Record and
 * undo calls count only between startTracking and stopTracking. A report that fails after the
 * object is gone goes straight to the preferences.
 */
#include "modules/learning_run/services/learning_progress_tracker.h"

#include "base/http_utils.h"
#include "base/released_beside_ui.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

namespace {

void trackerLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("LearningProgressTracker"), message, {}, level);
}

// Without a registered AuthService the learner counts as signed out, so tracking does not start
// and no report is sent.
bool trackerSignedIn()
{
    AuthService *auth = fw::Container::instance().tryFind<AuthService>();
    return auth && auth->isLoggedInValue();
}

// The user id comes first, so learners who share a device have separate totals: id "42" gives
// "42unsentLearnedWords".
QString userUnsentWordsKey(const QString &userId)
{
    return userId + LearningProgressTracker::unsentWordsKey;
}

QString userUnsentMinutesKey(const QString &userId)
{
    return userId + LearningProgressTracker::unsentMinutesKey;
}

} // namespace

LearningProgressTracker::LearningProgressTracker(HttpUtils *http, QObject *parent) : QObject(parent), m_http(http)
{
}

LearningProgressTracker::~LearningProgressTracker()
{
    // What the server never confirmed outlives the page: the next report or start sends it.
    if (m_unconfirmedWords > 0 || m_unconfirmedMinutes > 0)
        _keepUnsent(UserManager::instance().getUserid(), m_unconfirmedMinutes, m_unconfirmedWords);
}

// Preferences that are not ready read as 0, the same as nothing kept, so startTracking then sends
// no catch-up report.
int LearningProgressTracker::unsentWords()
{
    const SpService *prefs = SpService::ready();
    return prefs ? int(prefs->getInt(userUnsentWordsKey(UserManager::instance().getUserid()))) : 0;
}

int LearningProgressTracker::unsentMinutes()
{
    const SpService *prefs = SpService::ready();
    return prefs ? int(prefs->getInt(userUnsentMinutesKey(UserManager::instance().getUserid()))) : 0;
}

// Adds to the stored amounts instead of replacing them, since several reports may fail after a
// page has closed: 3 words kept and 2 more make 5. Static, because _reportLearningData calls it
// when the tracker no longer exists.
void LearningProgressTracker::_keepUnsent(const QString &user, int minutes, int words)
{
    SpService *prefs = SpService::ready();
    if (!prefs) {
        trackerLog(QStringLiteral("学习数据未能保存 - 单词数: ") + QString::number(words) + QStringLiteral(", 时长: ")
                + QString::number(minutes) + QStringLiteral(" 分钟"),
            LogLevel::warn);
        return;
    }
    const qint64 keptWords = prefs->getInt(userUnsentWordsKey(user)) + qMax(0, words);
    const qint64 keptMinutes = prefs->getInt(userUnsentMinutesKey(user)) + qMax(0, minutes);
    fw::fireAndForget(
        prefs->setInt(userUnsentWordsKey(user), keptWords), QStringLiteral("LearningProgressTracker.keep"));
    fw::fireAndForget(
        prefs->setInt(userUnsentMinutesKey(user), keptMinutes), QStringLiteral("LearningProgressTracker.keep"));
    trackerLog(QStringLiteral("学习数据已保存，下次上报 - 单词数: ") + QString::number(keptWords)
        + QStringLiteral(", 时长: ") + QString::number(keptMinutes) + QStringLiteral(" 分钟"));
}

// Hands the kept amounts over to the caller, who must send them or keep them again, as their
// stored copy is removed. The pair holds minutes first, then words.
std::pair<int, int> LearningProgressTracker::_takeUnsent()
{
    SpService *prefs = SpService::ready();
    if (!prefs)
        return { 0, 0 };
    const QString user = UserManager::instance().getUserid();
    const int minutes = int(prefs->getInt(userUnsentMinutesKey(user)));
    const int words = int(prefs->getInt(userUnsentWordsKey(user)));
    if (minutes == 0 && words == 0)
        return { 0, 0 };
    fw::fireAndForget(prefs->remove(userUnsentWordsKey(user)), QStringLiteral("LearningProgressTracker.take"));
    fw::fireAndForget(prefs->remove(userUnsentMinutesKey(user)), QStringLiteral("LearningProgressTracker.take"));
    return { qMax(0, minutes), qMax(0, words) };
}

LearningProgressTracker *LearningProgressTracker::to()
{
    return fw::Container::instance().tryFind<LearningProgressTracker>();
}

void LearningProgressTracker::onInit()
{
    if (AppLifecycleService *lifecycle = AppLifecycleService::to()) {
        m_lifecycleWorker = lifecycle->lifecycleState.subscribe(
            this, [this](const AppLifecycleState &state) { didChangeAppLifecycleState(state); });
    }
    trackerLog(QStringLiteral("已注册应用生命周期监听"));
}

// Unsubscribes first, so no pause or resume reaches the tracker while it stops. The answer to the
// last report may arrive after the object is deleted; _reportLearningData allows for that.
void LearningProgressTracker::onClose()
{
    if (!m_lifecycleWorker.isDisposed())
        m_lifecycleWorker.dispose();
    stopTracking();
}

// Begins a fresh session but leaves the unconfirmed totals alone, because they come from earlier
// reports and still have to join a later one.
void LearningProgressTracker::startTracking()
{
    if (m_isTracking) {
        trackerLog(QStringLiteral("已经在追踪中，忽略重复调用"));
        return;
    }
    if (!trackerSignedIn()) {
        trackerLog(QStringLiteral("用户未登录，不开始追踪"));
        return;
    }
    m_isTracking = true;
    m_sessionWordCount = 0;
    m_sessionSentenceCount = 0;
    m_startTime = fw::Clock::instance().now();
    m_reportedMinutes = 0;
    m_pauseTime.reset();
    trackerLog(QStringLiteral("开始追踪学习进度"));
    // The zero report is only a carrier: _sendReport adds the kept amounts to it, so they need not
    // wait for the first pause or stop.
    if (unsentWords() > 0 || unsentMinutes() > 0)
        _sendReport(0, 0);
}

// Rounds down to whole minutes, so 119999 ms gives 1. A clock that was set back gives 0, not a
// negative time.
int LearningProgressTracker::_elapsedMinutes() const
{
    if (!m_startTime)
        return 0;
    const qint64 ms = fw::Clock::instance().nowMs() - m_startTime->toMSecsSinceEpoch();
    return ms > 0 ? int(ms / 60000) : 0;
}

void LearningProgressTracker::stopTracking()
{
    if (!m_isTracking)
        return;
    m_isTracking = false;
    trackerLog(QStringLiteral("停止追踪学习进度，准备上报数据 - 单词数: ") + QString::number(m_sessionWordCount)
        + QStringLiteral(", 句子数: ") + QString::number(m_sessionSentenceCount));
    // Only minutes not reported yet: 9 elapsed with 7 already reported give 2. This has to be
    // worked out before the start time and the reported minutes are reset below.
    const int delta = m_startTime ? _elapsedMinutes() - m_reportedMinutes : 0;
    // Unconfirmed amounts alone are reason enough to send, so a refused report gets another try
    // even when nothing new was learned.
    if (m_sessionWordCount > 0 || delta > 0 || m_unconfirmedWords > 0 || m_unconfirmedMinutes > 0)
        _sendReport(qMax(0, delta), m_sessionWordCount);
    else
        trackerLog(QStringLiteral("没有需要上报的数据（单词数=0, 时长=0分钟）"));
    m_startTime.reset();
    m_sessionWordCount = 0;
    m_sessionSentenceCount = 0;
    m_reportedMinutes = 0;
    m_pauseTime.reset();
}

void LearningProgressTracker::recordLearnedWord()
{
    if (!m_isTracking)
        return;
    ++m_sessionWordCount;
    trackerLog(QStringLiteral("记录学习单词，当前总数: ") + QString::number(m_sessionWordCount));
}

void LearningProgressTracker::undoLearnedWord()
{
    if (!m_isTracking)
        return;
    if (m_sessionWordCount < 1) {
        trackerLog(QStringLiteral("撤销学习单词失败：已经是0了"));
        return;
    }
    --m_sessionWordCount;
    trackerLog(QStringLiteral("撤销学习单词，当前总数: ") + QString::number(m_sessionWordCount));
}

// A sentence also counts as one word, and only the word total is reported: 4 words and 1 sentence
// go out as 5. The sentence total serves the log and the getter.
void LearningProgressTracker::recordLearnedSentence()
{
    if (!m_isTracking)
        return;
    ++m_sessionSentenceCount;
    ++m_sessionWordCount;
    trackerLog(QStringLiteral("记录学习句子，当前总数: ") + QString::number(m_sessionSentenceCount)
        + QStringLiteral(", 单词总数: ") + QString::number(m_sessionWordCount));
}

void LearningProgressTracker::undoLearnedSentence()
{
    if (!m_isTracking)
        return;
    // Both counters are checked because undoLearnedWord can lower the word total on its own. After
    // one recorded sentence and one word undo they stand at 1 and 0, and going on would make the
    // word total negative.
    if (m_sessionSentenceCount < 1 || m_sessionWordCount < 1) {
        trackerLog(QStringLiteral("撤销学习句子失败：已经是0了"));
        return;
    }
    --m_sessionSentenceCount;
    --m_sessionWordCount;
    trackerLog(QStringLiteral("撤销学习句子，当前总数: ") + QString::number(m_sessionSentenceCount)
        + QStringLiteral(", 单词总数: ") + QString::number(m_sessionWordCount));
}

// Only paused and resumed affect the session; the other states are just logged.
void LearningProgressTracker::didChangeAppLifecycleState(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::detached:
        trackerLog(QStringLiteral("应用即将被销毁"));
        break;
    case AppLifecycleState::resumed:
        _onAppResumed();
        break;
    case AppLifecycleState::inactive:
        trackerLog(QStringLiteral("应用失去焦点"));
        break;
    case AppLifecycleState::hidden:
        trackerLog(QStringLiteral("应用被隐藏"));
        break;
    case AppLifecycleState::paused:
        _onAppPaused();
        break;
    }
}

void LearningProgressTracker::_onAppPaused()
{
    if (!m_isTracking)
        return;
    trackerLog(QStringLiteral("应用进入后台，暂停学习并上报数据"));
    // Works as a flag: _onAppResumed restarts the clock only when a pause was noted, so a resume
    // without a pause leaves the running time alone.
    m_pauseTime = fw::Clock::instance().now();
    _reportCurrentProgress();
}

// Restarts the clock so that time spent in the background is not counted. The minutes before the
// pause were already handed over, so m_reportedMinutes must return to 0 together with the start
// time. Left at 7, it would hide the next 7 minutes of learning.
void LearningProgressTracker::_onAppResumed()
{
    if (!m_isTracking || !m_pauseTime)
        return;
    trackerLog(QStringLiteral("应用恢复前台，继续学习追踪"));
    m_startTime = fw::Clock::instance().now();
    m_reportedMinutes = 0;
    m_pauseTime.reset();
}

void LearningProgressTracker::_reportCurrentProgress()
{
    if (!m_isTracking || !m_startTime)
        return;
    const int minutes = _elapsedMinutes();
    const int delta = minutes - m_reportedMinutes;
    trackerLog(QStringLiteral("上报当前进度 - 单词数: ") + QString::number(m_sessionWordCount)
        + QStringLiteral(", 新增时长: ") + QString::number(delta) + QStringLiteral(" 分钟"));
    if (m_sessionWordCount > 0 || delta > 0 || m_unconfirmedWords > 0 || m_unconfirmedMinutes > 0) {
        _sendReport(qMax(0, delta), m_sessionWordCount);
        // The baseline is the whole elapsed time, not the delta, because _elapsedMinutes goes on
        // counting from the same start: after 7 reported minutes, a call at 9 sends 2. The
        // counters restart at 0 because their amounts were given to _sendReport.
        m_reportedMinutes = minutes;
        m_sessionWordCount = 0;
        m_sessionSentenceCount = 0;
    }
}

void LearningProgressTracker::_sendReport(int minutesDelta, int wordsDelta)
{
    if (!trackerSignedIn()) {
        trackerLog(QStringLiteral("用户未登录，跳过上报"));
        return;
    }
    // What an earlier report could not get confirmed goes along with this one, also when an
    // earlier page kept it.
    const auto [keptMinutes, keptWords] = _takeUnsent();
    // For example, 5 new words, 3 unconfirmed and 2 kept go out as one report of 10.
    const int minutes = minutesDelta + m_unconfirmedMinutes + keptMinutes;
    const int words = wordsDelta + m_unconfirmedWords + keptWords;
    // Cleared before the request starts, since the amounts now travel with it and _reportSettled
    // adds the full sum back on failure. Clearing afterwards could wipe out that sum: a QCoro task
    // runs at once up to its first suspension, so it may settle before this method returns.
    m_unconfirmedMinutes = 0;
    m_unconfirmedWords = 0;
    ++m_inFlight;
    // Taken now: the answer may come after another learner has signed in.
    QString user = UserManager::instance().getUserid();
    fw::fireAndForget(
        _reportLearningData(QPointer<LearningProgressTracker>(this), m_http, std::move(user), minutes, words),
        QStringLiteral("LearningProgressTracker._reportLearningData"));
}

// Static and given a QPointer because the tracker may be deleted while the coroutine waits. The
// user id and amounts are passed by value so that they live in the coroutine itself; after the
// wait, members may be reached only through a checked self.
QCoro::Task<> LearningProgressTracker::_reportLearningData(
    QPointer<LearningProgressTracker> self, HttpUtils *http, QString user, int minutes, int words)
{
    trackerLog(QStringLiteral("开始批量上报学习数据 - 单词数: ") + QString::number(words) + QStringLiteral(", 时长: ")
        + QString::number(minutes) + QStringLiteral(" 分钟"));
    bool confirmed = false;
    try {
        CheckInApi api(http);
        // An amount below 1 is passed as absent, so a report of words alone carries no minutes
        // value.
        const std::optional<int> wordsKey = words >= 1 ? std::optional<int>(words) : std::nullopt;
        const std::optional<int> minutesKey = minutes >= 1 ? std::optional<int>(minutes) : std::nullopt;
        QCoro::Task<HttpResponse<Json>> call = api.updateLearningData(wordsKey, minutesKey);
        HttpResponse<Json> response = co_await std::move(call);
        const ReleasedBesideUi<Json> release(response);
        // Read in place: the answer is not copied, and a large one is freed beside the UI.
        const Json empty = Json::object();
        // Refers to the response or to the named empty object, so both must outlive its use. A
        // missing or non-object answer is read as an object without a code and therefore counts as
        // not confirmed.
        const Json &body = response.data && response.data->is_object() ? *response.data : empty;
        const Json *code = jsonread::member(body, "code");
        // The type is tested before the value is read, so a code sent as the text "2000" counts as
        // a refusal and does not throw.
        if (response.statusCode == 200 && code && code->is_number_integer() && code->get<qint64>() == 2000) {
            confirmed = true;
            trackerLog(QStringLiteral("批量上报学习数据成功 - 单词数: ") + QString::number(words)
                + QStringLiteral(", 时长: ") + QString::number(minutes) + QStringLiteral(" 分钟"));
        } else if (response.statusCode == 200) {
            const std::optional<QString> message = jsonread::optText(body, "message");
            trackerLog(QStringLiteral("批量上报学习数据失败: ") + message.value_or(QStringLiteral("未知错误")),
                LogLevel::warn);
        } else {
            trackerLog(QStringLiteral("批量上报学习数据失败，状态码: ")
                    + (response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null")),
                LogLevel::warn);
        }
    } catch (const std::exception &e) {
        // confirmed is still false here, so the amounts go back the same way as those of a refused
        // report.
        trackerLog(QStringLiteral("批量上报学习数据异常: ") + QString::fromUtf8(e.what()), LogLevel::warn);
    }
    // A living tracker takes the result back itself. Otherwise unconfirmed amounts are stored
    // under the user id captured at sending, not under whoever is signed in by now.
    if (self) {
        self->_reportSettled(confirmed, minutes, words);
    } else if (!confirmed) {
        trackerLog(QStringLiteral("学习数据未能上报，学习页面已关闭 - 单词数: ") + QString::number(words)
                + QStringLiteral(", 时长: ") + QString::number(minutes) + QStringLiteral(" 分钟"),
            LogLevel::warn);
        _keepUnsent(user, minutes, words);
    }
}

void LearningProgressTracker::_reportSettled(bool confirmed, int minutes, int words)
{
    --m_inFlight;
    if (confirmed)
        return;
    // Added, not assigned, because several reports can be in flight and fail one after another:
    // refusals of 4 and 6 words leave 10 waiting.
    m_unconfirmedMinutes += minutes;
    m_unconfirmedWords += words;
}
