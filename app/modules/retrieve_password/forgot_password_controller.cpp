/*
 * Runs the two requests of password retrieval and turns their replies into toasts and observable
 * state. sendCode checks the address, requests a code and starts the countdown;
 * submitModifyPassword checks the whole form, sends code, address and new password together, and
 * leaves the page on success. Both take isLoading before their first co_await and give it back
 * after the try block, so success, refusal and exception share one exit. After each co_await the
 * controller may be gone, which is why both hold a QPointer to it and test that before touching a
 * member.
 */
#include "modules/retrieve_password/forgot_password_controller.h"

#include "base/api/login_api.h"
#include "base/failure_text.h"
#include "base/http_utils.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/account/account_email_rule.h"
#include "widgets/account/account_failure.h"
#include "widgets/account/account_navigation.h"

#include <QPointer>

#include <exception>

namespace {

const QString kForgotPasswordControllerTag = QStringLiteral("ForgotPasswordController");

// An empty message counts as none, so a toast never comes out blank as long as the fallback has
// text.
QString forgotPasswordControllerMessageOr(const std::optional<QString> &message, const QString &fallback)
{
    return message && !message->isEmpty() ? *message : fallback;
}

// Picks the toast for a refused send. Codes 2006 and 5000 have fixed texts; 2007 and unlisted
// codes prefer the server's own message.
QString sendCodeFailure(const LoginApi::HintAnswer &response)
{
    // This goes first: a value here is already the final text, and the envelope is not looked at.
    if (const std::optional<QString> unanswered = AccountFailure::unanswered(response))
        return *unanswered;
    const auto &envelope = response.data;
    const std::optional<QString> message = envelope ? envelope->message : std::nullopt;
    // -1 stands for a missing envelope or code. It matches no case below, so such a reply ends at
    // the general text.
    const double code = envelope && envelope->code ? *envelope->code : -1;
    if (code == 2006)
        return QStringLiteral("邮箱格式错误");
    if (code == 2007)
        return forgotPasswordControllerMessageOr(message, QStringLiteral("验证码已发送，请稍后再试"));
    if (code == 5000)
        return QStringLiteral("服务器内部错误");
    return forgotPasswordControllerMessageOr(message, QStringLiteral("发送失败，请稍后重试"));
}

// Same order as sendCodeFailure, but 2006 shows the server's message here when there is one, and
// the last resort is built from the HTTP status.
QString resetFailure(const LoginApi::HintAnswer &response)
{
    if (const std::optional<QString> unanswered = AccountFailure::unanswered(response))
        return *unanswered;
    const auto &envelope = response.data;
    const std::optional<QString> message = envelope ? envelope->message : std::nullopt;
    const double code = envelope && envelope->code ? *envelope->code : -1;
    if (code == 6003)
        return QStringLiteral("验证码无效，请检查后重试");
    if (code == 6004)
        return QStringLiteral("验证码已过期，请重新获取");
    if (code == 2006)
        return forgotPasswordControllerMessageOr(message, QStringLiteral("参数错误，请检查后重试"));
    if (code == 5000)
        return QStringLiteral("服务器内部错误");
    // An error toast must say something even when the client has no status text either.
    // The status line stays in the log: the learner reads the app's reason for the status.
    return forgotPasswordControllerMessageOr(
        message, FailureText::forStatus(response.statusCode, response.statusMessage));
}

} // namespace

ForgotPasswordController::ForgotPasswordController(QObject *parent) : fw::Controller(parent)
{
}

void ForgotPasswordController::onClose()
{
    // The countdown writes into a member observable, so it is stopped before the base class closes
    // the controller.
    m_countdown.stop();
    fw::Controller::onClose();
}

QString ForgotPasswordController::countdownText() const
{
    return verificationCountdownText(countdown.value());
}

// Shows its own warning, so callers just return on false. It judges the trimmed text without
// writing it back, and callers must trim again when they read the address.
bool ForgotPasswordController::_validateEmail()
{
    const QString email = emailController.text().trimmed();
    if (email.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请输入邮箱地址"));
        return false;
    }
    if (!AccountEmailRule::isValidEmail(email)) {
        ToastUtils::showWarning(QStringLiteral("请输入有效的邮箱地址"));
        return false;
    }
    return true;
}

QCoro::Task<> ForgotPasswordController::sendCode()
{
    // A tap during either request is dropped without a toast. The address is checked before the
    // countdown, so a bad address is reported even while the wait is running.
    if (isLoading.value())
        co_return;
    if (!_validateEmail())
        co_return;
    if (countdown.value() > 0) {
        ToastUtils::showWarning(QStringLiteral("请等待倒计时结束后再发送验证码"));
        co_return;
    }
    isLoading.set(true);
    QPointer<ForgotPasswordController> self(this);
    // Kept as a local copy: edits made in the field during the request do not change what was
    // sent.
    const QString email = emailController.text().trimmed();
    try {
        LoginApi api(HttpUtils::instance());
        const LoginApi::HintAnswer response = co_await api.sendCode(email);
        // Leaving here skips the toast as well as the state, since the page that asked is gone.
        if (!self)
            co_return;
        if (response.data && response.data->isOk()) {
            isCodeSent.set(true);
            // Only an accepted request starts the wait. After a refusal or an exception the
            // countdown stays at 0 and the user can try again at once.
            m_countdown.start(countdownSeconds);
            ToastUtils::showSuccess(QStringLiteral("验证码已发送到您的邮箱，请查收"));
        } else {
            ToastUtils::showError(sendCodeFailure(response));
        }
    } catch (...) {
        LogUtils::printLog(kForgotPasswordControllerTag,
            QStringLiteral("发送验证码失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("sendCode"), LogLevel::error);
        // networkFailure is static, so it can be read here even if the controller went away during
        // the request.
        ToastUtils::showError(networkFailure);
    }
    if (self)
        self->isLoading.set(false);
}

QCoro::Task<> ForgotPasswordController::submitModifyPassword()
{
    if (isLoading.value())
        co_return;
    const qint64 now = fw::Clock::instance().nowMs();
    // The gap is measured between starts. With one submit at 10000 ms, a tap at 12999 is refused
    // (2999 < 3000) and one at 13000 goes on.
    if (_lastSubmitTime && now - *_lastSubmitTime < submitGuardMs) {
        ToastUtils::showWarning(QStringLiteral("操作过于频繁，请稍后再试"));
        co_return;
    }
    if (!_validateEmail())
        co_return;
    const QString code = codeController.text().trimmed();
    if (code.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请输入邮箱验证码"));
        co_return;
    }
    // Unlike the code and the address, the password is not trimmed: spaces count towards the six
    // characters and are sent as typed.
    const QString password = newPasswordController.text();
    if (password.size() < 6) {
        ToastUtils::showWarning(QStringLiteral("新密码至少6位"));
        co_return;
    }
    isLoading.set(true);
    // Set only once all checks have passed, so a form refused for a missing code or short password
    // can be corrected and sent again immediately.
    _lastSubmitTime = now;
    QPointer<ForgotPasswordController> self(this);
    const QString email = emailController.text().trimmed();
    bool done = false;
    try {
        LoginApi api(HttpUtils::instance());
        const LoginApi::HintAnswer response = co_await api.modifyPassword(code, email, password);
        if (!self)
            co_return;
        const auto &envelope = response.data;
        // Both signs are needed: a reply whose success field is absent is treated as a failure
        // even if isOk() holds.
        if (envelope && envelope->success.value_or(false) && envelope->isOk()) {
            ToastUtils::showSuccess(QStringLiteral("验证码验证成功，密码已修改"));
            done = true;
        } else {
            ToastUtils::showError(resetFailure(response));
        }
    } catch (...) {
        LogUtils::printLog(kForgotPasswordControllerTag,
            QStringLiteral("重置密码失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("submitModifyPassword"), LogLevel::error);
        ToastUtils::showError(networkFailure);
    }
    if (!self)
        co_return;
    isLoading.set(false);
    // Navigation comes last, after the loading flag is cleared, so no member is used once the page
    // is being left. A failed reset stays on the form with its input kept.
    if (done)
        AccountNavigation::back();
}
