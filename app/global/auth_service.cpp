/*
 * Keeps the signed-in flag and moves the per-user state along with it. login sets the flag and
 * token, then starts a vocabulary refresh in the background and a delayed reload of the study
 * settings. signOut clears the flag, notes the leaving user's id, starts UserManager's own
 * sign-out and runs the clearing steps. Other features are reached through SessionHandoffRegistry,
 * and the helper steps catch and log their own errors, so a failed one does not undo the sign-in
 * or sign-out. m_session ties the delayed reload to the sign-in that armed it.
 */
#include "global/auth_service.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/session_handoffs.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"

#include <QPointer>

#include <exception>

namespace {
const QString kTag = QStringLiteral("AuthService");

// Each step logs under its own secondary tag so the logger's per-key throttle keeps every line.
void log(const QString &message, const char *step)
{
    LogUtils::printLog(kTag, message, QString::fromLatin1(step));
}

QString errorText(std::exception_ptr error)
{
    return fw::describeException(error);
}

SessionHandoffRegistry &handoffs()
{
    return SessionHandoffRegistry::instance();
}
} // namespace

AuthService::AuthService(QObject *parent) : QObject(parent) {}

AuthService &AuthService::to()
{
    return fw::Container::instance().find<AuthService>();
}

void AuthService::onInit()
{
    _initializeLoginStateSync();
}

// The flag follows from whether the stored token is empty: with a token present and the flag still
// false, the log shows false -> true. If reading the token throws, the user counts as signed out.
void AuthService::_initializeLoginStateSync()
{
    try {
        const QString token = UserManager::instance().getSessionToken();
        const bool before = isLoggedIn.value();
        const bool after = !token.isEmpty();
        isLoggedIn.set(after);
        auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
        log(QStringLiteral("登录状态初始化: token=") + (after ? QStringLiteral("存在") : QStringLiteral("不存在")) +
            QStringLiteral(", 状态变化: ") + flag(before) + QStringLiteral(" -> ") + flag(after), "_initializeLoginStateSync");
    } catch (...) {
        log(QStringLiteral("初始化登录状态失败: ") + errorText(std::current_exception()), "_initializeLoginStateSync");
        isLoggedIn.set(false);
    }
}

void AuthService::login(QString sessionToken)
{
    // Raised before anything else, so a settings reload still pending from an earlier sign-in no
    // longer matches.
    ++m_session;
    isLoggedIn.set(true);
    UserManager::instance().setSessionToken(sessionToken);
    _refreshStatesAfterLogin();
}

namespace {
// Takes its arguments by value, so the task and the guarded pointer live in this coroutine's own
// frame. The service may be destroyed during the await; the pointer is checked afterwards and
// nothing is logged then. Handler errors are already caught and logged inside the refresh itself.
QCoro::Task<> awaitVocabularyRefresh(QCoro::Task<> refresh, QPointer<AuthService> service)
{
    std::exception_ptr error;
    try {
        co_await refresh;
    } catch (...) {
        error = std::current_exception();
    }
    if (!service)
        co_return;
    if (error)
        log(QStringLiteral("关键状态刷新失败: ") + errorText(error), "_refreshVocabularyStateAsync.done");
    else
        log(QStringLiteral("关键状态刷新完成"), "_refreshVocabularyStateAsync.done");
}
} // namespace

void AuthService::_refreshStatesAfterLogin()
{
    try {
        log(QStringLiteral("用户登录成功，开始刷新相关状态"), "_refreshStatesAfterLogin");
        QCoro::Task<> refresh = _refreshVocabularyStateAsync();
        fw::fireAndForget(awaitVocabularyRefresh(std::move(refresh), QPointer<AuthService>(this)),
                          QStringLiteral("AuthService._refreshStatesAfterLogin"));
        // Captured by value for comparison later: a first sign-in makes it 1, a sign-out within
        // the 500 ms makes m_session 2, and the callback does nothing.
        const quint64 session = m_session;
        fw::Clock::instance().singleShot(studySettingsReloadDelayMs, this, [this, session] {
            // A sign-out (or another sign-in) in between owns the settings now.
            if (session == m_session && isLoggedIn.value())
                _refreshStudySettings();
        });
        log(QStringLiteral("用户登录后状态刷新已启动（后台执行）"), "_refreshStatesAfterLogin.started");
    } catch (...) {
        log(QStringLiteral("用户登录后状态刷新失败: ") + errorText(std::current_exception()), "_refreshStatesAfterLogin");
    }
}

// Without a registered handler this finishes silently. Errors are caught here, so a failing
// handler costs a log line and not the sign-in.
QCoro::Task<> AuthService::_refreshVocabularyStateAsync()
{
    std::exception_ptr error;
    try {
        if (std::optional<SessionHandoffRegistry::AsyncHandler> refresh
            = handoffs().asyncHandler(SessionHandoffRegistry::refreshVocabulary)) {
            // Taken before the await, because the service can be destroyed while the handler runs;
            // after that no member may be touched.
            QPointer<AuthService> self(this);
            QCoro::Task<bool> running = (*refresh)();
            const bool ran = co_await std::move(running);
            if (!self)
                co_return;
            if (ran)
                log(QStringLiteral("词书状态已刷新"), "_refreshVocabularyStateAsync");
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        log(QStringLiteral("刷新词书状态失败: ") + errorText(error), "_refreshVocabularyStateAsync");
}

void AuthService::_refreshStudySettings()
{
    try {
        // The log line depends on the result of run, so a false answer passes without a trace.
        if (handoffs().run(SessionHandoffRegistry::reloadStudySettings, UserManager::instance().getUserid()))
            log(QStringLiteral("学习设置已刷新"), "_refreshStudySettings");
    } catch (...) {
        log(QStringLiteral("刷新学习设置失败: ") + errorText(std::current_exception()), "_refreshStudySettings");
    }
}

QCoro::Task<> AuthService::signOut()
{
    // Nothing below suspends, so on one thread a second call meets this flag when something run
    // during the clearing calls signOut again.
    if (m_signingOut)
        co_return;
    m_signingOut = true;
    // Cancels a settings reload still waiting from the last sign-in, which would otherwise load
    // settings for a user who has left.
    ++m_session;
    try {
        isLoggedIn.set(false);
        // Per-user caches are keyed by the id of the user leaving, not the device identity after.
        const QString leavingUserId = UserManager::instance().getUserid();
        // Started but not awaited: the local clearing below does not wait for it to finish.
        fw::fireAndForget(UserManager::instance().signOut(), QStringLiteral("AuthService.signOut"));
        _clearVocabularyState();
        _clearOtherStates(leavingUserId);
        log(QStringLiteral("用户登出，所有状态已清理"), "signOut");
    } catch (...) {
        // Reached when, for example, reading the id throws; the clearing steps handle their own
        // errors. The flag is set again so that this path also ends signed out.
        isLoggedIn.set(false);
        LogUtils::printErrorStack(QStringLiteral("退出登录时发生错误: ") + errorText(std::current_exception()),
                                  QStringLiteral("AuthService.signOut"), QStringLiteral("AuthService.signOut"));
    }
    // Placed after the catch, so a failed sign-out does not block the next one.
    m_signingOut = false;
}

void AuthService::_clearVocabularyState()
{
    try {
        if (handoffs().run(SessionHandoffRegistry::resetVocabulary))
            log(QStringLiteral("词书状态已清理"), "_clearVocabularyState");
    } catch (...) {
        log(QStringLiteral("清理词书状态失败: ") + errorText(std::current_exception()), "_clearVocabularyState");
    }
}

// Needs the id read before UserManager's sign-out began. The two private calls catch their own
// errors, so this catch serves the settings handoff.
void AuthService::_clearOtherStates(const QString &userId)
{
    try {
        if (handoffs().run(SessionHandoffRegistry::deleteStudySettings, userId))
            log(QStringLiteral("学习设置控制器已清理"), "_clearOtherStates");
        _clearLeaderboardCache(userId);
        _clearUserRelatedControllers();
    } catch (...) {
        log(QStringLiteral("清理其他状态失败: ") + errorText(std::current_exception()), "_clearOtherStates");
    }
}

void AuthService::_clearLeaderboardCache(const QString &userId)
{
    try {
        // Not a "when registered" step: without the feature there is no cache to clear.
        handoffs().run(SessionHandoffRegistry::clearLeaderboardCache, userId);
        // Logged whatever run answered, unlike the lines that depend on its result.
        log(QStringLiteral("排行榜缓存已清理"), "_clearLeaderboardCache");
    } catch (...) {
        log(QStringLiteral("清理排行榜缓存失败: ") + errorText(std::current_exception()), "_clearLeaderboardCache");
    }
}

void AuthService::_clearUserRelatedControllers()
{
    // One try covers all three handoffs: the first to throw skips the rest, and the closing line
    // appears when none did.
    try {
        SessionHandoffRegistry &registry = handoffs();
        registry.run(SessionHandoffRegistry::deleteLearningRecord);
        registry.run(SessionHandoffRegistry::deleteFavoriteWords);
        registry.run(SessionHandoffRegistry::deleteLearningStatistics);
        log(QStringLiteral("用户相关控制器已清理"), "_clearUserRelatedControllers");
    } catch (...) {
        log(QStringLiteral("清理用户相关控制器失败: ") + errorText(std::current_exception()), "_clearUserRelatedControllers");
    }
}
