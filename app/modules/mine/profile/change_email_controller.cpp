/*
 * Mails a code to a new address and then asks the server to move the account there. onInit copies
 * the current address and the third-party binding out of the stored user. Both requests check the
 * text inputs, stop with a warning at the first broken rule, raise a busy flag, await the server
 * and lower the flag again. Server refusals and exceptions end in a toast and leave the page open.
 * The controller may be destroyed during a wait, so its members are touched afterwards only behind
 * a QPointer check.
 */
#include "modules/mine/profile/change_email_controller.h"

#include "base/api/login_api.h"
#include "base/http_utils.h"
#include "base/log_mask.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/navigator.h"
#include "global/user_manager.h"
#include "modules/mine/mine_api/mine_api.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/account/account_email_rule.h"

#include <QPointer>
#include <QRegularExpression>

#include <exception>

namespace {

const QString kChangeEmailControllerTag = QStringLiteral("ChangeEmailController");

// An empty server message counts as missing, so the user sees the fallback and not a blank toast.
QString messageOr(const std::optional<QString> &message, const QString &fallback)
{
    return message && !message->isEmpty() ? *message : fallback;
}

// Lets changeEmail receive a password field left blank as no value instead of as an empty
// password.
std::optional<QString> nonEmpty(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

ChangeEmailController::ChangeEmailController(QObject *parent) : BaseController(parent)
{
}

void ChangeEmailController::onInit()
{
    BaseController::onInit();
    _loadCurrentEmail();
}

void ChangeEmailController::onClose()
{
    // Stopped before the base class closes, so that no tick reaches a controller that is shutting
    // down.
    m_countdown.stop();
    BaseController::onClose();
}

void ChangeEmailController::_loadCurrentEmail()
{
    const UserInfoBean user = UserManager::instance().userInfo.value();
    currentEmail.set(user.email.value_or(QString()));
    // An id that is present but empty does not count as a binding; one filled id of the two is
    // enough.
    const bool thirdParty
        = (user.wxOpenid && !user.wxOpenid->isEmpty()) || (user.appleUid && !user.appleUid->isEmpty());
    isThirdPartyLogin.set(thirdParty);
    LogUtils::printLog(kChangeEmailControllerTag,
        QStringLiteral("当前邮箱: ") + maskSecret(currentEmail.value()) + QStringLiteral(", 是否第三方登录: ")
            + (thirdParty ? QStringLiteral("true") : QStringLiteral("false")));
}

bool ChangeEmailController::_isValidEmail(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$)"));
    return pattern.match(text).hasMatch() && AccountEmailRule::isValidEmail(text);
}

void ChangeEmailController::togglePasswordVisibility()
{
    isPasswordVisible.set(!isPasswordVisible.value());
}

void ChangeEmailController::toggleNewPasswordVisibility()
{
    isNewPasswordVisible.set(!isNewPasswordVisible.value());
}

QCoro::Task<> ChangeEmailController::sendVerificationCode()
{
    const QString email = newEmailController.text().trimmed();
    if (email.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请输入新邮箱地址"));
        co_return;
    }
    if (!_isValidEmail(email)) {
        ToastUtils::showWarning(QStringLiteral("请输入有效的邮箱地址"));
        co_return;
    }
    if (email.toLower() == currentEmail.value().toLower()) {
        ToastUtils::showWarning(QStringLiteral("新邮箱不能与当前邮箱相同"));
        co_return;
    }
    isSending.set(true);
    QPointer<ChangeEmailController> self(this);
    bool sent = false;
    try {
        LoginApi api(HttpUtils::instance());
        const LoginApi::HintAnswer response = co_await api.sendCode(email);
        const auto &envelope = response.data;
        // Two layers can fail: the transport answer, which may carry no envelope, and then the
        // envelope with its own verdict and message.
        if (!response.isOk() || !envelope)
            ToastUtils::showError(QStringLiteral("发送失败，请稍后重试"));
        else if (envelope->isOk()) {
            ToastUtils::showSuccess(QStringLiteral("验证码已发送到新邮箱"));
            sent = true;
        } else
            ToastUtils::showError(messageOr(envelope->message, QStringLiteral("发送失败，请稍后重试")));
    } catch (...) {
        LogUtils::printLog(kChangeEmailControllerTag,
            QStringLiteral("发送验证码失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("ChangeEmailController"), LogLevel::error);
        ToastUtils::showError(QStringLiteral("发送失败，请检查网络后重试"));
    }
    if (!self)
        co_return;
    // A failed send starts no countdown, so another code can be requested at once.
    if (sent)
        m_countdown.start(countdownSeconds);
    isSending.set(false);
}

QCoro::Task<> ChangeEmailController::submitChangeEmail()
{
    const QString email = newEmailController.text().trimmed();
    const QString code = codeController.text().trimmed();
    const QString password = passwordController.text().trimmed();
    const QString newPassword = newPasswordController.text().trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // The chain keeps only the first problem, in the order of the form, so one toast names one
    // field.
    std::optional<QString> warning;
    if (email.isEmpty())
        warning = QStringLiteral("请输入新邮箱地址");
    else if (!_isValidEmail(email))
        warning = QStringLiteral("请输入有效的邮箱地址");
    else if (code.isEmpty())
        warning = QStringLiteral("请输入验证码");
    else if (!digits.match(code).hasMatch())
        warning = QStringLiteral("验证码格式不正确");
    else if (!isThirdPartyLogin.value() && password.isEmpty())
        warning = QStringLiteral("请输入当前密码以验证身份");
    else if (!newPassword.isEmpty() && (newPassword.size() < 6 || newPassword.size() > 20))
        warning = QStringLiteral("新密码长度必须为6-20位");
    if (warning) {
        ToastUtils::showWarning(*warning);
        co_return;
    }
    isSubmitting.set(true);
    QPointer<ChangeEmailController> self(this);
    bool changed = false;
    try {
        MineApi api(HttpUtils::instance());
        const MineApi::HintAnswer response
            = co_await api.changeEmail(code, email, nonEmpty(newPassword), nonEmpty(password));
        const auto &envelope = response.data;
        // An answer without a code becomes -1, which matches no known code and so ends in the
        // general failure message.
        const double answerCode = envelope && envelope->code ? *envelope->code : -1;
        if (!response.isOk() || !envelope)
            ToastUtils::showError(QStringLiteral("修改失败，请稍后重试"));
        else if (answerCode == 2000) {
            ToastUtils::showSuccess(QStringLiteral("邮箱修改成功"));
            // Only the address is set in the changes, and they are laid over the user record as it
            // stands after the wait, not over a copy taken before it.
            UserInfoBean changes;
            changes.email = email;
            const UserInfoBean updated = UserManager::instance().userInfo.value().copyWith(changes);
            co_await UserManager::instance().saveLoginUserInfo(updated);
            changed = true;
        } else if (answerCode == 2006)
            ToastUtils::showError(messageOr(envelope->message, QStringLiteral("参数错误")));
        else if (answerCode == 6003)
            ToastUtils::showError(messageOr(envelope->message, QStringLiteral("验证码无效")));
        else if (answerCode == 6004)
            ToastUtils::showError(messageOr(envelope->message, QStringLiteral("验证码已过期")));
        else if (answerCode == 2003 || answerCode == 2004)
            ToastUtils::showError(messageOr(envelope->message, QStringLiteral("密码错误或未授权")));
        else
            ToastUtils::showError(messageOr(envelope->message, QStringLiteral("修改失败，请稍后重试")));
    } catch (...) {
        LogUtils::printLog(kChangeEmailControllerTag,
            QStringLiteral("修改邮箱失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("ChangeEmailController"), LogLevel::error);
        ToastUtils::showError(QStringLiteral("修改失败，请检查网络后重试"));
    }
    if (!self)
        co_return;
    isSubmitting.set(false);
    // Navigation comes last because closing the route can take this controller with it.
    if (changed)
        fw::Navigator::instance().back(true);
}
