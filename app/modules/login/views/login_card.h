#pragma once

#include <QPointer>
#include <QWidget>

class AccountIconButton;
class AuthAgreementRow;
class AuthSubmitButton;
class EmailAutocompleteField;
class LoginController;
class QLabel;
class QLineEdit;

/// The e-mail sign-in card: welcome lines, the e-mail and password fields, the forgotten-password
/// link, the agreement row and the sign-in button, all on the shared LoginController.
class LoginCard : public QWidget {
    Q_OBJECT
public:
    LoginCard(LoginController *controller, const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    EmailAutocompleteField *emailField() const { return m_email; }
    QLineEdit *passwordInput() const { return m_password; }
    AccountIconButton *eyeButton() const { return m_eye; }
    QLabel *forgotLink() const { return m_forgot; }
    AuthAgreementRow *agreementRow() const { return m_agreement; }
    AuthSubmitButton *submitButton() const { return m_submit; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();

    QPointer<LoginController> m_controller;
    EmailAutocompleteField *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    AccountIconButton *m_eye = nullptr;
    QLabel *m_forgot = nullptr;
    AuthAgreementRow *m_agreement = nullptr;
    AuthSubmitButton *m_submit = nullptr;
};
