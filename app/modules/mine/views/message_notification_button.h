#pragma once

#include <QWidget>

#include <functional>

/// The app bar's bell: a 44 × 44 round button, tinted with the primary colour while messages are
/// unread, with a red count badge at its top right ("99+" from 100).
class MessageNotificationButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 44;

    MessageNotificationButton(int unreadCount, std::function<void()> onTap, QWidget *parent = nullptr);

    int unreadCount() const { return m_unread; }
    void setUnreadCount(int count);

    /// "站内信" below 1, else "您有<n>条未读消息".
    static QString tooltipFor(int count);
    /// Empty (no badge) below 1, "99+" from 100, else the count.
    static QString badgeText(int count);

    QSize sizeHint() const override { return { side, side }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_unread = 0;
    std::function<void()> m_onTap;
};
