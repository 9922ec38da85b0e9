/*
 * Picks at most one greeting for the local day and tracks whether it was shown. The start loads
 * the switch, restores the shown flag and fills currentHoliday; shouldShowEgg combines these three
 * observables. The lookup asks the dated lunar table, then the month-day table, and only then the
 * generated greetings, and the first hit ends it. When the preferences can't be read, the failure
 * is logged and a default is used, so the start continues. Days are compared as text keys, so the
 * tables and the stored date must use the same format.
 */
#include "global/services/holiday_egg_service.h"

#include "design/palette.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <stdexcept>

using namespace std::chrono_literals;

namespace {
const QString kHolidayEggServiceTag = QStringLiteral("HolidayEggService");
const QString kHolidayEggServiceEnabledKey = QStringLiteral("holiday_egg_enabled");
const QString kLastShownKey = QStringLiteral("holiday_egg_last_shown_date");
const QString kShownTodayKey = QStringLiteral("holiday_egg_has_shown_today");

// An exception_ptr can't be inspected directly, so it is thrown again and caught by type. It must
// not be null: rethrowing a null pointer is undefined.
QString holidayEggServiceErrorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Each step logs under its own secondary tag, so one failing start keeps every line.
void logFailure(const QString &step, const QString &prefix, const std::exception_ptr &error)
{
    LogUtils::printLog(kHolidayEggServiceTag, prefix + holidayEggServiceErrorText(error), step, LogLevel::error);
}

// Throws rather than returning null, so a missing store and one that isn't open yet both end in
// the caller's catch block, which logs and carries on.
SpService &holidayEggServicePrefs()
{
    SpService *store = fw::Container::instance().tryFind<SpService>();
    if (!store || !store->isInitialized())
        throw std::runtime_error("preferences store not open");
    return *store;
}

QDate today()
{
    return fw::Clock::instance().now().date();
}

std::optional<QDateTime> signedInStartDate()
{
    return UserManager::instance().userInfo.value().startDate;
}

// The parameters come in a different order from the fields of HolidayInfo, where greeting stands
// before emoji. Both are QString, so swapping them in the braces would still compile.
HolidayInfo generated(const char *name, const char *emoji, QRgb color, const char *greeting)
{
    return HolidayInfo{QString::fromUtf8(name), QString::fromUtf8(greeting), QString::fromUtf8(emoji), color, 3s,
                       HolidayEffectType::none, {}};
}
} // namespace

QString holidayEffectTypeName(HolidayEffectType type)
{
    switch (type) {
    case HolidayEffectType::none:
        return QStringLiteral("HolidayEffectType.none");
    case HolidayEffectType::heartRain:
        return QStringLiteral("HolidayEffectType.heartRain");
    case HolidayEffectType::snowRain:
        return QStringLiteral("HolidayEffectType.snowRain");
    case HolidayEffectType::fireworks:
        return QStringLiteral("HolidayEffectType.fireworks");
    }
    // Reached only by a value outside the four enumerators, such as one from a cast. With no
    // default in the switch, compilers can warn when an enumerator is added without a name here.
    return {};
}

QString HolidayInfo::toString() const
{
    return QStringLiteral("HolidayInfo(name: ") + name + QStringLiteral(", greeting: ") + greeting
           + QStringLiteral(", emoji: ") + emoji + QStringLiteral(", effectType: ") + holidayEffectTypeName(effectType)
           + QStringLiteral(")");
}

// Keeps the function, not its result, so the start date is read when a milestone is checked and
// reflects the user signed in at that moment.
HolidayEggService::HolidayEggService(QObject *parent) : QObject(parent), m_startDate(signedInStartDate) {}

HolidayEggService &HolidayEggService::to()
{
    return fw::Container::instance().putOrFind<HolidayEggService>([] { return std::make_unique<HolidayEggService>(); });
}

void HolidayEggService::onInit()
{
    _loadSettings();
    _checkAndResetIfNewDay();
    _checkTodayHoliday();
}

// Numbers aren't padded: 5 March 2026 gives "2026-3-5". Padding them would make table lookups miss
// and would stop a date already stored from matching.
QString HolidayEggService::fullDayKey(const QDate &date)
{
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString HolidayEggService::monthDayKey(const QDate &date)
{
    return QStringLiteral("%1-%2").arg(date.month()).arg(date.day());
}

void HolidayEggService::_loadSettings()
{
    try {
        eggEnabled.set(holidayEggServicePrefs().getBool(kHolidayEggServiceEnabledKey, true));
    } catch (...) {
        logFailure(QStringLiteral("_loadSettings"), QStringLiteral("加载设置失败: "), std::current_exception());
        eggEnabled.set(true);
    }
}

void HolidayEggService::_checkAndResetIfNewDay()
{
    try {
        SpService &store = holidayEggServicePrefs();
        // The stored flag counts only together with its date: true saved on 2026-3-5 reads as not
        // shown on 2026-3-6. Nothing is written back here; the old pair stays until markEggAsShown
        // replaces it.
        const bool sameDay = store.getString(kLastShownKey, QString()) == fullDayKey(today());
        hasShownToday.set(sameDay && store.getBool(kShownTodayKey, false));
    } catch (...) {
        logFailure(QStringLiteral("_checkAndResetIfNewDay"), QStringLiteral("检查日期变化失败: "), std::current_exception());
        hasShownToday.set(false);
    }
}

void HolidayEggService::_checkTodayHoliday()
{
    // Debug mode without an override still falls through to the real date.
    if (isDebugMode() && overrideHoliday().has_value()) {
        currentHoliday.set(overrideHoliday());
        return;
    }
    currentHoliday.set(_getHolidayForDate(today()));
}

// A hit in the month-day table under one of these names is dropped. A placeholder added there
// under a new name must be listed here too, or it would be returned as a real holiday.
bool HolidayEggService::_isLunarFestival(const QString &name)
{
    static const QStringList lunar{QStringLiteral("小年"),   QStringLiteral("除夕"),   QStringLiteral("春节"),
                                   QStringLiteral("端午节"), QStringLiteral("七夕节"), QStringLiteral("中秋节")};
    return lunar.contains(name);
}

std::optional<HolidayInfo> HolidayEggService::_getHolidayForDate(const QDate &date) const
{
    const QHash<QString, HolidayInfo> yearTable = _getYearSpecificLunarHolidays();
    if (const auto it = yearTable.constFind(fullDayKey(date)); it != yearTable.cend())
        return *it;
    // The year goes only into the text for 31 December. It is taken from the clock, not from the
    // date argument; the two agree because the caller passes today.
    const QHash<QString, HolidayInfo> fixed = _getFixedHolidays(today().year());
    if (const auto it = fixed.constFind(monthDayKey(date)); it != fixed.cend()) {
        // A lunar name here means the year table had nothing for this date. 17 February 2025 hits
        // the 春节 entry that exists because of 2026, and the day gets no egg at all, not even a
        // generated one.
        if (_isLunarFestival(it->name))
            return std::nullopt;
        return *it;
    }
    return _getSpecialDate(date);
}

// The order of the tests is the precedence. Without a milestone, 7 July on a weekday gives the
// symmetric day, not the lucky day; a weekday the 30th gives the month end even if a milestone
// falls on it.
std::optional<HolidayInfo> HolidayEggService::_getSpecialDate(const QDate &date) const
{
    const int day = date.day();
    const int month = date.month();
    // Qt counts Monday as 1, so Saturday (6) and Sunday (7) both pass.
    if (date.dayOfWeek() >= Qt::Saturday)
        return generated("周末快乐", "🌅", Palette::cssOrange,
            "🌅 周末快乐！劳逸结合才是长久之道，愿你在轻松愉快的氛围中，享受俄语学习的乐趣！");
    if (day >= 28)
        return generated("月末冲刺", "🏃‍♂️", Palette::blueViolet,
            "🏃‍♂️ "
            "月末冲刺！坚持就是胜利，愿你在这最后的时刻全力以赴，为这个月的俄语学习画上圆满的句号！");
    if (day <= 3)
        return generated("月初新开始", "🌱", Palette::lightSeaGreen,
            "🌱 月初新开始！新的月份，新的希望。愿你制定好学习计划，在俄语的世界里收获满满！");
    if (auto milestone = _getLearningMilestone(date))
        return milestone;
    // In effect 4 April to 12 December: 1-1, 2-2 and 3-3 have already matched the month start.
    if (day == month)
        return generated("对称日", "", Palette::mediumPurple,
            "✨ 对称日快乐！数字的对称如同学习的平衡，愿你在俄语学习中找到属于自己的节奏与和谐！");
    if (day == 7 || day == 17 || day == 27)
        return generated("幸运日", "🍀", Palette::limeGreen,
            "🍀 幸运日！今天是充满好运的一天，愿你的俄语学习也如幸运草般，带来满满的惊喜与收获！");
    if (month == 6)
        return generated("夏日学习", "☀️", Palette::gold,
            "☀️ "
            "夏日学习季！阳光灿烂，热情似火。愿你的俄语学习如夏日骄阳般充满活力与激情！");
    if (month == 12)
        return generated("年末冲刺", "🏃‍♂️", Palette::blueViolet,
            "🏃‍♂️ "
            "年末冲刺！一年即将结束，愿你抓住最后的时光，在俄语学习的道路上冲刺到终点，为这一年划上完美的句号！");
    return std::nullopt;
}

std::optional<HolidayInfo> HolidayEggService::_getLearningMilestone(const QDate &date) const
{
    try {
        // An empty source counts as no start date, since calling an empty std::function would
        // throw.
        const std::optional<QDateTime> start = m_startDate ? m_startDate() : std::nullopt;
        if (!start || !start->isValid())
            return std::nullopt;
        // Calendar days in local time: a day with a daylight-saving change is still one day.
        const QDate startDay = fw::Clock::instance().localTime(start->toMSecsSinceEpoch()).date();
        // A start on 1 March gives 7 on 8 March. The cases below match exactly, so day 8 doesn't
        // make up for a missed day 7, and a start in the future gives a negative count that
        // matches none.
        const qint64 days = startDay.daysTo(date);
        auto milestone = [](const char *name, const char *emoji, QRgb color, std::chrono::milliseconds duration,
                            const char *greeting) {
            return HolidayInfo{QString::fromUtf8(name), QString::fromUtf8(greeting), QString::fromUtf8(emoji), color,
                               duration, HolidayEffectType::none, {}};
        };
        switch (days) {
        case 7:
            return milestone("一周里程碑", "🎉", Palette::darkTurquoise, 4s,
                "🎉 恭喜！你已经坚持学习俄语一周了！良好的开始是成功的一半，愿你继续保持这份热情与坚持！");
        case 15:
            return milestone("半月里程碑", "🎯", Palette::darkTurquoise, 4s,
                "🎯 学习里程碑！你已经坚持了半个月！坚持的力量正在慢慢显现，继续加油，你会遇见更好的自己！");
        case 30:
            return milestone("一月里程碑", "🏆", Palette::gold, 5s,
                "🏆 太棒了！你已经坚持学习俄语一个月了！一个月的积累已经让你蜕变，愿你继续乘风破浪，勇往直前！");
        case 100:
            return milestone("百日里程碑", "💯", Palette::limeGreen, 5s,
                "💯 百日坚持！你已经学习俄语100天了！百日筑基，千里之行始于足下，你的坚持终将开花结果！");
        case 365:
            return milestone("一年里程碑", "🌟", Palette::mediumPurple, 6s,
                "🌟 一年坚持！你已经学习俄语一整年了！一年的时光见证了你的成长，愿你继续在俄语的世界里绽放光彩！");
        default:
            return std::nullopt;
        }
    } catch (...) {
        logFailure(QStringLiteral("_getLearningMilestone"), QStringLiteral("获取学习里程碑失败: "), std::current_exception());
        return std::nullopt;
    }
}

bool HolidayEggService::shouldShowEgg() const
{
    return eggEnabled() && !hasShownToday() && currentHoliday().has_value();
}

void HolidayEggService::markEggAsShown()
{
    // Set before the store is touched, so the egg isn't offered again in this run even if saving
    // fails.
    hasShownToday.set(true);
    const QString key = fullDayKey(today());
    try {
        SpService &store = holidayEggServicePrefs();
        // Both writes are needed: on the next start the flag is believed only if the stored date
        // is that day's key.
        fw::fireAndForget(store.setString(kLastShownKey, key), QStringLiteral("HolidayEggService.markEggAsShown"));
        fw::fireAndForget(store.setBool(kShownTodayKey, true), QStringLiteral("HolidayEggService.markEggAsShown"));
    } catch (...) {
        logFailure(QStringLiteral("markEggAsShown"), QStringLiteral("保存彩蛋显示状态失败: "), std::current_exception());
    }
    LogUtils::printLog(kHolidayEggServiceTag, QStringLiteral("标记今日彩蛋已显示，日期: ") + key);
}

bool HolidayEggService::isMorningSpecialTime()
{
    const QTime now = fw::Clock::instance().now().time();
    return now.hour() == 5 && (now.minute() == 20 || now.minute() == 21);
}

// Compares whole names, so renaming an entry in the tables silently turns the matching predicate
// false. An override holiday is judged by its name in the same way.
bool HolidayEggService::nameIs(std::initializer_list<const char *> names) const
{
    const std::optional<HolidayInfo> &holiday = currentHoliday();
    if (!holiday)
        return false;
    for (const char *name : names) {
        if (holiday->name == QString::fromUtf8(name))
            return true;
    }
    return false;
}

bool HolidayEggService::isNewYear() const
{
    return nameIs({"跨年", "新年快乐"});
}

// True on 24 and 25 December, which share this name in the table; 7 January has a longer name and
// doesn't match.
bool HolidayEggService::isChristmas() const
{
    return nameIs({"圣诞节"});
}

bool HolidayEggService::isAprilFools() const
{
    return nameIs({"愚人节"});
}

bool HolidayEggService::isSpringFestivalSeason() const
{
    return nameIs({"小年", "除夕", "春节"});
}

// The name 情人节 stands in the table for both 14 February and 20 May, so either day matches.
bool HolidayEggService::isGreenHoliday() const
{
    return nameIs({"情人节", "七夕节"});
}

// Recomputes in both directions: switching off drops the override from currentHoliday and brings
// back the day's own result. The shown flag is left as it is.
void HolidayEggService::setDebugMode(bool on)
{
    isDebugMode.set(on);
    _checkTodayHoliday();
}

void HolidayEggService::setOverrideHoliday(std::optional<HolidayInfo> holiday)
{
    // Stored even while debug mode is off; a later setDebugMode(true) then picks it up.
    overrideHoliday.set(std::move(holiday));
    if (isDebugMode())
        _checkTodayHoliday();
}
