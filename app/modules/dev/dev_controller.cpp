/*
 * Backs the developer page: it switches servers, lists and shares logs, tries image upload and
 * speech, and sets off effects, holidays and milestone dialogs by hand. Results reach the page
 * through observable members, toasts or the log. Plain actions run inside guarded or
 * guardedOverlay, which turn exceptions into a log entry and a toast. Coroutines catch their own
 * exceptions where they handle them, and those that touch members after a suspension first check a
 * QPointer, because the controller may have been deleted meanwhile.
 */
#include "modules/dev/dev_controller.h"

#include "base/failure_text.h"
#include "base/image_utils.h"
#include "config/api.h"
#include "config/data_observe_manager.h"
#include "config/routes.h"
#include "design/palette.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/global.h"
#include "global/secure_token_store.h"
#include "global/services/haptic_feedback_service.h"
#include "global/services/holiday_egg_service.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts/tts_engine_type.h"
#include "global/upload/file_upload_utils.h"
#include "modules/dev/dev_style.h"
#include "modules/statistics/milestones/milestone_dialog_queue.h"
#include "modules/statistics/milestones/milestone_unlock_dialog.h"
#include "utils/file_utils.h"
#include "utils/log_utils.h"
#include "utils/log_write_utils.h"
#include "utils/share_utils.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"
#include "widgets/effects/fireworks_utils.h"
#include "widgets/effects/full_screen_confetti_widget.h"
#include "widgets/effects/heart_rain_utils.h"
#include "widgets/effects/snow_rain_utils.h"
#include "widgets/holiday/dancing_bear_easter_egg.h"
#include "widgets/holiday/holiday_banner_utils.h"
#include "widgets/share_poster/share_poster_service.h"

#include <QNetworkInterface>
#include <QPointer>

#include <exception>

namespace {

// Bytes in one MiB, as a double so that the size limits can be compared with fractions such as
// 1.5.
constexpr double kMiB = 1048576.0;

QString availableText(bool available)
{
    return available ? QStringLiteral("可用") : QStringLiteral("不可用");
}

// Called inside the try blocks of its users, so an exception from the lookup is reported like a
// failure of the speech service itself.
HybridTtsService &ttsService()
{
    return fw::Container::instance().find<HybridTtsService>();
}

struct HolidayChip {
    const char *name;
    QRgb color;
};

// Colours for the holidays testHoliday knows by name. The names are compared as UTF-8 text, so
// they must match the page's choices exactly.
const HolidayChip kHolidayChips[] = {
    { "情人节", Palette::green500 },
    { "春节", Palette::cssRed },
    { "愚人节", Palette::deepPurple500 },
    { "圣诞节", Palette::forestGreen },
    { "跨年", Palette::indigo900 },
};

} // namespace

// Makes the machine's real interfaces the source that getLocalIpv4 asks. Since it goes through
// m_interfaces, another source can stand in without changing the formatting.
DevController::DevController() : m_interfaces(&DevController::systemInterfaces)
{
}

void DevController::onInit()
{
    BaseController::onInit();
    // Both loads are started without waiting, so onInit returns without depending on their
    // outcome.
    fw::fireAndForget(getFileLogList(), QStringLiteral("DevController.getFileLogList"));
    fw::fireAndForget(loadVersionInfo(), QStringLiteral("DevController.loadVersionInfo"));
    // The order is development, then production, the same as the segments in switchServer. A base
    // URL that equals neither leaves both unselected.
    urlSelection.set({ Api::baseUrl == developmentBaseUrl(), Api::baseUrl == productionBaseUrl() });
}

QCoro::Task<> DevController::loadVersionInfo()
{
    appVersion.set(Global::version);
    versionCode.set(Global::buildNumber);
    co_return;
}

QCoro::Task<> DevController::getFileLogList()
{
    QFileInfoList entries = LogWriteUtils::getIns().getLogFileList();
    LogWriteUtils::sortNewestFirst(entries);
    // Without log files the observable list is left untouched.
    if (entries.isEmpty())
        co_return;
    fileLogList.update([&entries](QList<QFileInfo> &list) { list.append(entries); });
}

QCoro::Task<> DevController::clearLogCache()
{
    isLoading.set(true);
    LogWriteUtils::getIns().clearLogFileList();
    fileLogList.clear();
    isLoading.set(false);
    co_return;
}

// Failures arrive by two roads: the share reports its own through onError, while the catch handles
// what is thrown before the task has been handed over. Both end in the log and show no toast.
void DevController::shareLogFile(const QString &path)
{
    try {
        auto onError
            = [](const QString &error) { LogUtils::printLog(tag, QStringLiteral("shareLogFile error ") + error); };
        auto onSuccess = [] { LogUtils::printLog(tag, QStringLiteral("shareLogFile result success")); };
        fw::fireAndForget(ShareUtils::shareFiles({ path }, onError, onSuccess, QStringLiteral("分享日志文件"),
                              QStringLiteral("这是一个日志文件")),
            QStringLiteral("DevController.shareLogFile"));
    } catch (...) {
        LogUtils::printLog(
            tag, QStringLiteral("shareLogFile exception: ") + fw::describeException(std::current_exception()));
    }
}

void DevController::jumpToLogPage(const QString &path)
{
    // The path travels as the route's argument, which tells the log page which file to open.
    fw::fireAndForget(
        fw::Navigator::instance().toNamed(Routes::devLog, path), QStringLiteral("DevController.jumpToLogPage"));
}

void DevController::jumpToTestInputPage()
{
    fw::fireAndForget(
        fw::Navigator::instance().toNamed(Routes::devTestInput), QStringLiteral("DevController.jumpToTestInputPage"));
}

QString DevController::productionBaseUrl()
{
    return Api::defaultBaseUrl();
}

QString DevController::developmentBaseUrl()
{
    return Api::devBaseUrl();
}

// Segment 0 is development and 1 is production; other values are ignored, which also keeps the
// index into the two-element list valid.
void DevController::switchServer(int segment)
{
    if (segment != 0 && segment != 1)
        return;
    QList<bool> selection{ false, false };
    selection[segment] = true;
    urlSelection.set(selection);
    Api::baseUrl = segment == 1 ? productionBaseUrl() : developmentBaseUrl();
    // Comes after the assignment, so observers that read Api::baseUrl during the call already find
    // the new server. Choosing the current segment again notifies them too.
    DataObserveManager::instance().notifyAllApiObservers(Api::baseUrl);
}

// Lists the network interfaces except loopback, with their addresses except link-local ones. An
// interface left without addresses stays in the list and adds nothing to the text formatIpv4
// builds.
QList<DevController::NetworkInterfaceInfo> DevController::systemInterfaces()
{
    QList<NetworkInterfaceInfo> out;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        NetworkInterfaceInfo info{ iface.humanReadableName(), {} };
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries)
            if (!entry.ip().isLinkLocal())
                info.addresses.append(entry.ip());
        out.append(info);
    }
    return out;
}

// Joins the IPv4 addresses as "name:address/" entries, including a slash after the last one. An
// interface with two addresses appears twice under its name; no match gives an empty string.
QString DevController::formatIpv4(const QList<NetworkInterfaceInfo> &interfaces)
{
    QString result;
    for (const NetworkInterfaceInfo &iface : interfaces) {
        for (const QHostAddress &address : iface.addresses) {
            // Loopback is tested here as well, because the list may come from a source other than
            // systemInterfaces.
            if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
                continue;
            const QString text = address.toString();
            if (text.isEmpty())
                continue;
            result += iface.name + QLatin1Char(':') + text + QLatin1Char('/');
        }
    }
    return result;
}

// The text is both published and returned, with a fixed message when no address was found. If
// reading the interfaces throws, the caller gets the failure text while ipv4Text keeps its
// previous value.
QCoro::Task<QString> DevController::getLocalIpv4()
{
    try {
        const QString result = formatIpv4(m_interfaces());
        const QString shown = result.isEmpty() ? QStringLiteral("未找到有效IPv4") : result;
        ipv4Text.set(shown);
        co_return shown;
    } catch (...) {
        co_return QStringLiteral("未获取到ipv4信息-失败");
    }
}

QCoro::Task<> DevController::onImageButtonPressed()
{
    // The picker can stay open for a long time, and the controller may be deleted before it
    // returns.
    QPointer<DevController> self = this;
    try {
        const std::optional<QString> picked = co_await imagePicker.pickImage();
        // Checked before pickedImage is touched. No value or an empty path means nothing was
        // picked, and the earlier choice stays.
        if (!self || !picked || picked->isEmpty())
            co_return;
        pickedImage.set(*picked);
        LogUtils::printLog(QStringLiteral("onImageButtonPressed"), QStringLiteral("path: ") + *picked);
    } catch (...) {
        LogUtils::printLog(QStringLiteral("_onImageButtonPressed"), fw::describeException(std::current_exception()));
    }
}

// Prefers a compressed copy and falls back to the picked file if that is small enough. The member
// pickedImage is read before the first suspension and the rest works on locals and static helpers,
// so no guard for a deleted controller is needed here.
QCoro::Task<ImgUrlBean> DevController::startUploadImg()
{
    const QString picked = pickedImage();
    const QFileInfo pickedInfo(picked);
    // Without a picked file there is nothing to measure or send: say so instead of failing silently.
    if (picked.isEmpty() || !pickedInfo.isFile()) {
        LogUtils::printLog(tag, QStringLiteral("startUploadImg: 未选择图片"));
        ToastUtils::showWarning(QStringLiteral("请先选择图片"));
        co_return ImgUrlBean::failure(QStringLiteral("no picked image"));
    }
    // Describes the picked file and goes along with both uploads, so the original name is passed
    // on even when the compressed copy is sent.
    const PickedFile pickedFile{ picked, pickedInfo.fileName(), std::nullopt };
    const double pickedMiB = double(pickedInfo.size()) / kMiB;
    QString target;
    try {
        // Choosing the target path may throw; that ends the upload with a toast and a failure bean
        // before anything has been compressed.
        target = FileUtils::getCompressFilePath(picked);
    } catch (...) {
        const QString error = fw::describeException(std::current_exception());
        LogUtils::printLog(tag, QStringLiteral("startUploadImg: ") + error);
        ToastUtils::showError(FailureText::forError(std::current_exception()));
        co_return ImgUrlBean::failure(error);
    }
    const bool compressed = co_await ImageUtils::compressImg(picked, target);
    if (compressed) {
        const double copyMiB = double(QFileInfo(target).size()) / kMiB;
        // The copy must be under 3 MiB and smaller than the original. A 5 MiB picture with a 2 MiB
        // copy sends the copy; a 1 MiB picture whose copy grew to 1.2 MiB goes on to the check
        // below.
        if (copyMiB < 3 && copyMiB < pickedMiB) {
            LogUtils::printLog(QStringLiteral("完善信息页"), QStringLiteral("上传图片 %1 MB").arg(copyMiB));
            ImgUrlBean bean = co_await FileUploadUtils::uploadFile(target, pickedFile);
            co_return bean;
        }
    }
    // Reached when compression failed or its copy was not used. An original of 1 MiB is sent as it
    // is, one of exactly 1.5 MiB is refused, and so is a 5 MiB picture whose copy still has 3.5
    // MiB.
    if (pickedMiB >= 1.5) {
        co_await ToastUtils::getIns().show(QStringLiteral("文件太大了"));
        // This refusal returns a default bean without an error text, unlike the failures above;
        // the toast has already told the user.
        co_return ImgUrlBean{};
    }
    ImgUrlBean bean = co_await FileUploadUtils::uploadFile(picked, pickedFile);
    co_return bean;
}

void DevController::clearSpData()
{
    // If the store is not registered, the method ends here and leaves the session token alone too,
    // so the two are not separated.
    SpService *prefs = fw::Container::instance().tryFind<SpService>();
    if (!prefs) {
        LogUtils::printLog(tag, QStringLiteral("clearSpData: 偏好存储未注册"));
        return;
    }
    fw::fireAndForget(prefs->clear(), QStringLiteral("DevController.clearSpData"));
    // The session token lives beside the store: without it the next start is a first start, not
    // one signed in without a user record.
    SecureTokenStore::instance().eraseStored();
}

// Returns either a map with the single key "error" or one with the three status keys, so callers
// can tell the cases apart by that key.
QVariantMap DevController::getAudioCacheStats() const
{
    const QVariantMap notReady{ { QStringLiteral("error"), QStringLiteral("混合TTS服务未初始化") } };
    HybridTtsService *service = fw::Container::instance().tryFind<HybridTtsService>();
    // Engine and availability are pointers that can still be null; both are dereferenced below.
    if (!service || !service->currentEngine() || !service->isSystemTtsAvailable())
        return notReady;
    return {
        { QStringLiteral("note"), QStringLiteral("混合TTS服务") },
        { QStringLiteral("systemTtsAvailable"), service->isSystemTtsAvailable()->value() },
        { QStringLiteral("currentEngine"), ttsEngineTypeText(service->currentEngine()->value()) },
    };
}

// Adds a line to the text on the page, whereas a direct set starts the text over.
void DevController::appendTtsResult(const QString &line)
{
    ttsTestResult.set(ttsTestResult() + QLatin1Char('\n') + line);
}

// Walks through the speech service step by step: availability, connection, a Russian word, a
// Chinese word, then a summary. Each later step is nested in the success of the one before, so the
// first failure ends the test with its message as the last line.
QCoro::Task<> DevController::testTtsService()
{
    // Tested after each suspension in the chain, before the next line is written to the result.
    QPointer<DevController> self = this;
    std::exception_ptr failure;
    isTtsTesting.set(true);
    ttsTestResult.set(QStringLiteral("开始测试混合TTS服务..."));
    try {
        HybridTtsService &service = ttsService();
        ttsTestResult.set(QStringLiteral("检查系统TTS可用性..."));
        // Thrown into this method's own catch, so a service that is not ready is reported like
        // other exceptions and the dereferences below are valid.
        if (!service.isSystemTtsAvailable() || !service.currentEngine())
            throw std::runtime_error("混合TTS服务未初始化");
        const bool systemAvailable = service.isSystemTtsAvailable()->value();
        // Replaces the text so far; the steps after this one append to it.
        ttsTestResult.set(
            systemAvailable ? QStringLiteral("系统TTS可用") : QStringLiteral(" 系统TTS不可用，将使用Edge TTS"));
        appendTtsResult(QStringLiteral("测试Edge TTS连接..."));
        const bool connected = co_await service.testEdgeTtsConnection();
        if (!self)
            co_return;
        if (!connected) {
            appendTtsResult(QStringLiteral("Edge TTS连接失败"));
        } else {
            appendTtsResult(QStringLiteral("Edge TTS连接成功"));
            appendTtsResult(QStringLiteral("测试俄语播放..."));
            const bool russian = co_await service.speak(QStringLiteral("Привет"), QStringLiteral("ru"));
            if (!self)
                co_return;
            if (!russian) {
                appendTtsResult(QStringLiteral("俄语播放失败"));
            } else {
                appendTtsResult(QStringLiteral("俄语播放成功"));
                // Waits two seconds before the next word; the same pause follows the Chinese one.
                co_await fw::Clock::instance().sleep(2000);
                if (!self)
                    co_return;
                appendTtsResult(QStringLiteral("测试中文播放..."));
                const bool chinese = co_await service.speak(QStringLiteral("你好"), QStringLiteral("zh"));
                if (!self)
                    co_return;
                if (!chinese) {
                    appendTtsResult(QStringLiteral("中文播放失败"));
                } else {
                    appendTtsResult(QStringLiteral("中文播放成功"));
                    co_await fw::Clock::instance().sleep(2000);
                    if (!self)
                        co_return;
                    appendTtsResult(QStringLiteral("🎉 混合TTS服务测试完成！"));
                    // Read anew instead of reusing an earlier value, since the engine may have
                    // changed while the test was suspended.
                    const QString engine = service.currentEngine() ? ttsEngineTypeText(service.currentEngine()->value())
                                                                   : QStringLiteral("未知");
                    appendTtsResult(QStringLiteral("🔧 当前引擎: ") + engine);
                    appendTtsResult(QStringLiteral("🌐 系统TTS: ") + availableText(systemAvailable));
                    appendTtsResult(QStringLiteral("☁️ Edge TTS: 可用"));
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Also covers an exception that arrives after the controller was deleted; the members below
    // must not be touched then.
    if (!self)
        co_return;
    if (failure) {
        const QString text = QStringLiteral("混合TTS测试异常: ") + fw::describeException(failure);
        // The exception text takes the place of the progress lines.
        ttsTestResult.set(text);
        LogUtils::printErrorStack(text, QStringLiteral("(no stack)"), QStringLiteral("DevController.testTtsService"));
    }
    // Reached after success, a failed step and an exception alike. The early returns above skip it
    // solely when the controller no longer exists.
    isTtsTesting.set(false);
}

// Text and language are taken by value, so the coroutine owns them while it is suspended and the
// caller's strings may go away. After the wait it uses no members, hence no guard for a deleted
// controller.
QCoro::Task<> DevController::playTtsAudio(QString text, QString language)
{
    std::exception_ptr failure;
    bool played = false;
    try {
        HybridTtsService &service = ttsService();
        played = co_await service.speak(text, language);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        LogUtils::printLog(tag, QStringLiteral("播放异常: ") + fw::describeException(failure));
        // An exception and a plain false from speak get different messages: the first carries a
        // reason, the second just the text that was not played.
        ToastUtils::showError(QStringLiteral("播放异常: ") + FailureText::forError(failure));
    } else if (played) {
        ToastUtils::showInfo(QStringLiteral("开始播放: ") + text);
    } else {
        ToastUtils::showError(QStringLiteral("播放失败: ") + text);
    }
}

QCoro::Task<> DevController::clearAudioCache()
{
    QPointer<DevController> self = this;
    std::exception_ptr failure;
    try {
        HybridTtsService &service = ttsService();
        co_await service.clearCache();
    } catch (...) {
        failure = std::current_exception();
    }
    // The outcome is written to a member, so it is dropped if the controller went away during the
    // wait.
    if (!self)
        co_return;
    ttsTestResult.set(
        failure ? QStringLiteral("操作失败: ") + fw::describeException(failure) : QStringLiteral("混合TTS缓存已清理"));
}

// Builds a made-up holiday for the chosen name. An empty name or "无" gives no holiday; "圣诞节" takes
// forestGreen from the table, and a name missing there keeps cssRed.
std::optional<HolidayInfo> DevController::testHoliday(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String("无"))
        return std::nullopt;
    QRgb color = Palette::cssRed;
    for (const HolidayChip &chip : kHolidayChips)
        if (name == QString::fromUtf8(chip.name))
            color = chip.color;
    HolidayInfo info;
    info.name = name;
    info.greeting = QStringLiteral("测试节日祝福语");
    info.emoji = QStringLiteral("🎉");
    info.color = color;
    info.displayDuration = std::chrono::milliseconds(3000);
    info.effectType = HolidayEffectType::none;
    return info;
}

void DevController::selectHoliday(std::optional<QString> name)
{
    // No name and a name that testHoliday rejects both arrive as an empty override.
    HolidayEggService::to().setOverrideHoliday(name ? testHoliday(*name) : std::nullopt);
}

// The log receives the exception's own description, the toast the wording FailureText has for it.
// Both texts are prefixes and bring their own colon and space.
void DevController::reportFailure(const QString &failureText, const QString &toastPrefix, std::exception_ptr error)
{
    LogUtils::printLog(tag, failureText + fw::describeException(error));
    ToastUtils::showError(toastPrefix + FailureText::forError(error));
}

// Covers exceptions thrown while effect runs. An action that merely starts a task returns before
// that task ends, so later errors in it do not pass through here.
void DevController::guarded(const QString &failureText, const QString &toastPrefix, const std::function<void()> &effect)
{
    try {
        effect();
    } catch (...) {
        reportFailure(failureText, toastPrefix, std::current_exception());
    }
}

// For effects that need the window's effects layer. Without a window or layer it shows a toast and
// does not call the effect, so effect can rely on a non-null overlay.
void DevController::guardedOverlay(
    const QString &failureText, const QString &toastPrefix, const std::function<void(QWidget *)> &effect)
{
    fw::AppWindow *window = fw::AppWindow::current();
    QWidget *overlay = window ? window->effectsLayer() : nullptr;
    if (!overlay) {
        ToastUtils::showError(QStringLiteral("无法获取上下文"));
        return;
    }
    // Capturing by reference is fine because guarded calls the function before it returns.
    guarded(failureText, toastPrefix, [&] { effect(overlay); });
}

void DevController::triggerCheckInConfetti()
{
    guardedOverlay(QStringLiteral("触发彩带效果失败: "), QStringLiteral("触发失败: "), [](QWidget *) {
        // The confetti finds its own place, so the overlay argument goes unused. Throwing on false
        // sends the case through the common failure report and skips the success toast.
        if (!FullScreenConfettiWidget::showOverlay())
            throw std::runtime_error("no overlay");
        ToastUtils::showInfo(QStringLiteral("🎉 彩带效果已触发"));
    });
}

void DevController::triggerCheckInSuccessHaptic()
{
    guarded(QStringLiteral("触发持续震动失败: "), QStringLiteral("触发失败: "), [] {
        fw::fireAndForget(HapticFeedbackService::to().sustainedSuccessVibration(),
            QStringLiteral("DevController.triggerCheckInSuccessHaptic"));
    });
}

void DevController::triggerFireworks()
{
    guardedOverlay(QStringLiteral("触发烟花失败: "), QStringLiteral("触发失败: "), [](QWidget *overlay) {
        FireworksUtils::showFireworks(overlay);
        ToastUtils::showInfo(QStringLiteral("🎆 烟花彩蛋已触发"));
    });
}

void DevController::triggerHeartRain()
{
    guardedOverlay(QStringLiteral("触发爱心雨失败: "), QStringLiteral("触发失败: "), [](QWidget *overlay) {
        HeartRainUtils::showHeartRain(overlay);
        ToastUtils::showInfo(QStringLiteral("💕 爱心雨彩蛋已触发"));
    });
}

void DevController::triggerSnowRain()
{
    guardedOverlay(QStringLiteral("触发雪花雨失败: "), QStringLiteral("触发失败: "), [](QWidget *overlay) {
        SnowRainUtils::showSnowRain(overlay);
        ToastUtils::showInfo(QStringLiteral("❄️ 雪花雨彩蛋已触发"));
    });
}

void DevController::triggerDancingBear()
{
    guarded(QStringLiteral("触发跳舞狗熊失败: "), QStringLiteral("触发失败: "), [] {
        // Called without an overlay, so guarded is enough here.
        DancingBearEasterEgg::show();
        ToastUtils::showInfo(QStringLiteral("🐻 跳舞狗熊彩蛋已触发"));
    });
}

void DevController::triggerHolidayBanner()
{
    guardedOverlay(QStringLiteral("触发节日横幅失败: "), QStringLiteral("触发失败: "), [](QWidget *overlay) {
        HolidayBannerUtils::showHolidayBanner(overlay);
        ToastUtils::showInfo(QStringLiteral("🎉 节日横幅已触发"));
    });
}

QCoro::Task<> DevController::testCheckInPoster()
{
    std::exception_ptr failure;
    // guarded takes a plain function and cannot wait for a coroutine. The exception is therefore
    // kept and reported after the try block, with the same helper.
    try {
        LogUtils::printLog(tag, QStringLiteral("开始测试打卡海报生成"));
        ToastUtils::showInfo(QStringLiteral("正在生成打卡海报..."));
        co_await SharePosterService::shareDailyCheckInPoster(7, 50, 30);
        LogUtils::printLog(tag, QStringLiteral("打卡海报生成成功"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reportFailure(QStringLiteral("测试打卡海报失败: "), QStringLiteral("生成海报失败: "), failure);
}

void DevController::openCheckInPage()
{
    fw::fireAndForget(
        fw::Navigator::instance().toNamed(Routes::checkIn), QStringLiteral("DevController.openCheckInPage"));
}

void DevController::openCheckInPosterPage()
{
    guarded(QStringLiteral("打开打卡海报页面失败: "), QStringLiteral("打开失败: "), [] {
        LogUtils::printLog(tag, QStringLiteral("打开打卡海报页面"));
        fw::fireAndForget(
            fw::Navigator::instance().toNamed(Routes::checkIn), QStringLiteral("DevController.openCheckInPosterPage"));
    });
}

// Supplies sample milestones. "test_2" gives 100 words, "test_3" an 80% mastery rate, and other
// ids, among them "test_1" and "test_single", the seven-day streak. The id passed in is kept in
// the result.
LearningMilestone DevController::testMilestone(const QString &id)
{
    if (id == QLatin1String("test_2"))
        return { id, MilestoneType::totalWords, 100, QStringLiteral("百词达人"), QStringLiteral("累计学习100个单词"),
            QStringLiteral("library_books"), Palette::blue400, Palette::blue200 };
    if (id == QLatin1String("test_3"))
        return { id, MilestoneType::masteryRate, 80, QStringLiteral("掌握高手"), QStringLiteral("单词掌握率达到80%"),
            QStringLiteral("star"), Palette::gold, Palette::cssOrange };
    return { id, MilestoneType::continuousDays, 7, QStringLiteral("七日坚持"), QStringLiteral("连续学习7天"),
        QStringLiteral("local_fire_department"), Palette::deepOrange400, DevStyle::fireGlow };
}

void DevController::clearMilestoneQueue()
{
    guarded(QStringLiteral("清空队列失败: "), QStringLiteral("清空失败: "), [] {
        MilestoneDialogQueue::instance().clear();
        ToastUtils::showSuccess(QStringLiteral("成就弹窗队列已清空"));
    });
}

QCoro::Task<> DevController::testMultipleMilestoneDialogs()
{
    guarded(QStringLiteral("测试多个成就弹窗失败: "), QStringLiteral("测试失败: "), [] {
        const QList<LearningMilestone> milestones{ testMilestone(QStringLiteral("test_1")),
            testMilestone(QStringLiteral("test_2")), testMilestone(QStringLiteral("test_3")) };
        // Hands over the three samples in one call, leaving it to the queue to show them; the
        // toast takes its number from the same list.
        MilestoneDialogQueue::instance().addMilestones(milestones);
        ToastUtils::showInfo(QStringLiteral("已添加 %1 个测试成就到队列").arg(milestones.size()));
    });
    // Makes this function a coroutine, which the Task return type needs here; there is nothing to
    // wait for.
    co_return;
}

QCoro::Task<> DevController::testSingleMilestoneDialog()
{
    std::exception_ptr failure;
    try {
        auto onShared = [] { ToastUtils::showSuccess(QStringLiteral("测试分享完成")); };
        // Opens the dialog directly instead of through the queue, and waits for it so that an
        // exception from it can still be reported below.
        co_await MilestoneUnlockDialog::show(testMilestone(QStringLiteral("test_single")), onShared);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reportFailure(QStringLiteral("测试成就弹窗失败: "), QStringLiteral("测试失败: "), failure);
}

QCoro::Task<> DevController::logout()
{
    co_return;
}
