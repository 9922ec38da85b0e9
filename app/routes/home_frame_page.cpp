/*
 * Joins a home app bar, a stack of placeholder cards and a bottom tab bar into one page. The stack
 * and the bar are filled from the same label list, so an index means the same tab in both. A tap
 * travels from the bar's signal to the stack, while a change from code goes through the page,
 * which updates both.
 */
#include "routes/home_frame_page.h"

#include "routes/coming_soon_card.h"
#include "routes/home_tab_bar.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QWidget *tabBody(const QString &label)
{
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(24, 8, 24, 8);
    col->addStretch(1);
    col->addLayout((new ComingSoonCard(label, false))->centredRow());
    col->addStretch(2);
    return body;
}

} // namespace

QStringList HomeFramePage::tabLabels()
{
    return {QStringLiteral("发现"), QStringLiteral("阅读"), QStringLiteral("词书"), QStringLiteral("词典"),
            QStringLiteral("我的")};
}

HomeFramePage::HomeFramePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeFramePage"));
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Index 4 is the last label, 我的; reordering the labels means changing this number too.
    auto openMine = [this] { setCurrentTabIndex(4); };
    col->addWidget(AppBarFactory::home([] {}, openMine));

    m_tabs = new QStackedWidget;
    for (const QString &label : tabLabels())
        m_tabs->addWidget(tabBody(label));
    col->addWidget(m_tabs, 1);

    m_tabBar = new HomeTabBar(tabLabels());
    col->addWidget(m_tabBar);
    connect(m_tabBar, &HomeTabBar::tabSelected, this, [this](int index) { m_tabs->setCurrentIndex(index); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBackground(content));
}

int HomeFramePage::currentTabIndex() const
{
    return m_tabs->currentIndex();
}

void HomeFramePage::setCurrentTabIndex(int index)
{
    // The bar checks the range first and the stack follows what it accepted, so asking for 7 with
    // five tabs leaves both unchanged. The bar emits nothing here, hence the explicit stack
    // update.
    m_tabBar->setCurrentIndex(index);
    m_tabs->setCurrentIndex(m_tabBar->currentIndex());
}

QWidget *HomeFramePage::currentTab() const
{
    return m_tabs->currentWidget();
}
