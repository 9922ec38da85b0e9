/*
 * Builds the widget trees of the study settings screen for a StudySettingsPage: a narrow
 * arrangement with a tab bar over a scroll area, and a wide one that adds a column of categories.
 * Parts the page needs later are handed back through its members, such as m_scroll, m_tabBar and
 * m_categoryItems. Tabs and category items only write the tapped index to the controller's
 * selectedCategoryIndex; they swap no content themselves. The scroll areas are left empty here,
 * and _getSettingWidget separately builds the content that belongs to an index.
 */
#include "modules/mine/settings/views/study_settings_page_layout.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "framework/container.h"
#include "global/services/study_settings_controller.h"
#include "modules/mine/settings/study_settings_page.h"
#include "modules/mine/settings/views/setting_category_item.h"
#include "modules/mine/settings/views/study_settings_page_items.h"
#include "modules/mine/settings/views/study_settings_tab_bar.h"
#include "modules/mine/widgets/account_settings_widget.h"
#include "modules/mine/widgets/font_size_settings_widget.h"
#include "modules/mine/widgets/haptic_settings_widget.h"
#include "modules/mine/widgets/learning_goal_settings_widget.h"
#include "modules/mine/widgets/progressive_words_per_group_widget.h"
#include "modules/mine/widgets/root_analysis_toggle_widget.h"
#include "modules/mine/widgets/theme_settings_widget.h"
#include "modules/mine/widgets/tts/hybrid_tts_settings_widget.h"
#include "utils/screen_utils.h"
#include "widgets/ebbinghaus_algorithm_widget.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kGroupGap = 20;

/// A vertical stack of items in groups; the gap between groups is wider than inside one.
class Stack {
public:
    Stack() : m_widget(new QWidget), m_layout(new QVBoxLayout(m_widget))
    {
        m_widget->setObjectName(QStringLiteral("StudySettingsContent"));
        m_layout->setContentsMargins(16, 12, 16, 24);
        m_layout->setSpacing(0);
    }
    Stack &add(QWidget *item)
    {
        // The layout reparents the item to m_widget, so items are created without a parent.
        m_layout->addWidget(item);
        return *this;
    }
    Stack &gap()
    {
        m_layout->addSpacing(kGroupGap);
        return *this;
    }
    QWidget *done()
    {
        // The closing stretch takes up spare height, so a short category stays packed at the top
        // instead of spreading its items. The returned widget has no parent and Stack does not
        // delete it: the caller takes it over.
        m_layout->addStretch(1);
        return m_widget;
    }

private:
    // Must stay declared before m_layout, whose initialiser uses it as the parent widget.
    QWidget *m_widget;
    QVBoxLayout *m_layout;
};

} // namespace

QWidget *StudySettingsPageLayout::_buildPhoneLayout(StudySettingsPage &page)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(8);
    column->addWidget(_buildPhoneTabBar(page));
    page.m_scroll = new QScrollArea;
    // Stretch 1 gives the scroll area all the height the tab bar leaves.
    column->addWidget(page.m_scroll, 1);
    return body;
}

QWidget *StudySettingsPageLayout::_buildPhoneTabBar(StudySettingsPage &page)
{
    StudySettingsController *c = StudySettingsPage::controller();
    // The position in this list is the index stored in the controller, so the order has to match
    // the cases of _getSettingWidget: 0 basic, 1 learning features, 2 advanced.
    QList<StudySettingsTabBar::Tab> tabs = {{Icons::tune, QStringLiteral("常用设置")},
                                            {Icons::school, QStringLiteral("学习功能")},
                                            {Icons::shield, QStringLiteral("高级设置")}};
    auto *bar = new StudySettingsTabBar(tabs, c ? c->selectedCategoryIndex() : 0);
    // The controller is looked up again at each tap rather than captured, so the handler holds no
    // pointer that could outlive it; without a controller the tap does nothing.
    QObject::connect(bar, &StudySettingsTabBar::tapped, bar, [](int index) {
        if (StudySettingsController *c = StudySettingsPage::controller())
            c->selectedCategoryIndex.set(index);
    });
    page.m_tabBar = bar;
    return bar;
}

// Builds both forms of navigation, tab bar and category column, into one frame, so a change of
// width needs no rebuilding.
QWidget *StudySettingsPageLayout::_buildTabletLayout(StudySettingsPage &page)
{
    auto *outer = new QWidget;
    auto *centre = new QHBoxLayout(outer);
    centre->setContentsMargins(16, 8, 16, 0);
    page.m_frame = new QWidget;
    page.m_frame->setObjectName(QStringLiteral("StudySettingsFrame"));
    // Where the category column and a readable list do not fit side by side, the categories
    // move into the tab bar above one column (StudySettingsPage::applyColumns).
    auto *stack = new QVBoxLayout(page.m_frame);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(_buildPhoneTabBar(page));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(columnGap);
    stack->addLayout(row, 1);
    page.m_column = new QWidget;
    page.m_column->setObjectName(QStringLiteral("StudySettingsCategoryColumn"));
    auto *list = new QVBoxLayout(page.m_column);
    list->setContentsMargins(0, 12, 0, 0);
    list->setSpacing(8);
    StudySettingsController *c = StudySettingsPage::controller();
    // Without a controller the count is 0 and the column stays empty. This also guards
    // _buildCategoryItem, which uses the controller unchecked.
    const int count = c ? int(c->categories().size()) : 0;
    for (int i = 0; i < count; ++i)
        list->addWidget(_buildCategoryItem(page, i));
    list->addStretch(1);
    row->addWidget(page.m_column);
    page.m_scroll = new QScrollArea;
    row->addWidget(page.m_scroll, 1);
    // The side stretches have factor 0 against the frame's 1, so they get width only once the
    // frame has reached its maximum. With a limit of 1200 in a 1600 px page, the margins leave
    // 1568 and each side takes 184.
    centre->addStretch(0);
    centre->addWidget(page.m_frame, 1);
    centre->addStretch(0);
    return outer;
}

// Needs a registered controller and an index inside categories().
QWidget *StudySettingsPageLayout::_buildCategoryItem(StudySettingsPage &page, int index)
{
    StudySettingsController *c = StudySettingsPage::controller();
    auto *item = new SettingCategoryItem(c->categories().at(index), c->selectedCategoryIndex() == index);
    QObject::connect(item, &QAbstractButton::clicked, item, [index] {
        if (StudySettingsController *c = StudySettingsPage::controller())
            c->selectedCategoryIndex.set(index);
    });
    // Items are appended in the order they are built, and _buildTabletLayout counts up from 0, so
    // the position in m_categoryItems equals the category index.
    page.m_categoryItems.append(item);
    return item;
}

// Each call builds a new, unparented tree; nothing is cached. It returns null without a
// controller, even for category 0, which does not use it. `wide` matters to category 2 alone.
QWidget *StudySettingsPageLayout::_getSettingWidget(StudySettingsPage &page, int index, bool wide)
{
    StudySettingsController *c = StudySettingsPage::controller();
    if (!c)
        return nullptr;
    switch (index) {
    case 0:
        return _buildMobileBasic();
    case 1:
        return _buildMobileLearningFeatures(*c);
    case 2:
        return _buildMobileAdvanced(page, wide);
    default:
        return nullptr;
    }
}

QWidget *StudySettingsPageLayout::_buildMobileBasic()
{
    // The temporary Stack lives until the end of the full expression, so chaining on it is valid;
    // only the finished widget leaves.
    return Stack().add(new LearningGoalSettingsWidget).gap().add(new HybridTtsSettingsWidget).done();
}

QWidget *StudySettingsPageLayout::_buildMobileLearningFeatures(StudySettingsController &c)
{
    using I = StudySettingsPageItems;
    Stack s;
    s.add(I::_buildRandomModeToggle(c))
        .add(I::_buildPreviewPageToggle(c))
        .add(I::_buildTraditionalQuestionMuteToggle(c))
        .add(I::_buildFlashcardFrontMuteToggle(c))
        .add(I::_buildTraditionalLetterReplacementToggle(c))
        .add(I::_buildWrongWordsReviewToggle(c))
        .add(I::_buildFlashcardFrontShowChineseToggle(c))
        .add(I::_buildFlashcardWrongWordsReviewToggle(c))
        .add(I::_buildSimultaneousAudioToggle(c))
        .add(I::_buildSpellingStageToggle(c))
        .gap();
    s.add(I::_buildProgressiveSpellingSkipToggle(c))
        .add(I::_buildProgressiveSentenceSkipToggle(c))
        .add(I::_buildProgressiveSpellingKeyboardToggle(c))
        .add(I::_buildListeningSpellingModeToggle(c))
        .add(new ProgressiveWordsPerGroupWidget(c))
        .add(I::_buildProgressivePreviewTranslationToggle(c))
        .gap();
    s.add(I::_buildMorphologyAnalysisToggle(c)).add(new RootAnalysisToggleWidget(c)).gap();
    s.add(I::_buildPronunciationSharingToggle(c))
        .add(I::_buildCaseRelationToggle(c))
        .add(I::_buildWordNoteToggle(c))
        .add(I::_buildQianyiXTabToggle(c))
        .add(I::_buildBkrsTabToggle(c));
    // The last group gets no gap() because done() adds the stretch and the bottom margin is
    // already there.
    return s.done();
}

QWidget *StudySettingsPageLayout::_buildMobileAdvanced(StudySettingsPage &page, bool wide)
{
    using I = StudySettingsPageItems;
    Stack s;
    s.add(I::_buildGreetingBannerToggle())
        .add(I::_buildMarketingPosterToggle())
        .add(I::_buildBadgeNotificationToggle())
        .add(I::_buildStudyReminderSettings())
        .add(I::_buildRetentionNotificationToggle())
        .gap();
    s.add(new ThemeSettingsWidget).add(new FontSizeSettingsWidget).add(new HapticSettingsWidget).gap();
    if (wide) {
        // The gap belongs to the toggle: if the toggle is left out, its gap goes too, and the
        // groups around it stay one kGroupGap apart rather than two.
        if (StudySettingsController *c = StudySettingsPage::controller())
            s.add(I::_buildFollowReadingToggle(*c)).gap();
    }
    // The page is passed on because the cache clearing started from this tile is tied to it.
    s.add(new AccountSettingsWidget).add(I::_buildClearCacheTile(&page)).gap().add(new EbbinghausAlgorithmWidget);
    return s.done();
}

QColor StudySettingsPageLayout::_getUnselectedTextColor(bool dark)
{
    return DesignTokens::secondaryText(dark);
}

QColor StudySettingsPageLayout::_getCategoryTitleColor(bool dark)
{
    return DesignTokens::mainText(dark);
}

QColor StudySettingsPageLayout::_getUnselectedIconColor(bool dark)
{
    // Same token as _getUnselectedTextColor, so the icon and label of an unselected item match.
    return DesignTokens::secondaryText(dark);
}

QColor StudySettingsPageLayout::_getUnselectedIconContainerColor(bool dark)
{
    // Translucent white lightens whatever dark surface lies behind it; the light theme uses a
    // slate tone instead.
    return dark ? Palette::withAlpha(Qt::white, 20) : QColor(Palette::slate100);
}
