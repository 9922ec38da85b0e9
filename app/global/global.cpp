/*
 * Builds the application's services at start-up and keeps a record of how each step went. init
 * runs the core steps in order, awaiting those that load something, and then schedules the
 * non-critical batch for after the first frame. Plain steps go through _step, which turns an
 * exception into a recorded failure so that the next step still runs; steps that have to await
 * repeat that pattern by hand. Order matters among the core steps: the token is loaded before
 * AuthService exists, and the speech parts are registered before HybridTtsService. The step list,
 * the done flag and the two injected functions sit in one shared state.
 */
#include "global/global.h"

#include "base/api/vocabulary_api.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/first_frame.h"
#include "framework/observable.h"
#include "global/auth_service.h"
#include "global/secure_token_store.h"
#include "global/services/annual_report_service.h"
#include "global/services/app_audio_service.h"
#include "global/services/app_badge_service.h"
#include "global/services/app_config_service.h"
#include "global/services/app_lifecycle_service.h"
#include "global/services/background_audio_service.h"
#include "global/services/deep_link_service.h"
#include "global/services/device_info_service.h"
#include "global/services/error_report_service.h"
#include "global/services/font_size_service.h"
#include "global/services/haptic_feedback_service.h"
#include "global/services/holiday_egg_service.h"
#include "global/services/learning_milestone_service.h"
#include "global/services/learning_record_sync_service.h"
#include "global/services/network_monitor_service.h"
#include "global/services/study_reminder_service.h"
#include "global/services/theme_service.h"
#include "global/services/tts/global_tts_request_throttle.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts/tts_cache_manager.h"
#include "global/services/tts/tts_engine_factory.h"
#include "global/services/tts/tts_settings_manager.h"
#include "global/services/tts_preload_manager.h"
#include "global/services/update_service.h"
#include "global/services/user_activity_tracker.h"
#include "global/services/user_retention_service.h"
#include "global/services/wechat_login_service.h"
#include "utils/log_utils.h"
#include "utils/performance_utils.h"
#include "utils/screen_utils.h"
#include "utils/sp_service.h"

#include <QCoreApplication>
#include <QHash>

#include <memory>
#include <stdexcept>

namespace {

const QString kGlobalInitTag = QStringLiteral("initServices");

// What resetForTests puts back in a single assignment. An empty hook means no call, and an empty
// packageSource means the build's own package information.
struct State {
    QList<Global::Step> steps;
    bool nonCriticalDone = false;
    std::function<void(const QString &)> hook;
    std::function<AppPackageInfo()> packageSource;
};

// A local static is built on first use, so a hook or package source can be set before init without
// depending on the order of static initialisation.
State &state()
{
    static State s;
    return s;
}

// Feature steps outlive resetForTests: the start-up installs them once per process.
QHash<QString, std::function<void()>> &featureSteps()
{
    static QHash<QString, std::function<void()>> steps;
    return steps;
}

fw::Container &container()
{
    return fw::Container::instance();
}

// For types with a default constructor. LearningRecordSyncService and LearningMilestoneService
// take arguments and so go to the container directly.
template <typename T>
void putOrFind()
{
    container().putOrFind<T>([] { return std::make_unique<T>(); });
}

} // namespace

const QList<Global::Step> &Global::steps()
{
    return state().steps;
}

bool Global::nonCriticalDone()
{
    return state().nonCriticalDone;
}

// The hook gets a step's name just before its body runs. It is called inside the step's try, so a
// hook that throws makes that step count as failed.
void Global::setStepHook(std::function<void(const QString &)> hook)
{
    state().hook = std::move(hook);
}

void Global::setPackageInfoSource(std::function<AppPackageInfo()> source)
{
    state().packageSource = std::move(source);
}

void Global::resetForTests()
{
    state() = State{};
}

void Global::setFeatureStep(const QString &name, std::function<void()> body)
{
    // Installing a second body under the same name replaces the first.
    featureSteps().insert(name, std::move(body));
}

void Global::_runFeatureStep(const QString &name)
{
    // value() gives an empty function for an unknown name without adding an entry. It also returns
    // a copy, so a body may replace its own step while running.
    const std::function<void()> body = featureSteps().value(name);
    if (!body)
        throw std::runtime_error(QStringLiteral("no start-up step installed for %1").arg(name).toStdString());
    body();
}

void Global::_callHook(const QString &name)
{
    if (state().hook)
        state().hook(name);
}

// A null error means success. The step is listed either way, while the log gets a line for
// failures alone.
void Global::_record(const QString &name, StepKind kind, Stage stage, std::exception_ptr error)
{
    const QString text = fw::describeException(error);
    state().steps.append(Step{name, kind, stage, !error, text});
    if (!error)
        return;
    // The step's name as secondary tag: failures of several steps in a row are all kept.
    const QString prefix = stage == Stage::core ? QStringLiteral("服务初始化失败: ") : QStringLiteral("关键服务初始化失败: ");
    LogUtils::printLog(kGlobalInitTag, prefix + text, name);
}

// The body is a plain function and cannot await, which is why SpService, the token store and
// HybridTtsService are written out in _initCoreServices. Returns true when neither the hook nor
// the body threw.
bool Global::_step(const QString &name, StepKind kind, Stage stage, const std::function<void()> &body)
{
    std::exception_ptr error;
    try {
        // Covers the hook and the body, and ends with the try block, before the outcome is
        // recorded.
        fw::Container::ScopedNoRoute processWide(container());
        _callHook(name);
        body();
    } catch (...) {
        error = std::current_exception();
    }
    _record(name, kind, stage, error);
    return !error;
}

QCoro::Task<> Global::init()
{
    // A repeated init starts with an empty list, so steps of the earlier run do not mix in. The
    // hook and the package source stay as they were.
    state().steps.clear();
    state().nonCriticalDone = false;
    try {
        co_await _initCoreServices();
        // This schedules the batch and returns, so init completes before those services exist;
        // nonCriticalDone tells when the batch has run.
        _initNonCriticalServices();
    } catch (const std::exception &e) {
        // Steps record their own failures, so these handlers are for what escapes them.
        LogUtils::printLog(kGlobalInitTag, QStringLiteral("服务初始化失败: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        LogUtils::printLog(kGlobalInitTag, QStringLiteral("服务初始化失败: unknown exception"));
    }
}

QCoro::Task<> Global::_initCoreServices()
{
    constexpr Stage core = Stage::core;

    // 1. Preferences: built, opened, then registered.
    {
        std::exception_ptr error;
        try {
            _callHook(QStringLiteral("SpService"));
            auto sp = std::make_unique<SpService>();
            co_await sp->init();
            // Opened after the await on purpose: held across a suspension, the scope would also
            // cover whatever else runs on this thread in the meantime.
            fw::Container::ScopedNoRoute processWide(container());
            // Reached after init has succeeded, so a failed opening leaves no SpService registered
            // and later code must cope without it.
            container().put<SpService>(std::move(sp));
        } catch (...) {
            error = std::current_exception();
        }
        _record(QStringLiteral("SpService"), StepKind::eager, core, error);
    }

    _step(QStringLiteral("WeChatLoginService"), StepKind::lazy, core, [] {
        container().lazyPut<WeChatLoginService>([] { return std::make_unique<WeChatLoginService>(); });
    });
    _step(QStringLiteral("ThemeService"), StepKind::putOrFind, core, [] { putOrFind<ThemeService>(); });
    _step(QStringLiteral("FontSizeService"), StepKind::putOrFind, core, [] { putOrFind<FontSizeService>(); });

    // The signed-in state is taken from the stored token when AuthService initialises.
    {
        std::exception_ptr error;
        try {
            _callHook(QStringLiteral("SecureTokenStore.load"));
            // A failed load is recorded and start-up goes on, so AuthService is created in that
            // case too.
            co_await SecureTokenStore::instance().load();
        } catch (...) {
            error = std::current_exception();
        }
        _record(QStringLiteral("SecureTokenStore.load"), StepKind::call, core, error);
    }
    _step(QStringLiteral("AuthService"), StepKind::putOrFind, core, [] { putOrFind<AuthService>(); });

    _step(QStringLiteral("GlobalTtsRequestThrottle"), StepKind::eager, core,
          [] { container().put<GlobalTtsRequestThrottle>(std::make_unique<GlobalTtsRequestThrottle>()); });
    _step(QStringLiteral("TtsEngineFactory"), StepKind::eager, core,
          [] { container().put<TtsEngineFactory>(std::make_unique<TtsEngineFactory>()); });
    _step(QStringLiteral("TtsCacheManager"), StepKind::eager, core,
          [] { container().put<TtsCacheManager>(std::make_unique<TtsCacheManager>()); });
    _step(QStringLiteral("TtsAudioPlayer"), StepKind::eager, core,
          [] { container().put<TtsAudioPlayer>(std::make_unique<TtsAudioPlayer>()); });
    _step(QStringLiteral("TtsSettingsManager"), StepKind::eager, core,
          [] { container().put<TtsSettingsManager>(std::make_unique<TtsSettingsManager>()); });
    _step(QStringLiteral("SherpaOnnxTtsService"), StepKind::putOrFind, core, [] { putOrFind<SherpaOnnxTtsService>(); });

    // 12. The speech facade looks the six above up while it initialises; its readiness is awaited.
    {
        std::exception_ptr error;
        try {
            _callHook(QStringLiteral("HybridTtsService"));
            // Declared outside the inner block so that the scope can close before the await while
            // the service stays within reach.
            HybridTtsService *hybrid = nullptr;
            {
                fw::Container::ScopedNoRoute processWide(container());
                hybrid = &container().put<HybridTtsService>(std::make_unique<HybridTtsService>());
            }
            // The service is registered by now. If this throws, the step is recorded as failed but
            // the service stays in the container, unlike SpService above.
            co_await hybrid->ready();
        } catch (...) {
            error = std::current_exception();
        }
        _record(QStringLiteral("HybridTtsService"), StepKind::eager, core, error);
    }

    _step(QStringLiteral("ScreenUtils.initScreenSize"), StepKind::call, core,
          [] { ScreenUtils::instance().initScreenSize(); });
    // Observable<bool> says nothing about its meaning, so the tag is what identifies this flag. It
    // starts as false.
    _step(learningCompletedTag, StepKind::tagged, core, [] {
        container().put<fw::Observable<bool>>(std::make_unique<fw::Observable<bool>>(false), learningCompletedTag);
    });
    _step(QStringLiteral("NetworkMonitorService"), StepKind::putOrFind, core, [] {
        // The service's own accessor registers its one instance when none is there.
        NetworkMonitorService::to();
    });
    _step(QStringLiteral("DeviceInfoService"), StepKind::lazy, core,
          [] { container().lazyPut<DeviceInfoService>([] { return std::make_unique<DeviceInfoService>(); }); });

    co_await _initPackageInfo();

    _step(QStringLiteral("AppConfigService"), StepKind::putOrFind, core, [] { putOrFind<AppConfigService>(); });
    _step(QStringLiteral("UpdateService"), StepKind::putOrFind, core, [] { putOrFind<UpdateService>(); });
    _step(QStringLiteral("DeepLinkService"), StepKind::putOrFind, core, [] { putOrFind<DeepLinkService>(); });
}

QCoro::Task<> Global::_initPackageInfo()
{
    std::exception_ptr error;
    try {
        _callHook(QStringLiteral("_initPackageInfo"));
        // Read in full before any field is assigned: a source that throws leaves the fields at
        // their earlier values.
        const AppPackageInfo info = state().packageSource ? state().packageSource() : AppPackageInfo::fromBuild();
        packageName = info.packageName;
        version = info.version;
        buildNumber = info.buildNumber;
        installerStore = info.installerStore.isEmpty() ? QStringLiteral("unknown") : info.installerStore;
        buildSignature = info.buildSignature;
        // Headers and device records read the package information from here.
        AppPackageInfo stored = info;
        // Copies the filled-in store name, so an empty one reads as "unknown" both here and in the
        // shared package information.
        stored.installerStore = installerStore;
        AppPackageInfo::setCurrent(stored);
    } catch (...) {
        error = std::current_exception();
    }
    // Appended directly and not through _record, because a failure of this step is logged under a
    // tag and message of its own.
    state().steps.append(Step{QStringLiteral("_initPackageInfo"), StepKind::call, Stage::core, !error,
                              fw::describeException(error)});
    if (error)
        LogUtils::printLog(QStringLiteral("Global"), QStringLiteral("获取包信息失败: ") + fw::describeException(error));
    // With no await in the body, this is what makes the function a coroutine that can return a
    // task.
    co_return;
}

void Global::_initNonCriticalServices()
{
    // None of them is on the first page: while one is coming they wait until it is shown.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        // The zero timer fires once control is back in the event loop, so the batch cannot start
        // inside init itself, even if the first frame has already been shown.
        fw::FirstFrame::after(QCoreApplication::instance(), [] {
            try {
                _runNonCriticalServices();
            } catch (...) {
                // Each step catches its own errors; this only keeps the event loop safe.
            }
            // Set even when steps failed: it says the batch has ended, not that every service is
            // up. The entries in steps() tell which ones are.
            state().nonCriticalDone = true;
        });
    });
}

// Runs the whole batch in one go, without returning to the event loop between steps. A failing
// step is recorded and the next one follows.
void Global::_runNonCriticalServices()
{
    constexpr Stage later = Stage::nonCritical;
    constexpr StepKind kind = StepKind::putOrFind;
    _step(QStringLiteral("TtsPreloadManager"), kind, later, [] { putOrFind<TtsPreloadManager>(); });
    _step(QStringLiteral("BackgroundAudioService"), kind, later, [] { putOrFind<BackgroundAudioService>(); });
    _step(QStringLiteral("AppAudioService"), kind, later, [] { putOrFind<AppAudioService>(); });
    // This and UpdateService were core steps as well, so both names appear twice in steps(); the
    // stage tells the entries apart.
    _step(QStringLiteral("AppConfigService"), kind, later, [] { putOrFind<AppConfigService>(); });
    _step(QStringLiteral("UpdateService"), kind, later, [] { putOrFind<UpdateService>(); });
    _step(QStringLiteral("HapticFeedbackService"), kind, later, [] { putOrFind<HapticFeedbackService>(); });
    _step(QStringLiteral("AppBadgeService"), kind, later, [] { putOrFind<AppBadgeService>(); });
    _step(QStringLiteral("StudyReminderService"), kind, later, [] { putOrFind<StudyReminderService>(); });
    _step(QStringLiteral("UserActivityTracker"), kind, later, [] { putOrFind<UserActivityTracker>(); });
    _step(QStringLiteral("UserRetentionService"), kind, later, [] { putOrFind<UserRetentionService>(); });
    _step(QStringLiteral("HolidayEggService"), kind, later, [] { putOrFind<HolidayEggService>(); });
    _step(QStringLiteral("LearningRecordSyncService"), kind, later, [] {
        container().putOrFind<LearningRecordSyncService>(
            [] { return std::make_unique<LearningRecordSyncService>(std::make_unique<VocabularyApi>()); });
    });
    // SpService is absent when its core step failed, so it is looked up with tryFind and the
    // pointer can be null.
    _step(QStringLiteral("LearningMilestoneService"), kind, later, [] {
        container().putOrFind<LearningMilestoneService>(
            [] { return std::make_unique<LearningMilestoneService>(container().tryFind<SpService>()); });
    });
    // The body comes from setFeatureStep and must be installed before this batch runs; otherwise
    // _runFeatureStep throws and the step is recorded as failed.
    _step(QStringLiteral("StudySettingsController"), kind, later,
        [] { _runFeatureStep(QStringLiteral("StudySettingsController")); });
    _step(QStringLiteral("AppLifecycleService"), kind, later, [] { putOrFind<AppLifecycleService>(); });
    _step(QStringLiteral("ErrorReportService"), kind, later, [] { putOrFind<ErrorReportService>(); });
    _step(QStringLiteral("AnnualReportService"), kind, later, [] { putOrFind<AnnualReportService>(); });
    _step(QStringLiteral("_initPerformanceMonitoring"), StepKind::call, later, [] { _initPerformanceMonitoring(); });
}

// Starts no monitoring despite its name: it disposes of PerformanceUtils and logs that monitoring
// is off, without testing the build type.
void Global::_initPerformanceMonitoring()
{
    PerformanceUtils::dispose();
    LogUtils::printLog(QStringLiteral("Global"), QStringLiteral("性能监控已禁用（Release模式）"));
}
