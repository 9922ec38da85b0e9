/*
 * Keeps a user's learning days in the preference store as JSON texts and hands them back as
 * gap-free windows ending today. A save writes today's record, then reads, edits and rewrites the
 * seven-day list and after it the 30-day list; a read decodes one list. Saves and reads both pass
 * the decoded list through `_completeWindow`, which leaves one record per calendar day. The class
 * holds no data of its own: the store is the shared state, and the user id read at the start of an
 * operation is handed down to its helpers. Exceptions from decoding are caught here, so an update
 * stops before it writes and a read falls back to zero records.
 */
#include "global/services/learning_statistics_storage_service.h"

#include "framework/container.h"
#include "global/services/statistics_dates.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <algorithm>

namespace {

// These suffixes are part of the stored keys: changing one would leave lists already saved under
// the old key unread and out of reach of `clearUserData`.
const QString kToday = QStringLiteral("today");
const QString kSevenDays = QStringLiteral("recent_seven_days");
const QString kCalendar = QStringLiteral("learning_calendar");

void storageLog(const QString &message)
{
    LogUtils::printLog(LearningStatisticsStorageService::logTag, message);
}

void storageLogError(const QString &message)
{
    LogUtils::printErrorStack(message, QString(), LearningStatisticsStorageService::logTag);
}

LearningDayRecordDto zeroRecord(const QDate &day)
{
    LearningDayRecordDto r;
    r.date = LearningStatisticsStorageService::_formatDate(day);
    return r;
}

// Compares the dates as text, which gives calendar order because `_formatDate` pads month and day:
// "2024-10-02" sorts above "2024-09-30", while an unpadded "2024-9-30" would wrongly come out as
// the newer.
void sortNewestFirst(QList<LearningDayRecordDto> &records)
{
    std::stable_sort(records.begin(), records.end(),
        [](const LearningDayRecordDto &a, const LearningDayRecordDto &b) { return a.date > b.date; });
}

SpService *storagePrefs()
{
    return fw::Container::instance().tryFind<SpService>();
}

QString currentUserId()
{
    return UserManager::instance().getUserid();
}

} // namespace

LearningStatisticsStorageService &LearningStatisticsStorageService::instance()
{
    fw::Container &c = fw::Container::instance();
    if (auto *registered = c.tryFind<LearningStatisticsStorageService>())
        return *registered;
    return c.put<LearningStatisticsStorageService>(std::make_unique<LearningStatisticsStorageService>(), {}, true);
}

QString LearningStatisticsStorageService::_getStorageKey(const QString &userId, const QString &suffix)
{
    return QStringLiteral("learning_statistics_") + userId + QLatin1Char('_') + suffix;
}

// 5 March 2024 gives "2024-03-05". `_completeWindow` looks records up by this exact text, so a
// record whose date is written differently is not found there.
QString LearningStatisticsStorageService::_formatDate(const QDate &date)
{
    return QString::number(date.year()) + QLatin1Char('-')
        + QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) + QLatin1Char('-')
        + QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Accepts more spellings than `_formatDate` writes: "2024-3-5" parses too. "2024-02-30" has three
// integers but is refused by the validity check.
std::optional<QDate> LearningStatisticsStorageService::_parseDate(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    bool ok[3] = {};
    const int y = parts[0].toInt(&ok[0]);
    const int m = parts[1].toInt(&ok[1]);
    const int d = parts[2].toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QList<LearningDayRecordDto> LearningStatisticsStorageService::_generateEmptyWindow(int days)
{
    const QDate today = StatisticsDates::today();
    QList<LearningDayRecordDto> out;
    out.reserve(days);
    for (int i = 0; i < days; ++i)
        out.append(zeroRecord(today.addDays(-i)));
    return out;
}

// Walks the calendar rather than the records: with `days` 3 and today 2024-03-01 it looks up
// 2024-03-01, 2024-02-29 and 2024-02-28. Records outside the window are simply not asked for, so
// the result has `days` entries however long or short the input is.
QList<LearningDayRecordDto> LearningStatisticsStorageService::_completeWindow(
    const QList<LearningDayRecordDto> &records, int days, bool firstWins)
{
    QHash<QString, LearningDayRecordDto> byDate;
    for (const LearningDayRecordDto &r : records) {
        // Without this skip the insert below replaces an earlier record of the same date, which is
        // how the last one wins.
        if (firstWins && byDate.contains(r.date))
            continue;
        byDate.insert(r.date, r);
    }
    const QDate today = StatisticsDates::today();
    QList<LearningDayRecordDto> out;
    out.reserve(days);
    for (int i = 0; i < days; ++i) {
        const QDate day = today.addDays(-i);
        const auto it = byDate.constFind(_formatDate(day));
        out.append(it != byDate.cend() ? *it : zeroRecord(day));
    }
    sortNewestFirst(out);
    return out;
}

// Malformed text makes the parser throw, and so does an empty one; callers therefore test for an
// empty stored text first and keep the call inside a try block.
QList<LearningDayRecordDto> LearningStatisticsStorageService::_decodeList(const QString &text)
{
    const Json json = Json::parse(toStdString(text));
    if (!json.is_array())
        throw JsonDecodeError(std::string("expected an array, got ") + jsonTypeName(json));
    QList<LearningDayRecordDto> out;
    out.reserve(qsizetype(json.size()));
    for (const Json &item : json)
        out.append(LearningDayRecordDto::fromJson(item));
    return out;
}

QString LearningStatisticsStorageService::_encodeList(const QList<LearningDayRecordDto> &records)
{
    Json array = Json::array();
    for (const LearningDayRecordDto &r : records)
        array.push_back(r.toJson());
    return toQString(array.dump());
}

QCoro::Task<> LearningStatisticsStorageService::saveTodayData(LearningDayRecordDto record)
{
    const QString userId = currentUserId();
    QPointer<SpService> sp = storagePrefs();
    if (userId.isEmpty()) {
        storageLog(QStringLiteral("用户未登录，无法保存数据"));
        co_return;
    }
    if (!sp) {
        storageLogError(QStringLiteral("保存今日数据失败: 偏好存储不可用"));
        co_return;
    }
    // The service or the store may be destroyed while a write is suspended, so both are watched
    // and checked again after each await before they are used.
    QPointer<LearningStatisticsStorageService> self(this);
    // A failed write here is logged but does not end the save; the two lists are still updated.
    const bool stored = co_await sp->setString(_getStorageKey(userId, kToday), toQString(record.toJson().dump()));
    if (!stored)
        storageLogError(QStringLiteral("保存今日数据失败: 偏好存储写入失败"));
    if (!self || !sp)
        co_return;
    co_await _updateRecentSevenDays(sp, userId, record);
    if (!self || !sp)
        co_return;
    co_await _updateLearningCalendar(sp, userId, record);
    if (!self)
        co_return;
    storageLog(QStringLiteral("今日数据已保存: date=%1, wordCount=%2").arg(record.date).arg(record.wordCount));
}

// `sp` is a raw pointer here, so it must not be touched after the await on the write; the caller's
// guard only covers the time up to this call.
QCoro::Task<> LearningStatisticsStorageService::_updateRecentSevenDays(
    SpService *sp, QString userId, LearningDayRecordDto record)
{
    const QString key = _getStorageKey(userId, kSevenDays);
    QString encoded;
    try {
        const QString stored = sp->getString(key);
        QList<LearningDayRecordDto> list = stored.isEmpty() ? QList<LearningDayRecordDto>{} : _decodeList(stored);
        // Removing the date first makes the new record its sole entry. A full list of seven days
        // ending yesterday becomes eight with today's record in front, and the resize cuts the
        // last one.
        list.removeIf([&](const LearningDayRecordDto &r) { return r.date == record.date; });
        list.prepend(record);
        if (list.size() > sevenDays)
            list.resize(sevenDays);
        encoded = _encodeList(_completeWindow(list, sevenDays, true));
    } catch (const std::exception &e) {
        storageLogError(QStringLiteral("更新最近7天数据失败: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    const bool ok = co_await sp->setString(key, encoded);
    if (!ok) {
        storageLogError(QStringLiteral("更新最近7天数据失败: 偏好存储写入失败"));
        co_return;
    }
    storageLog(QStringLiteral("最近7天数据已更新: %1条").arg(sevenDays));
}

QCoro::Task<> LearningStatisticsStorageService::_updateLearningCalendar(
    SpService *sp, QString userId, LearningDayRecordDto record)
{
    const QString key = _getStorageKey(userId, kCalendar);
    QString encoded;
    try {
        const QString stored = sp->getString(key);
        QList<LearningDayRecordDto> list = stored.isEmpty() ? QList<LearningDayRecordDto>{} : _decodeList(stored);
        // Unlike the seven-day list, the old record of the same date stays in for now: the new one
        // is appended, and `_completeWindow` lets the last win.
        list.append(record);
        // The window includes today, hence 29 days back for 30 days: on 2024-03-30 the oldest day
        // kept is 2024-03-01.
        const QDate oldest = StatisticsDates::today().addDays(-(calendarDays - 1));
        // A record whose date cannot be read is dropped with the days before the window.
        list.removeIf([&](const LearningDayRecordDto &r) {
            const std::optional<QDate> day = _parseDate(r.date);
            return !day || *day < oldest;
        });
        encoded = _encodeList(_completeWindow(list, calendarDays, false));
    } catch (const std::exception &e) {
        storageLogError(QStringLiteral("更新学习日历数据失败: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    const bool ok = co_await sp->setString(key, encoded);
    if (!ok) {
        storageLogError(QStringLiteral("更新学习日历数据失败: 偏好存储写入失败"));
        co_return;
    }
    storageLog(QStringLiteral("学习日历数据已更新: %1条").arg(calendarDays));
}

// Tells two empty cases apart: no user id gives an empty list, while a missing store or nothing
// stored gives `days` zero records. `failure` is the log prefix for a list that cannot be decoded,
// which also reads as zero records.
QList<LearningDayRecordDto> LearningStatisticsStorageService::readWindow(
    const QString &suffix, int days, const QString &failure) const
{
    const QString userId = currentUserId();
    if (userId.isEmpty())
        return {};
    SpService *sp = storagePrefs();
    try {
        const QString stored = sp ? sp->getString(_getStorageKey(userId, suffix)) : QString();
        if (stored.isEmpty())
            return _generateEmptyWindow(days);
        return _completeWindow(_decodeList(stored), days, false);
    } catch (const std::exception &e) {
        storageLogError(failure + QString::fromUtf8(e.what()));
        return _generateEmptyWindow(days);
    }
}

QList<LearningDayRecordDto> LearningStatisticsStorageService::getRecentSevenDays() const
{
    return readWindow(kSevenDays, sevenDays, QStringLiteral("获取最近7天数据失败: "));
}

QList<LearningDayRecordDto> LearningStatisticsStorageService::getLearningCalendar() const
{
    return readWindow(kCalendar, calendarDays, QStringLiteral("获取学习日历数据失败: "));
}

QCoro::Task<> LearningStatisticsStorageService::clearUserData()
{
    const QString userId = currentUserId();
    QPointer<SpService> sp = storagePrefs();
    if (userId.isEmpty() || !sp)
        co_return;
    bool ok = true;
    const QStringList suffixes{ kToday, kSevenDays, kCalendar };
    for (const QString &suffix : suffixes) {
        if (!sp)
            break;
        // The removal stands left of `&&` so that it still runs after an earlier one failed; with
        // `ok` first, one failure would skip the remaining keys.
        ok = co_await sp->remove(_getStorageKey(userId, suffix)) && ok;
    }
    // `sp` is tested again because a store that vanished breaks off the loop with `ok` possibly
    // still true.
    if (ok && sp)
        storageLog(QStringLiteral("用户数据已清除"));
    else
        storageLogError(QStringLiteral("清除用户数据失败: 偏好存储写入失败"));
}
