#pragma once

#include <QPointer>
#include <QWidget>

class AuthSubmitButton;
class ChangeEmailController;
class CustomLoading;
class QLabel;
class QLineEdit;

/// The screen of "/change-email": the current address, the form for the new one (code, current
/// password unless the account is bound to WeChat or Apple, optional new password) and a tip. At
/// most 600 logical pixels wide on a desktop-size window.
class ChangeEmailPage : public QWidget {
    Q_OBJECT
public:
    explicit ChangeEmailPage(QWidget *parent = nullptr);

    AuthSubmitButton *codeButton() const { return m_codeButton; }
    AuthSubmitButton *submitButton() const { return m_submit; }
    QLineEdit *currentPasswordInput() const { return m_password; }
    QLabel *tipLabel() const { return m_tip; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();

    QPointer<ChangeEmailController> m_controller;
    QWidget *m_column = nullptr;
    AuthSubmitButton *m_codeButton = nullptr;
    AuthSubmitButton *m_submit = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_newPassword = nullptr;
    QLabel *m_tip = nullptr;
    CustomLoading *m_overlay = nullptr;
};
