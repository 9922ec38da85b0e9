#pragma once

#include "widgets/optimized_frosted_glass.h"

#include <QPointer>
#include <QWidget>

class LearningStatisticsController;
class QBoxLayout;
class UnifiedAppBarButton;

/// "/learning-statistics": the app bar with share and refresh, the tab bar ("学习统计", "排行榜",
/// "邀请排行") and the selected tab's view, which alone exists.
class LearningStatisticsPage : public QWidget {
    Q_OBJECT
public:
    explicit LearningStatisticsPage(QWidget *parent = nullptr);

    LearningStatisticsController *controller() const { return m_controller; }
    static constexpr qreal tabBarRadius = 18;

    /// The frosted strip that holds the tab buttons.
    OptimizedFrostedGlass *tabBar() const { return m_tabBar; }
    QWidget *content() const { return m_content; }
    UnifiedAppBarButton *refreshButton() const { return m_refresh; }
    UnifiedAppBarButton *shareButton() const { return m_share; }

private:
    void _buildTabBar();
    void _buildTabContent();
    void syncActions();

    QPointer<LearningStatisticsController> m_controller;
    QBoxLayout *m_body = nullptr;
    OptimizedFrostedGlass *m_tabBar = nullptr;
    QWidget *m_tabRow = nullptr;
    QWidget *m_content = nullptr;
    int m_shownTab = -1;
    UnifiedAppBarButton *m_refresh = nullptr;
    UnifiedAppBarButton *m_share = nullptr;
};
