#pragma once

#include "widgets/account/code_countdown.h"

#include "base/base_controller.h"
#include "framework/observable.h"
#include "widgets/account/text_input_controller.h"

#include <QString>

#include <QCoroTask>

/// State and logic of "/change-email": mails a code to the new address, then moves the account to
/// it with that code (and the current password, unless the account is bound to WeChat or Apple).
/// The stored user record changes only after the server accepted the change, and only its e-mail.
class ChangeEmailController : public BaseController {
    Q_OBJECT
public:
    static constexpr int countdownSeconds = 60;

    explicit ChangeEmailController(QObject *parent = nullptr);

    TextInputController newEmailController;
    TextInputController codeController;
    TextInputController passwordController;
    TextInputController newPasswordController;
    fw::Observable<bool> isPasswordVisible{false};
    fw::Observable<bool> isNewPasswordVisible{false};
    fw::Observable<bool> isSending{false};
    fw::Observable<bool> isSubmitting{false};
    fw::Observable<int> countdown{0};
    fw::Observable<QString> currentEmail;
    fw::Observable<bool> isThirdPartyLogin{false};

    void onInit() override;
    void onClose() override;

    QCoro::Task<> sendVerificationCode();
    /// Success closes the route with the result true.
    QCoro::Task<> submitChangeEmail();
    void togglePasswordVisibility();
    void toggleNewPasswordVisibility();

    /// This page's own address pattern and the sign-in rule together: nobody moves to an address
    /// they could not sign in with.
    static bool _isValidEmail(const QString &text);

private:
    void _loadCurrentEmail();

    CodeCountdown m_countdown{this, countdown};
};
