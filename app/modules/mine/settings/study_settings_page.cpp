/*
 * Shows the study settings categories with one scroll area for their content, which is replaced
 * when the category or the theme changes. The layout, wide or phone, is picked once in the
 * constructor; later width changes only resize the wide layout and switch between its column and
 * its tab bar. The selected category lives in the StudySettingsController, so the selection marks
 * and the content follow the same value.
 */
#include "modules/mine/settings/study_settings_page.h"

#include "design/theme_watch.h"
#include "framework/container.h"
#include "global/services/study_settings_controller.h"
#include "modules/mine/settings/views/setting_category_item.h"
#include "modules/mine/settings/views/study_settings_page_layout.h"
#include "modules/mine/settings/views/study_settings_tab_bar.h"
#include "utils/screen_utils.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/focus_handoff.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

StudySettingsPage::StudySettingsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StudySettingsPage"));
    ScreenUtils &screen = ScreenUtils::instance();
    m_wide = screen.isLargeScreen();

    auto *frame = new QWidget;
    m_frameLayout = new QVBoxLayout(frame);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);
    m_frameLayout->setSpacing(0);
    m_frameLayout->addWidget(AppBarFactory::standard(QStringLiteral("学习设置")));
    m_frameLayout->addWidget(m_wide ? StudySettingsPageLayout::_buildTabletLayout(*this)
                                    : StudySettingsPageLayout::_buildPhoneLayout(*this),
                             1);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    makeSeeThrough(m_scroll);

    m_background = new AppBackground(frame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_background);

    applyWidthClass();
    rebuildContent();
    // Without a registered controller the page shows category 0 and follows no selection.
    if (StudySettingsController *c = controller()) {
        fw::ever(c->selectedCategoryIndex, this, [this](const int &index) {
            if (m_tabBar)
                m_tabBar->setSelected(index);
            for (int i = 0; i < m_categoryItems.size(); ++i)
                m_categoryItems[i]->setSelected(i == index);
            rebuildContent();
        });
    }
    if (m_wide)
        fw::ever(screen.isDesktop, this, [this](const bool &) { applyWidthClass(); });
    ThemeWatch::onThemeChanged(this, [this] { rebuildContent(); });
}

StudySettingsController *StudySettingsPage::controller()
{
    return fw::Container::instance().tryFind<StudySettingsController>();
}

void StudySettingsPage::applyWidthClass()
{
    if (!m_wide)
        return;
    const bool desktop = ScreenUtils::instance().isDesktop();
    m_column->setFixedWidth(StudySettingsPageLayout::categoryColumnWidth(desktop));
    m_frame->setMaximumWidth(StudySettingsPageLayout::frameMaxWidth(desktop));
    applyColumns();
}

void StudySettingsPage::applyColumns()
{
    if (!m_wide)
        return;
    const bool desktop = ScreenUtils::instance().isDesktop();
    // Decided by the page's own width, not the screen's; in the wide layout either the column or
    // the tab bar is shown, not both.
    m_twoColumns = width() >= StudySettingsPageLayout::twoColumnMinWidth(desktop);
    m_column->setVisible(m_twoColumns);
    m_tabBar->setVisible(!m_twoColumns);
}

void StudySettingsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyColumns();
}

void StudySettingsPage::rebuildContent()
{
    StudySettingsController *c = controller();
    // An index outside the three categories is clamped: 5 gives 2 and -1 gives 0.
    const int index = c ? qBound(0, c->selectedCategoryIndex(), 2) : 0;
    // A theme change rebuilds the same list in place; another category opens at its top.
    const int scrolled = index == m_shownIndex ? m_scroll->verticalScrollBar()->value() : 0;
    QWidget *next = StudySettingsPageLayout::_getSettingWidget(*this, index, m_wide);
    if (!next)
        next = new QWidget;
    // Has to run before takeWidget, after which `widget()` is null.
    handFocusOver(m_scroll->widget(), m_scroll);
    // setWidget would delete the old content at once. Taking it out first and using deleteLater
    // lets code of that content that is still on the call stack finish.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(next);
    // Must follow setWidget, which switches this flag on.
    next->setAutoFillBackground(false); // the page background shows through
    m_content = next;
    m_shownIndex = index;
    // Set last, because the bar limits the value to a range that depends on the new content.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}
