#pragma once

#include "widgets/account/code_countdown.h"

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "widgets/account/text_input_controller.h"

#include <QString>

#include <QCoroTask>

#include <optional>

/// Password retrieval: mails a code to the account's address, then sets a new password with it.
/// One loading flag serves both requests, so they never overlap. The user is not signed in here.
class ForgotPasswordController : public fw::Controller {
    Q_OBJECT
public:
    static constexpr int countdownSeconds = 120;
    /// A reset within this time of the previous one's start is refused.
    static constexpr qint64 submitGuardMs = 3000;
    static inline const QString networkFailure = QStringLiteral("网络或者服务器连接失败，请检查网络设置或稍后重试");

    explicit ForgotPasswordController(QObject *parent = nullptr);

    TextInputController emailController;
    TextInputController codeController;
    TextInputController newPasswordController;
    fw::Observable<bool> isLoading{ false };
    /// Set by the first code that was sent; reveals the rest of the form for good.
    fw::Observable<bool> isCodeSent{ false };
    fw::Observable<int> countdown{ 0 };

    void onClose() override;

    QString countdownText() const;
    bool canSendCode() const { return countdown.value() == 0; }
    bool isCountdownRunning() const { return m_countdown.isRunning(); }

    QCoro::Task<> sendCode();
    QCoro::Task<> submitModifyPassword();

private:
    bool _validateEmail();

    CodeCountdown m_countdown{ this, countdown };
    std::optional<qint64> _lastSubmitTime;
};
