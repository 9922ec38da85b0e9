/*
 * Builds the screen that lists a wordbook's words and keeps it in step with the controller. The
 * constructor lays out the lasting parts, three stacked bodies and the app bar buttons, and binds
 * _rebuild to the controller's observables; each change then redraws the bar and picks one body
 * from the loading flags and the word list. The header and cards are made anew whenever the list
 * body is drawn, so no state may live in them. Taps go the other way, through callbacks that check
 * a guarded controller pointer and start its coroutines without waiting. The quick review is one
 * sequence: save the list, load, push the review page, restore.
 */
#include "modules/wordbook_words/wordbook_words_page.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/services/theme_service.h"
#include "modules/wordbook_words/quick_review_page.h"
#include "modules/wordbook_words/wordbook_audio_service.h"
#include "modules/wordbook_words/wordbook_words_controller.h"
#include "modules/wordbook_words/wordbook_words_palette.h"
#include "modules/wordbook_words/wordbook_words_views.h"
#include "utils/toast_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/loading_animation.h"
#include "widgets/page_frame.h"
#include "widgets/page_loading.h"
#include "widgets/scroll_controller.h"
#include "widgets/tap_area.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_search_bar.h"
#include "widgets/unified_sliver_refresh_control.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
namespace WordsPal = WordbookWordsPalette;

// The object name has to be unique per tile, because wordsTileLook uses it as the style sheet
// selector. The glyph is not returned; it is found again later as the tile's GlyphIcon child.
TapArea *wordsTile(IconName icon, const QString &name)
{
    auto *tile = new TapArea;
    tile->setObjectName(name);
    tile->setFixedSize(36, 36);
    tile->setCursor(Qt::PointingHandCursor);
    // A custom QWidget subclass does not paint a style sheet background by itself; this attribute
    // makes the fill from wordsTileLook appear.
    tile->setAttribute(Qt::WA_StyledBackground);
    auto *l = new QVBoxLayout(tile);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new GlyphIcon(icon, 20, WordsPal::onFill()), 0, Qt::AlignCenter);
    return tile;
}

// Restyles a tile in place, so its tap handler and its position in the bar survive. The fill is
// written with its alpha: the dark inactive colour, white at alpha 40, becomes #28ffffff.
void wordsTileLook(QWidget *tile, IconName icon, const QColor &fill)
{
    tile->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                            .arg(tile->objectName(), fill.name(QColor::HexArgb)));
    if (auto *glyph = tile->findChild<GlyphIcon *>()) {
        glyph->setGlyph(icon);
        glyph->setColour(WordsPal::onFill());
    }
}

// The pointer is a by-value parameter, so it lives in the coroutine frame for as long as the
// refresh runs, whatever happens to the lambda that started it.
QCoro::Task<> wordsRefresh(QPointer<WordbookWordsController> controller)
{
    if (!controller)
        co_return;
    auto refreshing = controller->refreshData();
    co_await std::move(refreshing);
}
} // namespace

WordbookWordsPage::WordbookWordsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WordbookWordsPage"));
    fw::Container &container = fw::Container::instance();
    // The page only borrows the controller. The QPointer turns null once the object is deleted,
    // which is why later code tests it again before use.
    m_controller = container.tryFind<WordbookWordsController>();
    if (!m_controller) {
        // Entered without the route's binding: the page brings its own controller.
        container.put<WordbookWordsController>(std::make_unique<WordbookWordsController>());
        // Looked up again because ownership has moved into the container with the unique_ptr.
        m_controller = container.tryFind<WordbookWordsController>();
    }
    QPointer<WordbookWordsController> controller = m_controller;
    const bool dark = DesignTokens::isDark();

    // The tap tests the same condition that _rebuildBar uses to enable the button, so this button
    // starts no export during a load or with an empty list.
    m_export = new UnifiedAppBarButton(
        Icons::upload_file,
        [controller] {
            if (controller && !controller->isLoading() && !controller->words.isEmpty())
                fw::fireAndForget(controller->exportWordbookToImages(), QStringLiteral("WordbookWordsPage.export"));
        },
        QStringLiteral("导出图片"));
    auto *quick = wordsTile(Icons::bolt, QStringLiteral("quickReviewTile"));
    // The tile is not disabled when it looks inactive: a tap during a load still reaches
    // _guardedStart, which answers with a toast.
    quick->onTap = [this] { tapQuickReview(); };
    m_quickTile = quick;
    auto *refresh = wordsTile(Icons::refresh, QStringLiteral("refreshTile"));
    refresh->onTap = [controller] {
        if (controller && !controller->isLoading())
            fw::fireAndForget(controller->refreshData(), QStringLiteral("WordbookWordsPage.refresh"));
    };
    m_refreshTile = refresh;
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 16, 0);
    actionRow->setSpacing(8);
    actionRow->addWidget(m_export);
    actionRow->addWidget(quick);
    actionRow->addWidget(refresh);

    QVBoxLayout *body = framePage(this, AppBarFactory::standard(QStringLiteral("词书单词"), { actions }));

    auto *stackHost = new QWidget;
    // The order of addWidget calls is fixed by _rebuild, which selects by number: 0 is the quick
    // review's loading body, 1 the first load, 2 the list page.
    m_stack = new QStackedLayout(stackHost);
    m_stack->addWidget(new PageLoading(QStringLiteral("正在加载刷题模式，请稍候...")));
    auto *initial = new QWidget;
    auto *initialColumn = new QVBoxLayout(initial);
    initialColumn->addStretch(1);
    initialColumn->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::large), 0, Qt::AlignCenter);
    QLabel *loadingText
        = wordbookLabel(QStringLiteral("正在加载..."), 14, QFont::Normal, DesignTokens::secondaryText(dark));
    initialColumn->addWidget(loadingText, 0, Qt::AlignCenter);
    initialColumn->addStretch(1);
    m_stack->addWidget(initial);

    // Header, search bar, cards and empty view share this body, so a search without hits leaves
    // the search bar in place to be changed or cleared.
    m_listPage = new QWidget;
    auto *listColumn = new QVBoxLayout(m_listPage);
    listColumn->setContentsMargins(0, 8, 0, 0);
    listColumn->setSpacing(0);
    m_headerSlot = new QVBoxLayout;
    m_headerSlot->setContentsMargins(16, 0, 16, 0);
    listColumn->addLayout(m_headerSlot);
    // The page filters nothing itself: the text goes to the controller, and the result comes back
    // as a change of words.
    UnifiedSearchBarOptions options;
    options.hintText = QStringLiteral("搜索单词...");
    options.onChanged = [controller](const QString &text) {
        if (controller)
            controller->searchWords(text);
    };
    options.onClear = [controller] {
        if (controller)
            controller->clearSearch();
    };
    options.margin = QMargins(16, 10, 16, 6);
    // Starts with the controller's keyword, so a page built on a controller with a search already
    // set shows that search.
    m_search = new UnifiedSearchBar(controller ? controller->searchKeyword() : QString(), options);
    listColumn->addWidget(m_search);

    auto *listBox = new QWidget;
    auto *cardsColumn = new QVBoxLayout(listBox);
    cardsColumn->setContentsMargins(16, 6, 16, 16);
    cardsColumn->setSpacing(12);
    auto *pull = new UnifiedSliverRefreshControl([controller] { return wordsRefresh(controller); });
    cardsColumn->addWidget(pull);
    // The cards get a layout of their own inside the scrolled column, so clearing them in _rebuild
    // leaves the pull-to-refresh control and the closing stretch alone.
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(12);
    cardsColumn->addLayout(m_cards);
    cardsColumn->addStretch(1);
    m_scroll = makeTransparentScrollArea(listBox);
    pull->attach(m_scroll);
    listColumn->addWidget(m_scroll, 1);

    m_emptyView = new QWidget;
    m_emptyView->setObjectName(QStringLiteral("wordsEmpty"));
    auto *emptyColumn = new QVBoxLayout(m_emptyView);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(
        new GlyphIcon(Icons::library_books, 64, WordsPal::tint(DesignTokens::primary(), 0.45)), 0, Qt::AlignCenter);
    emptyColumn->addWidget(wordbookLabel(QStringLiteral("暂无单词"), 17, QFont::DemiBold, DesignTokens::mainText(dark)),
        0, Qt::AlignCenter);
    emptyColumn->addWidget(
        wordbookLabel(QStringLiteral("该词书暂时没有单词"), 14, QFont::Normal, DesignTokens::secondaryText(dark)), 0,
        Qt::AlignCenter);
    // One part of the spare height lies above and two below: of 300 spare pixels, 100 go above and
    // 200 below, which puts the text over the middle.
    emptyColumn->addStretch(2);
    listColumn->addWidget(m_emptyView, 1);
    m_stack->addWidget(m_listPage);
    body->addWidget(stackHost, 1);

    if (m_controller) {
        WordbookWordsController &c = *m_controller;
        c.scrollController()->attach(m_scroll);
        auto *theme = fw::Container::instance().tryFind<ThemeService>();
        // These are the values that _rebuild and _rebuildBar read. A further value read there must
        // be added here too, or its changes will not show until something else triggers a rebuild.
        fw::bindView(this,
            { c.words.notifier(), c.wordbookInfo.notifier(), c.isLoading.notifier(), c.isLoadingMore.notifier(),
                c.isQuickReviewLoading.notifier(), c.audio().isPlaying.notifier(),
                c.audio().currentPlayingId.notifier(), theme ? theme->isDarkMode.notifier() : nullptr },
            [this] { _rebuild(); });
    }
    // Draws the first state, since the controller may already be loading or hold words when the
    // page is built.
    _rebuild();
}

// Walks the layout in display order; the cast drops the "loading more" row that can follow the
// cards. The pointers hold only until the next _rebuild clears the layout.
QList<WordItemCard *> WordbookWordsPage::cards() const
{
    QList<WordItemCard *> out;
    for (int i = 0; i < m_cards->count(); ++i)
        if (auto *card = qobject_cast<WordItemCard *>(m_cards->itemAt(i)->widget()))
            out << card;
    return out;
}

// Dereferences m_controller without a test; its one caller, _rebuild, has made that test.
void WordbookWordsPage::_rebuildBar()
{
    const bool dark = DesignTokens::isDark();
    const WordbookWordsController &c = *m_controller;
    const bool loading = c.isLoading();
    m_export->setLoading(loading);
    m_export->setEnabled(!loading && !c.words.isEmpty());
    // A busy tile shows the hourglass in the inactive colour, an idle one without words the bolt
    // in the same colour, and an idle one with words the green bolt.
    const bool quickBusy = loading || c.isQuickReviewLoading();
    m_quickActive = !quickBusy && !c.words.isEmpty();
    wordsTileLook(m_quickTile, quickBusy ? Icons::hourglass_empty : Icons::bolt,
        m_quickActive ? WordsPal::green() : WordsPal::inactive(dark));
    wordsTileLook(m_refreshTile, Icons::refresh, loading ? WordsPal::inactive(dark) : DesignTokens::primary());
}

// The order of the tests decides the body. Quick review loading wins over everything; a normal
// load takes the screen only while there are no words. With isLoading set, 0 words give "loading",
// but 20 words give "list", and the cards stay visible.
void WordbookWordsPage::_rebuild()
{
    if (!m_controller)
        return;
    WordbookWordsController &c = *m_controller;
    // Comes before the early returns, so that the buttons follow the flags in the two loading
    // bodies as well.
    _rebuildBar();
    if (c.isQuickReviewLoading()) {
        m_state = QStringLiteral("quickLoading");
        m_stack->setCurrentIndex(0);
        return;
    }
    if (c.isLoading() && c.words.isEmpty()) {
        m_state = QStringLiteral("loading");
        m_stack->setCurrentIndex(1);
        return;
    }
    m_stack->setCurrentIndex(2);
    clearVocabularyLayout(m_headerSlot);
    if (c.wordbookInfo())
        m_headerSlot->addWidget(new WordbookInfoHeader(*c.wordbookInfo()));
    const bool empty = c.words.isEmpty();
    m_state = empty ? QStringLiteral("empty") : QStringLiteral("list");
    // Exactly one of the two is visible. Both have stretch 1 in the column, so either one fills
    // the space below the search bar.
    m_scroll->setVisible(!empty);
    m_emptyView->setVisible(empty);
    clearVocabularyLayout(m_cards);
    if (empty)
        return;
    QPointer<WordbookWordsController> controller = m_controller;
    const WordbookAudioService &audio = c.audio();
    for (const RerororWordDto &word : c.words()) {
        // Both values are bound, so speech starting or stopping rebuilds the cards and moves the
        // playing mark.
        const bool playing = audio.isPlaying() && audio.currentPlayingId() == word.wordId;
        std::function<void()> onExample;
        if (word.examples && !word.examples->isEmpty())
            onExample = [controller, example = *word.examples] {
                if (controller)
                    fw::fireAndForget(
                        controller->playExamplePronunciation(example), QStringLiteral("WordItemCard.example"));
            };
        // The callbacks copy the id and the text, because word refers to an element of the
        // controller's list that may be gone by the time of a tap.
        m_cards->addWidget(new WordItemCard(
            word, playing,
            [controller, id = word.wordId, text = word.word] {
                if (controller)
                    fw::fireAndForget(controller->playPronunciation(id, text), QStringLiteral("WordItemCard.play"));
            },
            [controller, text = word.word] {
                if (controller)
                    fw::fireAndForget(controller->openDictionary(text), QStringLiteral("WordItemCard.lookup"));
            },
            onExample, [this, id = word.wordId] { _guardedStart(id); }));
    }
    // Added last to the same layout, so the row sits below the final card and is cleared with the
    // cards.
    if (c.isLoadingMore()) {
        auto *more = new QWidget;
        more->setObjectName(QStringLiteral("wordsLoadingMore"));
        auto *row = new QHBoxLayout(more);
        row->addStretch(1);
        row->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::small));
        row->addWidget(wordbookLabel(
            QStringLiteral("正在加载更多..."), 13, QFont::Normal, DesignTokens::secondaryText(DesignTokens::isDark())));
        row->addStretch(1);
        m_cards->addWidget(more);
    }
    // Shown now rather than on the layout's next turn: for a moment the list would have only
    // hidden cards, collapse, and lose its scroll position.
    for (int i = 0; i < m_cards->count(); ++i)
        if (QWidget *w = m_cards->itemAt(i)->widget())
            w->show();
}

void WordbookWordsPage::tapQuickReview()
{
    _guardedStart(std::nullopt);
}

// Both the app bar tile and the cards come through here. A second start during a load would run
// saveCurrentState again in the middle of the first sequence. With both flags set, the quick
// review's message is the one shown.
void WordbookWordsPage::_guardedStart(std::optional<QString> startWordId)
{
    if (!m_controller)
        return;
    if (m_controller->isQuickReviewLoading()) {
        ToastUtils::showError(QStringLiteral("正在加载单词，请稍候..."));
        return;
    }
    if (m_controller->isLoading()) {
        ToastUtils::showError(QStringLiteral("数据正在加载中，请稍候"));
        return;
    }
    fw::fireAndForget(startQuickReviewSequence(m_controller, std::move(startWordId)),
        QStringLiteral("WordbookWordsPage.quickReview"));
}

// Static, and given the controller rather than the page, so it touches no page member and can
// outlive the page. The controller may vanish during any co_await, so it is tested again before
// its next use.
QCoro::Task<> WordbookWordsPage::startQuickReviewSequence(
    QPointer<WordbookWordsController> controller, std::optional<QString> startWordId)
{
    if (!controller)
        co_return;
    // Must come before startQuickReview, so that the snapshot holds the list as the user left it.
    controller->saveCurrentState();
    auto starting = controller->startQuickReview(startWordId);
    co_await std::move(starting);
    // Without review words there is nothing to show, so the sequence ends before the push.
    if (!controller || controller->quickReviewWords.isEmpty())
        co_return;
    fw::Container &container = fw::Container::instance();
    // The registration may have been dropped while the words were loading; no review page is
    // pushed then.
    if (!container.isRegistered<WordbookWordsController>())
        co_return;
    auto pushing
        = fw::Navigator::instance().to([](const fw::RouteContext &) -> QWidget * { return new QuickReviewPage; });
    // Waits for the push to complete, and only then is the list put back.
    co_await std::move(pushing);
    if (!controller)
        co_return;
    auto restoring = controller->restoreSavedState();
    co_await std::move(restoring);
}
