/*
 * Builds the discover tab's widgets and swaps the whole scrolled column when the page crosses the
 * desktop width. The constructor makes the lasting parts, the app bar and the scroll area, then a
 * first narrow column. After that resizeEvent compares the new width with the current layout and
 * calls rebuildContent, which replaces only what the scroll area holds. Sections are created anew
 * on a rebuild, so nothing kept inside one outlasts it, while the controller is looked up once and
 * carries over.
 */
#include "modules/feeds/feeds_page.h"

#include "framework/container.h"
#include "global/services/daily_quote_service.h"
#include "global/services/home_tabs.h"
#include "modules/feeds/feeds_controller.h"
#include "modules/feeds/views/bottom_announcement_list.h"
#include "modules/feeds/views/daily_inspiration_card.h"
#include "modules/feeds/views/discovery_zone.h"
#include "modules/feeds/views/home_banner_section.h"
#include "modules/feeds/views/home_function_area.h"
#include "modules/feeds/views/king_kong_area.h"
#include "modules/feeds/views/study_dashboard.h"
#include "modules/feeds/views/tools_section.h"
#include "utils/log_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

FeedsPage::FeedsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FeedsPage"));
    // The lookup may find nothing, so code that uses the controller has to allow for null.
    m_controller = fw::Container::instance().tryFind<FeedsController>();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The lambda keeps its own QPointer, which turns null when the controller is destroyed; a logo
    // tap after that does nothing.
    QPointer<FeedsController> controller = m_controller;
    m_appBar = AppBarFactory::home(
        [controller] {
            if (controller)
                controller->handleLogoTap();
        },
        [] {
            HomeTabs::changeTab(4);
        });
    column->addWidget(m_appBar);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("feedsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    makeSeeThrough(m_scroll);
    column->addWidget(m_scroll, 1);
    rebuildContent(false);
}

void FeedsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool desktop = width() >= desktopMinWidth;
    // 800 wide gives the stacked layout and 801 the desktop one. Going from 900 to 1000 rebuilds
    // nothing, because the layout kind stays the same.
    if (desktop != m_desktop || !m_built)
        rebuildContent(desktop);
}

void FeedsPage::rebuildContent(bool desktop)
{
    LogUtils::printLog(QStringLiteral("FeedsPage"), QStringLiteral("build执行了一次 "), QStringLiteral("build"));
    m_desktop = desktop;
    // A column made at zero width does not count as built, so the next resize makes it again even
    // if the layout kind is unchanged.
    m_built = width() > 0;
    QWidget *layoutBody = desktop ? buildDesktopLayout() : buildMobileLayout();
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *padding = new QVBoxLayout(content);
    const bool roomy = width() > 600;
    // The bottom inset keeps the last section clear of the floating bottom bar.
    padding->setContentsMargins(roomy ? 32 : 20, roomy ? 24 : 8, roomy ? 32 : 20, roomy ? 120 : 100);
    padding->addWidget(layoutBody);
    padding->addStretch(1);
    // From 600 wide the column is centred at no more than 1200; narrower it fills the width.
    content->setMaximumWidth(maxContentWidth);
    auto *centring = new QWidget;
    auto *row = new QHBoxLayout(centring);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    // The large stretch gives the content nearly all the width until its maximum stops it. At 1400
    // wide it stays at 1200 and the two outer stretches share the other 200, 100 on each side.
    row->addWidget(content, 1000);
    row->addStretch(1);
    // setWidget deletes the widget it replaces, so the old column is taken out first and released
    // through deleteLater, once the running event is over. On the first build there is none and
    // this is null.
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(centring);
    // The scroll area fills its widget by default; the page background shows through instead.
    centring->setAutoFillBackground(false);
    if (old)
        old->deleteLater();
}

QWidget *FeedsPage::buildMobileLayout()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The accessor must follow the live column: the previous section goes away with the old
    // content, so both layouts set this pointer again.
    m_bannerSection = new HomeBannerSection(m_controller, 16.0 / 9.0);
    column->addWidget(m_bannerSection);
    column->addSpacing(24);
    column->addWidget(new HomeFunctionArea);
    column->addSpacing(32);
    column->addWidget(_buildDailyInspiration());
    column->addSpacing(32);
    column->addWidget(_buildBottomAnnouncements());
    return body;
}

QWidget *FeedsPage::buildDesktopLayout()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bannerSection = new HomeBannerSection(m_controller, 4.0);
    column->addWidget(m_bannerSection);
    column->addSpacing(32);
    column->addWidget(new KingKongArea);
    column->addSpacing(32);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(32);
    auto *left = new QVBoxLayout;
    left->setSpacing(32);
    left->addWidget(new StudyDashboard);
    left->addWidget(new DiscoveryZone);
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->setSpacing(32);
    right->addWidget(_buildDailyInspiration());
    right->addWidget(new ToolsSection);
    right->addWidget(_buildBottomAnnouncements());
    right->addStretch(1);
    // The two columns share the width left after the 32 gap as 5 to 3: of 1136 inside the insets,
    // 1104 remain, giving about 690 and 414.
    columns->addLayout(left, 5);
    columns->addLayout(right, 3);
    column->addLayout(columns);
    return body;
}

QWidget *FeedsPage::_buildDailyInspiration()
{
    DailyQuoteService *quotes = DailyQuoteService::to();
    return new DailyInspirationCard(quotes->getTodayQuote());
}

QWidget *FeedsPage::_buildBottomAnnouncements()
{
    // An empty widget stands in without a controller, so both layouts can add the result
    // unchecked. Otherwise the panel keeps a reference to the controller's list and follows it by
    // itself.
    if (!m_controller)
        return new QWidget;
    auto *panel = new BottomAnnouncementList(m_controller->announcements);
    return panel;
}
