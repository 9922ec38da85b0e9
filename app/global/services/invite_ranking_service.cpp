/*
 * Fetches a ranking list over HTTP for the signed-in user, behind two cache levels: a hash in
 * memory and JSON text in the preferences. getInviteRanking checks the sign-in, tries
 * _getFromCache unless forced, then posts the request with decodeBody as its decoder and hands an
 * accepted list to _saveToCache. Both levels use the same key, and one time stamp in the
 * preferences decides the age of both. After an await, guarded pointers are checked before the
 * service or the preferences are used again.
 */
#include "global/services/invite_ranking_service.h"

#include "base/http_utils.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/services/enveloped_record.h"
#include "global/services/statistics_dates.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QPointer>

namespace {

void rankingLog(const QString &message)
{
    LogUtils::printLog(InviteRankingService::logTag, message);
}

// No range and an explicit "current_month" give the same text and so share one cache entry,
// although the request leaves the field out for the first.
QString rangeText(const std::optional<QString> &timeRange)
{
    return timeRange.value_or(QStringLiteral("current_month"));
}

QList<InviteRankingDto> decodeList(const Json &array)
{
    QList<InviteRankingDto> out;
    out.reserve(qsizetype(array.size()));
    // No element is skipped: a throw from fromJson abandons the whole list.
    for (const Json &item : array)
        out.append(InviteRankingDto::fromJson(item));
    return out;
}

} // namespace

Json InviteRankingRequest::toJson() const
{
    Json o = Json::object();
    o["type"] = toStdString(type);
    if (timeRange)
        o["timeRange"] = toStdString(*timeRange);
    o["limit"] = limit;
    return o;
}

InviteRankingService &InviteRankingService::instance()
{
    fw::Container &c = fw::Container::instance();
    // Looking before creating lets a subclass registered earlier win; otherwise the container
    // takes ownership of a new instance.
    if (auto *registered = c.tryFind<InviteRankingService>())
        return *registered;
    return c.put<InviteRankingService>(std::make_unique<InviteRankingService>(), {}, true);
}

QString InviteRankingService::_getCacheKey(
    const QString &userId, const QString &type, const std::optional<QString> &timeRange)
{
    // User "7", type "total" and no range give "invite_ranking_cache_7_total_current_month". The
    // three-argument arg() substitutes in one pass, so a "%1" inside a value is not expanded
    // again.
    return QStringLiteral("invite_ranking_cache_%1_%2_%3").arg(userId, type, rangeText(timeRange));
}

QString InviteRankingService::_getCacheTimestampKey(
    const QString &userId, const QString &type, const std::optional<QString> &timeRange)
{
    return QStringLiteral("invite_ranking_cache_timestamp_%1_%2_%3").arg(userId, type, rangeText(timeRange));
}

ApiResponse<QList<InviteRankingDto>> InviteRankingService::decodeBody(const Json *body)
{
    ApiResponse<QList<InviteRankingDto>> r;
    // An absent or null body becomes a failed envelope with an empty list, not an exception.
    if (!body || body->is_null()) {
        r.success = false;
        r.message = QStringLiteral("响应数据为空");
        r.code = -1;
        r.data = QList<InviteRankingDto>{};
        return r;
    }
    // A bare array carries no envelope fields, so success, message and code are filled in here.
    if (body->is_array()) {
        r.success = true;
        r.message = QStringLiteral("查询成功");
        r.code = 2000;
        r.data = decodeList(*body);
        return r;
    }
    if (!body->is_object())
        throw JsonDecodeError("invite ranking: the body is neither an object nor an array");
    using namespace jsonread;
    const Json *data = member(*body, "data");
    // Checked before the envelope fields are read, so a string or number under "data" throws even
    // when "success" is false.
    if (data && !data->is_array() && !data->is_object())
        throw JsonDecodeError(std::string("invite ranking: \"data\" is ") + jsonTypeName(*data));
    const Json *success = member(*body, "success");
    // Absent fields default to success: {"data": []} gives success true, code 2000 and an empty
    // list. An object without "data" also yields an empty list, and a single object under "data"
    // becomes a list of one.
    r.success = success ? as<bool>(*success, "success") : true;
    r.message = optText(*body, "message").value_or(QStringLiteral("查询成功"));
    r.code = optNumber(*body, "code").value_or(2000);
    if (!data)
        r.data = QList<InviteRankingDto>{};
    else if (data->is_array())
        r.data = decodeList(*data);
    else
        r.data = QList<InviteRankingDto>{ InviteRankingDto::fromJson(*data) };
    return r;
}

void InviteRankingService::clearAllCache()
{
    // The stored text and its stamp stay, so a read within the hour fills the memory level again
    // from the preferences.
    m_memoryCache.clear();
    rankingLog(QStringLiteral("内存缓存已清除"));
}

std::optional<QList<InviteRankingDto>> InviteRankingService::_getFromCache(
    const QString &userId, const QString &type, const std::optional<QString> &timeRange)
{
    SpService *sp = fw::Container::instance().tryFind<SpService>();
    if (!sp)
        return std::nullopt;
    const QString dataKey = _getCacheKey(userId, type, timeRange);
    // The stamp is read before the memory level is consulted, so a list in memory is served only
    // while the preferences hold a readable, recent stamp for it.
    const QString stamp = sp->getString(_getCacheTimestampKey(userId, type, timeRange));
    if (stamp.isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> savedAt = StatisticsDates::parseIsoText(stamp);
    if (!savedAt) {
        rankingLog(QStringLiteral("解析缓存时间戳失败: ") + stamp.left(64));
        return std::nullopt;
    }
    const qint64 age = fw::Clock::instance().nowMs() - savedAt->toMSecsSinceEpoch();
    // The limit is 60 * 60 * 1000 = 3,600,000 ms: an age of 3,599,999 is still served, 3,600,000
    // is not. An expired entry is left in place until a later save overwrites it.
    if (age >= cacheMinutes * 60 * 1000)
        return std::nullopt;
    const QString range = rangeText(timeRange);
    if (auto it = m_memoryCache.constFind(dataKey); it != m_memoryCache.cend()) {
        rankingLog(QStringLiteral("从内存缓存加载数据: type=%1, timeRange=%2").arg(type, range));
        return *it;
    }
    const QString text = sp->getString(dataKey);
    if (text.isEmpty())
        return std::nullopt;
    // Stored text that does not decode counts as a miss, so the caller goes on to the server.
    try {
        const Json json = Json::parse(toStdString(text));
        if (!json.is_array())
            throw JsonDecodeError("expected an array");
        QList<InviteRankingDto> list = decodeList(json);
        // Later reads of this key skip the preferences text and its parsing.
        m_memoryCache.insert(dataKey, list);
        rankingLog(QStringLiteral("从本地缓存加载数据: type=%1, timeRange=%2").arg(type, range));
        return list;
    } catch (const std::exception &e) {
        rankingLog(QStringLiteral("解析缓存数据失败: ") + QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

QCoro::Task<> InviteRankingService::_saveToCache(
    QString userId, QString type, std::optional<QString> timeRange, QList<InviteRankingDto> list)
{
    const QString dataKey = _getCacheKey(userId, type, timeRange);
    // Done before the first suspension, and kept even when there are no preferences or a write to
    // them fails.
    m_memoryCache.insert(dataKey, list);
    QPointer<SpService> sp = fw::Container::instance().tryFind<SpService>();
    if (!sp)
        co_return;
    Json array = Json::array();
    for (const InviteRankingDto &d : list)
        array.push_back(d.toJson());
    const bool dataOk = co_await sp->setString(dataKey, toQString(array.dump()));
    if (!sp)
        co_return;
    bool stampOk = false;
    // The stamp follows only a successful data write; stamping first could mark old text as fresh
    // if the data write then failed.
    if (dataOk)
        stampOk = co_await sp->setString(_getCacheTimestampKey(userId, type, timeRange), StatisticsDates::nowIsoText());
    if (!dataOk || !stampOk) {
        rankingLog(QStringLiteral("保存缓存失败: 偏好存储写入失败"));
        co_return;
    }
    rankingLog(QStringLiteral("数据已缓存: type=%1, timeRange=%2").arg(type, rangeText(timeRange)));
}

QCoro::Task<std::optional<QList<InviteRankingDto>>> InviteRankingService::getInviteRanking(
    QString type, std::optional<QString> timeRange, bool forceRefresh)
{
    auto *rankingAuth = fw::Container::instance().tryFind<AuthService>();
    if (!rankingAuth || !rankingAuth->isLoggedInValue()) {
        rankingLog(QStringLiteral("用户未登录，无法获取邀请排行榜"));
        co_return std::nullopt;
    }
    // Taken once before any suspension, so a list that arrives after a change of account is still
    // filed under the user who asked for it.
    const QString userId = UserManager::instance().getUserid();
    const QString range = rangeText(timeRange);
    QPointer<InviteRankingService> self(this);
    try {
        if (!forceRefresh) {
            // An empty cached list is a hit too, because only a missing optional leads to the
            // request.
            if (std::optional<QList<InviteRankingDto>> cached = _getFromCache(userId, type, timeRange)) {
                rankingLog(QStringLiteral("从缓存加载邀请排行榜数据: type=%1, timeRange=%2").arg(type, range));
                co_return cached;
            }
        }
        const InviteRankingRequest request{ type, timeRange, 100 };
        rankingLog(QStringLiteral("开始调用邀请排行榜API: %1, type=%2, timeRange=%3, limit=100")
                .arg(rankingPath, type, range));
        PostArgs<ApiResponse<QList<InviteRankingDto>>> args;
        args.decoder = &InviteRankingService::decodeBody;
        auto call = HttpUtils::instance().post<ApiResponse<QList<InviteRankingDto>>>(
            rankingPath, request.toJson(), std::move(args));
        const HttpResponse<ApiResponse<QList<InviteRankingDto>>> response = co_await std::move(call);
        // The service may be destroyed while the request is pending; _saveToCache writes to a
        // member, so it must not be reached then.
        if (!self)
            co_return std::nullopt;
        const int status = response.statusCode.value_or(0);
        rankingLog(QStringLiteral("邀请排行榜API响应: statusCode=%1").arg(status));
        const std::optional<QList<InviteRankingDto>> accepted
            = acceptedRecord(response, QStringLiteral("邀请排行榜API"), [](const QString &m) { rankingLog(m); });
        if (!accepted)
            co_return std::nullopt;
        const QList<InviteRankingDto> list = *accepted;
        rankingLog(QStringLiteral("邀请排行榜数据解析成功: count=%1").arg(list.size()));
        co_await _saveToCache(userId, type, timeRange, list);
        co_return list;
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(
            QStringLiteral("获取邀请排行榜失败: ") + QString::fromUtf8(e.what()), QString(), logTag);
    }
    co_return std::nullopt;
}
