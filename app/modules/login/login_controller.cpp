/*
 * Checks the sign-in form, sends the credentials and, on success, hands the token to the auth
 * service, saves the user record and opens the home screen. While a request runs, isLoading blocks
 * a second one. What is needed after the awaits is copied beforehand, because the controller may
 * be destroyed in the meantime. Failures of the request are gathered into one message that is
 * shown after the try block.
 */
#include "modules/login/login_controller.h"

#include "base/api/login_api.h"
#include "base/http_utils.h"
#include "framework/async.h"
#include "global/auth_service.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/account/account_email_rule.h"
#include "widgets/account/account_failure.h"
#include "widgets/account/account_navigation.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace {
const QString kLoginControllerTag = QStringLiteral("LoginController");
} // namespace

LoginController::LoginController(QObject *parent) : fw::Controller(parent)
{
}

bool LoginController::_isValidEmail(const QString &text)
{
    return AccountEmailRule::isValidEmail(text);
}

bool LoginController::_validateInputs()
{
    // The checks run in order and stop at the first failure, so an attempt shows one toast at
    // most. The address is judged without surrounding blanks, while the password is taken as
    // typed: six spaces pass the length test.
    const QString email = emailController.text().trimmed();
    const QString password = passwordController.text();
    if (email.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请输入邮箱地址"));
        return false;
    }
    if (!_isValidEmail(email)) {
        ToastUtils::showWarning(QStringLiteral("请输入有效的邮箱地址"));
        return false;
    }
    if (password.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请输入密码"));
        return false;
    }
    if (password.size() < 6) {
        ToastUtils::showWarning(QStringLiteral("密码至少需要6位字符"));
        return false;
    }
    if (!isAgreed.value()) {
        ToastUtils::showInfo(QStringLiteral("请先同意用户协议和隐私政策"));
        return false;
    }
    return true;
}

QCoro::Task<> LoginController::login()
{
    // A second tap while the first request runs would sign in twice.
    if (isLoading.value())
        co_return;
    if (!_validateInputs())
        co_return;
    // No co_await stands between the guard at the top and this line, so a later tap finds the flag
    // already set.
    isLoading.set(true);
    // After a co_await the controller may be gone, so the code below uses these copies and reaches
    // instance members only through `self`.
    QPointer<LoginController> self(this);
    const QString email = emailController.text().trimmed();
    const QString password = passwordController.text();
    const QString then = m_then;
    std::optional<QString> failure;
    bool signedIn = false;
    try {
        LoginApi api(HttpUtils::instance());
        const LoginApi::UserAnswer response = co_await api.login(LoginType::email, email, password);
        const auto &envelope = response.data;
        const std::optional<UserInfoBean> user = envelope ? envelope->data : std::nullopt;
        if (envelope && envelope->isOk() && user && user->sessionToken && !user->sessionToken->isEmpty()) {
            AuthService::to().login(*user->sessionToken);
            co_await UserManager::instance().saveLoginUserInfo(user);
            signedIn = true;
        } else if (envelope && envelope->isOk()) {
            // Accepted without a user or a token: signing in with an empty session would only be
            // undone by the first authenticated request.
            LogUtils::printLog(kLoginControllerTag, QStringLiteral("登录响应缺少用户信息或令牌"),
                QStringLiteral("login"), LogLevel::warn);
            failure = defaultFailure;
        } else if (const std::optional<QString> unanswered = AccountFailure::unanswered(response)) {
            failure = unanswered;
        } else {
            // Reached when the answer is missing or not ok and `unanswered` gave no text. The
            // server's own message is preferred; a missing or empty one falls back to the default.
            const QString message = envelope ? envelope->message.value_or(QString()) : QString();
            failure = message.isEmpty() ? defaultFailure : message;
        }
    } catch (...) {
        LogUtils::printLog(kLoginControllerTag,
            QStringLiteral("登录失败: ") + fw::describeException(std::current_exception()), QStringLiteral("login"),
            LogLevel::error);
        failure = defaultFailure;
    }
    if (failure)
        ToastUtils::showError(*failure);
    if (signedIn) {
        // Focus is dropped while the field still exists, before the screens are replaced.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        AccountNavigation::enterHome(then);
    }
    // Replacing the stack may already have destroyed the controller, hence the check before the
    // flag is cleared.
    if (self)
        self->isLoading.set(false);
}

void LoginController::togglePasswordVisibility()
{
    isPasswordVisible.set(!isPasswordVisible.value());
}

void LoginController::toggleAgreement()
{
    isAgreed.set(!isAgreed.value());
}

void LoginController::openUserAgreement()
{
    AccountNavigation::openUserAgreement();
}

void LoginController::openPrivacyPolicy()
{
    AccountNavigation::openPrivacyPolicy();
}
