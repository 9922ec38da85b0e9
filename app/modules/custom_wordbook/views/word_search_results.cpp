/*
 * Turns the controller's search state into one of three views: a loading animation, a scrolling
 * list of word cards under a header, or a hint for an empty result. The widget holds no search
 * data itself. Changes to the bound values lead to _rebuild, which throws the old view away and
 * builds the new one from the controller's current values. Taps on the header go to the controller
 * and return as such a change.
 */
#include "modules/custom_wordbook/views/word_search_results.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"
#include "modules/custom_wordbook/custom_wordbook_palette.h"
#include "modules/custom_wordbook/views/word_card.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/loading_animation.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

// Binds the values that decide which view is shown and builds the first view right away, so the
// panel has content before anything changes. The selected words are not bound here; of the
// selection, just isAllSelected matters to the header.
WordSearchResults::WordSearchResults(CustomWordbookController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("WordSearchResults"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    if (m_controller)
        fw::bindView(this,
            { m_controller->isSearching.notifier(), m_controller->searchResults.notifier(),
                m_controller->isBatchMode.notifier(), m_controller->searchKeyword.notifier(),
                m_controller->batchInputController.notifier(), m_controller->isAllSelected.notifier() },
            [this] { _rebuild(); });
    _rebuild();
}

// Picks the texts from the mode's own input: batchText in batch mode, keyword otherwise. Without
// input the title invites the user to type and the subtitle is empty; with input the title says
// nothing was found and the subtitle gives advice. The input is not trimmed, so a single space
// already counts as input.
QPair<QString, QString> WordSearchResults::emptyTexts(bool batchMode, const QString &batchText, const QString &keyword)
{
    if (batchMode)
        return batchText.isEmpty()
            ? qMakePair(QStringLiteral("输入单词进行批量搜索"), QString())
            : qMakePair(QStringLiteral("未找到相关单词"), QStringLiteral("请检查输入的单词是否正确"));
    return keyword.isEmpty() ? qMakePair(QStringLiteral("输入关键词开始搜索，推荐输入俄语"), QString())
                             : qMakePair(QStringLiteral("未找到相关单词"), QStringLiteral("尝试使用其他关键词搜索"));
}

void WordSearchResults::_rebuild()
{
    // Without a controller the view that was built last stays as it is.
    if (!m_controller)
        return;
    CustomWordbookController &c = *m_controller;
    const bool dark = DesignTokens::isDark();
    // Rebuilt on a later turn than the input that asked for it: the old view goes at once.
    delete m_content;
    // Created without a parent; adding it to m_column at the end hands it to this widget. Deleting
    // the old content also took it out of that layout.
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(12);
    // Tested before the results, so a running search shows the animation even if earlier results
    // are still in the controller.
    if (c.isSearching()) {
        column->addStretch(1);
        column->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::medium), 0, Qt::AlignCenter);
        column->addWidget(
            vocabularyLabel(QStringLiteral("搜索中..."), 14, DesignTokens::secondaryText(dark)), 0, Qt::AlignCenter);
        column->addStretch(1);
    } else if (!c.searchResults.isEmpty()) {
        auto *header = new QHBoxLayout;
        auto *pill = new VocabularyPanel;
        pill->setRadius(14);
        pill->setFill(CustomWordbookPalette::tint(DesignTokens::primary(), 0.12));
        auto *pillRow = new QHBoxLayout(pill);
        pillRow->setContentsMargins(12, 6, 12, 6);
        QLabel *found = vocabularyLabel(
            QStringLiteral("找到 %1 个单词").arg(c.searchResults.size()), 13, DesignTokens::primary(), QFont::DemiBold);
        found->setObjectName(QStringLiteral("foundCount"));
        pillRow->addWidget(found);
        header->addWidget(pill);
        header->addStretch(1);
        auto *all = new VocabularyPanel;
        all->setObjectName(QStringLiteral("selectAll"));
        all->setRadius(14);
        all->setCursor(Qt::PointingHandCursor);
        auto *allRow = new QHBoxLayout(all);
        allRow->setContentsMargins(10, 6, 12, 6);
        allRow->setSpacing(6);
        // Decides both icon and text, so the two agree: a checked circle offers to undo the
        // selection, an empty one to select.
        const bool allSelected = c.isAllSelected();
        allRow->addWidget(new GlyphIcon(
            allSelected ? Icons::check_circle : Icons::radio_button_unchecked, 18, DesignTokens::primary()));
        allRow->addWidget(vocabularyLabel(allSelected ? QStringLiteral("取消全选") : QStringLiteral("全选"), 13,
            DesignTokens::primary(), QFont::DemiBold));
        // The tap handler holds a guarded copy, so it does not depend on this panel or on the
        // controller still being there.
        QPointer<CustomWordbookController> controller = m_controller;
        all->setOnTap([controller] {
            if (controller)
                controller->toggleSelectAll();
        });
        header->addWidget(all);
        column->addLayout(header);
        auto *list = new QWidget;
        auto *listColumn = new QVBoxLayout(list);
        // The bottom margin lets the last card scroll clear of the bottom bar, which lies over the
        // page and is 66 high.
        listColumn->setContentsMargins(0, 0, 0, 100);
        listColumn->setSpacing(12);
        for (const WordRef &word : c.searchResults.value())
            listColumn->addWidget(new WordCard(word, m_controller));
        // Takes up the spare height, so a few cards stay at the top instead of spreading out.
        listColumn->addStretch(1);
        column->addWidget(makeTransparentScrollArea(list), 1);
    } else {
        const auto [title, subtitle] = emptyTexts(c.isBatchMode(), c.batchInputController(), c.searchKeyword());
        column->addStretch(1);
        auto *tile = vocabularyIconTile(
            72, new GlyphIcon(c.isBatchMode() ? Icons::content_copy : Icons::search, 36, DesignTokens::primary()));
        tile->setFill(CustomWordbookPalette::tint(DesignTokens::primary(), 0.1));
        tile->setRadius(20);
        column->addWidget(tile, 0, Qt::AlignCenter);
        QLabel *titleLabel = vocabularyLabel(title, 16, DesignTokens::mainText(dark), QFont::DemiBold);
        titleLabel->setObjectName(QStringLiteral("emptyTitle"));
        column->addWidget(titleLabel, 0, Qt::AlignCenter);
        // The invitation to type has no subtitle, so no empty label is added for it.
        if (!subtitle.isEmpty())
            column->addWidget(vocabularyLabel(subtitle, 13, DesignTokens::secondaryText(dark)), 0, Qt::AlignCenter);
        // Twice the stretch of the one above, so the block sits a third of the way down the free
        // space.
        column->addStretch(2);
    }
    m_column->addWidget(m_content);
}
