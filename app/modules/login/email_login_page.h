#pragma once

#include <QPointer>
#include <QWidget>

class AuthTopBar;
class LoginCard;
class LoginController;

/// The e-mail sign-in form as a screen of its own, pushed from the narrow LoginPage. The card is
/// at most 500 wide on a desktop-class window, 450 on a tablet-class one, full width below.
class EmailLoginPage : public QWidget {
    Q_OBJECT
public:
    explicit EmailLoginPage(QWidget *parent = nullptr);
    LoginCard *card() const { return m_card; }
    AuthTopBar *topBar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<LoginController> m_controller;
    AuthTopBar *m_bar = nullptr;
    LoginCard *m_card = nullptr;
};
