#pragma once

#include "widgets/home_shell_metrics.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class HomeBottomBar;
#include "modules/home/home_controller.h"
class HomeSidebar;
class QStackedWidget;

/// The screen of "/home": the five tab pages in one stack (all kept alive, only the selected one
/// shown), a floating bottom bar while the window is under 800 wide and a sidebar from 800 on
/// (expanded with labels from 1200). Back input that reaches the home while it is the top route
/// goes to `HomeController::handleBackPress` instead of popping it.
class HomePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarMinWidth = HomeShellMetrics::sidebarMinWidth;
    static constexpr int expandedSidebarMinWidth = 1200;

    explicit HomePage(QWidget *parent = nullptr);
    ~HomePage() override;

    HomeController *controller() const { return m_controller; }
    HomeBottomBar *bottomBar() const { return m_bottomBar; }
    HomeSidebar *sidebar() const { return m_sidebar; }
    QStackedWidget *tabStack() const { return m_tabs; }
    QWidget *tabPage(int index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTabs();
    void placeParts();
    void selectTab(int index);
    static bool isBackInput(QEvent *event);

    QPointer<HomeController> m_controller;
    QWidget *m_body = nullptr;
    QStackedWidget *m_tabs = nullptr;
    HomeBottomBar *m_bottomBar = nullptr;
    HomeSidebar *m_sidebar = nullptr;
    QWidget *m_networkButton = nullptr;
    QPointer<QWidget> m_watchedWindow;
};
