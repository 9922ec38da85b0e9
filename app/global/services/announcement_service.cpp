/*
 * Keeps the ids of unread announcements in step between the server, the observables and the stored
 * preferences. Start-up publishes the stored ids, a check appends those of newly created
 * announcements, and opening one removes its id. In this code each of these changes goes through
 * _setUnread, so that list and count change together, and the last two then write the list back. A
 * check decides what is new by comparing creation times with the stored time of the previous
 * check, and it moves that time only after the ids have been stored.
 */
#include "global/services/announcement_service.h"

#include "base/http_utils.h"
#include "base/json.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QPointer>
#include <QRegularExpression>

#include <exception>
#include <optional>

namespace {
const QString kAnnouncementServiceTag = QStringLiteral("AnnouncementService");
const QString kUnreadKey = QStringLiteral("unread_announcements");
const QString kCheckKey = QStringLiteral("last_announcement_check_time");
const QString kPagePath = QStringLiteral("/api/announcements/page");
constexpr qint64 kLookBackMs = 24LL * 3600 * 1000;

void announcementServiceLog(const QString &secTag, const QString &message, LogLevel level = LogLevel::info)
{
    LogUtils::printLog(kAnnouncementServiceTag, message, secTag, level);
}

SpService *prefs()
{
    return SpService::ready();
}

/// The two fields of an announcement this service reads.
struct Entry {
    QString modelId;
    QString createdAt;
};
using Page = QList<Entry>;
/// None when the body is not a page object (an error page, an empty answer).
using MaybePage = std::optional<Page>;

/// "modelId" may come as any JSON value: a text stays, anything else reads as its JSON form
/// (a number as its digits).
QString idText(const Json &record)
{
    const Json *id = jsonread::member(record, "modelId");
    if (!id)
        return {};
    // Dumping a text would keep its JSON quotes, so only other values take that way: the number 42
    // becomes "42", and the text "a7" stays a7 without quotes.
    if (id->is_string())
        return toQString(id->get<std::string>());
    return toQString(id->dump());
}

// Separates three outcomes: none for a body that is no object, which the check treats as a failed
// fetch; an empty page when "records" is missing, which counts as a successful check; and an
// exception when "records" has another type.
MaybePage decodePage(const Json *body)
{
    if (!body || !body->is_object())
        return std::nullopt;
    const Json &page = *body;
    Page out;
    const Json *records = jsonread::member(page, "records");
    if (!records)
        return out;
    if (!records->is_array())
        throw JsonDecodeError("announcement page: \"records\" is not a list");
    for (const Json &record : *records) {
        jsonread::object(record, "announcement");
        // A missing creation time becomes an empty text, which parseDateTime reports as invalid,
        // so the check passes over that entry.
        out.append(Entry{idText(record), jsonread::optText(record, "createdAt").value_or(QString())});
    }
    return out;
}

/// The time with its offset written out ("+08:00", "Z"), so reading it back needs no time zone.
QString withOffset(const QDateTime &time)
{
    // Qt writes no offset for a local time, so the value is first given a fixed one. Without it,
    // parseDateTime would later read the stored text as wall-clock time in whatever zone is then
    // in force.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}
} // namespace

AnnouncementService &AnnouncementService::to()
{
    return fw::Container::instance().find<AnnouncementService>();
}

// For example, " 2024-05-01 08:30:00.123456Z" is trimmed, gets a "T" at index 10 and loses the
// digits after ".123", giving "2024-05-01T08:30:00.123Z". Extra digits are cut, not rounded.
QDateTime AnnouncementService::parseDateTime(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Servers also write "yyyy-MM-dd HH:mm:ss".
    if (t.size() > 10 && t.at(10) == QLatin1Char(' '))
        t[10] = QLatin1Char('T');
    // Qt reads at most milliseconds; servers may send microseconds.
    static const QRegularExpression longFraction(QStringLiteral("(\\.\\d{3})\\d+"));
    t.replace(longFraction, QStringLiteral("\\1"));
    QDateTime parsed = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(t, Qt::ISODate);
    if (!parsed.isValid())
        return {};
    // Without a zone the text is the user's wall-clock time.
    if (parsed.timeSpec() == Qt::LocalTime)
        return fw::Clock::instance().localDateTime(parsed.date(), parsed.time());
    return parsed;
}

void AnnouncementService::onInit()
{
    _loadUnreadState();
}

void AnnouncementService::_loadUnreadState()
{
    SpService *sp = prefs();
    if (!sp)
        return;
    try {
        const QStringList stored = sp->getList(kUnreadKey);
        // Repeated ids are dropped in stored order, because the count is the list's size: a, a, b
        // must give 2, not 3.
        QList<QString> ids;
        for (const QString &id : stored) {
            if (!ids.contains(id))
                ids.append(id);
        }
        _setUnread(ids);
    } catch (...) {
        announcementServiceLog(QStringLiteral("load-failed"),
            QStringLiteral("加载未读状态失败: ") + fw::describeException(std::current_exception()), LogLevel::warn);
    }
}

void AnnouncementService::_setUnread(QList<QString> ids)
{
    // Taken before the move below, which leaves `ids` without a dependable size. The list is set
    // before the count, so code reacting to the count already finds the matching ids.
    const int count = int(ids.size());
    unreadIds.set(std::move(ids));
    unreadCount.set(count);
}

// Gives the moment after which an announcement counts as new. Without preferences, or with no
// readable stored time, that is 24 hours before `now`.
QDateTime AnnouncementService::_lastCheckTime(const QDateTime &now) const
{
    const QDateTime lookBack = now.addMSecs(-kLookBackMs);
    SpService *sp = prefs();
    if (!sp)
        return lookBack;
    const QString stored = sp->getString(kCheckKey);
    if (stored.isEmpty())
        return lookBack;
    const QDateTime parsed = parseDateTime(stored);
    if (parsed.isValid())
        return parsed;
    // An unreadable value would fail every later check; start over as on the first check.
    announcementServiceLog(QStringLiteral("check-time-invalid"),
        QStringLiteral("上次公告检查时间无效，按首次检查处理: ") + stored, LogLevel::warn);
    return lookBack;
}

QCoro::Task<> AnnouncementService::checkUnreadAnnouncements()
{
    // The service may be destroyed while a request or a store is pending. The pointer then turns
    // null, and it must be tested after an await before any member is used.
    QPointer<AnnouncementService> self(this);
    std::exception_ptr error;
    try {
        Json request = Json::object();
        request["current"] = 1;
        request["size"] = pageSize;
        request["status"] = "published";
        PostArgs<MaybePage> args;
        args.decoder = decodePage;
        RequestOptions options;
        options.onlyWriteLogging = true;
        args.options = options;
        QString url = kPagePath;
        const HttpResponse<MaybePage> response =
            co_await HttpUtils::instance().post<MaybePage>(url, request, args);
        if (!self)
            co_return;
        // Tests the request, then the outer optional (no data), then the inner one (decodePage
        // found no page). Leaving here keeps the old check time, so the next check covers the same
        // span again.
        if (!response.isOk() || !response.data || !*response.data) {
            announcementServiceLog(QStringLiteral("fetch-failed"),
                QStringLiteral("获取公告列表失败: ") + response.statusMessage, LogLevel::warn);
            co_return;
        }
        const QDateTime now = fw::Clock::instance().now();
        const QDateTime lastCheck = _lastCheckTime(now);
        // Read after the request has returned, so a markAsRead that ran in the meantime is already
        // reflected.
        QList<QString> merged = unreadIds.value();
        for (const Entry &entry : **response.data) {
            const QDateTime created = parseDateTime(entry.createdAt);
            // QDateTime compares instants, so the two times may carry different offsets. The test
            // is strict: an announcement created exactly at the last check is not new.
            if (created.isValid() && created > lastCheck && !merged.contains(entry.modelId))
                merged.append(entry.modelId);
        }
        _setUnread(merged);
        if (SpService *sp = prefs()) {
            QStringList list(merged.begin(), merged.end());
            // The ids go first: if this store throws, the check time stays as it was and the next
            // check finds the same announcements again. In the reverse order they could be lost at
            // a restart.
            co_await sp->setList(kUnreadKey, list);
            if (!self)
                co_return;
            QString checked = withOffset(now);
            co_await sp->setString(kCheckKey, checked);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error && self)
        LogUtils::printErrorStack(QStringLiteral("检查未读公告异常: ") + fw::describeException(error), QString(),
                                  QStringLiteral("AnnouncementService"));
}

// An id that is not unread ends the call without a write. Otherwise memory changes before the
// store, so a failed store leaves the id read for this run but still in the stored list until a
// later write replaces it.
QCoro::Task<> AnnouncementService::markAsRead(QString id)
{
    if (!unreadIds.value().contains(id))
        co_return;
    QPointer<AnnouncementService> self(this);
    std::exception_ptr error;
    try {
        QList<QString> remaining = unreadIds.value();
        remaining.removeAll(id);
        _setUnread(remaining);
        if (SpService *sp = prefs()) {
            QStringList list(remaining.begin(), remaining.end());
            co_await sp->setList(kUnreadKey, list);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error && self)
        announcementServiceLog(QStringLiteral("mark-failed"),
            QStringLiteral("标记已读失败: ") + fw::describeException(error), LogLevel::warn);
}
