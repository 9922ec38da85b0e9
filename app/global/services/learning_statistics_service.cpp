/*
 * Fetches the learning statistics for the signed-in user, completes them with day-by-day data and
 * caches the result for a limited time. A server record first gets its panel fields from the
 * check-in calendar; if that is unavailable, the locally stored days are merged in instead.
 * Today's figures are then saved locally before the record enters the memory cache. A user id and
 * a generation counter tie each request to its account, so a result that outlives an account
 * change or clearCache is dropped. The remaining functions are pure helpers that turn a record
 * into progress, achievements and display text.
 */
#include "global/services/learning_statistics_service.h"

#include "base/http_utils.h"
#include "base/model/api_response.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/services/enveloped_record.h"
#include "global/services/feature_cache_clearer.h"
#include "global/services/learning_statistics_palette.h"
#include "global/services/learning_statistics_storage_service.h"
#include "global/services/statistics_dates.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"

#include <QPointer>

#include <algorithm>

#include <cmath>

namespace {

// Holds the one calendar source shared by the whole process. Being a function-local static, it
// exists from its first use, whatever the start-up order. Until one is set it is empty, and the
// fetch then falls back to local data.
LearningStatisticsService::CheckInCalendarSource &calendarSource()
{
    static LearningStatisticsService::CheckInCalendarSource source;
    return source;
}

void statisticsLog(const QString &message)
{
    LogUtils::printLog(LearningStatisticsService::logTag, message);
}

void statisticsLogError(const QString &message, const QString &secTag = LearningStatisticsService::logTag)
{
    LogUtils::printErrorStack(message, QString(), secTag);
}

// A missing auth service counts as signed out, so no request is made.
bool statisticsSignedIn()
{
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    return auth && auth->isLoggedInValue();
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

void LearningStatisticsService::setCheckInCalendarSource(CheckInCalendarSource source)
{
    calendarSource() = std::move(source);
}

// Registers the service on first use. The cache clearer is offered only on that path, not when a
// service is already registered.
LearningStatisticsService &LearningStatisticsService::instance()
{
    fw::Container &c = fw::Container::instance();
    if (auto *registered = c.tryFind<LearningStatisticsService>())
        return *registered;
    // The callback captures nothing and looks the service up when it runs, so it cannot hold a
    // dangling pointer and does nothing if the service is gone.
    FeatureCacheClearer::offer(FeatureCacheClearer::learningStatisticsTag, []() -> QCoro::Task<> {
        if (auto *service = fw::Container::instance().tryFind<LearningStatisticsService>())
            service->clearCache();
        co_return;
    });
    return c.put<LearningStatisticsService>(std::make_unique<LearningStatisticsService>(), {}, true);
}

// A record belonging to another user is hidden, not erased, so switching accounts cannot show one
// user's figures to the next.
std::optional<LearningStatisticsDto> LearningStatisticsService::cachedStatistics() const
{
    if (!m_cached || m_cachedUserId != UserManager::instance().getUserid())
        return std::nullopt;
    return m_cached;
}

// Resets the cache and also cuts loose a running request: the new generation makes its result be
// discarded, and the cleared flag lets a fresh request start at once.
void LearningStatisticsService::clearCache()
{
    m_cached.reset();
    m_cachedUserId.clear();
    m_cachedAtMs.reset();
    m_inFlight = false;
    ++m_generation;
}

QCoro::Task<std::optional<LearningStatisticsDto>> LearningStatisticsService::getLearningStatistics()
{
    if (!statisticsSignedIn())
        co_return std::nullopt;
    // A second caller does not wait for the running request. It gets the cached record whatever
    // its age, or nullopt if there is none, and can listen for requestEnded to ask again.
    if (m_inFlight) {
        statisticsLog(QStringLiteral("正在请求中，返回缓存数据避免重复调用"));
        co_return cachedStatistics();
    }
    const std::optional<LearningStatisticsDto> cached = cachedStatistics();
    if (cached && m_cachedAtMs) {
        const qint64 elapsedMs = fw::Clock::instance().nowMs() - *m_cachedAtMs;
        // A negative age means the clock was set back, and the record is then fetched anew instead
        // of staying fresh for an unknown time. The upper bound is exclusive: a record exactly
        // cacheSeconds old is refetched.
        if (elapsedMs >= 0 && elapsedMs < cacheSeconds * 1000) {
            statisticsLog(QStringLiteral("使用缓存数据（缓存时间: %1秒前）").arg(elapsedMs / 1000));
            co_return cached;
        }
    }

    // User and generation are taken before the wait, since either may have changed by the time the
    // answer arrives.
    const QString userId = UserManager::instance().getUserid();
    const quint64 generation = m_generation;
    m_inFlight = true;
    QPointer<LearningStatisticsService> self(this);
    std::optional<LearningStatisticsDto> result = co_await fetch(userId);
    if (!self)
        co_return std::nullopt;
    // After a clearCache the flag may already belong to a newer request, so an outdated one must
    // neither reset it nor announce its end.
    if (generation == m_generation) {
        m_inFlight = false;
        Q_EMIT requestEnded();
    }
    co_return result;
}

// Runs one request from server call to filled cache. A refused answer or an exception leads back
// to the cached record, whereas a destroyed service or a changed user yields nullopt. The self
// check follows each wait because the service may have been destroyed during it.
QCoro::Task<std::optional<LearningStatisticsDto>> LearningStatisticsService::fetch(QString userId)
{
    QPointer<LearningStatisticsService> self(this);
    const quint64 generation = m_generation;
    try {
        statisticsLog(QStringLiteral("开始调用学习统计API: ") + statisticsPath);
        GetArgs<ApiResponse<LearningStatisticsDto>> args;
        args.decoder = [](const Json *body) {
            return decodeEnvelopedRecord<LearningStatisticsDto>(body, &LearningStatisticsDto::fromJson);
        };
        auto call = HttpUtils::instance().get<ApiResponse<LearningStatisticsDto>>(statisticsPath, std::move(args));
        const HttpResponse<ApiResponse<LearningStatisticsDto>> response = co_await std::move(call);
        if (!self)
            co_return std::nullopt;
        const int status = response.statusCode.value_or(0);
        statisticsLog(QStringLiteral("学习统计API响应: statusCode=%1, body=%2")
                .arg(status)
                .arg(response.data ? toQString(response.data->toJson().dump()).left(2000) : QStringLiteral("null")));
        const std::optional<LearningStatisticsDto> accepted
            = acceptedRecord(response, QStringLiteral("学习统计API"), [](const QString &m) { statisticsLog(m); });
        // The cache time is left alone on refusal, so an expired record returned here does not
        // count as fresh and the next call tries the server again.
        if (!accepted)
            co_return cachedStatistics();
        const LearningStatisticsDto server = *accepted;
        statisticsLog(QStringLiteral("学习统计数据解析成功: totalLearnedWords=%1, totalReviewWords=%2, continuousLearningDays=%3")
                .arg(server.totalLearnedWords)
                .arg(server.totalReviewWords)
                .arg(server.continuousLearningDays));
        // The calendar has priority; nullopt from it selects the merge with local days below.
        std::optional<LearningStatisticsDto> result = co_await _overridePanelFieldsFromCheckIn(server);
        if (!self)
            co_return std::nullopt;
        if (!result)
            result = _mergeWithLocalData(server);
        // The record is this user's: when another signed in meanwhile it is neither kept nor saved.
        if (UserManager::instance().getUserid() != userId || generation != m_generation) {
            statisticsLog(QStringLiteral("用户已变化，丢弃学习统计结果"));
            co_return std::nullopt;
        }
        // Saving suspends again, so the user and generation are checked once more afterwards
        // before the cache is touched.
        co_await _saveTodayDataToLocal(*result);
        if (!self)
            co_return std::nullopt;
        if (UserManager::instance().getUserid() != userId || generation != m_generation)
            co_return std::nullopt;
        // These three fields belong together and are set without a wait in between, so no other
        // call sees a record with a stale owner or time.
        m_cached = result;
        m_cachedUserId = userId;
        m_cachedAtMs = fw::Clock::instance().nowMs();
        co_return result;
    } catch (const std::exception &e) {
        statisticsLogError(QStringLiteral("获取学习统计失败: ") + errorText(e));
    } catch (...) {
        statisticsLogError(QStringLiteral("获取学习统计失败: 未知错误"));
    }
    // An exception can also arrive after the service was destroyed, and cachedStatistics reads
    // members, hence one more check.
    if (!self)
        co_return std::nullopt;
    co_return cachedStatistics();
}

// Rebuilds the day lists, the minutes and the streak in a copy of the server record; other fields,
// such as todayLearnedWords, keep the server's values. Returns nullopt when no calendar could be
// had, which tells the caller to use local data.
QCoro::Task<std::optional<LearningStatisticsDto>> LearningStatisticsService::_overridePanelFieldsFromCheckIn(
    LearningStatisticsDto server)
{
    static const QString where = QStringLiteral("LearningStatisticsService._overridePanelFieldsFromCheckIn");
    QPointer<LearningStatisticsService> self(this);
    try {
        const QDate today = StatisticsDates::today();
        // Both windows include today: on 30 June the month starts on 1 June, giving 30 days, and
        // the week on 24 June, giving 7.
        const QDate monthStart = today.addDays(-29);
        const QDate weekStart = today.addDays(-6);
        const std::optional<QHash<QString, CheckInDay>> days = co_await _fetchCheckInDayMap(today, monthStart);
        if (!self || !days)
            co_return std::nullopt;
        const auto todayEntry = days->constFind(StatisticsDates::dayKey(today));
        const qint64 todayMinutes = todayEntry != days->cend() ? todayEntry->learningMinutes.value_or(0) : 0;
        LearningStatisticsDto out = server;
        out.recentSevenDays = _buildLearningRecordsFromCheckIn(*days, today, weekStart);
        out.learningCalendar = _buildLearningRecordsFromCheckIn(*days, today, monthStart);
        // The total is summed over the 30 day calendar and replaces the server's figure, so it
        // always agrees with the days listed.
        qint64 total = 0;
        for (const LearningDayRecordDto &d : out.learningCalendar)
            total += d.durationMinutes;
        out.totalLearningMinutes = total;
        out.todayLearningMinutes = todayMinutes;
        // The streak comes from the user profile rather than from counting calendar days; a
        // missing value becomes 0.
        out.continuousLearningDays = UserManager::instance().userInfo.value().continuousLearning.value_or(0);
        co_return out;
    } catch (const std::exception &e) {
        statisticsLogError(QStringLiteral("使用打卡数据覆盖面板字段失败: ") + errorText(e), where);
    }
    co_return std::nullopt;
}

// An empty map and nullopt differ: the first means the calendar has no entries and is still used,
// the second means it could not be read. A reversed range gives the empty map without asking the
// source.
QCoro::Task<std::optional<QHash<QString, LearningStatisticsService::CheckInDay>>>
LearningStatisticsService::_fetchCheckInDayMap(QDate end, QDate start)
{
    static const QString where = QStringLiteral("LearningStatisticsService._fetchCheckInDayMap");
    if (end < start)
        co_return QHash<QString, CheckInDay>{};
    // The source is copied into the coroutine frame, so replacing it through
    // setCheckInCalendarSource during the wait does not destroy the callable in use.
    const CheckInCalendarSource source = calendarSource();
    if (!source)
        co_return std::nullopt;
    try {
        auto call = source(StatisticsDates::dayKey(start), StatisticsDates::dayKey(end));
        const std::optional<QList<CheckInDay>> list = co_await std::move(call);
        if (!list)
            co_return std::nullopt;
        QHash<QString, CheckInDay> map;
        for (const CheckInDay &day : *list) {
            // Entries without a date cannot be looked up and are skipped. When a date appears
            // twice, the later entry replaces the earlier one.
            if (!day.date.isEmpty())
                map.insert(day.date, day);
        }
        co_return map;
    } catch (const std::exception &e) {
        statisticsLogError(QStringLiteral("拉取打卡日历失败: ") + errorText(e), where);
    }
    co_return std::nullopt;
}

// Walks from end back to start, both included, and emits one record per day: 10 May back to 4 May
// gives 7. Days the calendar lacks still get a dated record, so the list has no gaps.
QList<LearningDayRecordDto> LearningStatisticsService::_buildLearningRecordsFromCheckIn(
    const QHash<QString, CheckInDay> &days, const QDate &end, const QDate &start)
{
    QList<LearningDayRecordDto> out;
    for (QDate day = end; day >= start; day = day.addDays(-1)) {
        LearningDayRecordDto r;
        r.date = StatisticsDates::dayKey(day);
        const auto it = days.constFind(r.date);
        if (it != days.cend()) {
            r.wordCount = it->learnedWords.value_or(0);
            r.durationMinutes = it->learningMinutes.value_or(0);
            // A checked day counts as learned even with 0 words and 0 minutes.
            r.hasLearned = it->checked || r.wordCount > 0 || r.durationMinutes > 0;
        }
        out.append(r);
    }
    return out; // built newest first
}

// Takes the day lists from local storage but trusts the server for today, whose stored entry may
// be older. If storage throws, the server record is returned unchanged.
LearningStatisticsDto LearningStatisticsService::_mergeWithLocalData(const LearningStatisticsDto &server)
{
    try {
        LearningStatisticsStorageService &storage = LearningStatisticsStorageService::instance();
        const QString today = StatisticsDates::dayKey(StatisticsDates::today());
        // Works on its own copy of the list and alters just the entries dated today; it does not
        // add one when today is absent.
        auto withToday = [&](QList<LearningDayRecordDto> list) {
            for (LearningDayRecordDto &r : list) {
                if (r.date != today)
                    continue;
                r.wordCount = server.todayLearnedWords;
                r.durationMinutes = server.todayLearningMinutes;
                r.hasLearned = server.todayLearnedWords >= 1 || server.todayLearningMinutes >= 1;
            }
            return list;
        };
        LearningStatisticsDto out = server;
        out.recentSevenDays = withToday(storage.getRecentSevenDays());
        out.learningCalendar = withToday(storage.getLearningCalendar());
        statisticsLog(QStringLiteral("数据合并完成: recentSevenDays=%1, learningCalendar=%2")
                .arg(out.recentSevenDays.size())
                .arg(out.learningCalendar.size()));
        return out;
    } catch (const std::exception &e) {
        statisticsLogError(QStringLiteral("合并本地数据失败: ") + errorText(e));
        return server;
    }
}

// A failed save is logged and swallowed, so the caller can still cache and return the record. The
// minutes saved are those left after the calendar override or the local merge.
QCoro::Task<> LearningStatisticsService::_saveTodayDataToLocal(LearningStatisticsDto statistics)
{
    try {
        LearningDayRecordDto today;
        today.date = StatisticsDates::dayKey(StatisticsDates::today());
        today.wordCount = statistics.todayLearnedWords;
        today.durationMinutes = statistics.todayLearningMinutes;
        today.hasLearned = statistics.todayLearnedWords >= 1 || statistics.todayLearningMinutes > 0;
        co_await LearningStatisticsStorageService::instance().saveTodayData(today);
        statisticsLog(QStringLiteral("今日数据已保存到本地: date=%1, wordCount=%2").arg(today.date).arg(today.wordCount));
    } catch (const std::exception &e) {
        statisticsLogError(QStringLiteral("保存今日数据到本地失败: ") + errorText(e));
    }
}

// Clears the stored days but not the memory cache, which clearCache handles.
QCoro::Task<> LearningStatisticsService::clearLocalStorage()
{
    try {
        co_await LearningStatisticsStorageService::instance().clearUserData();
        statisticsLog(QStringLiteral("本地存储数据已清除"));
    } catch (const std::exception &e) {
        statisticsLogError(QStringLiteral("清除本地存储数据失败: ") + errorText(e));
    }
}

qint64 LearningStatisticsService::roundHalfAway(double value)
{
    return qint64(std::round(value)); // std::round rounds halves away from zero
}

// Measures against the fixed dailyWordBase, not the goal the user has stored. Half the base gives
// 50, and twice the base is held at 100.
double LearningStatisticsService::getTodayProgressPercentage(const LearningStatisticsDto &statistics)
{
    const double percent = double(statistics.todayLearnedWords) / double(dailyWordBase) * 100.0;
    return std::clamp(percent, 0.0, 100.0);
}

std::optional<QString> LearningStatisticsService::busiestTimeSlot(const LearningStatisticsDto &statistics)
{
    const LearningTimeSlotDto *best = nullptr;
    for (const LearningTimeSlotDto &slot : statistics.timeSlotDistribution) {
        // The strict comparison keeps the first slot on a tie: counts of 3, 8 and 8 select the
        // second slot. A list of zeros still selects its first slot; an empty list gives nullopt.
        if (!best || slot.wordCount > best->wordCount)
            best = &slot;
    }
    if (!best)
        return std::nullopt;
    return best->timeSlot;
}

// Builds the badges in a fixed order, including those not yet achieved, so the list length depends
// only on whether a busiest slot exists.
QList<LearningAchievement> LearningStatisticsService::buildAchievements(const LearningStatisticsDto &s)
{
    const qint64 n = s.continuousLearningDays;
    const qint64 w = s.totalLearnedWords;
    // Rounding happens before the threshold test below: 596 mastered of 1000 is 59.6, shown as 60%
    // and counted as achieved. No learned words gives 0 and avoids the division.
    const qint64 p = w == 0 ? 0 : roundHalfAway(double(s.totalMasteredWords) / double(w) * 100.0);
    const qint64 t = roundHalfAway(getTodayProgressPercentage(s));
    qint64 learnedDays = 0;
    for (const LearningDayRecordDto &d : s.recentSevenDays)
        learnedDays += d.hasLearned ? 1 : 0;
    // Requiring seven records keeps a short or empty list from passing: five learned days out of
    // five show as 5/7 and are not achieved.
    const bool everyDay = s.recentSevenDays.size() >= 7 && learnedDays == s.recentSevenDays.size();

    namespace P = LearningStatisticsPalette;
    QList<LearningAchievement> out;
    auto add = [&](const char *id, const QString &title, const QString &description, const char *icon, QRgb color,
                   QRgb secondary, bool achieved, const QString &value) {
        out.append(LearningAchievement{ QString::fromLatin1(id), title, description, QString::fromLatin1(icon), color,
            secondary, achieved, value });
    };
    add("streak", QStringLiteral("连续学习"), QStringLiteral("你已连续学习 %1 天").arg(n), "local_fire_department",
        P::streak, P::streakLight, n > 0, QStringLiteral("%1天").arg(n));
    add("total_words", QStringLiteral("累计单词"), QStringLiteral("累计学习 %1 个单词").arg(w), "library_books",
        P::words, P::wordsLight, w >= 100, QString::number(w));
    add("mastery_rate", QStringLiteral("掌握达人"), QStringLiteral("掌握率达到 %1%（已掌握/累计学习）").arg(p), "star",
        P::mastery, P::masteryLight, p >= 60, QStringLiteral("%1%").arg(p));
    add("today_goal", QStringLiteral("今日进度"), QStringLiteral("今日目标完成度 %1%").arg(t), "track_changes",
        P::todayGoal, P::todayGoalLight, t >= 100, QStringLiteral("%1%").arg(t));
    // With no time slots there is nothing to name, so this badge is left out rather than shown as
    // unachieved.
    if (const std::optional<QString> slot = busiestTimeSlot(s))
        add("active_slot", QStringLiteral("最佳时段"), QStringLiteral("你最常在「%1」高效学习").arg(*slot), "schedule",
            P::activeSlot, P::activeSlotLight, true, *slot);
    add("seven_day_consistency", QStringLiteral("七日稳步"),
        everyDay ? QStringLiteral("过去7天坚持每天学习") : QStringLiteral("保持每日学习更稳！"), "verified",
        P::consistency, P::consistencyLight, everyDay,
        everyDay ? QStringLiteral("7/7") : QStringLiteral("%1/7").arg(learnedDays));
    return out;
}

// Zero parts are dropped: 45 gives 45分钟, 60 gives 1小时 and 125 gives 2小时5分钟. Values below 60,
// including 0, take the first branch.
QString LearningStatisticsService::formatLearningDuration(qint64 minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("分钟");
    const qint64 h = minutes / 60;
    const qint64 r = minutes % 60;
    QString text = QString::number(h) + QStringLiteral("小时");
    if (r != 0)
        text += QString::number(r) + QStringLiteral("分钟");
    return text;
}

// Matches by substring, so a label may carry extra text such as hours. The checks run in order and
// the first match wins; an unknown or empty label gets the final colour.
std::array<int, 4> LearningStatisticsService::getTimeSlotColor(const QString &label)
{
    if (label.contains(QStringLiteral("早晨")))
        return { 255, 193, 7, 255 };
    if (label.contains(QStringLiteral("上午")))
        return { 76, 175, 80, 255 };
    if (label.contains(QStringLiteral("下午")))
        return { 33, 150, 243, 255 };
    if (label.contains(QStringLiteral("晚上")))
        return { 156, 39, 176, 255 };
    if (label.contains(QStringLiteral("深夜")))
        return { 63, 81, 181, 255 };
    return { 158, 158, 158, 255 };
}
