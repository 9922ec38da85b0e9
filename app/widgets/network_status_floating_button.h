#pragma once

#include "global/services/network_status_source.h"

#include <QWidget>

#include <QCoroTask>


/// The home page's red "网络" button, shown only while the network is unreachable: a 56 × 56
/// round tile with a crossed-out Wi-Fi sign, 16 from the right and 100 from the bottom of its
/// parent. A tap checks the network again; once it is back the button disappears.
///
/// `source` must outlive the button (it is an app-wide service).
class NetworkStatusFloatingButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileSide = 56;
    static constexpr int rightInset = 16;
    static constexpr int bottomInset = 100;

    explicit NetworkStatusFloatingButton(NetworkStatusSource *source, QWidget *parent = nullptr);
    /// Follows the app's NetworkMonitorService.
    explicit NetworkStatusFloatingButton(QWidget *parent = nullptr);

    /// Whether the red tile is on show (the network is unreachable).
    bool isShowingTile() const { return m_offline; }
    bool isChecking() const { return m_checking; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void rebuild(bool connected);
    void place();
    QCoro::Task<> check();

    NetworkStatusSource *m_source;
    bool m_offline = false;
    bool m_checking = false;
    bool m_pressed = false;
    QWidget *m_watchedParent = nullptr;
};
