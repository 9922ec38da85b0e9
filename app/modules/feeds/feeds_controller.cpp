/*
 * Loads the discover tab's banners and announcements, picks its welcome text, and turns taps on
 * the logo into visual effects. onReady starts both loads without waiting and then sets the
 * greeting; results reach the view through observable members. The load coroutines hold a QPointer
 * to the controller and check it after each wait, since it may be destroyed meanwhile.
 * handleLogoTap feeds every tap to time-based counters, one of which needs a timer that onClose
 * cancels.
 */
#include "modules/feeds/feeds_controller.h"

#include "framework/app_window.h"
#include "framework/navigator.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "modules/announcement/models/announcement.h"
#include "utils/api_throttle_utils.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/effects/fireworks_utils.h"
#include "widgets/effects/heart_rain_utils.h"
#include "widgets/effects/snow_rain_utils.h"
#include "widgets/holiday/dancing_bear_easter_egg.h"

#include <QPointer>
#include <QRandomGenerator>

#include <exception>

namespace {
const QString kFeedsControllerTag = QStringLiteral("FeedsController");

void feedsControllerLog(const QString &message, const QString &secTag = {}, LogLevel level = LogLevel::info)
{
    LogUtils::printLog(kFeedsControllerTag, message, secTag, level);
}

// `texts` must not be empty: bounded(n) yields 0 to n - 1, so a list of five gives an index from 0
// to 4, while an empty one has no valid index.
QString feedsControllerPick(const QStringList &texts)
{
    return texts.at(int(QRandomGenerator::global()->bounded(qsizetype(texts.size()))));
}
} // namespace

// Both APIs share the same client. The fixed welcome text with the first motto stands until
// onReady replaces it.
FeedsController::FeedsController(HttpUtils *http, QObject *parent)
    : BaseController(parent), announcementApi(http), homeApi(http),
      welcomeData(WelcomeData{QStringLiteral("Добро пожаловать"), mottos().at(0), QStringLiteral("每日精选")})
{
}

FeedsController::~FeedsController() = default;

const QStringList &FeedsController::mottos()
{
    static const QStringList list{
        QStringLiteral("探索俄语的无限可能"), QStringLiteral("坚持就是胜利"), QStringLiteral("每天进步一点点"),
        QStringLiteral("知识就是力量"), QStringLiteral("学习永远不晚"), QStringLiteral("熟能生巧"),
        QStringLiteral("千里之行，始于足下"), QStringLiteral("保持热爱，奔赴山海"),
        QStringLiteral("种一棵树最好的时间是十年前，其次是现在"), QStringLiteral("星光不问赶路人"),
        QStringLiteral("路漫漫其修远兮，吾将上下而求索"), QStringLiteral("学而不思则罔，思而不学则殆"),
        QStringLiteral("有志者，事竟成"), QStringLiteral("天道酬勤"), QStringLiteral("不仅仅是语言，更是通往新世界的钥匙"),
        QStringLiteral("让俄语成为你的超能力"),
    };
    return list;
}

// The ranges include both ends: 11 is still morning and 12 is already day. Hours 23 and 0 to 4
// match no range and fall through to the night greeting.
QString FeedsController::greetingForHour(int hour)
{
    if (hour >= 5 && hour <= 11)
        return QStringLiteral("Доброе утро");
    if (hour >= 12 && hour <= 17)
        return QStringLiteral("Добрый день");
    if (hour >= 18 && hour <= 22)
        return QStringLiteral("Добрый вечер");
    return QStringLiteral("Доброй ночи");
}

QString FeedsController::_buildPlainSummary(const QString &content, bool markdown)
{
    return Announcement::buildPlainSummary(content, markdown);
}

void FeedsController::onReady()
{
    BaseController::onReady();
    feedsControllerLog(QStringLiteral("onReady执行了一次"), QStringLiteral("ready"));
    fw::fireAndForget(loadAnnouncements(), QStringLiteral("FeedsController.loadAnnouncements"));
    fw::fireAndForget(loadBanners(), QStringLiteral("FeedsController.loadBanners"));
    updateWelcomeMessage();
}

// The timer's callback uses this controller, so a waiting heart rain is called off before the base
// class closes.
void FeedsController::onClose()
{
    _cancelTapTimer();
    BaseController::onClose();
}

void FeedsController::updateWelcomeMessage()
{
    const int hour = fw::Clock::instance().now().time().hour();
    const QString motto = mottos().at(int(QRandomGenerator::global()->bounded(qsizetype(mottos().size()))));
    welcomeData.set(WelcomeData{greetingForHour(hour), motto, QStringLiteral("每日问候")});
}

QCoro::Task<> FeedsController::loadBanners()
{
    // Lets the code after the wait find out whether the controller still exists; touching a member
    // without that check could use freed memory.
    QPointer<FeedsController> self(this);
    isLoadingBanners.set(true);
    std::exception_ptr error;
    try {
        const HomeApi::BannersResponse response = co_await homeApi.getActiveBanners();
        if (!self)
            co_return;
        // Three conditions must hold: a successful response, a data field, and a list inside it,
        // hence the double dereference. An empty list passes and replaces the banners; a failed
        // response leaves the earlier ones in place.
        if (response.isOk() && response.data && *response.data) {
            banners.set(**response.data);
            feedsControllerLog(
                QStringLiteral("加载轮播图成功，数量: ") + QString::number(banners.size()), QStringLiteral("banners"));
        } else {
            feedsControllerLog(
                QStringLiteral("加载轮播图失败: HTTP %1, %2")
                    .arg(response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null"),
                        response.statusMessage),
                QStringLiteral("banners"), LogLevel::warn);
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Success, a failed response and an exception all meet here, so one check covers them and the
    // loading flag is cleared on each path while the controller lives.
    if (!self)
        co_return;
    if (error)
        LogUtils::printErrorStack(QStringLiteral("加载轮播图异常: ") + fw::describeException(error),
            QStringLiteral("(no stack)"), kFeedsControllerTag);
    isLoadingBanners.set(false);
}

// Does nothing while a load is running or after one has succeeded. The loading flag is raised only
// when the request itself begins, so calls made during the debounce delay pass this test and rely
// on the shared key to be merged. A failed load leaves announcementsLoaded false, so a later call
// can try again.
QCoro::Task<> FeedsController::loadAnnouncements()
{
    if (isLoadingAnnouncements.value() || announcementsLoaded)
        co_return;
    QPointer<FeedsController> self(this);
    // The work may start after a delay, so it captures the QPointer and not `this`. The lambda is
    // an ordinary function that returns a task; for a vanished controller it gets a finished one
    // from a small inner coroutine that captures nothing and so depends on no closure.
    ApiThrottleUtils::Request<bool> work = [self]() -> QCoro::Task<bool> {
        if (!self)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return self->_loadAnnouncementsNow();
    };
    std::exception_ptr error;
    try {
        QString key = QStringLiteral("announcements_feeds");
        co_await ApiThrottleUtils::debounceAndDeduplicate<bool>(key, work, announcementsDebounceMs);
    } catch (...) {
        error = std::current_exception();
    }
    if (error && self)
        feedsControllerLog(QStringLiteral("加载公告异常: ") + fw::describeException(error),
            QStringLiteral("announcements"), LogLevel::error);
}

// The result tells whether the controller lived to the end, not whether loading worked: a failed
// response or a caught exception is logged and still gives true.
QCoro::Task<bool> FeedsController::_loadAnnouncementsNow()
{
    QPointer<FeedsController> self(this);
    isLoadingAnnouncements.set(true);
    std::exception_ptr error;
    try {
        AnnouncementPageRequest request{1, panelSize, QStringLiteral("published")};
        const AnnouncementApi::PageResponse response = co_await announcementApi.page(request);
        if (!self)
            co_return false;
        if (AnnouncementApi::isUsable(response)) {
            QList<AnnouncementData> items;
            for (const AnnouncementDto &dto : (*response.data)->records) {
                // Each record has its own try, so one that cannot be converted is logged and
                // skipped. Of three records with a bad second, the first and third are shown.
                try {
                    const bool markdown = dto.contentType == QLatin1String("markdown");
                    items.append(AnnouncementData{dto.modelId, dto.title, _buildPlainSummary(dto.content, markdown)});
                } catch (...) {
                    LogUtils::printErrorStack(QStringLiteral("解析公告记录失败: ") +
                                                  fw::describeException(std::current_exception()),
                                              QStringLiteral("(no stack)"),
                                              QStringLiteral("FeedsController.loadAnnouncements"));
                }
            }
            // The whole list is replaced, and the load counts as done even when no record came
            // through, which stops further requests from loadAnnouncements.
            announcements.set(items);
            announcementsLoaded = true;
            feedsControllerLog(
                QStringLiteral("公告加载成功，共%1条").arg(items.size()), QStringLiteral("announcements"));
        } else {
            feedsControllerLog(QStringLiteral("加载公告失败: ") + response.statusMessage,
                QStringLiteral("announcements"), LogLevel::warn);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return false;
    if (error)
        LogUtils::printErrorStack(QStringLiteral("加载公告异常: ") + fw::describeException(error),
            QStringLiteral("(no stack)"), kFeedsControllerTag);
    isLoadingAnnouncements.set(false);
    co_return true;
}

// The timer is bound to this context object, so deleting the object is what cancels the waiting
// callback. With no timer set, this does nothing.
void FeedsController::_cancelTapTimer()
{
    m_tapTimer.reset();
}

// Three counters watch the same tap. When taps follow quickly within all windows, the first waits
// for a possible second, the second brings snow and the third fireworks. The third returns early
// and is missing from the five-tap count, so in an unbroken quick series taps 1, 2, 4, 5 and 7
// make up the five and the seventh shows the easter egg.
void FeedsController::handleLogoTap()
{
    const QDateTime now = fw::Clock::instance().now();

    // The window runs from the previous tap, not from the first of the three, so the whole series
    // may last longer than one window. A gap of exactly tripleTapWindowMs starts again at 1.
    if (!lastRapidTapTime || lastRapidTapTime->msecsTo(now) >= tripleTapWindowMs) {
        rapidTapCount = 1;
        lastRapidTapTime = now;
    } else {
        ++rapidTapCount;
        lastRapidTapTime = now;
        if (rapidTapCount >= 3) {
            rapidTapCount = 0;
            lastRapidTapTime.reset();
            _triggerFireworks();
            return;
        }
    }

    // A first tap cannot be told from the start of a double tap, so heart rain waits for
    // doubleTapWindowMs. Should another tap arrive in time, the else branch drops the timer and
    // shows snow in its place.
    if (!pendingTapTime || pendingTapTime->msecsTo(now) >= doubleTapWindowMs) {
        pendingTapTime = now;
        _cancelTapTimer();
        m_tapTimer = std::make_unique<QObject>();
        const QDateTime tapTime = now;
        fw::Clock::instance().singleShot(doubleTapWindowMs, m_tapTimer.get(), [this, tapTime] {
            // Comparing with the captured time makes the callback act just for the tap that
            // started it, not for a newer pending one.
            if (pendingTapTime && *pendingTapTime == tapTime) {
                pendingTapTime.reset();
                // Deleting the context of the running timer waits until the call has returned.
                QObject *done = m_tapTimer.release();
                // After release() the member is empty, so a later _cancelTapTimer or the
                // destructor cannot delete this object a second time.
                done->deleteLater();
                _triggerHeartRain();
            }
        });
    } else {
        pendingTapTime.reset();
        _cancelTapTimer();
        _triggerSnowRain();
    }

    // A gap of exactly fiveTapGapMs keeps the count; a longer one restarts it, and this tap
    // becomes number 1. Time is measured from the last counted tap, as those that set off
    // fireworks do not get here.
    if (lastLogoTapTime && lastLogoTapTime->msecsTo(now) > fiveTapGapMs)
        logoTapCount = 0;
    lastLogoTapTime = now;
    ++logoTapCount;
    feedsControllerLog(QStringLiteral("Logo点击次数: %1/5").arg(logoTapCount), QStringLiteral("logo"));
    if (logoTapCount >= 5) {
        logoTapCount = 0;
        _showEasterEgg();
    }
}

// Without a window or effects layer nothing happens, not even a log line. `name` must be one of
// the three compared below, since another would be recorded and announced with no effect shown.
// Exceptions end here as a warning, so a failed effect does not disturb tap handling.
void FeedsController::_runEffect(const QString &name, const QString &logLine, const QString &title,
                                 const QStringList &texts, const QString &errorPrefix)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !window->effectsLayer())
        return;
    try {
        feedsControllerLog(logLine, QStringLiteral("effect-") + name);
        if (name == QLatin1String("heartRain"))
            HeartRainUtils::showHeartRain(window);
        else if (name == QLatin1String("snowRain"))
            SnowRainUtils::showSnowRain(window);
        else if (name == QLatin1String("fireworks"))
            FireworksUtils::showFireworks(window);
        // Recorded after the effect has started, so one that throws is left out, while a failure
        // in the toast that follows no longer removes it.
        m_effects.append(name);
        ToastUtils::showInfo(feedsControllerPick(texts), title);
    } catch (...) {
        feedsControllerLog(errorPrefix + fw::describeException(std::current_exception()),
            QStringLiteral("effect-error"), LogLevel::warn);
    }
}

void FeedsController::_triggerHeartRain()
{
    _runEffect(QStringLiteral("heartRain"), QStringLiteral("💕 触发爱心雨特效"), QStringLiteral("💕 爱心雨"),
               {QStringLiteral("💕 愿你的俄语学习之路充满爱与温暖！"), QStringLiteral("💖 每一个单词都是爱的表达，加油！"),
                QStringLiteral("💝 学习俄语，就像收集一颗颗爱心！"),
                QStringLiteral("💗 愿你在俄语的世界里找到属于自己的浪漫！"),
                QStringLiteral("💞 坚持学习，就是对俄语最好的告白！")},
               QStringLiteral("触发爱心雨失败: "));
}

void FeedsController::_triggerSnowRain()
{
    _runEffect(QStringLiteral("snowRain"), QStringLiteral("❄️ 触发雪花雨特效"), QStringLiteral("❄️ 雪花雨"),
               {QStringLiteral("❄️ 愿你的俄语学习像雪花一样纯净美好！"), QStringLiteral("🌨️ 每一片雪花都是知识的结晶！"),
                QStringLiteral("⛄ 在俄语的世界里，每一天都是新的开始！"),
                QStringLiteral("🎄 愿你的学习之路充满惊喜与收获！"),
                QStringLiteral("❅ 坚持学习，就像雪花一样美丽而独特！")},
               QStringLiteral("触发雪花雨失败: "));
}

void FeedsController::_triggerFireworks()
{
    _runEffect(QStringLiteral("fireworks"), QStringLiteral("🎆 触发烟花特效"), QStringLiteral("🎆 烟花"),
               {QStringLiteral("🎆 愿你的俄语学习之路像烟花一样绚烂多彩！"),
                QStringLiteral("🎊 每一个单词都是绽放的烟花，带来无限精彩！"),
                QStringLiteral("🎉 愿你在俄语的世界里发现更多美好！"),
                QStringLiteral("🎁 学习俄语，就像欣赏一场绚丽的烟花秀！"),
                QStringLiteral("🌟 愿你的俄语学习之路充满惊喜与收获！")},
               QStringLiteral("触发烟花失败: "));
}

// Bypasses _runEffect, so there is no window check, toast or catch here: an exception would reach
// the caller of handleLogoTap, whose count has by then been reset.
void FeedsController::_showEasterEgg()
{
    feedsControllerLog(QStringLiteral("🎉 触发跳舞狗熊彩蛋！"), QStringLiteral("easter-egg"));
    DancingBearEasterEgg::show();
    m_effects.append(QStringLiteral("easterEgg"));
}
