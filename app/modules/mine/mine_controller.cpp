#include "modules/mine/mine_controller.h"

#include "config/contact_settings.h"
#include "config/routes.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/auth_service.h"
#include "global/services/home_tabs.h"
#include "global/user_manager.h"
#include "modules/mine/services/user_profile_service.h"
#include "modules/webview/web_view_page.h"
#include "utils/log_utils.h"
#include "utils/page_animation_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>

namespace {

const QString kMineControllerTag = QStringLiteral("MineController");

void mineLog(const QString &message, const QString &where = {})
{
    LogUtils::printLog(kMineControllerTag, message, where);
}

void mineError(const QString &where, std::exception_ptr error)
{
    LogUtils::printErrorStack(where + QStringLiteral(": ") + fw::describeException(error), where);
}

QString mineStoredUserId()
{
    return UserManager::instance().userInfo.value().userId.value_or(QString());
}

std::function<void()> &mineWordbookOpener()
{
    static std::function<void()> open;
    return open;
}

} // namespace

const QStringList MineController::availableFeatureIds = { QStringLiteral("study_record"),
    QStringLiteral("study_settings"), QStringLiteral("favorite_words"), QStringLiteral("my_wordbook"),
    QStringLiteral("customer_service"), QStringLiteral("about_us"), QStringLiteral("help_center") };

void MineController::setMyWordbookOpener(std::function<void()> open)
{
    mineWordbookOpener() = std::move(open);
}

MineController::MineController(QObject *parent) : BaseController(parent)
{
}

bool MineController::isSignedIn() const
{
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    return auth && auth->isLoggedInValue();
}

void MineController::onInit()
{
    BaseController::onInit();
    if (_initialized) {
        mineLog(QStringLiteral("警告：MineController 重复初始化，已跳过"), QStringLiteral("onInit"));
        return;
    }
    _initialized = true;
    _setupLoginStateListener();
    _setupUserInfoListener();
}

void MineController::onReady()
{
    BaseController::onReady();
    fw::fireAndForget(_loadInitialDataSafe(), QStringLiteral("MineController._loadInitialDataSafe"));
}

void MineController::_setupLoginStateListener()
{
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    if (!auth) {
        mineLog(QStringLiteral("AuthService 未注册，跳过登录状态监听"), QStringLiteral("_setupLoginStateListener"));
        return;
    }
    workers.push_back(fw::ever(auth->isLoggedIn, this, [this](const bool &signedIn) {
        fw::fireAndForget(_onLoginStateChanged(signedIn), QStringLiteral("MineController.loginState"));
    }));
}

QCoro::Task<> MineController::_onLoginStateChanged(bool signedIn)
{
    QPointer<MineController> self(this);
    if (!signedIn) {
        _clearUserData();
        _lastUserId.reset();
        const LoadOptions tilesOnly{ .loadProfile = false, .loadFeatureServices = true, .silent = false };
        co_await _loadDataSafe(tilesOnly);
        co_return;
    }
    co_await fw::Clock::instance().sleep(loginLoadDelayMs);
    if (!self)
        co_return;
    const QString id = mineStoredUserId();
    if (!id.isEmpty())
        _lastUserId = id;
    const LoadOptions everything{};
    co_await _loadDataSafe(everything);
}

void MineController::_setupUserInfoListener()
{
    workers.push_back(fw::ever(UserManager::instance().userInfo, this, [this](const UserInfoBean &user) {
        const QString id = user.userId.value_or(QString());
        if (id.isEmpty()) {
            _lastUserId.reset();
            return;
        }
        if (!isSignedIn() || _lastUserId == id)
            return;
        mineLog(QStringLiteral("用户信息变化: %1 (%2)").arg(user.nickname.value_or(QString()), id),
            QStringLiteral("_setupUserInfoListener"));
        _lastUserId = id;
        fw::fireAndForget(_loadDataSafe(LoadOptions{}), QStringLiteral("MineController.userInfo"));
    }));
}

QCoro::Task<> MineController::_loadInitialDataSafe()
{
    if (_loadInProgress) {
        mineLog(QStringLiteral("初始数据加载中，跳过（由监听器触发）"), QStringLiteral("_loadInitialDataSafe"));
        co_return;
    }
    QPointer<MineController> self(this);
    _loadInProgress = true;
    if (isSignedIn() && !mineStoredUserId().isEmpty())
        _lastUserId = mineStoredUserId();
    const LoadOptions quietly{ .loadProfile = true, .loadFeatureServices = true, .silent = true };
    co_await _loadData(quietly);
    if (!self)
        co_return;
    _loadInProgress = false;
    mineLog(QStringLiteral("初始数据加载完成"), QStringLiteral("_loadInitialDataSafe"));
}

QCoro::Task<> MineController::_loadDataSafe(LoadOptions options)
{
    if (_loadInProgress) {
        mineLog(QStringLiteral("数据正在加载中，跳过重复请求"), QStringLiteral("_loadDataSafe"));
        co_return;
    }
    QPointer<MineController> self(this);
    _loadInProgress = true;
    co_await _loadData(options);
    if (self)
        _loadInProgress = false;
}

QCoro::Task<> MineController::refreshData()
{
    mineLog(QStringLiteral("开始下拉刷新"), QStringLiteral("refreshData"));
    bool failed = false;
    try {
        const LoadOptions everything{};
        co_await _loadData(everything);
        mineLog(QStringLiteral("下拉刷新完成"), QStringLiteral("refreshData"));
    } catch (...) {
        mineError(QStringLiteral("MineController.refreshData"), std::current_exception());
        failed = true;
    }
    if (failed)
        ToastUtils::showError(QStringLiteral("刷新失败，请稍后重试"));
}

QCoro::Task<> MineController::_loadData(LoadOptions options)
{
    QPointer<MineController> self(this);
    std::optional<QString> failure;
    try {
        UserProfileService &profiles = UserProfileService::instance();
        const bool signedIn = isSignedIn();
        if (signedIn && options.loadProfile && mineStoredUserId().isEmpty()) {
            failure = QStringLiteral("用户信息为空");
        } else {
            std::optional<UserProfile> profile;
            if (signedIn && options.loadProfile)
                profile = co_await profiles.getUserProfile(false);
            if (!self)
                co_return;
            if (profile) {
                _lastUserId = mineStoredUserId();
                userProfile.set(profile);
            }
            if (options.loadFeatureServices) {
                QList<FeatureService> tiles;
                for (const FeatureService &tile : profiles.getFeatureServices())
                    if (availableFeatureIds.contains(tile.id))
                        tiles << tile;
                featureServices.set(tiles);
            }
            mineLog(QStringLiteral("数据加载完成"), QStringLiteral("_loadData"));
        }
    } catch (...) {
        mineError(QStringLiteral("MineController._loadData"), std::current_exception());
        failure = QStringLiteral("加载异常");
    }
    if (!failure)
        co_return;
    mineLog(QStringLiteral("数据加载失败: ") + *failure, QStringLiteral("_loadData"));
    if (!options.silent)
        ToastUtils::showError(QStringLiteral("加载数据失败，请稍后重试"));
}

void MineController::_clearUserData()
{
    userProfile.set(std::nullopt);
    _lastUserId.reset();
    _loadInProgress = false;
    mineLog(QStringLiteral("用户数据已清理（保留功能服务）"), QStringLiteral("_clearUserData"));
}

void MineController::_open(const QString &route, const QString &where)
{
    fw::fireAndForget(fw::Navigator::instance().toNamed(route), QStringLiteral("MineController.") + where);
}

void MineController::handleFeatureServiceTap(const QString &id)
{
    if (id == QStringLiteral("study_record")) {
        _open(Routes::learningRecord, id);
    } else if (id == QStringLiteral("study_settings")) {
        recordCurrentTabState();
        _open(Routes::studySettings, id);
    } else if (id == QStringLiteral("favorite_words")) {
        _open(Routes::favorites, id);
    } else if (id == QStringLiteral("my_audio")) {
        _open(Routes::myAudio, id);
    } else if (id == QStringLiteral("invite_friends")) {
        _open(Routes::invite, id);
    } else if (id == QStringLiteral("customer_service")) {
        mineLog(QStringLiteral("点击了联系客服按钮"), QStringLiteral("handleFeatureServiceTap"));
        _openCustomerService();
    } else if (id == QStringLiteral("about_us")) {
        _open(Routes::about, id);
    } else if (id == QStringLiteral("help_center")) {
        _open(Routes::help, id);
    } else if (id == QStringLiteral("my_wordbook") && mineWordbookOpener()) {
        mineWordbookOpener()();
    } else {
        // The word-book shelf and the agent programme come with their own features.
        ToastUtils::showInfo(QStringLiteral("功能开发中"));
    }
}

void MineController::onServiceTap(const QString &id)
{
    // Study settings are kept per device for a guest, so they need no account.
    if (isSignedIn() || id == QStringLiteral("study_settings"))
        handleFeatureServiceTap(id);
    else
        openLogin();
}

void MineController::_openCustomerService()
{
    fw::fireAndForget(PageAnimationUtils::navigateWithSlide(
                          new WebViewPage(ContactSettings::customerServiceUrl(), QStringLiteral("联系客服"))),
        QStringLiteral("MineController._openCustomerService"));
}

void MineController::recordCurrentTabState()
{
    if (!HomeTabs::setTab(tabIndex))
        mineLog(QStringLiteral("HomeController 未注册，无法记录当前 Tab"), QStringLiteral("recordCurrentTabState"));
}

void MineController::openLogin()
{
    _open(Routes::login, QStringLiteral("openLogin"));
}

void MineController::openRegister()
{
    _open(Routes::registerPage, QStringLiteral("openRegister"));
}

void MineController::openSettings()
{
    _open(Routes::settings, QStringLiteral("openSettings"));
}

QCoro::Task<> MineController::openProfileEditor()
{
    QPointer<MineController> self(this);
    const QVariant result = co_await fw::Navigator::instance().toNamed(Routes::profileEdit);
    if (!self || !result.isValid() || result.isNull())
        co_return;
    co_await refreshData();
}

QCoro::Task<> MineController::signOut()
{
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    if (!auth)
        co_return;
    co_await auth->signOut();
    ToastUtils::showSuccess(QStringLiteral("您已退出登录"));
}
