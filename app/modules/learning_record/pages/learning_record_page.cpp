/*
 * Builds the learned-words screen: an app bar, a filter bar over a refreshable list of cards and,
 * on tablet and desktop, a detail pane beside it. The page looks up its controller once and works
 * from that controller's observables, whose changes run _rebuildList or _rebuildPane. A tap stores
 * the word's index in the controller, which refills the pane on wide screens; on narrow ones the
 * detail route is opened as well. Scrolling near the end asks for the next page. The filter dialog
 * changes the controller's filters directly and redraws its pills from them.
 */
#include "modules/learning_record/pages/learning_record_page.h"

#include "config/routes.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "global/services/speech_playback.h"
#include "modules/learning_record/controllers/learning_record_controller.h"
#include "modules/learning_record/models/learning_record_dates.h"
#include "modules/learning_record/views/filter_bar.h"
#include "modules/learning_record/views/learned_word_item_card.h"
#include "modules/learning_record/views/learning_record_palette.h"
#include "modules/learning_record/views/learning_record_settings_drawer.h"
#include "modules/listening_training/views/view_rebuild.h"
#include "utils/screen_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/favorites_ui.h"
#include "widgets/learning_record_skeleton.h"
#include "widgets/loading_animation.h"
#include "widgets/page_frame.h"
#include "widgets/tap_area.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_sliver_refresh_control.h"
#include "widgets/wrap_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

namespace P = LearningRecordPalette;

// The QPointer is taken by value, so the coroutine has its own guard, and nothing of the page is
// touched after the wait. With the controller gone the task finishes at once.
QCoro::Task<> recordRefresh(QPointer<LearningRecordController> controller)
{
    if (!controller)
        co_return;
    QCoro::Task<> refreshing = controller->refreshData();
    co_await std::move(refreshing);
}

using ViewRebuild::clearLayout;

/// A centred icon over one or two lines, for the empty, error and no-selection views.
QWidget *centredState(IconName icon, const QString &title, const QString &hint, const QString &objectName)
{
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    box->setObjectName(objectName);
    // _rebuildList adds its retry button through a static_cast of this layout to QVBoxLayout, so
    // the layout's type has to stay as it is.
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(24, 48, 24, 24);
    col->setSpacing(12);
    col->addWidget(new GlyphIcon(icon, 64, P::tint(DesignTokens::secondaryText(dark), 0.6)), 0, Qt::AlignHCenter);
    QLabel *t = FavoritesUi::label(title, 16, QFont::DemiBold, DesignTokens::mainText(dark));
    t->setObjectName(QStringLiteral("stateTitle"));
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    col->addWidget(t);
    if (!hint.isEmpty()) {
        QLabel *h = FavoritesUi::label(hint, 14, QFont::Normal, DesignTokens::secondaryText(dark));
        h->setAlignment(Qt::AlignCenter);
        col->addWidget(h);
    }
    return box;
}

QWidget *card(bool dark)
{
    QWidget *c = FavoritesUi::panel(16, P::card(dark), P::cardBorder(dark));
    // _rebuildPane reaches this layout through a static_cast to QVBoxLayout to add its rows;
    // another layout type here would make those casts invalid.
    auto *col = new QVBoxLayout(c);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(10);
    return c;
}

QWidget *infoRow(IconName icon, const QString &label, const QString &value, bool dark)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("infoRow"));
    row->setProperty("rowLabel", label);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(new GlyphIcon(icon, 16, DesignTokens::secondaryText(dark)));
    QLabel *text
        = FavoritesUi::label(label + QStringLiteral(": ") + value, 14, QFont::Normal, DesignTokens::mainText(dark));
    text->setObjectName(QStringLiteral("rowText"));
    l->addWidget(text, 1);
    return row;
}

QWidget *pairRow(const QString &label, const QString &value, const QColor &valueColour, bool dark)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("pairRow"));
    // Label and value are also kept as dynamic properties, so a row can be identified without
    // going through its child labels.
    row->setProperty("rowLabel", label);
    row->setProperty("rowValue", value);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(FavoritesUi::label(label, 14, QFont::Normal, DesignTokens::secondaryText(dark)));
    l->addStretch(1);
    l->addWidget(FavoritesUi::label(value, 14, QFont::Medium, valueColour));
    return row;
}

QWidget *pill(const QString &title, bool selected, bool dark, std::function<void()> onTap)
{
    auto *p = new TapArea;
    // The name carries the selected state and is also the selector of the style sheet below, so it
    // has to be set before the sheet is built.
    p->setObjectName(selected ? QStringLiteral("filterOptionSelected") : QStringLiteral("filterOption"));
    p->setProperty("optionTitle", title);
    p->setCursor(Qt::PointingHandCursor);
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    p->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the fill to the pill itself, leaving the label inside it untouched.
    // An unselected pill uses the primary colour at 0.2 on dark and 0.08 on light.
    p->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 16px; }")
                         .arg(p->objectName(),
                             (selected ? DesignTokens::primary() : P::tint(DesignTokens::primary(), dark ? 0.2 : 0.08))
                                 .name(QColor::HexArgb)));
    auto *l = new QHBoxLayout(p);
    l->setContentsMargins(14, 6, 14, 6);
    l->addWidget(FavoritesUi::label(
        title, 14, selected ? QFont::Bold : QFont::Normal, selected ? P::onFill() : DesignTokens::mainText(dark)));
    p->onTap = std::move(onTap);
    return p;
}

} // namespace

QString LearningRecordPage::_formatDateTime(const QDateTime &time)
{
    // Leaves isReviewDate at false, which suits learned-at times; the next review date calls
    // paneText itself with true.
    return LearningRecordDates::paneText(time);
}

QString LearningRecordPage::_getDifficultyText(const QString &difficulty)
{
    // Case does not matter for the known levels, so "EASY" reads as 简单. An unknown level is
    // returned in its own spelling, not in lower case.
    const QString lower = difficulty.toLower();
    if (lower == QStringLiteral("easy"))
        return QStringLiteral("简单");
    if (lower == QStringLiteral("medium"))
        return QStringLiteral("中等");
    if (lower == QStringLiteral("hard"))
        return QStringLiteral("困难");
    return difficulty;
}

LearningRecordPage::LearningRecordPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LearningRecordPage"));
    // Can be null when no controller is registered. The bars are still built then, but nothing is
    // bound and the list stays empty.
    m_controller = fw::Container::instance().tryFind<LearningRecordController>();
    ScreenUtils &screen = ScreenUtils::instance();
    // Settles the layout for the life of the page: the detail pane and its column are created,
    // bound and filled only when this is true.
    m_wide = screen.isTablet() || screen.isDesktop();
    // The callbacks below hold guarded pointers because they may run after the controller or the
    // page has been deleted.
    QPointer<LearningRecordController> controller = m_controller;
    QPointer<LearningRecordPage> self(this);

    auto *settings = new UnifiedAppBarButton(
        Icons::tune,
        [controller] {
            if (controller && fw::AppWindow::current())
                LearningRecordSettingsDrawer::show(controller);
        },
        QStringLiteral("显示设置"));
    auto *filter = new UnifiedAppBarButton(
        Icons::sort,
        [self] {
            if (self)
                self->_showFilterOptions();
        },
        QStringLiteral("筛选/排序"));
    auto *gap = new QWidget;
    gap->setFixedWidth(8);
    auto *body
        = framePage<QHBoxLayout>(this, AppBarFactory::standard(QStringLiteral("学习记录"), { settings, filter, gap }));

    // The list body: filter bar above the cards.
    auto *listPane = new QWidget;
    auto *listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_filterBar = new FilterBar(m_controller);
    listColumn->addWidget(m_filterBar);
    auto *listBox = new QWidget;
    auto *boxColumn = new QVBoxLayout(listBox);
    boxColumn->setContentsMargins(16, 8, 16, 8);
    boxColumn->setSpacing(10);
    auto *refresh = new UnifiedSliverRefreshControl([controller] { return recordRefresh(controller); });
    boxColumn->addWidget(refresh);
    // The cards have a layout of their own inside the box, so _rebuildList can empty it completely
    // without removing the refresh control above.
    m_list = new QVBoxLayout;
    m_list->setSpacing(10);
    boxColumn->addLayout(m_list, 1);
    m_scroll = makeTransparentScrollArea(listBox);
    // The control sits inside the scrolled box but also needs the scroll area, which is made from
    // that box, so the two are joined only now.
    refresh->attach(m_scroll);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _onScrolled(); });
    // The range changes when cards are added or removed even if the bar does not move, and the
    // distance to the end has to be judged again then.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _onScrolled(); });
    listColumn->addWidget(m_scroll, 1);

    if (!m_wide) {
        body->addWidget(listPane, 1);
    } else {
        auto *centre = new QWidget;
        // Limits the content width on large windows. The stretch factors 2 and 3 then share it
        // out: of 1200 px, about 480 go to the list and 720 to the pane.
        centre->setMaximumWidth(screen.isDesktop() ? 1400 : 1200);
        auto *row = new QHBoxLayout(centre);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(listPane, 2);
        auto *divider = new QFrame;
        divider->setFixedWidth(1);
        divider->setAutoFillBackground(true);
        divider->setStyleSheet(
            QStringLiteral("background: %1;")
                .arg(DesignTokens::getThemeBorderColor(DesignTokens::isDark()).name(QColor::HexArgb)));
        row->addWidget(divider);
        m_pane = new QWidget;
        m_pane->setObjectName(QStringLiteral("detailPane"));
        m_paneColumn = new QVBoxLayout(m_pane);
        m_paneColumn->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_pane, 3);
        body->addWidget(centre);
    }

    if (m_controller) {
        LearningRecordController &c = *m_controller;
        // currentWordIndex is left out here on purpose of cost: selecting a word refills the pane
        // below but does not rebuild the cards.
        fw::bindView(this,
            { c.isLoading.notifier(), c.hasError.notifier(), c.errorMessage.notifier(), c.learnedWords.notifier(),
                c.hasNext.notifier(), c.isLoadingMore.notifier() },
            [this] { _rebuildList(); });
        if (m_wide)
            fw::bindView(this, { c.currentWordIndex.notifier(), c.learnedWords.notifier(), c.hideMode.notifier() },
                [this] { _rebuildPane(); });
    }
    // Shows what the controller already holds, as its words may have been loaded before this page
    // was built.
    _rebuildList();
    if (m_wide)
        _rebuildPane();
}

QList<LearnedWordItemCard *> LearningRecordPage::cards() const
{
    QList<LearnedWordItemCard *> out;
    // Follows the layout, so the cards come out in display order. Stretches have no widget, and
    // the skeleton, state views and loading row fail the cast, so they are passed over.
    for (int i = 0; i < m_list->count(); ++i)
        if (auto *c = qobject_cast<LearnedWordItemCard *>(m_list->itemAt(i)->widget()))
            out << c;
    return out;
}

void LearningRecordPage::_rebuildList()
{
    // Works in three steps: pick the cards worth keeping, empty the layout, then fill it for the
    // first state that applies, in the order loading, error, no words, words.
    if (!m_controller)
        return;
    LearningRecordController &c = *m_controller;
    // Cards of words still listed are kept (by word id), so their revealed state stays.
    QHash<QString, QPointer<LearnedWordItemCard>> kept;
    // While loading or after an error no card is shown, so none is kept and the loop below
    // disposes of them all.
    if (!c.isLoading() && !c.hasError()) {
        for (const LearnedWordDto &w : c.learnedWords())
            if (LearnedWordItemCard *card = m_cards.value(w.wordId))
                kept.insert(w.wordId, card);
    }
    // takeAt hands the item over to the caller, and deleting it does not delete its widget. A kept
    // card therefore stays a child of the list box until it is added again.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        QWidget *w = item->widget();
        auto *card = qobject_cast<LearnedWordItemCard *>(w);
        // The pointer is compared as well as the id, so only the very card recorded in kept
        // survives.
        if (w && !(card && kept.value(card->word().wordId) == card)) {
            // Hidden at once but deleted later, because a rebuild may be started from a click
            // inside one of these widgets, and that widget has to live until its handler returns.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Drops the entries of disposed cards; cards created further down are added to the map as they
    // are made.
    m_cards = kept;
    if (c.isLoading()) {
        m_list->addWidget(new LearningRecordSkeleton);
        m_list->addStretch(1);
        return;
    }
    // An error takes the place of the whole list, including words that were loaded before it.
    if (c.hasError()) {
        QWidget *error = centredState(Icons::error_outline, c.errorMessage(), QString(), QStringLiteral("recordError"));
        QPointer<LearningRecordController> guard = m_controller;
        static_cast<QVBoxLayout *>(error->layout())
            ->addWidget(FavoritesUi::button(QStringLiteral("重试"), FavoritesUi::ButtonKind::filled,
                            [guard] {
                                // The button may outlast the controller, so the guard is tested at
                                // the click and not when the button is built.
                                if (guard)
                                    fw::fireAndForget(guard->refreshData(), QStringLiteral("LearningRecordPage.retry"));
                            }),
                0, Qt::AlignHCenter);
        m_list->addWidget(error);
        m_list->addStretch(1);
        return;
    }
    if (c.learnedWords.isEmpty()) {
        m_list->addWidget(centredState(Icons::article, QStringLiteral("暂无学习记录"),
            QStringLiteral("快去学习单词吧~"), QStringLiteral("recordEmpty")));
        m_list->addStretch(1);
        return;
    }
    const QList<LearnedWordDto> &words = c.learnedWords();
    QPointer<LearningRecordPage> self(this);
    for (int i = 0; i < words.size(); ++i) {
        const LearnedWordDto &w = words[i];
        LearnedWordItemCard *card = m_cards.value(w.wordId);
        if (card)
            card->setWord(w);
        else {
            card = new LearnedWordItemCard(w, {});
            m_cards.insert(w.wordId, card);
        }
        // Set again on reused cards too, because the index is captured by value. If a word moves
        // from position 3 to 0 after a reload, its old handler would still open number 3.
        card->onTap = [self, i] {
            if (self)
                self->_onWordTap(i);
        };
        m_list->addWidget(card);
        card->show();
    }
    // This row only shows that more words exist; the request for them comes from _onScrolled.
    if (c.hasNext()) {
        auto *tail = new QWidget;
        tail->setObjectName(QStringLiteral("recordLoadMore"));
        auto *l = new QHBoxLayout(tail);
        l->setContentsMargins(0, 8, 0, 8);
        l->addStretch(1);
        l->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::small));
        l->addWidget(FavoritesUi::label(
            QStringLiteral("加载更多..."), 13, QFont::Normal, DesignTokens::secondaryText(DesignTokens::isDark())));
        l->addStretch(1);
        m_list->addWidget(tail);
    }
    // Takes up the spare height, so a short list stays at the top instead of being spread out.
    m_list->addStretch(1);
}

void LearningRecordPage::_onScrolled()
{
    // During a full reload the list is being replaced and its scroll range changes with it, which
    // must not count as reaching the end.
    if (!m_controller || m_controller->isLoading())
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // A maximum of 0 means that the content fits the viewport. Without this test the condition
    // below would hold at once, since 0 is not less than 0 minus a positive distance.
    if (bar->maximum() <= 0)
        return;
    // This runs on each movement of the bar, so isLoadingMore keeps one approach to the end from
    // sending a request for every step.
    if (bar->value() >= bar->maximum() - loadMoreDistance && !m_controller->isLoadingMore() && m_controller->hasNext())
        fw::fireAndForget(m_controller->loadMore(), QStringLiteral("LearningRecordPage.loadMore"));
}

void LearningRecordPage::_onWordTap(int index)
{
    if (!m_controller)
        return;
    // Done for both layouts: the pane is bound to this index, and the pager reads its words from
    // the same controller.
    m_controller->setCurrentWordIndex(index);
    ScreenUtils &screen = ScreenUtils::instance();
    // On a wide screen the bound pane already shows the word, so no route is opened.
    if (screen.isTablet() || screen.isDesktop())
        return;
    // The index travels as an int in the map, which is one of the two types
    // WordDetailController::onInit accepts for wordIndex.
    fw::fireAndForget(fw::Navigator::instance().toNamed(
                          Routes::learningRecordDetail, QVariantMap{ { QStringLiteral("wordIndex"), index } }),
        QStringLiteral("LearningRecordPage.openDetail"));
}

void LearningRecordPage::_rebuildPane()
{
    // There is no column on narrow screens, where the pane was never created.
    if (!m_paneColumn)
        return;
    // The pane is rebuilt from nothing each time, unlike the cards, so a translation revealed here
    // does not stay revealed after a change of word, list or hide mode.
    clearLayout(m_paneColumn);
    // A missing controller and an index without a word both end in the hint to choose a word. Past
    // that return the controller is known to exist, so it is used without a test.
    const std::optional<LearnedWordDto> current = m_controller ? m_controller->getCurrentWord() : std::nullopt;
    if (!current) {
        m_paneColumn->addWidget(centredState(
            Icons::touch_app, QStringLiteral("请选择一个单词查看详情"), QString(), QStringLiteral("noSelection")));
        m_paneColumn->addStretch(1);
        return;
    }
    const LearnedWordDto &w = *current;
    const bool dark = DesignTokens::isDark();
    const bool hide = m_controller->hideTranslation();
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(24);

    // Header: the word, its translation, a speaker.
    auto *header = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    QLabel *wordLabel = FavoritesUi::label(w.word, 32, QFont::Bold, DesignTokens::mainText(dark));
    wordLabel->setObjectName(QStringLiteral("paneWord"));
    texts->addWidget(wordLabel);
    // In hide mode the translation goes into a clickable widget instead of a plain label; the
    // example's translation below follows the same switch.
    if (hide) {
        auto *t = new ClickableTranslationWidget(w.translation);
        t->setObjectName(QStringLiteral("word_translation_") + w.wordId);
        texts->addWidget(t);
    } else {
        QLabel *t = FavoritesUi::label(w.translation, 20, QFont::Normal, DesignTokens::secondaryText(dark));
        t->setObjectName(QStringLiteral("paneTranslation"));
        t->setWordWrap(true);
        texts->addWidget(t);
    }
    header->addLayout(texts, 1);
    // The click handler runs after this method has returned, when w no longer exists, so it needs
    // its own copy of the word.
    const QString spoken = w.word;
    auto *speaker = new GlyphButton(Icons::volume_up, 22, DesignTokens::primary(), 32);
    speaker->setObjectName(QStringLiteral("paneSpeaker"));
    connect(speaker, &GlyphButton::clicked, this, [spoken] {
        std::shared_ptr<SpeechPlayback> speech = makeHybridSpeechPlayback();
        fw::fireAndForget(
            speech->speak(spoken, QStringLiteral("ru"), std::nullopt), QStringLiteral("LearningRecordPage.speak"));
    });
    header->addWidget(speaker, 0, Qt::AlignTop);
    col->addLayout(header);

    QWidget *basic = card(dark);
    basic->setProperty("section", QStringLiteral("basicInfo"));
    auto *basicCol = static_cast<QVBoxLayout *>(basic->layout());
    if (w.pronunciation)
        basicCol->addWidget(infoRow(Icons::mic, QStringLiteral("发音"), *w.pronunciation, dark));
    if (w.partOfSpeech)
        basicCol->addWidget(infoRow(Icons::category, QStringLiteral("词性"), *w.partOfSpeech, dark));
    if (w.difficulty)
        basicCol->addWidget(infoRow(Icons::bar_chart, QStringLiteral("难度"), _getDifficultyText(*w.difficulty), dark));
    col->addWidget(basic);

    // The example's translation is nested in this block, so it is not shown when there is no
    // example sentence.
    if (w.examples && !w.examples->isEmpty()) {
        QWidget *ex = card(dark);
        ex->setProperty("section", QStringLiteral("examplesCard"));
        auto *exCol = static_cast<QVBoxLayout *>(ex->layout());
        auto *title = new QHBoxLayout;
        title->addWidget(new GlyphIcon(Icons::format_quote, 18, DesignTokens::primary()));
        title->addWidget(FavoritesUi::label(QStringLiteral("例句"), 15, QFont::DemiBold, DesignTokens::mainText(dark)));
        title->addStretch(1);
        exCol->addLayout(title);
        QLabel *sentence = FavoritesUi::label(*w.examples, 15, QFont::Normal, DesignTokens::mainText(dark));
        QFont italic = sentence->font();
        italic.setItalic(true);
        sentence->setFont(italic);
        sentence->setWordWrap(true);
        exCol->addWidget(sentence);
        if (w.exampleTranslation) {
            exCol->addSpacing(8);
            if (hide) {
                auto *t = new ClickableTranslationWidget(*w.exampleTranslation, 14);
                t->setObjectName(QStringLiteral("example_translation_") + w.wordId);
                exCol->addWidget(t);
            } else {
                QLabel *t
                    = FavoritesUi::label(*w.exampleTranslation, 14, QFont::Normal, DesignTokens::secondaryText(dark));
                t->setObjectName(QStringLiteral("exampleTranslation"));
                t->setWordWrap(true);
                exCol->addWidget(t);
            }
        }
        col->addWidget(ex);
    }

    QWidget *info = card(dark);
    info->setProperty("section", QStringLiteral("learningInfo"));
    auto *infoCol = static_cast<QVBoxLayout *>(info->layout());
    infoCol->addWidget(
        FavoritesUi::label(QStringLiteral("学习信息"), 15, QFont::DemiBold, DesignTokens::mainText(dark)));
    const QColor text = DesignTokens::mainText(dark);
    infoCol->addWidget(pairRow(QStringLiteral("词书"), w.wordbookTitle, text, dark));
    infoCol->addWidget(pairRow(QStringLiteral("学习模式"), learningModeLabel(w.learningMode), text, dark));
    infoCol->addWidget(
        pairRow(QStringLiteral("记忆阶段"), QStringLiteral("第 %1 阶段").arg(w.memoryStage), text, dark));
    infoCol->addWidget(
        pairRow(QStringLiteral("掌握状态"), w.isMastered ? QStringLiteral("已掌握") : QStringLiteral("学习中"),
            w.isMastered ? P::masteredGreen() : P::learningOrange(), dark));
    // The date rows appear only for dates that are set, since the formatting functions take a real
    // time and not an optional.
    if (w.firstLearnedAt)
        infoCol->addWidget(pairRow(QStringLiteral("首次学习"), _formatDateTime(*w.firstLearnedAt), text, dark));
    if (w.lastLearnedAt)
        infoCol->addWidget(pairRow(QStringLiteral("最后学习"), _formatDateTime(*w.lastLearnedAt), text, dark));
    // The true lets a review 3 days ahead read as 3天后; with false it would be worded as today.
    if (w.nextReviewDate)
        infoCol->addWidget(pairRow(QStringLiteral("下次复习"), LearningRecordDates::paneText(*w.nextReviewDate, true),
            DesignTokens::primary(), dark));
    col->addWidget(info);
    col->addStretch(1);
    // A new scroll area comes with each rebuild, so a newly chosen word is shown from its top.
    m_paneColumn->addWidget(makeTransparentScrollArea(content));
}

void LearningRecordPage::_showFilterOptions()
{
    // The window supplies both the dialog's size and the modal layer, so without one there is
    // nothing to open.
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !m_controller)
        return;
    const bool dark = DesignTokens::isDark();
    // The dialog stays open after this method returns, so its callbacks reach the controller
    // through a guard.
    QPointer<LearningRecordController> guard = m_controller;
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("filterDialog"));
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(QStringLiteral("#filterDialog { background: %1; border-radius: 20px; }")
                            .arg(P::card(dark).name(QColor::HexArgb)));
    // Nine tenths of the window: 360 px when it is 400 px wide.
    body->setFixedWidth(int(window->width() * 0.9));
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(20, 18, 20, 16);
    col->setSpacing(12);
    col->addWidget(FavoritesUi::label(QStringLiteral("筛选条件"), 18, QFont::DemiBold, DesignTokens::mainText(dark)));
    auto *sections = new QWidget;
    auto *sectionCol = new QVBoxLayout(sections);
    sectionCol->setContentsMargins(0, 0, 0, 0);
    sectionCol->setSpacing(14);
    QScrollArea *scroll = makeTransparentScrollArea(sections);
    // Caps only the sections, at 480 px in a window 800 px high, so the title and the buttons stay
    // in view while the options scroll.
    scroll->setMaximumHeight(int(window->height() * 0.6));
    col->addWidget(scroll);
    // Lets the buttons close the dialog without holding a plain pointer to a body that may already
    // be gone.
    QPointer<QWidget> self(body);

    // Pairs the test that marks a pill as selected with the change it makes, so both sit together
    // for each choice.
    struct Option {
        QString title;
        std::function<bool(const LearningRecordController &)> selected;
        std::function<void(LearningRecordController &)> apply;
    };
    struct Section {
        QString title;
        IconName icon;
        QList<Option> options;
    };
    // Builds both halves from one value, so the mark and the action cannot differ. The title is
    // filled in by the caller, and nullopt stands for no mode filter.
    const auto mode = [](std::optional<QString> value) {
        return Option{ QString(),
            [value](const LearningRecordController &c) { return c.learningModeFilter() == value; },
            [value](LearningRecordController &c) { c.setLearningModeFilter(value); } };
    };
    Option allModes = mode(std::nullopt);
    allModes.title = QStringLiteral("全部");
    Option traditional = mode(QStringLiteral("traditional"));
    traditional.title = QStringLiteral("传统模式");
    Option flashcard = mode(QStringLiteral("flashcard"));
    flashcard.title = QStringLiteral("卡片模式");
    // The two flag sections offer only "all" and "only these", as the filters are plain booleans:
    // 全部 is marked while the flag is false.
    const QList<Section> all{
        { QStringLiteral("学习模式"), Icons::school, { allModes, traditional, flashcard } },
        { QStringLiteral("掌握状态"), Icons::check_circle,
            { { QStringLiteral("全部"), [](const LearningRecordController &c) { return !c.masteredOnly(); },
                  [](LearningRecordController &c) { c.setMasteredOnly(false); } },
                { QStringLiteral("已掌握"), [](const LearningRecordController &c) { return c.masteredOnly(); },
                    [](LearningRecordController &c) { c.setMasteredOnly(true); } } } },
        { QStringLiteral("复习状态"), Icons::refresh,
            { { QStringLiteral("全部"), [](const LearningRecordController &c) { return !c.reviewOnly(); },
                  [](LearningRecordController &c) { c.setReviewOnly(false); } },
                { QStringLiteral("需要复习"), [](const LearningRecordController &c) { return c.reviewOnly(); },
                    [](LearningRecordController &c) { c.setReviewOnly(true); } } } },
    };
    // The pills follow the controller while the dialog is open.
    const auto rebuild = [sectionCol, all, guard, dark] {
        // This lambda runs again after the method has returned, so it holds its own copy of the
        // sections. sectionCol belongs to the dialog body, which is the view given to bindView
        // below.
        clearLayout(sectionCol);
        if (!guard)
            return;
        for (const Section &s : all) {
            auto *heading = new QHBoxLayout;
            heading->setSpacing(6);
            heading->addWidget(new GlyphIcon(s.icon, 18, DesignTokens::primary()));
            heading->addWidget(FavoritesUi::label(s.title, 15, QFont::DemiBold, DesignTokens::mainText(dark)));
            heading->addStretch(1);
            sectionCol->addLayout(heading);
            auto *wrap = new WrapRow(8, 8);
            for (const Option &o : s.options) {
                const auto apply = o.apply;
                wrap->addWidget(pill(o.title, o.selected(*guard), dark, [guard, apply] {
                    // Applying a choice changes an observable, which runs rebuild and clears the
                    // pill that was just tapped. Queuing the change lets the tap handler return
                    // first.
                    QMetaObject::invokeMethod(
                        guard.data(),
                        [guard, apply] {
                            // Tested again because the controller may go away between the tap and
                            // the queued call.
                            if (guard)
                                apply(*guard);
                        },
                        Qt::QueuedConnection);
                }));
            }
            sectionCol->addWidget(wrap);
        }
    };
    // Fills the sections before the dialog is presented; later runs come from the three bound
    // filters.
    rebuild();
    fw::bindView(body,
        { m_controller->learningModeFilter.notifier(), m_controller->masteredOnly.notifier(),
            m_controller->reviewOnly.notifier() },
        rebuild);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Resets the filters on the controller first, then closes the dialog; a controller that is
    // gone still lets it close.
    buttons->addWidget(FavoritesUi::button(QStringLiteral("清除全部"), FavoritesUi::ButtonKind::text, [guard, self] {
        if (guard)
            guard->clearFilters();
        FavoritesUi::closeOverlay(self);
    }));
    buttons->addStretch(1);
    // Closes the dialog and nothing more. Choices go to the controller as pills are tapped, so
    // there is no pending copy here to discard.
    buttons->addWidget(FavoritesUi::button(
        QStringLiteral("取消"), FavoritesUi::ButtonKind::outlined, [self] { FavoritesUi::closeOverlay(self); }));
    // The dialog is closed before the refresh is started, so it does not stay open while the
    // answer is awaited.
    buttons->addWidget(FavoritesUi::button(QStringLiteral("应用筛选"), FavoritesUi::ButtonKind::filled, [guard, self] {
        FavoritesUi::closeOverlay(self);
        if (guard)
            fw::fireAndForget(guard->refreshData(), QStringLiteral("LearningRecordPage.applyFilters"));
    }));
    col->addLayout(buttons);
    // The task from present is not awaited, so this method returns while the dialog is still on
    // screen.
    fw::fireAndForget(
        window->modalLayer()->present(body, fw::ModalOptions{}), QStringLiteral("LearningRecordPage.filters"));
}
