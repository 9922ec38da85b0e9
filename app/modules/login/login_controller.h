#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "widgets/account/text_input_controller.h"

#include <QString>

#include <QCoroTask>

/// State and logic of the two sign-in screens: checks the form, signs in with e-mail and
/// password, stores the session and goes home. The agreement tick is never stored.
class LoginController : public fw::Controller {
    Q_OBJECT
public:
    static inline const QString defaultFailure = QStringLiteral("邮箱或密码错误，请重试");

    explicit LoginController(QObject *parent = nullptr);

    TextInputController emailController;
    TextInputController passwordController;
    fw::Observable<bool> isPasswordVisible{false};
    fw::Observable<bool> isAgreed{false};
    /// True while a sign-in request runs; taps meanwhile are ignored.
    fw::Observable<bool> isLoading{false};

    /// Validates, signs in, stores the session and replaces the stack with "/home".
    QCoro::Task<> login();
    void togglePasswordVisibility();
    void toggleAgreement();
    void openUserAgreement();
    void openPrivacyPolicy();

    /// The decoded `then` of the "/login" route: opened above "/home" after signing in.
    void setThenRoute(const QString &route) { m_then = route; }
    QString thenRoute() const { return m_then; }

private:
    bool _validateInputs();
    static bool _isValidEmail(const QString &text);

    QString m_then;
};
