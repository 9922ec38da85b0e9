#pragma once

#include <QWidget>

#include <QCoroTask>

#include <functional>

/// The personal centre's sign-out bar: full width, 56 high, red-tinted with a sign-out icon and
/// "退出登录". A tap asks "确认退出" first; only a confirmation runs `onLogout`.
class LogoutButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 56;

    explicit LogoutButton(std::function<void()> onLogout, QWidget *parent = nullptr);

    /// The confirmation; completes when the dialog closes.
    QCoro::Task<> _showLogoutDialog();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onLogout;
};
