/*
 * Serves leaderboard pages over HTTP to the signed-in user and works out from first pages how that
 * user's rank has moved. getLeaderboard answers an unforced page 1 from the preferences when it
 * can; otherwise it requests the page, and an accepted page 1 goes to _saveToCache and then to
 * _saveRankHistory, which updates the shared m_rankChange. Other pages bypass both. clearAllCache
 * removes this stored state, and registerSessionHandoffs ties it to a session step. After an
 * await, guarded pointers are checked before the service or the preferences are used again.
 */
#include "global/services/leaderboard_service.h"

#include "base/http_utils.h"
#include "base/model/api_response.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/services/enveloped_record.h"
#include "global/services/statistics_dates.h"
#include "global/session_handoffs.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QPointer>

namespace {

void boardLog(const QString &message)
{
    LogUtils::printLog(LeaderboardService::logTag, message);
}

void boardLogError(const QString &message)
{
    LogUtils::printErrorStack(message, QString(), LeaderboardService::logTag);
}

// Null when no preferences are registered; callers then treat the cache as empty or skip their
// write.
SpService *boardPrefs()
{
    return fw::Container::instance().tryFind<SpService>();
}

bool boardSignedIn()
{
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    // A missing auth service counts as signed out.
    return auth && auth->isLoggedInValue();
}

} // namespace

LeaderboardService &LeaderboardService::instance()
{
    fw::Container &c = fw::Container::instance();
    if (auto *registered = c.tryFind<LeaderboardService>())
        return *registered;
    return c.put<LeaderboardService>(std::make_unique<LeaderboardService>(), {}, true);
}

QString LeaderboardService::_getCacheKey(const QString &userId)
{
    return QStringLiteral("leaderboard_cache_") + userId;
}

QString LeaderboardService::_getCacheTimestampKey(const QString &userId)
{
    return QStringLiteral("leaderboard_cache_timestamp_") + userId;
}

QString LeaderboardService::_getRankHistoryKey(const QString &userId)
{
    return QStringLiteral("rank_history_") + userId;
}

bool LeaderboardService::_isSameDay(const QDateTime &a, const QDateTime &b)
{
    // Calendar dates are compared, not elapsed time: 23:59 and 00:01 two minutes later are
    // different days, while 00:01 and 23:59 of one date are the same day.
    return a.date() == b.date();
}

QCoro::Task<std::optional<LeaderboardResponseDto>> LeaderboardService::getLeaderboard(
    bool forceRefresh, int page, int pageSize)
{
    if (!boardSignedIn()) {
        boardLog(QStringLiteral("用户未登录，无法获取排行榜"));
        co_return std::nullopt;
    }
    const QString userId = UserManager::instance().getUserid();
    QPointer<LeaderboardService> self(this);
    try {
        if (!forceRefresh && page == 1) {
            std::optional<LeaderboardResponseDto> cached = co_await _getFromCache(userId);
            if (!self)
                co_return std::nullopt;
            if (cached) {
                boardLog(QStringLiteral("从缓存加载排行榜数据（第1页）"));
                co_return cached;
            }
        }
        // Used for the log line only; the request gets the bare path and passes the same two
        // values through args.query.
        const QString path = leaderboardPath + QStringLiteral("?page=%1&pageSize=%2").arg(page).arg(pageSize);
        boardLog(QStringLiteral("开始调用排行榜API: ") + path);
        GetArgs<ApiResponse<LeaderboardResponseDto>> args;
        args.query.append({ QStringLiteral("page"), QString::number(page) });
        args.query.append({ QStringLiteral("pageSize"), QString::number(pageSize) });
        args.decoder = [](const Json *body) {
            return decodeEnvelopedRecord<LeaderboardResponseDto>(body, &LeaderboardResponseDto::fromJson);
        };
        auto call = HttpUtils::instance().get<ApiResponse<LeaderboardResponseDto>>(leaderboardPath, std::move(args));
        const HttpResponse<ApiResponse<LeaderboardResponseDto>> response = co_await std::move(call);
        if (!self)
            co_return std::nullopt;
        const int status = response.statusCode.value_or(0);
        boardLog(QStringLiteral("排行榜API响应: statusCode=%1").arg(status));
        const std::optional<LeaderboardResponseDto> accepted
            = acceptedRecord(response, QStringLiteral("排行榜API"), [](const QString &m) { boardLog(m); });
        // A response that is not accepted leaves the cached page and the rank history as they
        // were.
        if (!accepted)
            co_return std::nullopt;
        const LeaderboardResponseDto result = *accepted;
        boardLog(QStringLiteral("排行榜数据解析成功: page=%1, topUsers=%2, totalUsers=%3, hasMore=%4")
                .arg(page)
                .arg(result.topUsers.size())
                .arg(result.totalUsers)
                .arg(result.hasMore ? QStringLiteral("true") : QStringLiteral("false")));
        if (page == 1) {
            co_await _saveToCache(userId, result);
            // The page is a local copy, so it can still be returned when the service is gone; only
            // the rank step, which writes a member, is skipped.
            if (!self)
                co_return result;
            // Awaited, so rankChange() already reflects this page when the caller receives it.
            co_await _saveRankHistory(userId, result);
        }
        co_return result;
    } catch (const std::exception &e) {
        boardLogError(QStringLiteral("获取排行榜失败: ") + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<LeaderboardResponseDto>> LeaderboardService::_getFromCache(QString userId)
{
    SpService *sp = boardPrefs();
    if (!sp)
        co_return std::nullopt;
    const QString json = sp->getString(_getCacheKey(userId));
    const QString stamp = sp->getString(_getCacheTimestampKey(userId));
    // Both entries are needed: a page without a stamp has no known age.
    if (json.isEmpty() || stamp.isEmpty())
        co_return std::nullopt;
    // co_await is not allowed inside a catch handler, so a failure is only noted here and the
    // clearing happens after the try block.
    bool broken = false;
    QString failure;
    std::optional<LeaderboardResponseDto> page;
    const std::optional<QDateTime> cachedAt = StatisticsDates::parseIsoText(stamp);
    if (!cachedAt) {
        broken = true;
        failure = QStringLiteral("时间戳无法解析: ") + stamp.left(64);
    } else if (fw::Clock::instance().nowMs() - cachedAt->toMSecsSinceEpoch() > cacheHours * 3600 * 1000) {
        boardLog(QStringLiteral("缓存已过期"));
        co_await _clearCache(userId);
        co_return std::nullopt;
    } else {
        try {
            page = LeaderboardResponseDto::fromJson(Json::parse(toStdString(json)));
        } catch (const std::exception &e) {
            broken = true;
            failure = QString::fromUtf8(e.what());
        }
    }
    if (broken) {
        boardLog(QStringLiteral("读取缓存失败: ") + failure);
        co_await _clearCache(userId);
        co_return std::nullopt;
    }
    boardLog(QStringLiteral("成功从缓存加载排行榜数据: topUsers=%1").arg(page->topUsers.size()));
    // Filled at this point, since each branch that leaves it empty has returned already.
    co_return page;
}

QCoro::Task<> LeaderboardService::_saveToCache(QString userId, LeaderboardResponseDto page)
{
    QPointer<SpService> sp = boardPrefs();
    if (!sp) {
        boardLogError(QStringLiteral("保存缓存失败: 偏好存储不可用"));
        co_return;
    }
    const bool dataOk = co_await sp->setString(_getCacheKey(userId), toQString(page.toJson().dump()));
    if (!sp)
        co_return;
    bool stampOk = false;
    // Written only after the page itself is stored, so a failed page write cannot give an older
    // page a new stamp.
    if (dataOk)
        stampOk = co_await sp->setString(_getCacheTimestampKey(userId), StatisticsDates::nowIsoText());
    if (!dataOk || !stampOk) {
        boardLogError(QStringLiteral("保存缓存失败: 偏好存储写入失败"));
        co_return;
    }
    boardLog(QStringLiteral("排行榜数据已缓存（用户: %1）").arg(userId));
}

QCoro::Task<> LeaderboardService::_clearCache(QString userId)
{
    QPointer<SpService> sp = boardPrefs();
    if (!sp)
        co_return;
    bool ok = co_await sp->remove(_getCacheKey(userId));
    if (!sp)
        co_return;
    // The await stands left of && so that the second removal runs even when the first failed; with
    // ok in front, a failure would short-circuit it and leave the stamp behind.
    ok = co_await sp->remove(_getCacheTimestampKey(userId)) && ok;
    if (ok)
        boardLog(QStringLiteral("排行榜缓存已清除（用户: %1）").arg(userId));
    else
        boardLogError(QStringLiteral("清除缓存失败: 偏好存储写入失败"));
}

QCoro::Task<> LeaderboardService::_clearRankHistory(QString userId)
{
    // Reset before the first suspension, and also when there are no preferences. After the await
    // no member is touched, which is why this method needs no guard on the service.
    m_rankChange.reset();
    QPointer<SpService> sp = boardPrefs();
    if (!sp)
        co_return;
    const bool ok = co_await sp->remove(_getRankHistoryKey(userId));
    if (ok)
        boardLog(QStringLiteral("排名历史已清除"));
    else
        boardLogError(QStringLiteral("清除排名历史失败: 偏好存储写入失败"));
}

QCoro::Task<> LeaderboardService::clearAllCache(std::optional<QString> userId)
{
    // A given id is used as it is, so the entries of a user who is no longer the current one can
    // be cleared.
    const QString id = userId ? *userId : UserManager::instance().getUserid();
    QPointer<LeaderboardService> self(this);
    co_await _clearCache(id);
    // _clearRankHistory starts by writing m_rankChange, so it must not run on a destroyed service.
    if (!self)
        co_return;
    co_await _clearRankHistory(id);
}

QCoro::Task<> LeaderboardService::_saveRankHistory(QString userId, LeaderboardResponseDto page)
{
    // An empty id would file the rank under the bare key "rank_history_", which belongs to no
    // user.
    if (userId.isEmpty())
        co_return;
    QPointer<SpService> sp = boardPrefs();
    QPointer<LeaderboardService> self(this);
    if (!sp)
        co_return;
    std::optional<qint64> current;
    // The entry marked in the top list takes precedence; the separate currentUser record is used
    // when no entry there is marked.
    for (const LeaderboardUserDto &u : page.topUsers) {
        if (u.isCurrentUser) {
            current = u.rank;
            break;
        }
    }
    if (!current && page.currentUser)
        current = page.currentUser->rank;
    // Without a rank there is nothing to compare, and m_rankChange keeps its earlier value.
    if (!current) {
        boardLog(QStringLiteral("无法获取当前用户排名"));
        co_return;
    }
    const qint64 r = *current;
    std::optional<RankHistory> stored;
    const QString storedText = sp->getString(_getRankHistoryKey(userId));
    if (!storedText.isEmpty()) {
        try {
            stored = RankHistory::fromJson(Json::parse(toStdString(storedText)));
        } catch (const std::exception &e) {
            // Unreadable history is treated as absent: the current rank is then stored as a first
            // record.
            boardLog(QStringLiteral("解析历史排名失败: ") + QString::fromUtf8(e.what()));
        }
    }
    const QDateTime now = fw::Clock::instance().now();
    // Taken from the stored record before the branch below may replace it, so the comparison uses
    // the old rank and not the one just written.
    std::optional<qint64> previous = stored ? std::optional<qint64>(stored->rank) : std::nullopt;
    if (stored && _isSameDay(stored->date, now)) {
        boardLog(QStringLiteral("今天已记录过排名: %1，当前排名: %2").arg(stored->rank).arg(r));
    } else {
        const RankHistory next{ r, now };
        const bool ok = co_await sp->setString(_getRankHistoryKey(userId), toQString(next.toJson().dump()));
        // m_rankChange is written further down, so the service must still exist. A failed write is
        // only logged, and the comparison goes on.
        if (!self)
            co_return;
        if (!ok)
            boardLogError(QStringLiteral("保存排名历史失败: 偏好存储写入失败"));
        else
            boardLog(QStringLiteral("已保存新的排名历史: %1 (上次: %2)")
                    .arg(r)
                    .arg(previous ? QString::number(*previous) : QStringLiteral("null")));
    }
    // No earlier rank and an unchanged rank both give none, not a change of zero, so the log text
    // below has only a rise or a fall to tell apart.
    if (!previous || *previous == r) {
        m_rankChange.reset();
        co_return;
    }
    // A smaller rank number is better, so the old rank minus the new one is positive for a rise:
    // 12 to 9 gives 3, and 9 to 12 gives -3.
    m_rankChange = RankChange{ *previous - r };
    boardLog(QStringLiteral("排名变化: %1 %2 名 (%3 -> %4)")
            .arg(m_rankChange->change > 0 ? QStringLiteral("上升") : QStringLiteral("下降"))
            .arg(m_rankChange->absoluteChange())
            .arg(*previous)
            .arg(r));
}

void LeaderboardService::registerSessionHandoffs()
{
    SessionHandoffRegistry &registry = SessionHandoffRegistry::instance();
    registry.registerStep(SessionHandoffRegistry::clearLeaderboardCache, [](const QString &userId) {
        // The step reports true without waiting for the removals, whose failures are only logged.
        // instance() is resolved when the step runs, not at registration, and clearAllCache takes
        // the id by value, so the detached task does not depend on the reference passed in.
        fw::fireAndForget(instance().clearAllCache(userId), QStringLiteral("AuthService._clearLeaderboardCache"));
        return true;
    });
}
