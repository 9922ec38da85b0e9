/*
 * Runs the registration form: it checks the input, requests the mailed code, uploads an optional
 * avatar and creates the account. The form's state sits in the text controllers and observables,
 * which the coroutines read and update. Because the controller can be destroyed while a coroutine
 * waits, each one holds a QPointer to it and checks that before touching members again. A failed
 * avatar upload does not stop the registration; the account is then created without a picture.
 */
#include "modules/register/register_controller.h"

#include "base/api/login_api.h"
#include "base/http_utils.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "global/auth_service.h"
#include "global/user_manager.h"
#include "modules/register/avatar_image_step.h"
#include "utils/log_utils.h"
#include "utils/sensitive_words_validator.h"
#include "utils/toast_utils.h"
#include "widgets/account/account_email_rule.h"
#include "widgets/account/account_failure.h"
#include "widgets/account/account_navigation.h"

#include <QFileInfo>
#include <QPointer>
#include <QVariantMap>

#include <exception>
#include <stdexcept>

namespace {

const QString kRegisterControllerTag = QStringLiteral("RegisterController");
const QString kRegisterTag = QStringLiteral("Register");

// Formats a byte count for the log with two decimals: 1572864 becomes "1.50".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / double(AvatarImageStep::megabyte), 'f', 2);
}

// Maps empty text to no value, so that an optional request field is left unset instead of holding
// an empty string.
std::optional<QString> textOrNone(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

RegisterController::RegisterController(QObject *parent) : fw::Controller(parent)
{
}

void RegisterController::onClose()
{
    // The countdown is stopped before the base class closes the controller, so it does not go on
    // running for a closed screen.
    m_countdown.stop();
    fw::Controller::onClose();
}

// Anything but a map is ignored, and a key that is missing or null leaves its field as it was.
void RegisterController::applyRouteArguments(const QVariant &arguments)
{
    if (!arguments.canConvert<QVariantMap>())
        return;
    const QVariantMap map = arguments.toMap();
    const QVariant code = map.value(QStringLiteral("inviteCode"));
    if (code.isValid() && !code.isNull()) {
        invitationCodeController.setText(code.toString());
        // The invitation field is hidden by default, so it is opened to let the learner see the
        // code that was filled in.
        isInvitationCodeVisible.set(true);
        LogUtils::printLog(kRegisterControllerTag, QStringLiteral("接收到邀请码: ") + code.toString());
    }
    const QVariant date = map.value(QStringLiteral("inviteMakeUpDate"));
    if (date.isValid() && !date.isNull())
        inviteMakeUpDate.set(date.toString().trimmed());
    const QVariant challenge = map.value(QStringLiteral("inviteMakeUpChallengeId"));
    if (challenge.isValid() && !challenge.isNull())
        inviteMakeUpChallengeId.set(challenge.toString().trimmed());
}

QString RegisterController::countdownText() const
{
    return verificationCountdownText(countdown.value());
}

bool RegisterController::_isValidEmail(const QString &text)
{
    return AccountEmailRule::isValidEmail(text);
}

// Checks the fields in order and stops at the first problem, so one message is shown at a time.
// Nickname, email and code are judged trimmed, just as registerUser sends them; the password is
// taken as typed, so spaces in it count. The invitation code is optional and not checked.
bool RegisterController::_validateInputs()
{
    const QString nickname = nicknameController.text().trimmed();
    const QString email = emailController.text().trimmed();
    const QString password = passwordController.text();
    const QString confirmation = confirmPasswordController.text();
    const QString code = codeController.text().trimmed();
    // Returns false so that a failing check can show its message and leave in one statement.
    auto warn = [](const QString &text) {
        ToastUtils::showWarning(text);
        return false;
    };
    if (nickname.isEmpty())
        return warn(QStringLiteral("请输入昵称"));
    if (nickname.size() < 2)
        return warn(QStringLiteral("昵称至少需要2个字符"));
    const ValidationResult checked = SensitiveWordsValidator::validateNickname(nickname);
    // The validator's own message is preferred; the general text covers a missing or empty one.
    if (!checked.isValid)
        return warn(checked.message && !checked.message->isEmpty()
                ? *checked.message
                : QStringLiteral("昵称包含敏感词汇，请使用其他昵称"));
    if (email.isEmpty())
        return warn(QStringLiteral("请输入邮箱地址"));
    if (!_isValidEmail(email))
        return warn(QStringLiteral("请输入有效的邮箱地址"));
    if (password.isEmpty())
        return warn(QStringLiteral("请输入密码"));
    if (password.size() < 6)
        return warn(QStringLiteral("密码至少需要6位字符"));
    if (confirmation.isEmpty())
        return warn(QStringLiteral("请确认密码"));
    if (confirmation != password)
        return warn(QStringLiteral("两次输入的密码不一致"));
    if (code.isEmpty())
        return warn(QStringLiteral("请输入验证码"));
    if (!isAgreed.value()) {
        ToastUtils::showInfo(QStringLiteral("请先同意用户协议和隐私政策"));
        return false;
    }
    return true;
}

// Requests a verification code for the entered address. The countdown starts only after an
// accepted request, so after a failure the learner can try again at once.
QCoro::Task<> RegisterController::sendCode()
{
    const QString email = emailController.text().trimmed();
    if (email.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请输入邮箱地址"));
        co_return;
    }
    if (!_isValidEmail(email)) {
        ToastUtils::showWarning(QStringLiteral("请输入有效的邮箱地址"));
        co_return;
    }
    // This refuses both a running countdown and a request still under way, since canSendCode looks
    // at isSendingCode too.
    if (!canSendCode()) {
        ToastUtils::showWarning(QStringLiteral("请等待倒计时结束后再发送验证码"));
        co_return;
    }
    // Set before the first suspension, so a second tap during the request is turned away by
    // canSendCode.
    isSendingCode.set(true);
    QPointer<RegisterController> self(this);
    try {
        LoginApi api(HttpUtils::instance());
        const LoginApi::HintAnswer response = co_await api.sendCode(email);
        if (!self)
            co_return;
        const auto &envelope = response.data;
        // An answer without an envelope or code becomes -1, which matches no success code and ends
        // in one of the error branches.
        const double code = envelope && envelope->code ? *envelope->code : -1;
        // Both codes count as sent and start the 300 second wait.
        if (code == 2000 || code == 2007) {
            ToastUtils::showSuccess(QStringLiteral("验证码已发送，请检查邮箱"));
            m_countdown.start(countdownSeconds);
        } else if (const std::optional<QString> unanswered = AccountFailure::unanswered(response)) {
            ToastUtils::showError(*unanswered);
        } else {
            const QString message = envelope ? envelope->message.value_or(QString()) : QString();
            ToastUtils::showError(message.isEmpty() ? QStringLiteral("验证码发送失败，请稍后再试") : message);
        }
    } catch (...) {
        LogUtils::printLog(kRegisterControllerTag,
            QStringLiteral("发送验证码失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("sendCode"), LogLevel::error);
        ToastUtils::showError(QStringLiteral("验证码发送失败，请检查网络后重试"));
    }
    // The catch block can also lead here after the controller is gone, so the flag is reset
    // through the guarded pointer.
    if (self)
        self->isSendingCode.set(false);
}

// Picks the file to send, then uploads it. The shrunken copy is used when it is under 3 MB and
// smaller than the original; otherwise the original is sent if it is under 1.5 MB. Being static,
// it uses no controller state and can finish after the screen has closed. Its exceptions,
// including those from compress, reach registerUser, which logs them.
QCoro::Task<QString> RegisterController::_uploadAvatarForRegister(QString picked)
{
    const qint64 originSize = QFileInfo(picked).size();
    const std::optional<QString> copy = co_await AvatarImageStep::compress(picked);
    QString toSend;
    if (copy) {
        const qint64 copySize = QFileInfo(*copy).size();
        LogUtils::printLog(kRegisterTag,
            QStringLiteral("avatar compressed: ") + megabytes(copySize) + QStringLiteral("MB, origin: ")
                + megabytes(originSize) + QStringLiteral("MB"));
        if (copySize < 3 * AvatarImageStep::megabyte && copySize < originSize)
            toSend = *copy;
    }
    if (toSend.isEmpty()) {
        // Doubling keeps the 1.5 MB limit in whole numbers: 2 × 1572864 equals 3 × 1048576, so a
        // file of exactly that size is refused. Without a usable copy, a 2 MB picture throws and a
        // 1 MB one is sent unchanged.
        if (originSize * 2 >= 3 * AvatarImageStep::megabyte)
            throw std::runtime_error("文件太大了");
        toSend = picked;
    }
    const std::optional<QString> url = co_await AvatarImageStep::upload(toSend, picked);
    if (!url || url->isEmpty())
        throw std::runtime_error("头像上传失败：未获取到有效的 URL");
    co_return *url;
}

// Runs validation, avatar upload, account creation and sign-in strictly in that order. Each needs
// the one before it to have ended, as the avatar's URL is part of the request and the session
// token comes from its answer.
QCoro::Task<> RegisterController::registerUser()
{
    // The button stays tappable while loading; a second run would register twice.
    if (isLoading.value())
        co_return;
    if (!_validateInputs())
        co_return;
    // Set only after validation, so a rejected form leaves the button usable. Nothing suspends
    // between the check above and this line, so no second run can slip in between.
    isLoading.set(true);
    QPointer<RegisterController> self(this);

    std::optional<QString> avatar;
    if (const std::optional<QString> picked = selectedAvatarFile.value()) {
        std::exception_ptr uploadError;
        try {
            avatar = co_await _uploadAvatarForRegister(*picked);
        } catch (...) {
            // The error is kept and logged below; avatar stays empty and the registration
            // continues.
            uploadError = std::current_exception();
        }
        if (uploadError)
            LogUtils::printLog(kRegisterControllerTag,
                QStringLiteral("头像上传失败: ") + fw::describeException(uploadError), kRegisterTag, LogLevel::error);
        // The form fields read next belong to the controller, so it must still exist after the
        // upload.
        if (!self)
            co_return;
    }

    RegisterRequest request;
    request.avatar = avatar;
    request.code = codeController.text().trimmed();
    request.email = emailController.text().trimmed();
    request.inviteCode = invitationCodeController.text().trimmed();
    // The two make-up values are left unset when empty, while the invitation code above is passed
    // as text even if blank.
    request.inviteMakeUpChallengeId = textOrNone(inviteMakeUpChallengeId.value());
    request.inviteMakeUpDate = textOrNone(inviteMakeUpDate.value());
    request.nickname = nicknameController.text().trimmed();
    request.password = passwordController.text();

    // Records success so that the welcome and the change of screen happen outside the try block.
    // An exception from them is then not reported as a failed registration.
    bool registered = false;
    try {
        LoginApi api(HttpUtils::instance());
        const LoginApi::UserAnswer response = co_await api.registerUser(request);
        const auto &envelope = response.data;
        const std::optional<UserInfoBean> user = envelope ? envelope->data : std::nullopt;
        // Signing in needs a successful envelope, a user and a non-empty session token; an answer
        // lacking the user or token falls to the next branch.
        if (envelope && envelope->isOk() && user && user->sessionToken && !user->sessionToken->isEmpty()) {
            // The session is opened with the new token first, then the user's details are saved;
            // the home screen waits for both.
            AuthService::to().login(*user->sessionToken);
            co_await UserManager::instance().saveLoginUserInfo(user);
            registered = true;
        } else if (envelope && envelope->isOk()) {
            // An account without a session cannot be used: report it as the failure it is.
            LogUtils::printLog(
                kRegisterControllerTag, QStringLiteral("注册响应缺少用户信息或令牌"), kRegisterTag, LogLevel::warn);
            ToastUtils::showError(registerFailure);
        } else if (const std::optional<QString> unanswered = AccountFailure::unanswered(response)) {
            ToastUtils::showError(*unanswered);
        } else {
            const QString message = envelope ? envelope->message.value_or(QString()) : QString();
            ToastUtils::showError(message.isEmpty() ? registerFailure : message);
        }
    } catch (...) {
        LogUtils::printLog(kRegisterControllerTag,
            QStringLiteral("注册失败: ") + fw::describeException(std::current_exception()), kRegisterTag,
            LogLevel::error);
        ToastUtils::showError(registerFailure);
    }
    if (registered) {
        ToastUtils::showSuccess(QStringLiteral("欢迎加入Zorvik！"));
        AccountNavigation::enterHome();
    }
    // Entering the home screen may have closed this one, hence the check before the flag is
    // cleared.
    if (self)
        self->isLoading.set(false);
}

// Lets the learner choose a picture but only remembers its path; shrinking and uploading wait
// until registerUser. A cancelled or failed choice keeps the earlier picture.
QCoro::Task<> RegisterController::pickAvatarFromGallery()
{
    QPointer<RegisterController> self(this);
    std::optional<QString> picked;
    try {
        picked = co_await AvatarImageStep::pick();
    } catch (...) {
        LogUtils::printLog(kRegisterControllerTag,
            QStringLiteral("选择头像失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("pickAvatar"), LogLevel::error);
    }
    if (!self || !picked || picked->isEmpty())
        co_return;
    // Both observables hold the same path and must change together, as clearAvatar does:
    // registerUser reads selectedAvatarFile, not selectedAvatarPath.
    selectedAvatarFile.set(picked);
    selectedAvatarPath.set(*picked);
}

void RegisterController::clearAvatar()
{
    selectedAvatarFile.set(std::nullopt);
    selectedAvatarPath.set(QString());
}

void RegisterController::togglePasswordVisibility()
{
    isPasswordVisible.set(!isPasswordVisible.value());
}

void RegisterController::toggleConfirmPasswordVisibility()
{
    isConfirmPasswordVisible.set(!isConfirmPasswordVisible.value());
}

void RegisterController::toggleInvitationCodeVisibility()
{
    isInvitationCodeVisible.set(!isInvitationCodeVisible.value());
}

void RegisterController::toggleAgreement()
{
    isAgreed.set(!isAgreed.value());
}

void RegisterController::openUserAgreement()
{
    AccountNavigation::openUserAgreement();
}

void RegisterController::openPrivacyPolicy()
{
    AccountNavigation::openPrivacyPolicy();
}
