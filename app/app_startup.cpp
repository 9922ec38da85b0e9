/*
 * Connects the lower layers to the features above them. Base code, dialogs, banners, home tabs and
 * the profile pages offer slots for functions, and `installHooks` fills these with lambdas that
 * know the concrete classes. Many of the lambdas look up a controller or service in the container
 * each time they run, so they can be installed before it exists and find nothing once it is gone.
 * The same call registers the steps that run around a session. `releaseNetwork` stands apart and
 * lets go of the image cache and the HTTP client.
 */
#include "app_startup.h"

#include "base/base_controller.h"
#include "base/http_utils.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/log_sink.h"
#include "global/auth_service.h"
#include "global/global.h"
#include "global/services/home_tabs.h"
#include "global/services/leaderboard_service.h"
#include "global/services/learning_statistics_service.h"
#include "global/services/network_image_cache.h"
#include "global/services/study_settings_controller.h"
#include "global/services/vocabulary_refresh.h"
#include "global/session_handoffs.h"
#include "global/user_manager.h"
#include "modules/annual_report/annual_report_opener.h"
#include "modules/favorites/controllers/favorite_words_controller.h"
#include "modules/home/home_controller.h"
#include "modules/learning_record/controllers/learning_record_controller.h"
#include "modules/mine/mine_controller.h"
#include "modules/mine/mine_page.h"
#include "modules/mine/services/mine_data_coordinator.h"
#include "modules/mine/services/user_profile_service.h"
#include "modules/mine/views/learning_statistics_card.h"
#include "modules/morphology/views/morphology_analysis_widget.h"
#include "modules/statistics/controllers/learning_statistics_controller.h"
#include "modules/statistics/services/statistics_hooks.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"
#include "modules/vocabulary/my_vocabulary_page.h"
#include "modules/webview/web_view_page.h"
#include "modules/word_actions/word_query_bottom_sheet.h"
#include "utils/dialog_utils.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/account/account_navigation.h"
#include "widgets/banner/banner_widget.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/slash_word_dialog.h"
#include "widgets/learning/declension_widget.h"
#include "widgets/outside_text.h"
#include "widgets/toasts/toast_bar.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

namespace {
// The log writer in `installHooks` converts one enum to the other through `int`. If the values of
// these four levels drift apart, the build stops here instead of lines being logged under the
// wrong level.
static_assert(int(LogLevel::debug) == int(fw::LogSeverity::debug) && int(LogLevel::info) == int(fw::LogSeverity::info)
    && int(LogLevel::warn) == int(fw::LogSeverity::warn) && int(LogLevel::error) == int(fw::LogSeverity::error));

// False means that no `AuthService` was registered and nothing was done; true means that the
// sign-out ran to its end. An exception from `signOut` passes on to the awaiting caller.
QCoro::Task<bool> signOutRegistered()
{
    AuthService *auth = fw::Container::instance().tryFind<AuthService>();
    if (!auth)
        co_return false;
    QCoro::Task<> signingOut = auth->signOut();
    co_await std::move(signingOut);
    co_return true;
}
} // namespace

void AppStartup::releaseNetwork()
{
    // The cache goes first, so the HTTP client is still there while the cache is being released.
    NetworkImageCache::releaseInstance();
    HttpUtils::releaseInstance();
}

void AppStartup::installHooks()
{
    // The platform layer and the floors below the log write their tagged lines into it.
    fw::setTaggedLogWriter(
        [](const QString &tag, const QString &message, const QString &secTag, fw::LogSeverity level) {
            // The plain cast is enough because the assertion above ties the values of the two
            // enums together.
            LogUtils::printLog(tag, message, secTag, LogLevel(int(level)));
        });
    _installHttpClientHooks();
    _installWidgetKit();
    _installKitLinkPages();
    _installFeatureHooks();
    _installWordCards();
    _registerFeatureSteps();
    _registerSessionHandoffs();
}

void AppStartup::_installHttpClientHooks()
{
    // Every controller construction makes sure the client exists.
    BaseController::setEnsureHttpClient([] { HttpUtils::instance(); });
    // Read from the user manager on every call, so a change of user needs no new hook. The three
    // values are matched to the fields of `Identity` by position.
    HttpUtils::setIdentitySource([] {
        UserManager &users = UserManager::instance();
        return HttpUtils::Identity{ users.getSessionToken(), users.getUuid(), users.userInfo.value().userId };
    });
    HttpUtils::SignOutHook hook;
    hook.isSigningOut = [] {
        AuthService *auth = fw::Container::instance().tryFind<AuthService>();
        // Without a registered service the answer is false, which agrees with `signOutRegistered`
        // reporting that it signed nobody out.
        return auth && auth->isSigningOut();
    };
    hook.signOut = &signOutRegistered;
    HttpUtils::setSignOutHook(std::move(hook));
}

void AppStartup::_installWidgetKit()
{
    // Before the first widget: a server's text in any label or tooltip shows as typed.
    OutsideText::install();
    ToastUtils::setBarFactory([](const QString &title, const QString &message, ToastType type, int durationMs) {
        return new ToastBar(title, message, type, durationMs);
    });

    DialogUtils::DialogKit kit;
    kit.confirm = [](const DialogUtils::ConfirmContent &content, std::function<void()> onConfirm,
                      std::function<void()> onCancel) -> QWidget * {
        ConfirmDialog::Options options;
        options.title = content.title;
        options.message = content.message;
        options.confirmText = content.confirmText;
        options.cancelText = content.cancelText;
        options.isDanger = content.isDanger;
        options.isDark = content.isDark;
        auto *dialog = new ConfirmDialog(options);
        // The dialog is also the context object of both connections, so they end with it and
        // neither callback can run after it has been destroyed.
        QObject::connect(dialog, &DialogCard::confirmed, dialog, std::move(onConfirm));
        QObject::connect(dialog, &DialogCard::cancelled, dialog, std::move(onCancel));
        return dialog;
    };
    kit.slashWord = [](const QString &word, bool isDark, std::function<void()> onConfirm,
                        std::function<void()> onCancel) -> QWidget * {
        auto *dialog = new SlashWordDialog(word, isDark);
        QObject::connect(dialog, &DialogCard::cancelled, dialog, std::move(onCancel));
        QObject::connect(dialog, &DialogCard::confirmed, dialog, std::move(onConfirm));
        return dialog;
    };
    kit.setBusy = [](QWidget *card, bool busy) {
        // The card arrives as a plain widget. The cast gives null for a null pointer or for a
        // widget that is not a `DialogCard`, and the call then has no effect.
        if (auto *dialog = qobject_cast<DialogCard *>(card))
            dialog->setBusy(busy);
    };
    DialogUtils::setDialogKit(std::move(kit));
}

void AppStartup::_installKitLinkPages()
{
    BannerWidget::LinkPages pages;
    pages.isAnnualReport = [](const QString &link) { return AnnualReportOpener::isReportLink(link); };
    pages.openAnnualReport = [](const QString &link, int year) { AnnualReportOpener::open(link, year); };
    pages.webPage = [](const QString &link, const QString &title) -> QWidget * { return new WebViewPage(link, title); };
    BannerWidget::setLinkPages(std::move(pages));
    // Account navigation keeps a builder of its own, apart from the banner's. Changing the page
    // that shows web links means changing both lambdas.
    AccountNavigation::setWebPageBuilder(
        [](const QString &url, const QString &title) -> QWidget * { return new WebViewPage(url, title); });
}

// Features reach the home's tabs and the wordbooks, which sit above them, through these.
void AppStartup::_installFeatureHooks()
{
    // `change` and `set` return whether a home controller was there to take the request; on false
    // the index is dropped, not kept for later. `current` points into the controller itself, so
    // the pointer is good only while that controller lives and should be fetched again for each
    // use.
    HomeTabs::Switcher tabs;
    tabs.change = [](int index) {
        HomeController *home = fw::Container::instance().tryFind<HomeController>();
        if (home)
            home->changeTabIndex(index);
        return home != nullptr;
    };
    tabs.set = [](int index) {
        HomeController *home = fw::Container::instance().tryFind<HomeController>();
        if (home)
            home->setCurrentTabIndex(index);
        return home != nullptr;
    };
    tabs.current = []() -> fw::Observable<int> * {
        HomeController *home = fw::Container::instance().tryFind<HomeController>();
        return home ? &home->currentTabIndex : nullptr;
    };
    HomeTabs::setSwitcher(std::move(tabs));

    MineController::setMyWordbookOpener([] { MyVocabularyPage::push(); });

    VocabularyRefresh::setRefresh([](const QString &where) {
        VocabularyController *vocabulary = fw::Container::instance().tryFind<VocabularyController>();
        if (vocabulary)
            fw::fireAndForget(vocabulary->refreshData(), where);
        // True means that a refresh was started, not that it has finished, since the task is not
        // awaited. `where` serves as the label of that task.
        return vocabulary != nullptr;
    });

    installStatisticsHooks();
    // One loader is given to both the profile service and the profile page, so the two draw their
    // statistics from the same service.
    const auto statistics = [] { return LearningStatisticsService::instance().getLearningStatistics(); };
    UserProfileService::instance().setStatisticsSource(statistics);
    MinePage::setStatisticsLoader(statistics);
    LearningStatisticsCard::setStreakSource([]() -> std::optional<qint64> {
        const std::optional<LearningStatisticsDto> cached = LearningStatisticsService::instance().cachedStatistics();
        // No cached statistics gives no value, which the card can tell apart from a real streak of
        // 0 days.
        if (!cached)
            return std::nullopt;
        return cached->continuousLearningDays;
    });
    MineDataCoordinator::setLeaderboardSource([]() -> QCoro::Task<std::optional<MineLeaderboardPage>> {
        auto call = LeaderboardService::instance().getLeaderboard(false, 1, 20);
        const std::optional<LeaderboardResponseDto> board = co_await std::move(call);
        // A board that could not be had is passed on as no value, not as an empty page, so the
        // caller can tell the two apart.
        if (!board)
            co_return std::nullopt;
        const auto row = [](const LeaderboardUserDto &user) {
            return MineUserRanking{ int(user.rank), user.userid, user.nickname, user.isCurrentUser };
        };
        MineLeaderboardPage page;
        page.isInTopHundred = board->isInTopHundred;
        for (const LeaderboardUserDto &user : board->topUsers)
            page.topUsers.append(row(user));
        // When the board names no current user, the page keeps the default of this field.
        if (board->currentUser)
            page.currentUser = row(*board->currentUser);
        co_return page;
    });
    MineDataCoordinator::setRankChangeSource([]() -> std::optional<int> {
        const std::optional<RankChange> change = LeaderboardService::instance().rankChange();
        // No value means that no change is known; a rank that stayed the same can still be
        // reported as 0.
        if (!change)
            return std::nullopt;
        return int(change->change);
    });
}

void AppStartup::_installWordCards()
{
    DeclensionWidget::Kit kit;
    kit.resultView = [](DeclensionWidget::SmartAnalysis smart, DeclensionWidget::RootAspect root,
                         std::function<void(const QString &)> onWordTap) -> QWidget * {
        return new MorphologyAnalysisWidget(std::move(smart), std::move(root), std::move(onWordTap));
    };
    kit.openLookup = [](const QString &word) { wordQueryBottomSheetManager().openWordQueryBottomSheet(word); };
    DeclensionWidget::setKit(std::move(kit));

    WordQueryBottomSheetManager::SheetKit sheet;
    sheet.build = [](const QString &word) -> QWidget * { return new WordQueryBottomSheet(word); };
    // Copied into the kit once, at installation.
    sheet.heightRatio = WordQueryBottomSheet::heightRatio;
    WordQueryBottomSheetManager::setSheetKit(std::move(sheet));
}

void AppStartup::_registerFeatureSteps()
{
    // The step is only stored here, under its name; the controller is created when the step runs.
    Global::setFeatureStep(QStringLiteral("StudySettingsController"), [] {
        fw::Container::instance().putOrFind<StudySettingsController>(
            [] { return std::make_unique<StudySettingsController>(); });
        // `_registerSessionHandoffs` makes this call too, so the registration has to tolerate
        // being repeated.
        StudySettingsController::registerSessionHandoffs();
    });
}

// Features whose controllers come and go with their pages hand their steps over once here; the
// steps act only while the controller is registered.
void AppStartup::_registerSessionHandoffs()
{
    VocabularyController::registerSessionHandoffs();
    StudySettingsController::registerSessionHandoffs();
    LeaderboardService::registerSessionHandoffs();
    // The other five classes register their steps themselves. This controller's deletion step is
    // entered directly, with its class as the template argument.
    SessionHandoffRegistry::instance().registerDeletion<LearningStatisticsController>(
        SessionHandoffRegistry::deleteLearningStatistics, true);
    LearningRecordController::registerSessionHandoffs();
    FavoriteWordsController::registerSessionHandoffs();
}
