#pragma once

#include <QWidget>

class HomeTabBar;
class QStackedWidget;

/// The home route's frame until the home shell exists: the home app bar, one coming-soon card
/// per tab (发现, 阅读, 词书, 词典, 我的) and the bottom tab bar that switches them.
class HomeFramePage : public QWidget {
    Q_OBJECT
public:
    explicit HomeFramePage(QWidget *parent = nullptr);

    int currentTabIndex() const;
    void setCurrentTabIndex(int index);
    HomeTabBar *tabBar() const { return m_tabBar; }
    QWidget *currentTab() const;

    static QStringList tabLabels();

private:
    HomeTabBar *m_tabBar = nullptr;
    QStackedWidget *m_tabs = nullptr;
};
