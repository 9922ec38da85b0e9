#pragma once

#include <QWidget>

#include <functional>

class QBoxLayout;
class QPushButton;

/// What the personal centre shows instead of the user card while signed out: an add-person
/// tile, "登录以解锁完整体验" with a subtitle, and the buttons "一键登录" and "新用户注册". From 720
/// wide it is one row with the buttons stacked at the right; narrower the buttons run full width
/// under the texts.
class LoginCtaCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideMinWidth = 720;

    LoginCtaCard(std::function<void()> onLogin, std::function<void()> onRegister, QWidget *parent = nullptr);

    bool isWide() const { return m_wide; }
    QPushButton *loginButton() const { return m_login; }
    QPushButton *registerButton() const { return m_register; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _arrange(bool wide);
    void _restyle();

    bool m_wide = false;
    QWidget *m_icon = nullptr;
    QWidget *m_texts = nullptr;
    QPushButton *m_login = nullptr;
    QPushButton *m_register = nullptr;
};
