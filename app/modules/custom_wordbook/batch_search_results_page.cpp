/*
 * Shows the matches of a batch word search, lets the user pick some and adds them to a wordbook.
 * The constructor builds the lasting parts, chip and confirm button, then draws the first view and
 * starts the search on the shared controller. A change of m_loading goes through _rebuild, which
 * replaces the whole view, while a change of m_selection goes through _paintSelection, which
 * updates widgets in place. Both coroutines switch loading on before they wait and check that the
 * page still exists before touching it again.
 */
#include "modules/custom_wordbook/batch_search_results_page.h"

#include "base/failure_text.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/custom_wordbook/custom_wordbook_palette.h"
#include "modules/custom_wordbook/views/word_card.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/loading_animation.h"
#include "widgets/page_frame.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
namespace Pal = CustomWordbookPalette;
const QString kBatchTag = QStringLiteral("BatchSearchResultsPage");
} // namespace

// The parameters are moved into members of the same names and hide them in this body, so code
// added here that needs the values has to go through this->.
BatchSearchResultsPage::BatchSearchResultsPage(
    QString wordbookId, QString wordbookTitle, QStringList words, QWidget *parent)
    : QWidget(parent), wordbookId(std::move(wordbookId)), wordbookTitle(std::move(wordbookTitle)),
      words(std::move(words))
{
    setObjectName(QStringLiteral("BatchSearchResultsPage"));
    m_controller = &CustomWordbookController::shared();
    auto *chip = new VocabularyPanel;
    chip->setObjectName(QStringLiteral("selectionChip"));
    chip->setRadius(14);
    chip->setFill(Pal::tint(Pal::onFill(), 0.22));
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(12, 5, 12, 5);
    m_chipLabel = vocabularyLabel(QString(), 13, Pal::onFill(), QFont::DemiBold);
    chipRow->addWidget(m_chipLabel);
    m_chip = chip;
    auto *chipHost = new QWidget;
    auto *hostRow = new QHBoxLayout(chipHost);
    hostRow->setContentsMargins(0, 0, 16, 0);
    hostRow->addWidget(chip);
    m_body = framePage(this, AppBarFactory::standard(QStringLiteral("批量搜索结果"), { chipHost }));

    // The button is a child of the page but in no layout, so it floats over the list and
    // _placeConfirm positions it by hand. It and the chip must exist before _rebuild runs, which
    // ends by painting both.
    auto *confirm = new VocabularyPanel(this);
    confirm->setObjectName(QStringLiteral("confirmAdd"));
    confirm->setFixedHeight(56);
    confirm->setRadius(16);
    confirm->setGradient({ DesignTokens::primary(), DesignTokens::secondary() });
    confirm->setCursor(Qt::PointingHandCursor);
    auto *confirmRow = new QHBoxLayout(confirm);
    confirmRow->setAlignment(Qt::AlignCenter);
    confirmRow->addWidget(new GlyphIcon(Icons::check_circle, 20, Pal::onFill()));
    m_confirmLabel = vocabularyLabel(QString(), 16, Pal::onFill(), QFont::Bold);
    confirmRow->addWidget(m_confirmLabel);
    confirm->setOnTap([this] { fw::fireAndForget(_addSelectedWords(), QStringLiteral("BatchSearchResultsPage.add")); });
    m_confirm = confirm;

    _rebuild();
    // A QCoro task runs at once up to its first real wait, so with words given the loading view is
    // already built when that wait begins.
    fw::fireAndForget(_performBatchSearch(), QStringLiteral("BatchSearchResultsPage.search"));
}

QCoro::Task<> BatchSearchResultsPage::_performBatchSearch()
{
    // Without words no search runs and the empty view from the constructor stays. The words only
    // decide this; performBatchSearch() is called without arguments.
    if (words.isEmpty() || !m_controller)
        co_return;
    QPointer<BatchSearchResultsPage> self(this);
    _setLoading(true);
    QString failure;
    QString reason;
    try {
        QPointer<CustomWordbookController> c = m_controller;
        auto search = c->performBatchSearch();
        co_await std::move(search);
        // The page may be destroyed during the wait. The coroutine's locals survive that but the
        // members do not, so self is checked before any of them is used.
        if (!self)
            co_return;
        if (c)
            m_results = c->searchResults.value();
        LogUtils::printLog(kBatchTag, QStringLiteral("批量搜索完成，找到 %1 个单词").arg(m_results.size()));
    } catch (...) {
        // One exception gives two texts: the description for the log and the reason for the user.
        // A throw skips the check of self inside the try, so the report waits until self has been
        // checked below; failure serves as its flag.
        failure = fw::describeException(std::current_exception());
        reason = FailureText::forError(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        LogUtils::printLog(kBatchTag, QStringLiteral("批量搜索失败: ") + failure);
        ToastUtils::showError(QStringLiteral("搜索失败: ") + reason);
    }
    _setLoading(false);
}

void BatchSearchResultsPage::_toggleWordSelection(const WordRef &word)
{
    const qsizetype at = m_selection.indexOf(word);
    if (at >= 0)
        m_selection.removeAt(at);
    else
        m_selection.append(word);
    _paintSelection();
}

void BatchSearchResultsPage::_toggleSelectAll()
{
    if (m_results.isEmpty())
        return;
    // Comparing sizes is enough because the selection is drawn from m_results. With 3 of 5 chosen
    // the tap selects all 5; with 5 of 5 it clears them.
    if (m_selection.size() == m_results.size())
        m_selection.clear();
    else
        m_selection = m_results;
    _paintSelection();
}

QCoro::Task<> BatchSearchResultsPage::_addSelectedWords()
{
    if (m_selection.isEmpty()) {
        ToastUtils::showInfo(QStringLiteral("请先选择要添加的单词"));
        co_return;
    }
    // A call during a search or an add ends here. Loading is switched on below before the first
    // wait, so two adds from this page cannot overlap.
    if (m_loading || !m_controller)
        co_return;
    QPointer<BatchSearchResultsPage> self(this);
    _setLoading(true);
    // Goes through the results instead of using m_selection as it is, so the words are passed on
    // in list order: tapping the third and then the first gives first, third.
    QList<WordRef> chosen;
    for (const WordRef &w : m_results)
        if (m_selection.contains(w))
            chosen.append(w);
    if (chosen.isEmpty()) {
        ToastUtils::showError(QStringLiteral("未找到有效的单词，请重试"));
        // Loading was switched on above, so this early exit must switch it off or the spinner
        // would stay.
        _setLoading(false);
        co_return;
    }
    QString failure;
    QString reason;
    try {
        QPointer<CustomWordbookController> c = m_controller;
        // The call below is given only the wordbook id, so the chosen words have to be in
        // selectedWords before it.
        c->selectedWords.set(chosen);
        auto adding = c->addSelectedWordsToWordbook(wordbookId);
        co_await std::move(adding);
        if (!self)
            co_return;
        // An emptied selectedWords is read as the sign that the words were added. The message
        // therefore counts the local list, which still holds them.
        if (c && c->selectedWords.isEmpty())
            ToastUtils::showSuccess(QStringLiteral("已添加 %1 个单词到词书").arg(chosen.size()));
        // Only this page closes: if the user has left it meanwhile, nothing else is popped.
        if (fw::Navigator::instance().currentPage() == this)
            fw::Navigator::instance().back();
    } catch (...) {
        failure = fw::describeException(std::current_exception());
        reason = FailureText::forError(std::current_exception());
    }
    // A failed wait arrives here past the check inside the try, and going back may have destroyed
    // the page, so self is checked again.
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        LogUtils::printLog(kBatchTag, QStringLiteral("添加单词失败: ") + failure);
        ToastUtils::showError(QStringLiteral("添加单词失败: ") + reason);
    }
    _setLoading(false);
}

// Destroys the current view at once, so it must not be called from a tap on a widget inside
// m_content, which would die while handling its own event. The confirm button lies outside, and
// taps on cards or on select-all only repaint.
void BatchSearchResultsPage::_setLoading(bool loading)
{
    m_loading = loading;
    _rebuild();
}

void BatchSearchResultsPage::_paintSelection()
{
    const qsizetype n = m_selection.size();
    m_chipLabel->setText(QStringLiteral("已选 %1").arg(n));
    m_chip->setVisible(n > 0);
    m_confirmLabel->setText(QStringLiteral("确认添加 %1 个单词").arg(n));
    // Hidden while loading, so the button cannot be tapped again during an add.
    m_confirm->setVisible(n > 0 && !m_loading && !m_results.isEmpty());
    // Cards are looked up in the widget tree and not kept in a list, so a rebuild leaves no
    // dangling pointers. Updating them in place also keeps the list's scroll position.
    for (WordCard *card : findChildren<WordCard *>())
        card->setSelected(m_selection.contains(card->word()));
    if (auto *all = findChild<QWidget *>(QStringLiteral("selectAll"))) {
        // The count alone would make an empty result look fully selected, since 0 equals 0, hence
        // the first condition.
        const bool every = !m_results.isEmpty() && n == m_results.size();
        if (auto *icon = all->findChild<GlyphIcon *>())
            icon->setGlyph(every ? Icons::check_circle : Icons::radio_button_unchecked);
        if (auto *label = all->findChild<QLabel *>(QStringLiteral("selectAllText")))
            label->setText(every ? QStringLiteral("取消全选") : QStringLiteral("全选"));
        if (auto *panel = qobject_cast<VocabularyPanel *>(all)) {
            if (every)
                panel->setFill(Pal::tint(DesignTokens::primary(), 0.14));
            else
                panel->setFill([](bool dark) { return Pal::tint(DesignTokens::cardColor(dark), 0.9); });
        }
    }
    _placeConfirm();
}

void BatchSearchResultsPage::_rebuild()
{
    const bool dark = DesignTokens::isDark();
    // Rebuilt on a later turn than the input that asked for it: the old view goes at once.
    delete m_content;
    // Select-all starts in its unselected look; _paintSelection at the end brings it in line with
    // m_selection, which outlives the view.
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(12);

    auto *summary = new VocabularyPanel;
    summary->setFill(&DesignTokens::cardColor);
    summary->setBorder(&DesignTokens::getThemeBorderColor);
    summary->setRadius(16);
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(16, 14, 16, 14);
    summaryRow->setSpacing(12);
    auto *tile = vocabularyIconTile(44, new GlyphIcon(Icons::menu_book, 24, Pal::onFill()));
    tile->setGradient({ DesignTokens::primary(), DesignTokens::secondary() }, { 0, 0 }, { 1, 1 });
    tile->setRadius(12);
    summaryRow->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->addWidget(vocabularyElidedLabel(wordbookTitle, 1, 16, DesignTokens::mainText(dark), QFont::Bold));
    QLabel *matched = vocabularyLabel(
        QStringLiteral("为您匹配了 %1 个单词结果").arg(m_results.size()), 13, DesignTokens::secondaryText(dark));
    matched->setObjectName(QStringLiteral("matchedCount"));
    texts->addWidget(matched);
    summaryRow->addLayout(texts, 1);
    column->addWidget(summary);

    auto *bar = new QHBoxLayout;
    auto *all = new VocabularyPanel;
    all->setObjectName(QStringLiteral("selectAll"));
    all->setRadius(14);
    all->setEnabled(!m_results.isEmpty());
    all->setCursor(Qt::PointingHandCursor);
    auto *allRow = new QHBoxLayout(all);
    allRow->setContentsMargins(10, 6, 12, 6);
    allRow->setSpacing(6);
    allRow->addWidget(new GlyphIcon(Icons::radio_button_unchecked, 18, DesignTokens::primary()));
    QLabel *allText = vocabularyLabel(QStringLiteral("全选"), 13, DesignTokens::primary(), QFont::DemiBold);
    allText->setObjectName(QStringLiteral("selectAllText"));
    allRow->addWidget(allText);
    if (!m_results.isEmpty())
        all->setOnTap([this] { _toggleSelectAll(); });
    bar->addWidget(all);
    bar->addStretch(1);
    if (!m_results.isEmpty()) {
        QLabel *hint = vocabularyLabel(QStringLiteral("点击卡片选择"), 12, DesignTokens::secondaryText(dark));
        QFont f = hint->font();
        f.setItalic(true);
        hint->setFont(f);
        bar->addWidget(hint);
    }
    column->addLayout(bar);

    // Loading wins over existing results, so during an add the list gives way to the spinner. The
    // empty view in the last branch also appears when the search failed or never ran.
    if (m_loading) {
        column->addStretch(1);
        column->addWidget(new LoadingAnimation(LoadingType::circular, LoadingSize::medium), 0, Qt::AlignCenter);
        column->addWidget(vocabularyLabel(QStringLiteral("正在智能匹配单词..."), 14, DesignTokens::secondaryText(dark)),
            0, Qt::AlignCenter);
        column->addStretch(2);
    } else if (!m_results.isEmpty()) {
        auto *list = new QWidget;
        auto *listColumn = new QVBoxLayout(list);
        // The confirm button covers the lowest 72 of the page, 56 high with 16 below it, so a
        // bottom margin of 100 lets the last card scroll clear of it with 28 to spare.
        listColumn->setContentsMargins(0, 0, 0, 100);
        listColumn->setSpacing(12);
        QPointer<BatchSearchResultsPage> self(this);
        for (const WordRef &word : m_results)
            listColumn->addWidget(new WordCard(word, m_selection.contains(word), [self, word] {
                if (self)
                    self->_toggleWordSelection(word);
            }));
        listColumn->addStretch(1);
        column->addWidget(makeTransparentScrollArea(list), 1);
    } else {
        // Stretches of 1 above and 2 below put the block a third of the way down the free space,
        // as in the loading view.
        column->addStretch(1);
        auto *circle = vocabularyIconTile(80, new GlyphIcon(Icons::search_off, 40, Pal::grey()));
        circle->setFill(Pal::tint(Pal::grey(), 0.15));
        circle->setRadius(40);
        column->addWidget(circle, 0, Qt::AlignCenter);
        column->addWidget(
            vocabularyLabel(QStringLiteral("未找到匹配的单词"), 16, DesignTokens::mainText(dark), QFont::DemiBold), 0,
            Qt::AlignCenter);
        column->addWidget(
            vocabularyLabel(QStringLiteral("请尝试调整批量输入的词汇"), 13, DesignTokens::secondaryText(dark)), 0,
            Qt::AlignCenter);
        column->addStretch(2);
    }
    m_body->addWidget(m_content);
    _paintSelection();
}

void BatchSearchResultsPage::_placeConfirm()
{
    if (!m_confirm)
        return;
    // On a page of 400 by 800 the button is 368 wide and sits at x 16, y 800 - 56 - 16 = 728. The
    // lower limit of 0 covers a page narrower than 32.
    m_confirm->setFixedWidth(qMax(0, width() - 32));
    m_confirm->move(16, height() - m_confirm->height() - 16);
    // A newly added view is stacked above its older siblings, so without raising the button again
    // after a rebuild the view could cover it.
    m_confirm->raise();
}

void BatchSearchResultsPage::resizeEvent(QResizeEvent *event)
{
    // No layout moves the button, so it has to follow each new page size from here.
    QWidget::resizeEvent(event);
    _placeConfirm();
}
