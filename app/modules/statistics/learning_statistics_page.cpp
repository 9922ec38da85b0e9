/*
 * Builds the statistics page: an app bar with share and refresh buttons, a tab bar, and one
 * content view at a time. A tap on a tab only calls switchTab on the controller; the page itself
 * changes when currentTabIndex notifies, which leads to syncActions and, for a different tab, to a
 * new button row and a new view. m_shownTab remembers which tab the present view belongs to, so
 * other notifications leave that view in place. A theme change rebuilds both the row and the view.
 */
#include "modules/statistics/learning_statistics_page.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/statistics/controllers/learning_statistics_controller.h"
#include "modules/statistics/views/invite_ranking_tab_view.h"
#include "modules/statistics/views/leaderboard_tab_view.h"
#include "modules/statistics/views/statistics_cards.h"
#include "modules/statistics/views/statistics_palette.h"
#include "modules/statistics/views/statistics_tab_view.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/optimized_frosted_glass.h"
#include "widgets/page_frame.h"
#include "widgets/plain_ui.h"
#include "widgets/shadow_under.h"
#include "widgets/unified_app_bar_button.h"

namespace {

struct TabSpec {
    IconName icon;
    const char *label;
};

// The position is the tab index, so the order must agree with the branches in syncActions and
// _buildTabContent, and the length with the loop bound of 3 in _buildTabBar.
const TabSpec kTabs[] = {
    { Icons::analytics, "学习统计" },
    { Icons::leaderboard, "排行榜" },
    { Icons::people, "邀请排行" },
};

} // namespace

// The order matters: syncActions uses both buttons, and the tab bar must enter m_body before the
// content to sit above it.
LearningStatisticsPage::LearningStatisticsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LearningStatisticsPage"));
    // The lookup may find nothing; the page then still builds, shows tab 0, and its buttons do
    // nothing when tapped.
    m_controller = fw::Container::instance().tryFind<LearningStatisticsController>();
    // The button callbacks can outlive the controller, which a sign-out deletes; a QPointer turns
    // null at that moment, so a late tap is ignored.
    QPointer<LearningStatisticsController> guard(m_controller);
    m_share = new UnifiedAppBarButton(
        Icons::share,
        [guard] {
            if (guard)
                fw::fireAndForget(guard->shareLearningStatistics(), QStringLiteral("shareLearningStatistics"));
        },
        QStringLiteral("分享学习统计"));
    m_share->setObjectName(QStringLiteral("statisticsShareButton"));
    m_refresh = new UnifiedAppBarButton(
        Icons::refresh,
        [this, guard] {
            // A tap while the button shows loading is dropped, so it starts no second refresh.
            // m_refresh is read at tap time, after the assignment has finished.
            if (guard && !m_refresh->isLoading())
                fw::fireAndForget(guard->refreshData(), QStringLiteral("refreshData"));
        },
        QStringLiteral("刷新数据"));
    m_refresh->setObjectName(QStringLiteral("statisticsRefreshButton"));
    auto *gap = new QWidget;
    gap->setFixedWidth(8);
    m_body = framePage(this, AppBarFactory::standard(QStringLiteral("学习统计"), { m_share, gap, m_refresh }));
    _buildTabBar();
    _buildTabContent();
    // Sets the buttons for the starting state, also when there is no controller and hence no
    // binding to do it.
    syncActions();
    if (m_controller) {
        fw::bindView(this,
            { m_controller->currentTabIndex.notifier(), m_controller->statistics.notifier(),
                m_controller->isLoading.notifier(), m_controller->isLoadingLeaderboard.notifier(),
                m_controller->isLoadingInviteRanking.notifier() },
            [this] {
                syncActions();
                // Loading and statistics changes arrive here too; without this test each would
                // recreate the view and lose its widget state. With tab 0 shown, a switch to 1
                // rebuilds, while a later change of isLoadingLeaderboard only updates the buttons.
                if (m_controller && m_controller->currentTabIndex.value() != m_shownTab) {
                    _buildTabBar();
                    _buildTabContent();
                }
            });
    }
    ThemeWatch::onThemeChanged(this, [this] {
        _buildTabBar();
        // No tab has index -1, so this gets past the early return in _buildTabContent and the same
        // tab's view is built again under the new theme.
        m_shownTab = -1;
        _buildTabContent();
    });
}

void LearningStatisticsPage::syncActions()
{
    const int tab = m_controller ? m_controller->currentTabIndex.value() : 0;
    m_share->setVisible(m_controller && tab == 0 && m_controller->statistics.value().has_value());
    bool loading = false;
    if (m_controller) {
        // Only the shown tab's flag counts: if the leaderboard is loading and the user goes back
        // to tab 0, the refresh button follows isLoading instead.
        if (tab == 0)
            loading = m_controller->isLoading.value();
        else if (tab == 1)
            loading = m_controller->isLoadingLeaderboard.value();
        else
            loading = m_controller->isLoadingInviteRanking.value();
    }
    m_refresh->setLoading(loading);
}

void LearningStatisticsPage::_buildTabBar()
{
    // The glass, its strip and the shadow are made on the first call only; later calls swap just
    // the row inside, so the bar keeps its place in m_body.
    if (!m_tabBar) {
        // The kit's frosted glass follows the theme by itself; only the buttons are rebuilt.
        m_tabBar = new OptimizedFrostedGlass(nullptr, std::nullopt, tabBarRadius, std::nullopt, QMargins(6, 6, 6, 6));
        m_tabBar->setObjectName(QStringLiteral("statisticsTabBar"));
        auto *strip = new QHBoxLayout;
        strip->setContentsMargins(16, 8, 16, 8);
        strip->addWidget(m_tabBar);
        m_body->addLayout(strip);
        // Its soft shadow falls outside the strip, over the margin and the top of the content.
        new ShadowUnder(m_tabBar, tabBarRadius,
            [] { return DesignTokens::getDynamicShadow(DesignTokens::isDark(), BoxShadowType::standard); });
    }
    const bool dark = DesignTokens::isDark();
    const int current = m_controller ? m_controller->currentTabIndex.value() : 0;
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("statisticsTabRow"));
    auto *buttons = PlainUi::hbox(row, 6);
    for (int i = 0; i < 3; ++i) {
        const bool selected = i == current;
        const QColor ink = selected ? StatisticsPalette::white()
                                    : (dark ? StatisticsPalette::lightSlate() : StatisticsPalette::slate());
        const QBrush fill = selected
            ? RoundedPanel::diagonalGradient({ DesignTokens::primary(), DesignTokens::secondary() })
            : QBrush(Qt::transparent);
        auto *button = PlainUi::tapPanel(fill, 14, QBoxLayout::LeftToRight, QMargins(8, 10, 8, 10), 8);
        button->setObjectName(QStringLiteral("statisticsTab%1").arg(i));
        button->setProperty("selected", selected);
        button->setCursor(Qt::PointingHandCursor);
        QBoxLayout *line = PlainUi::boxOf(button);
        // This stretch and the one after the label share the spare width and so centre the icon
        // and text.
        line->addStretch(1);
        line->addWidget(new GlyphIcon(kTabs[i].icon, 20, ink));
        line->addWidget(
            PlainUi::label(QString::fromUtf8(kTabs[i].label), 15, selected ? QFont::Bold : QFont::Medium, ink));
        line->addStretch(1);
        QPointer<LearningStatisticsController> guard(m_controller);
        button->onTap = [guard, i] {
            if (guard)
                guard->switchTab(i);
        };
        // Equal stretch factors divide the spare width evenly among the three tabs.
        buttons->addWidget(button, 1);
    }
    QBoxLayout *glassBox = PlainUi::boxOf(m_tabBar);
    if (m_tabRow) {
        // Out of the tree at once, so nothing finds the old buttons while they wait for deletion.
        glassBox->removeWidget(m_tabRow);
        m_tabRow->hide();
        m_tabRow->setParent(nullptr);
        // A tap on one of these buttons can lead to this rebuild, so the row must survive until
        // control is back in the event loop. With no parent left, it relies on this call to be
        // freed.
        m_tabRow->deleteLater();
    }
    glassBox->addWidget(row);
    m_tabRow = row;
}

void LearningStatisticsPage::_buildTabContent()
{
    const int tab = m_controller ? m_controller->currentTabIndex.value() : 0;
    // The m_content test lets the first call through whatever m_shownTab holds.
    if (tab == m_shownTab && m_content)
        return;
    QWidget *view = nullptr;
    if (tab == 0)
        view = new StatisticsTabView;
    else if (tab == 1)
        view = new LeaderboardTabView;
    else
        view = new InviteRankingTabView;
    if (m_content) {
        m_body->replaceWidget(m_content, view);
        // The old view stays a child widget until its deferred deletion, and would otherwise
        // remain visible outside the layout.
        m_content->hide();
        m_content->deleteLater();
    } else {
        // Only the first view is appended; its stretch of 1 gives the content the height left
        // below the tab bar.
        m_body->addWidget(view, 1);
    }
    m_content = view;
    // Recorded once the view is in place, so the next notification for the same tab finds nothing
    // to rebuild.
    m_shownTab = tab;
}
