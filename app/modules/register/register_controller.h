#pragma once

#include "widgets/account/code_countdown.h"

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "widgets/account/text_input_controller.h"

#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <optional>

/// State and logic of the registration screen: the form, the mailed code with its countdown, an
/// optional avatar and inviter's code; a successful registration signs the learner in and goes
/// home. Invitation links open the screen with "inviteCode", "inviteMakeUpDate" and
/// "inviteMakeUpChallengeId".
class RegisterController : public fw::Controller {
    Q_OBJECT
public:
    static constexpr int countdownSeconds = 300;
    static inline const QString registerFailure = QStringLiteral("注册失败，请重试");

    explicit RegisterController(QObject *parent = nullptr);

    TextInputController nicknameController;
    TextInputController emailController;
    TextInputController passwordController;
    TextInputController confirmPasswordController;
    TextInputController codeController;
    TextInputController invitationCodeController;
    fw::Observable<QString> inviteMakeUpDate;
    fw::Observable<QString> inviteMakeUpChallengeId;
    fw::Observable<bool> isPasswordVisible{false};
    fw::Observable<bool> isConfirmPasswordVisible{false};
    fw::Observable<bool> isInvitationCodeVisible{false};
    fw::Observable<bool> isAgreed{false};
    /// True while a registration runs; taps meanwhile are ignored.
    fw::Observable<bool> isLoading{false};
    fw::Observable<bool> isSendingCode{false};
    fw::Observable<int> countdown{0};
    /// The picture chosen as avatar (its path), none when none is chosen.
    fw::Observable<std::optional<QString>> selectedAvatarFile;
    fw::Observable<QString> selectedAvatarPath;

    void onClose() override;

    /// Takes over the invitation arguments of the route that opened the screen (a map).
    void applyRouteArguments(const QVariant &arguments);

    QString countdownText() const;
    bool canSendCode() const { return countdown.value() == 0 && !isSendingCode.value(); }
    bool isCountdownRunning() const { return m_countdown.isRunning(); }

    QCoro::Task<> sendCode();
    /// Validates, uploads the avatar if one is chosen, registers and signs in.
    QCoro::Task<> registerUser();
    QCoro::Task<> pickAvatarFromGallery();
    void clearAvatar();

    void togglePasswordVisibility();
    void toggleConfirmPasswordVisibility();
    void toggleInvitationCodeVisibility();
    void toggleAgreement();
    void openUserAgreement();
    void openPrivacyPolicy();

private:
    bool _validateInputs();
    static bool _isValidEmail(const QString &text);
    /// The uploaded avatar's URL; throws with the reason when there is none.
    static QCoro::Task<QString> _uploadAvatarForRegister(QString picked);

    CodeCountdown m_countdown{this, countdown};
};
