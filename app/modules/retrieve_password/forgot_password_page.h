#pragma once

#include <QPointer>
#include <QWidget>

class AuthSubmitButton;
class ForgotPasswordController;
class QLabel;
class QLineEdit;

/// The screen of "/retrievePw": the account's e-mail and a send button; once a code was sent,
/// the code, the new password and the reset button.
class ForgotPasswordPage : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPasswordPage(QWidget *parent = nullptr);

    QLineEdit *emailInput() const { return m_email; }
    QLineEdit *codeInput() const { return m_code; }
    QLineEdit *newPasswordInput() const { return m_password; }
    AuthSubmitButton *sendButton() const { return m_send; }
    AuthSubmitButton *resetButton() const { return m_reset; }
    QLabel *countdownNote() const { return m_note; }
    QWidget *resetSection() const { return m_resetSection; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();

    QPointer<ForgotPasswordController> m_controller;
    QWidget *m_card = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_password = nullptr;
    AuthSubmitButton *m_send = nullptr;
    AuthSubmitButton *m_reset = nullptr;
    QLabel *m_note = nullptr;
    QWidget *m_resetSection = nullptr;
};
