/*
 * Runs the app's start-up and compares what it recorded and registered with fixed tables: the
 * names, kinds and stages of the steps in order, then the contents of the container. A core stage
 * comes first and a non-critical stage follows in a microtask, so a test that awaits
 * Global::init() directly must also wait for nonCriticalDone() before it reads the later steps.
 * The failure tests install a throwing hook, an empty feature step or a package source before
 * starting, then read Global::steps() and the captured log to see how far the failure spreads.
 */
#include "app/startup_fixture.h"

#include "app_startup.h"
#include "framework/observable.h"
#include "global/auth_service.h"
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
#include "global/services/study_settings_controller.h"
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
#include "utils/sp_service.h"

#include <functional>
#include <stdexcept>

namespace {

using Kind = Global::StepKind;
using Stage = Global::Stage;

// One expected step. Rows are matched with Global::steps() by position, so a new, removed or moved
// start-up step needs the same change in kOrder.
struct Expected {
    const char *name;
    Kind kind;
    Stage stage;
};

// The start-up order: the core services (the token store is loaded right before AuthService),
// then the non-critical microtask.
const Expected kOrder[] = {
    {"SpService", Kind::eager, Stage::core},
    {"WeChatLoginService", Kind::lazy, Stage::core},
    {"ThemeService", Kind::putOrFind, Stage::core},
    {"FontSizeService", Kind::putOrFind, Stage::core},
    {"SecureTokenStore.load", Kind::call, Stage::core},
    {"AuthService", Kind::putOrFind, Stage::core},
    {"GlobalTtsRequestThrottle", Kind::eager, Stage::core},
    {"TtsEngineFactory", Kind::eager, Stage::core},
    {"TtsCacheManager", Kind::eager, Stage::core},
    {"TtsAudioPlayer", Kind::eager, Stage::core},
    {"TtsSettingsManager", Kind::eager, Stage::core},
    {"SherpaOnnxTtsService", Kind::putOrFind, Stage::core},
    {"HybridTtsService", Kind::eager, Stage::core},
    {"ScreenUtils.initScreenSize", Kind::call, Stage::core},
    {"learning_completed", Kind::tagged, Stage::core},
    {"NetworkMonitorService", Kind::putOrFind, Stage::core},
    {"DeviceInfoService", Kind::lazy, Stage::core},
    {"_initPackageInfo", Kind::call, Stage::core},
    {"AppConfigService", Kind::putOrFind, Stage::core},
    {"UpdateService", Kind::putOrFind, Stage::core},
    {"DeepLinkService", Kind::putOrFind, Stage::core},
    {"TtsPreloadManager", Kind::putOrFind, Stage::nonCritical},
    {"BackgroundAudioService", Kind::putOrFind, Stage::nonCritical},
    {"AppAudioService", Kind::putOrFind, Stage::nonCritical},
    {"AppConfigService", Kind::putOrFind, Stage::nonCritical},
    {"UpdateService", Kind::putOrFind, Stage::nonCritical},
    {"HapticFeedbackService", Kind::putOrFind, Stage::nonCritical},
    {"AppBadgeService", Kind::putOrFind, Stage::nonCritical},
    {"StudyReminderService", Kind::putOrFind, Stage::nonCritical},
    {"UserActivityTracker", Kind::putOrFind, Stage::nonCritical},
    {"UserRetentionService", Kind::putOrFind, Stage::nonCritical},
    {"HolidayEggService", Kind::putOrFind, Stage::nonCritical},
    {"LearningRecordSyncService", Kind::putOrFind, Stage::nonCritical},
    {"LearningMilestoneService", Kind::putOrFind, Stage::nonCritical},
    {"StudySettingsController", Kind::putOrFind, Stage::nonCritical},
    {"AppLifecycleService", Kind::putOrFind, Stage::nonCritical},
    {"ErrorReportService", Kind::putOrFind, Stage::nonCritical},
    {"AnnualReportService", Kind::putOrFind, Stage::nonCritical},
    {"_initPerformanceMonitoring", Kind::call, Stage::nonCritical},
};

// Asks about the registration, not about a built instance: a lazy service still counts after its
// instance has been removed, which the renewal test relies on. The empty default tag stands for an
// untagged registration.
template <typename T>
bool registered(const QString &tag = {})
{
    return fw::Container::instance().isRegistered<T>(tag);
}

// Hides the service type behind a function, so that services of different types can be checked in
// one loop. The step name is the one used in kOrder, which lets a test leave out the service whose
// step it made fail.
struct Registration {
    const char *step;
    std::function<bool()> isRegistered;
};

// What the container must hold afterwards, by the step that puts it there.
const QList<Registration> &registrations()
{
    // Built once and reused, which works because the lambdas capture nothing and ask the container
    // at the time of the call, even after a test has set itself up again. Steps of kind call have
    // no row, since they register nothing to look up. AppConfigService and UpdateService have one
    // row each although both are steps twice, so the 39 steps of kOrder give 33 rows here.
    static const QList<Registration> list{
        {"SpService", [] { return registered<SpService>(); }},
        {"WeChatLoginService", [] { return registered<WeChatLoginService>(); }},
        {"ThemeService", [] { return registered<ThemeService>(); }},
        {"FontSizeService", [] { return registered<FontSizeService>(); }},
        {"AuthService", [] { return registered<AuthService>(); }},
        {"GlobalTtsRequestThrottle", [] { return registered<GlobalTtsRequestThrottle>(); }},
        {"TtsEngineFactory", [] { return registered<TtsEngineFactory>(); }},
        {"TtsCacheManager", [] { return registered<TtsCacheManager>(); }},
        {"TtsAudioPlayer", [] { return registered<TtsAudioPlayer>(); }},
        {"TtsSettingsManager", [] { return registered<TtsSettingsManager>(); }},
        {"SherpaOnnxTtsService", [] { return registered<SherpaOnnxTtsService>(); }},
        {"HybridTtsService", [] { return registered<HybridTtsService>(); }},
        {"learning_completed", [] { return registered<fw::Observable<bool>>(Global::learningCompletedTag); }},
        {"NetworkMonitorService", [] { return registered<NetworkMonitorService>(); }},
        {"DeviceInfoService", [] { return registered<DeviceInfoService>(); }},
        {"AppConfigService", [] { return registered<AppConfigService>(); }},
        {"UpdateService", [] { return registered<UpdateService>(); }},
        {"DeepLinkService", [] { return registered<DeepLinkService>(); }},
        {"TtsPreloadManager", [] { return registered<TtsPreloadManager>(); }},
        {"BackgroundAudioService", [] { return registered<BackgroundAudioService>(); }},
        {"AppAudioService", [] { return registered<AppAudioService>(); }},
        {"HapticFeedbackService", [] { return registered<HapticFeedbackService>(); }},
        {"AppBadgeService", [] { return registered<AppBadgeService>(); }},
        {"StudyReminderService", [] { return registered<StudyReminderService>(); }},
        {"UserActivityTracker", [] { return registered<UserActivityTracker>(); }},
        {"UserRetentionService", [] { return registered<UserRetentionService>(); }},
        {"HolidayEggService", [] { return registered<HolidayEggService>(); }},
        {"LearningRecordSyncService", [] { return registered<LearningRecordSyncService>(); }},
        {"LearningMilestoneService", [] { return registered<LearningMilestoneService>(); }},
        {"StudySettingsController", [] { return registered<StudySettingsController>(); }},
        {"AppLifecycleService", [] { return registered<AppLifecycleService>(); }},
        {"ErrorReportService", [] { return registered<ErrorReportService>(); }},
        {"AnnualReportService", [] { return registered<AnnualReportService>(); }},
    };
    return list;
}

class GlobalInitTest : public StartupTest {};

} // namespace

// Covers the undisturbed start: each step is present, in order and successful, and each expected
// service is registered. It awaits Global::init() itself to look at the container once the core
// stage is over.
TEST_F(GlobalInitTest, RegistersEveryServiceInOrderWithItsKind)
{
    LogCapture log;
    runTask(Global::init());
    // The non-critical services wait for their microtask; the init's own store writes commit a
    // turn later, so by the time it is awaited that microtask may have run as well.
    EXPECT_TRUE(registered<DeepLinkService>());
    // Fatal on time-out, because the comparisons below need the steps of both stages.
    ASSERT_TRUE(testsupport::waitUntil([] { return Global::nonCriticalDone(); }));

    const QList<Global::Step> &steps = Global::steps();
    // The sizes must agree before the loop, since the index runs over the recorded steps and a
    // longer list would read past the end of kOrder.
    ASSERT_EQ(steps.size(), int(std::size(kOrder)));
    for (int i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(kOrder[i].name);
        EXPECT_EQ(steps[i].name, QLatin1String(kOrder[i].name));
        EXPECT_EQ(steps[i].kind, kOrder[i].kind);
        // The stage is what tells repeated names apart: AppConfigService stands at index 18 as a
        // core step and at index 24 as a non-critical one.
        EXPECT_EQ(steps[i].stage, kOrder[i].stage);
        EXPECT_TRUE(steps[i].ok) << steps[i].error.toStdString();
    }
    for (const Registration &r : registrations()) {
        SCOPED_TRACE(r.step);
        EXPECT_TRUE(r.isRegistered());
    }
    EXPECT_EQ(log.countContaining(QStringLiteral("服务初始化失败")), 0);

    auto &container = fw::Container::instance();
    EXPECT_FALSE(container.find<fw::Observable<bool>>(Global::learningCompletedTag).value());
    EXPECT_TRUE(container.find<SpService>().isInitialized());
    EXPECT_TRUE(container.find<HybridTtsService>().isReady());
    // The static accessor and the container must hand out the same object; two monitors would each
    // keep a state of their own.
    EXPECT_EQ(&container.find<NetworkMonitorService>(), &NetworkMonitorService::to());
    EXPECT_TRUE(SecureTokenStore::instance().isLoaded()) << "loaded before AuthService took its state";
}

// Checks two lifetimes. A service registered with putOrFind keeps its first instance when a later
// step names it again, while a lazy one can be removed and is built anew at the next lookup.
TEST_F(GlobalInitTest, LaterRegistrationsFindTheFirstInstancesAndLazyOnesRenew)
{
    runTask(Global::init());
    auto &container = fw::Container::instance();
    // Both services are registered in the core stage and named again in the non-critical one.
    // Holding the addresses across the wait shows whether the second registration replaced an
    // object that others may already refer to.
    AppConfigService *config = &container.find<AppConfigService>();
    UpdateService *update = &container.find<UpdateService>();
    ASSERT_TRUE(testsupport::waitUntil([] { return Global::nonCriticalDone(); }));
    EXPECT_EQ(&container.find<AppConfigService>(), config);
    EXPECT_EQ(&container.find<UpdateService>(), update);

    // Lazy and renewable: built on lookup, built again after deletion.
    ASSERT_NE(container.tryFind<DeviceInfoService>(), nullptr);
    // The lookup above built the instance, so there is something to remove. Only the instance
    // goes: the registration stays, and the next lookup builds another. The new address is not
    // compared with the old one, because the allocator may hand out the same memory again.
    EXPECT_TRUE(container.remove<DeviceInfoService>());
    EXPECT_TRUE(registered<DeviceInfoService>());
    EXPECT_NE(container.tryFind<DeviceInfoService>(), nullptr);
    ASSERT_NE(container.tryFind<WeChatLoginService>(), nullptr);
    EXPECT_TRUE(container.remove<WeChatLoginService>());
    EXPECT_NE(container.tryFind<WeChatLoginService>(), nullptr);
}

// Starts the app once per case with one step made to throw, and expects the failure list to hold
// that step, plus its dependent if it has one, and nothing else.
TEST_F(GlobalInitTest, AFailingStepIsLoggedAndOnlyThatStepIsSkipped)
{
    struct Case {
        const char *failing;
        const char *dependent; // a later step that cannot work without it, or null
    };
    // A step listed here must occur only once in kOrder. The hook goes by name, so
    // AppConfigService would throw in both stages and upset the failure list as well as the log
    // count.
    const Case cases[] = {
        {"WeChatLoginService", nullptr}, {"ThemeService", nullptr},       {"AuthService", nullptr},
        {"TtsAudioPlayer", "HybridTtsService"}, {"HybridTtsService", nullptr}, {"DeepLinkService", nullptr},
        {"AppBadgeService", nullptr},    {"ErrorReportService", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing);
        const QString failed = QLatin1String(c.failing);
        const QString dependent = c.dependent ? QLatin1String(c.dependent) : QString();
        LogCapture log;
        // The name is captured by value, so the hook does not depend on the loop's local variable
        // if it is still installed after this round.
        Global::setStepHook([failed](const QString &step) {
            if (step == failed)
                throw std::runtime_error("injected failure of " + failed.toStdString());
        });
        initServices();

        QStringList failures;
        for (const Global::Step &s : Global::steps()) {
            if (!s.ok)
                failures << s.name;
        }
        // The failures are gathered in step order, so the dependent has to come second. For
        // TtsAudioPlayer the list is TtsAudioPlayer, HybridTtsService; for ThemeService it is
        // ThemeService alone.
        EXPECT_EQ(failures, dependent.isEmpty() ? QStringList{failed} : QStringList({failed, dependent}));
        EXPECT_EQ(Global::steps().size(), int(std::size(kOrder))) << "every later step still ran";
        // Stays at one even when a dependent fails too, so the dependent must report an error of
        // its own and not repeat the injected text.
        EXPECT_EQ(log.countContaining(QStringLiteral("injected failure of ") + failed), 1);
        for (const Registration &r : registrations()) {
            // A service whose readiness failed stays registered; only the failed step's own is missing.
            if (failed != QLatin1String(r.step)) {
                SCOPED_TRACE(r.step);
                // A failed dependent is checked here as well: with TtsAudioPlayer failing,
                // HybridTtsService is not ready but must still be found in the container.
                EXPECT_TRUE(r.isRegistered());
            }
        }
        // Gives the next case a fresh fixture instead of the services and hook of this one. The
        // calls stay paired, because the framework's own SetUp() precedes the first round and its
        // TearDown() follows the last.
        TearDown();
        SetUp();
    }
}

TEST_F(GlobalInitTest, AFeatureStepWithoutItsBodyFailsOnItsOwn)
{
    // The empty function takes the body away but leaves the step in the sequence, so the step is
    // still recorded, as a failure, and the number of steps does not change.
    Global::setFeatureStep(QStringLiteral("StudySettingsController"), {});
    LogCapture log;
    initServices();
    AppStartup::installHooks(); // the later tests start as the app does

    QStringList failures;
    for (const Global::Step &s : Global::steps()) {
        if (!s.ok)
            failures << s.name;
    }
    EXPECT_EQ(failures, QStringList{ QStringLiteral("StudySettingsController") });
    EXPECT_EQ(Global::steps().size(), int(std::size(kOrder))) << "every later step still ran";
    EXPECT_EQ(log.countContaining(QStringLiteral("no start-up step installed for StudySettingsController")), 1);
    EXPECT_FALSE(fw::Container::instance().isRegistered<StudySettingsController>());
}

// Preferences are the very first step, so this is the earliest point at which a start can go
// wrong. The services after it must still come up without SpService in the container.
TEST_F(GlobalInitTest, FailingPreferencesLeaveTheRestRegistered)
{
    LogCapture log;
    Global::setStepHook([](const QString &step) {
        if (step == QLatin1String("SpService"))
            throw std::runtime_error("preferences file unusable");
    });
    initServices();
    // The logged line is the general failure prefix followed by the text of the exception, so the
    // cause can be read from the log alone.
    EXPECT_EQ(log.countContaining(QStringLiteral("服务初始化失败: preferences file unusable")), 1);
    EXPECT_FALSE(registered<SpService>());
    for (const char *name : {"ThemeService", "AuthService", "DeepLinkService", "ErrorReportService", "AnnualReportService"}) {
        SCOPED_TRACE(name);
        // A name alone may be ambiguous between the stages, so the lookup takes the stage as well.
        // The prefixes pick out ErrorReportService and AnnualReportService as non-critical; the
        // other three names are core steps.
        const Global::Step *step = stepNamed(QLatin1String(name),
                                             QLatin1String(name).startsWith(QLatin1String("Error")) ||
                                                     QLatin1String(name).startsWith(QLatin1String("Annual"))
                                                 ? Stage::nonCritical
                                                 : Stage::core);
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(step, nullptr);
        EXPECT_TRUE(step->ok) << step->error.toStdString();
    }
}

// The hook stops only TtsSettingsManager, yet HybridTtsService must fail too, through its own
// readiness and not through the hook. The rest of the start then has to run as usual.
TEST_F(GlobalInitTest, FailingSpeechReadinessIsLoggedOnceAndTheStartGoesOn)
{
    // Without the settings manager the speech facade cannot initialise: its readiness fails.
    Global::setStepHook([](const QString &step) {
        if (step == QLatin1String("TtsSettingsManager"))
            throw std::runtime_error("speech settings unusable");
    });
    // The package step comes after HybridTtsService in kOrder, at index 17 against 12. Finding
    // this name in Global::packageName at the end therefore proves that the start went on past the
    // speech failure.
    Global::setPackageInfoSource([] {
        return AppPackageInfo{QStringLiteral("com.example.after-speech"), {}, {}, {}, {}};
    });
    LogCapture log;
    initServices();

    const Global::Step *step = stepNamed(QStringLiteral("HybridTtsService"), Stage::core);
    ASSERT_NE(step, nullptr);
    EXPECT_FALSE(step->ok);
    // The error has to name the service that is missing, not just say that speech failed.
    EXPECT_TRUE(step->error.contains(QStringLiteral("TtsSettingsManager"))) << step->error.toStdString();

    // The lookup works because a service whose readiness failed stays registered.
    auto &hybrid = fw::Container::instance().find<HybridTtsService>();
    // A second waiter gets the same failure, and start-up does not log it again.
    EXPECT_ANY_THROW(runTask(hybrid.ready()));
    // Lets pending events run first, so that a second log entry written late would still be
    // counted below.
    testsupport::spinEvents(20);
    // Searches for the exact error of this step, so the separate entry for TtsSettingsManager,
    // which carries the injected text, is not counted.
    EXPECT_EQ(log.countContaining(QStringLiteral("服务初始化失败: ") + step->error), 1);

    for (const char *name : {"NetworkMonitorService", "DeviceInfoService", "AppConfigService", "UpdateService",
                             "DeepLinkService", "ErrorReportService", "StudySettingsController"}) {
        SCOPED_TRACE(name);
        // Starts as false and is set only by a row with this name, so a misspelt name fails the
        // test instead of passing unnoticed.
        bool found = false;
        for (const Registration &r : registrations())
            found = found || (QLatin1String(r.step) == QLatin1String(name) && r.isRegistered());
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(Global::packageName, QStringLiteral("com.example.after-speech")) << "the package information is still read";
}

TEST_F(GlobalInitTest, PackageInformationIsReadAndAMissingStoreIsUnknown)
{
    struct Case {
        const char *store;
        const char *expectedStore;
    };
    for (const Case &c : {Case{"", "unknown"}, Case{"flathub", "flathub"}}) {
        SCOPED_TRACE(c.store);
        // Captures the case by value, so the source can be called at any later time without
        // referring to the loop variable.
        Global::setPackageInfoSource([c] {
            return AppPackageInfo{QStringLiteral("com.example.zorvik"), QStringLiteral("2.3.4"), QStringLiteral("77"),
                                  QString::fromLatin1(c.store), QStringLiteral("ab:cd")};
        });
        initServices();
        EXPECT_EQ(Global::packageName, QStringLiteral("com.example.zorvik"));
        EXPECT_EQ(Global::version, QStringLiteral("2.3.4"));
        EXPECT_EQ(Global::buildNumber, QStringLiteral("77"));
        EXPECT_EQ(Global::installerStore, QLatin1String(c.expectedStore));
        EXPECT_EQ(Global::buildSignature, QStringLiteral("ab:cd"));
        // The request headers and device records read the same values.
        EXPECT_EQ(AppPackageInfo::current().version, QStringLiteral("2.3.4"));
        // The store name must be the same here as in Global, so a replacement made for a missing
        // store has to reach both places.
        EXPECT_EQ(AppPackageInfo::current().installerStore, QLatin1String(c.expectedStore));
        TearDown();
        SetUp();
    }
}

TEST_F(GlobalInitTest, AFailedPackageReadIsLoggedAndKeepsThePreviousValues)
{
    // Recognisable values are set beforehand, so keeping the previous ones can be told apart from
    // clearing them or falling back to defaults.
    Global::version = QStringLiteral("before");
    Global::installerStore = QStringLiteral("before-store");
    // The return type has to be written out: a lambda that only throws is deduced to return void,
    // which does not fit a source of package information.
    Global::setPackageInfoSource([]() -> AppPackageInfo { throw std::runtime_error("no package manager"); });
    LogCapture log;
    initServices();
    // A failed package read has a message of its own, different from the general service failure
    // text that the other tests look for.
    EXPECT_EQ(log.countContaining(QStringLiteral("获取包信息失败: no package manager")), 1);
    EXPECT_EQ(Global::version, QStringLiteral("before"));
    EXPECT_EQ(Global::installerStore, QStringLiteral("before-store"));
    // AppConfigService is the step right after the package read and DeepLinkService ends the core
    // stage, so together they show that the failure did not cut the stage short.
    EXPECT_TRUE(registered<AppConfigService>());
    EXPECT_TRUE(registered<DeepLinkService>());
}

// Start-up runs while a route is on screen, and releasing a route's scope drops what was
// registered under it. Services made during start-up must not be tied to that route, or they would
// vanish with the first screen.
TEST_F(GlobalInitTest, RegistrationsOutliveTheRouteCurrentDuringStartUp)
{
    auto &container = fw::Container::instance();
    container.setScopeProvider([] { return QStringLiteral("route#1:/splash"); });
    initServices();
    // The string must equal the one the provider returned, otherwise nothing would be released and
    // the checks below would prove nothing.
    container.releaseScope(QStringLiteral("route#1:/splash"));
    container.setScopeProvider({});
    // The five lookups cover the four kinds that register something: eager twice, then lazy,
    // putOrFind and tagged.
    EXPECT_TRUE(registered<SpService>());
    EXPECT_TRUE(registered<HybridTtsService>());
    EXPECT_TRUE(registered<DeviceInfoService>());
    EXPECT_TRUE(registered<ErrorReportService>());
    EXPECT_TRUE(registered<fw::Observable<bool>>(Global::learningCompletedTag));
}
