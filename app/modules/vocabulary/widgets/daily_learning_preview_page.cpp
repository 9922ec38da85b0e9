/*
 * Builds the preview screen for a day's words: a page that walks through them in groups, and the
 * word rows inside it. The page's state is the word list, the group index and the start callback;
 * a move to another group changes the index and builds the bar and body again from it. Each row
 * holds its own reveal and favourite flags and shows them through restyle(). Speech, favourites
 * and audio preloading run as coroutines nobody waits for, on services looked up in the container.
 * A row can be deleted during such a wait, so its members are touched afterwards only behind a
 * QPointer check.
 */
#include "modules/vocabulary/widgets/daily_learning_preview_page.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts_preload_manager.h"
#include "modules/favorites/services/favorite_word_service.h"
#include "modules/vocabulary/widgets/add_more_books_card.h"
#include "modules/word_actions/word_pronunciation_tab.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/favorite_category_selector.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_palette.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/unified_app_bar.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"
#include "widgets/word_stress_widget.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
const QString kDailyWordTag = QStringLiteral("DailyWordItem");

// The icon colour is taken once, for the theme in force at build time, while the fill keeps the
// function and can be worked out for either theme. DailyWordItem::restyle() later recolours the
// heart by finding the GlyphIcon placed here. A radius of 18 on a 36 pixel tile makes a circle.
VocabularyPanel *previewRoundButton(
    IconName icon, ThemeWatch::TokenColour colour, std::function<void()> onTap, const QString &name)
{
    VocabularyPanel *button = vocabularyIconTile(36, new GlyphIcon(icon, 20, colour(DesignTokens::isDark())));
    button->setObjectName(name);
    button->setRadius(18);
    // A tint of the token at an opacity of its own, which the theme carry leaves: laid per theme.
    button->setFill([colour](bool dark) { return vocabularyAlpha(colour(dark), 0.08); });
    button->setOnTap(std::move(onTap));
    return button;
}
} // namespace

// ---- one word -------------------------------------------------------------------------------

DailyWordItem::DailyWordItem(TodayWordDto word, bool isDark, QWidget *parent)
    : QWidget(parent), m_word(std::move(word)), m_dark(isDark)
{
    setObjectName(QStringLiteral("word_") + m_word.id);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new VocabularyPanel;
    card->setFill(&DesignTokens::cardColor);
    card->setBorder(&DesignTokens::getThemeBorderColor);
    card->setRadius(16);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    QLabel *reroror = vocabularyLabel(m_word.word, 18, DesignTokens::mainText(isDark), QFont::Bold);
    reroror->setObjectName(QStringLiteral("wordText"));
    top->addWidget(reroror, 0, Qt::AlignBaseline);
    // The pronunciation label takes the free width of the line; without one a stretch takes its
    // place, so the word stays at the left in both cases.
    if (!m_word.pronunciation.isEmpty()) {
        QLabel *ipa = vocabularyLabel(
            QStringLiteral("[") + m_word.pronunciation + QStringLiteral("]"), 13, DesignTokens::secondaryText(isDark));
        ipa->setObjectName(QStringLiteral("pronunciation"));
        top->addWidget(ipa, 1, Qt::AlignBaseline);
    } else {
        top->addStretch(1);
    }
    column->addLayout(top);

    // The meaning keeps its size covered or not; the cover sits over it.
    auto *meaningArea = new VocabularyPanel;
    meaningArea->setObjectName(QStringLiteral("meaningArea"));
    meaningArea->setOnTap([this] { toggleReveal(); });
    auto *stack = new QStackedLayout(meaningArea);
    // StackAll keeps both children in the same area at once, so restyle() can switch between them
    // with opacity and visibility while the layout still measures both.
    stack->setStackingMode(QStackedLayout::StackAll);
    m_meaning = new QWidget;
    auto *meaningColumn = new QVBoxLayout(m_meaning);
    meaningColumn->setContentsMargins(10, 8, 10, 8);
    meaningColumn->setSpacing(6);
    auto *translationRow = new QHBoxLayout;
    translationRow->setSpacing(8);
    // The part of speech is optional and is dereferenced only inside this branch; without it the
    // translation starts at the left edge of the row.
    if (m_word.partOfSpeech) {
        auto *tag = new VocabularyPanel;
        tag->setObjectName(QStringLiteral("partOfSpeech"));
        tag->setFill(vocabularyAlpha(DesignTokens::primary(), 0.1));
        tag->setRadius(6);
        auto *tagLayout = new QHBoxLayout(tag);
        tagLayout->setContentsMargins(6, 2, 6, 2);
        tagLayout->addWidget(vocabularyLabel(*m_word.partOfSpeech, 12, DesignTokens::primary(), QFont::Medium));
        translationRow->addWidget(tag);
    }
    QLabel *translation = vocabularyLabel(m_word.translation, 15, DesignTokens::mainText(isDark));
    translation->setObjectName(QStringLiteral("translation"));
    translation->setWordWrap(true);
    translationRow->addWidget(translation, 1);
    meaningColumn->addLayout(translationRow);
    // The label goes with the stressed form: a lookup that fails or finds no stress leaves no
    // empty "重音：" behind.
    auto *stressLine = new QWidget;
    stressLine->setObjectName(QStringLiteral("stressRow"));
    auto *stressRow = new QHBoxLayout(stressLine);
    stressRow->setContentsMargins(0, 0, 0, 0);
    stressRow->addWidget(vocabularyLabel(QStringLiteral("重音："), 13, DesignTokens::secondaryText(isDark)));
    WordStressWidget::Params stress;
    stress.word = m_word.word;
    stress.fontSize = 14;
    stress.displayStyle = WordStressDisplayStyle::minimal;
    // The stress callback may fire after this row has been deleted, for instance when the group
    // changes, so it holds a guarded pointer to the line instead of the row.
    QPointer<QWidget> line(stressLine);
    stress.onHasStressChanged = [line](bool hasStress) {
        if (line)
            line->setVisible(hasStress);
    };
    // The line is hidden before the stress widget is built, so that a report of found stress can
    // only come after this default and is not undone by it.
    stressLine->setVisible(false);
    stressRow->addWidget(new WordStressWidget(stress));
    stressRow->addStretch(1);
    meaningColumn->addWidget(stressLine);
    m_cover = new VocabularyPanel;
    m_cover->setObjectName(QStringLiteral("meaningCover"));
    static_cast<VocabularyPanel *>(m_cover)->setFill(
        [](bool dark) { return vocabularyAlpha(DesignTokens::primary(), dark ? 0.22 : 0.1); });
    static_cast<VocabularyPanel *>(m_cover)->setRadius(10);
    auto *coverLayout = new QHBoxLayout(m_cover);
    coverLayout->addStretch(1);
    coverLayout->addWidget(new GlyphIcon(Icons::touch_app, 18, DesignTokens::primary()));
    coverLayout->addWidget(vocabularyLabel(QStringLiteral("点击查看词义"), 13, DesignTokens::primary(), QFont::Medium));
    coverLayout->addStretch(1);
    stack->addWidget(m_meaning);
    stack->addWidget(m_cover);
    // The tap handler sits on meaningArea, so the cover must let the mouse through or a tap on it
    // would not reach toggleReveal().
    m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(meaningArea);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(24);
    actions->addStretch(1);
    m_heart = previewRoundButton(
        Icons::favorite_border, &DesignTokens::secondaryText,
        [this] { fw::fireAndForget(_toggleFavorite(), QStringLiteral("DailyWordItem.favorite")); },
        QStringLiteral("favoriteButton"));
    actions->addWidget(m_heart);
    actions->addWidget(previewRoundButton(
        Icons::mic, &DesignTokens::secondaryText, [this] { _openPronunciationDrawer(); },
        QStringLiteral("recordingsButton")));
    actions->addWidget(previewRoundButton(
        Icons::search, &DesignTokens::secondaryText, [this] { _openDictionary(); }, QStringLiteral("lookupButton")));
    column->addLayout(actions);
    ThemeWatch::onThemeChanged(this, [this] {
        m_dark = DesignTokens::isDark();
        restyle();
    });
    // This has to follow the building of m_meaning, m_cover and m_heart, because restyle()
    // dereferences all three without a null check. It also lays the covered starting state.
    restyle();
    // The heart starts as an outline and is filled in later if the service answers that the word
    // is a favourite.
    fw::fireAndForget(_checkFavoriteStatus(), QStringLiteral("DailyWordItem.check"));
}

// Brings the widgets in line with _isRevealed, _isFavorite and m_dark. It can be called any number
// of times, so a change to one of these flags is followed by a call here rather than by edits to
// single widgets.
void DailyWordItem::restyle()
{
    // The opacity effect is made on the first call and found again on later ones; the widget owns
    // it. Opacity 0 hides the meaning without taking it out of the layout, which setVisible(false)
    // would do.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_meaning->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_meaning);
        m_meaning->setGraphicsEffect(effect);
    }
    effect->setOpacity(_isRevealed ? 1.0 : 0.0);
    m_cover->setVisible(!_isRevealed);
    if (auto *icon = m_heart->findChild<GlyphIcon *>()) {
        icon->setGlyph(_isFavorite ? Icons::favorite : Icons::favorite_border);
        icon->setColour(_isFavorite ? VocabularyPalette::heart() : DesignTokens::secondaryText(m_dark));
    }
}

void DailyWordItem::toggleReveal()
{
    _isRevealed = !_isRevealed;
    restyle();
    // Speaks on uncovering only; covering the meaning again is silent.
    if (_isRevealed)
        fw::fireAndForget(_playPronunciation(), QStringLiteral("DailyWordItem.speak"));
}

// Failure is logged and not shown to the user, since the meaning is already uncovered and speech
// is an extra. The result of speak() is dropped, so only an exception or an absent service leaves
// a log line. No member is read after the wait.
QCoro::Task<> DailyWordItem::_playPronunciation()
{
    auto *tts = fw::Container::instance().tryFind<HybridTtsService>();
    if (!tts) {
        LogUtils::printLog(kDailyWordTag, QStringLiteral("播放发音失败: HybridTtsService 未注册"));
        co_return;
    }
    try {
        QCoro::Task<bool> speaking = tts->speak(m_word.word, QStringLiteral("ru"));
        co_await std::move(speaking);
    } catch (const std::exception &e) {
        LogUtils::printLog(kDailyWordTag, QStringLiteral("播放发音失败: ") + QString::fromUtf8(e.what()));
    }
}

// Asks the service once for the starting state of the heart. An absent service or an exception
// leaves the outline heart in place, without a toast.
QCoro::Task<> DailyWordItem::_checkFavoriteStatus()
{
    auto *service = fw::Container::instance().tryFind<FavoriteWordService>();
    if (!service)
        co_return;
    QPointer<DailyWordItem> self(this);
    try {
        QCoro::Task<bool> check = service->isWordFavorited(wordType, m_word.id);
        const bool favorited = co_await std::move(check);
        // The page may have moved to another group during the wait and deleted this row, so the
        // pointer is tested before any member is written.
        if (!self)
            co_return;
        _isFavorite = favorited;
        restyle();
    } catch (const std::exception &e) {
        LogUtils::printLog(kDailyWordTag, QStringLiteral("检查收藏状态失败: ") + QString::fromUtf8(e.what()));
    }
}

// Removes the word from the favourites or adds it, depending on _isFavorite at the time of the
// tap. The flag changes only after the service reports success, so a refused or failed request
// leaves the heart as it was.
QCoro::Task<> DailyWordItem::_toggleFavorite()
{
    // A second tap is dropped while the first is still running, which includes the time the
    // category selector is open. The flag is set before the first co_await, so no other tap can
    // slip in between.
    if (_isFavoriteBusy)
        co_return;
    auto *service = fw::Container::instance().tryFind<FavoriteWordService>();
    if (!service) {
        ToastUtils::showError(QStringLiteral("操作失败"));
        co_return;
    }
    QPointer<DailyWordItem> self(this);
    _isFavoriteBusy = true;
    restyle();
    // The copy lives in the coroutine frame. It is needed because favouriteWord runs after the
    // category choice, when the row and its m_word may already be gone.
    const QString id = m_word.id;
    bool failed = false;
    try {
        if (_isFavorite) {
            QCoro::Task<bool> removal = service->unfavoriteWordByWordId(wordType, id);
            const bool removed = co_await std::move(removal);
            if (removed) {
                ToastUtils::showSuccess(QStringLiteral("取消收藏成功"));
                if (self)
                    _isFavorite = false;
            } else {
                ToastUtils::showError(QStringLiteral("取消收藏失败"));
            }
        } else {
            // The categories the service already holds are used first and loaded only when that
            // list is empty. If it is still empty after loading, the user is told to create one
            // and no selector opens.
            QList<FavoriteCategoryResponse> categories = service->favoriteCategories.value();
            if (categories.isEmpty()) {
                QCoro::Task<QList<FavoriteCategoryResponse>> loading = service->getFavoriteCategories(false, false);
                categories = co_await std::move(loading);
            }
            if (categories.isEmpty()) {
                ToastUtils::showError(QStringLiteral("没有可用的收藏分类，请先创建分类"));
            } else {
                QCoro::Task<std::optional<qint64>> choosing = FavoriteCategorySelector::show(categories);
                const std::optional<qint64> category = co_await std::move(choosing);
                // No value means nothing was chosen: no request is sent and no toast appears, and
                // the code below still clears the busy flag.
                if (category) {
                    QCoro::Task<bool> adding = service->favoriteWord(*category, id, wordType);
                    const bool added = co_await std::move(adding);
                    if (added) {
                        ToastUtils::showSuccess(QStringLiteral("收藏成功"));
                        if (self)
                            _isFavorite = true;
                    } else {
                        ToastUtils::showError(QStringLiteral("收藏失败"));
                    }
                }
            }
        }
    } catch (const std::exception &e) {
        failed = true;
        LogUtils::printLog(kDailyWordTag, QStringLiteral("收藏操作失败: ") + QString::fromUtf8(e.what()));
    }
    // The toast does not depend on the row, so it appears even if the row was deleted during the
    // wait.
    if (failed)
        ToastUtils::showError(QStringLiteral("操作失败"));
    // Success, refusal, a cancelled choice and an exception all come through here, so the busy
    // flag cannot stay set on a living row.
    if (!self)
        co_return;
    _isFavoriteBusy = false;
    restyle();
}

void DailyWordItem::_openDictionary()
{
    WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(m_word.word);
}

// Does nothing without a current window. The sheet's fill is a plain colour picked from m_dark at
// opening.
void DailyWordItem::_openPronunciationDrawer()
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return;
    auto *sheet = new VocabularyPanel;
    sheet->setObjectName(QStringLiteral("pronunciationSheet"));
    sheet->setFill(DesignTokens::cardColor(m_dark));
    sheet->setRadius(20);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 10, 16, 16);
    auto *handle = new VocabularyPanel;
    handle->setFixedSize(40, 4);
    handle->setRadius(2);
    handle->setFill(VocabularyPalette::greyFill(m_dark));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addWidget(new WordPronunciationTab(m_word.id, m_word.word), 1);
    // The minimum height here and the maximum ratio below use the same 0.8, which pins the sheet
    // to one height: in a window 800 high it is at least 640 and at most 640. Change both
    // together.
    sheet->setMinimumHeight(int(window->height() * 0.8));
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 0.8;
    fw::fireAndForget(window->modalLayer()->present(sheet, options), QStringLiteral("DailyWordItem.recordings"));
}

// ---- the page -------------------------------------------------------------------------------

const QList<QPair<QString, QString>> &DailyLearningPreviewPage::faq()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid for callers.
    static const QList<QPair<QString, QString>> entries{
        { QStringLiteral("每日学习包含哪些内容？"),
            QStringLiteral("每日为您推荐精选单词，通过发音、拼写、例句全方位学习，帮助您循序渐进地掌握俄语词汇。") },
        { QStringLiteral("如何算完成学习？"),
            QStringLiteral("浏览完所有单词卡片并完成最后的复习测试，系统将自动记录您的学习进度。") },
        { QStringLiteral("重音标记是什么？"),
            QStringLiteral("单词上方的红色标记表示重音位置。俄语重音对发音和语义至关重要，请务必注意。") },
        { QStringLiteral("如何收藏单词？"),
            QStringLiteral("点击卡片底部的爱心图标即可收藏。您可以在“收藏”模块中查看所有收藏的单词。") },
    };
    return entries;
}

DailyLearningPreviewPage::DailyLearningPreviewPage(
    QList<TodayWordDto> words, std::function<void()> onStartLearning, QWidget *parent)
    : QWidget(parent), m_words(std::move(words)), m_onStartLearning(std::move(onStartLearning))
{
    setObjectName(QStringLiteral("DailyLearningPreviewPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QWidget;
    m_layout = new QVBoxLayout(frame);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    outer->addWidget(new AppBackground(frame));
    // rebuild() inserts into m_layout, so the layout must exist by now.
    rebuild();
    // The preload covers the whole word list, not just the first group, so it is started once here
    // and not on each rebuild.
    fw::fireAndForget(_preloadAudioInBackground(), QStringLiteral("DailyLearningPreviewPage.preload"));
}

// Rounds up: 23 words give (23 + 9) / 10 = 3 groups, 20 words give 29 / 10 = 2, and an empty list
// gives 0.
int DailyLearningPreviewPage::_totalPages() const
{
    return int((m_words.size() + groupSize - 1) / groupSize);
}

// The last group may be short, as mid() stops at the end of the list: with 23 words, index 2 asks
// for ten from position 20 and gets three.
QList<TodayWordDto> DailyLearningPreviewPage::_currentWords() const
{
    return m_words.mid(qsizetype(_currentPage) * groupSize, groupSize);
}

QString DailyLearningPreviewPage::titleText() const
{
    return QStringLiteral("第 %1 / %2 组").arg(_currentPage + 1).arg(_totalPages());
}

// Uses the same test as _nextPage(), so the label matches what the tap does. With 23 words,
// indexes 0 and 1 offer the next group and index 2 offers the start. The two tests must change
// together.
QString DailyLearningPreviewPage::mainButtonText() const
{
    return _currentPage < _totalPages() - 1 ? QStringLiteral("下一组") : QStringLiteral("开始学习");
}

bool DailyLearningPreviewPage::showsPreviousButton() const
{
    return _currentPage > 0;
}

// Searches the current body only, so rows of a replaced body that still waits for deletion are not
// returned.
QList<DailyWordItem *> DailyLearningPreviewPage::rows() const
{
    return m_body ? m_body->findChildren<DailyWordItem *>() : QList<DailyWordItem *>{};
}

// Replaces the bar and the body for the current group. The rows are new objects, so words
// uncovered earlier are covered again on return to a group, and their favourite state is asked for
// anew.
void DailyLearningPreviewPage::rebuild()
{
    const bool dark = DesignTokens::isDark();
    if (m_bar)
        m_bar->deleteLater();
    // The group buttons live in this body and their tap handlers lead here, so deleting it at once
    // would destroy the button during its own tap. deleteLater() waits until control is back in
    // the event loop.
    if (m_body)
        m_body->deleteLater();
    auto *skip = new VocabularyPanel;
    skip->setObjectName(QStringLiteral("skipPreview"));
    auto *skipLayout = new QHBoxLayout(skip);
    skipLayout->setContentsMargins(8, 6, 8, 6);
    skipLayout->addWidget(vocabularyLabel(QStringLiteral("跳过预览"), 14, DesignTokens::primary(), QFont::DemiBold));
    // The local panel named skip hides the method, hence the explicit this.
    skip->setOnTap([this] { this->skip(); });
    VocabularyPanel *help = previewRoundButton(
        Icons::help_outline, [](bool) { return DesignTokens::primary(); }, [this] { _showFAQDialog(); },
        QStringLiteral("faqButton"));
    m_bar = AppBarFactory::standard(titleText(), { skip, help });
    m_layout->insertWidget(0, m_bar);

    m_body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget;
    auto *rowsColumn = new QVBoxLayout(list);
    rowsColumn->setContentsMargins(16, 8, 16, 16);
    rowsColumn->setSpacing(10);
    const QList<TodayWordDto> words = _currentWords();
    for (int i = 0; i < words.size(); ++i) {
        // Lines go between rows only: ten words get nine lines, a single word none.
        if (i > 0) {
            auto *line = new VocabularyPanel;
            line->setFixedHeight(1);
            line->setRadius(0);
            line->setFill(&DesignTokens::divider);
            rowsColumn->addWidget(line);
        }
        rowsColumn->addWidget(new DailyWordItem(words[i], dark));
    }
    // Keeps a short last group at the top instead of spreading its rows over the height.
    rowsColumn->addStretch(1);
    scroll->setWidget(list);
    // Must come after setWidget(), which turns autoFillBackground on for the widget it takes;
    // otherwise the list would paint over the AppBackground behind it.
    list->setAutoFillBackground(false);
    bodyColumn->addWidget(scroll, 1);

    // The group changed: the list starts at its top again.
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 16);
    bar->setSpacing(12);
    if (showsPreviousButton()) {
        VocabularyPanel *previous = vocabularyButton({}, QStringLiteral("上一组"), false, [this] { _previousPage(); });
        previous->setObjectName(QStringLiteral("previousGroup"));
        bar->addWidget(previous, 1);
    }
    VocabularyPanel *next = vocabularyButton({}, mainButtonText(), true, [this] { _nextPage(); });
    next->setObjectName(QStringLiteral("mainButton"));
    // The stretch of 2 against 1 gives the main button about two thirds of the bar beside the
    // previous button, and the full width on the first group.
    bar->addWidget(next, 2);
    bodyColumn->addLayout(bar);
    m_layout->addWidget(m_body, 1);
}

void DailyLearningPreviewPage::_nextPage()
{
    if (_currentPage < _totalPages() - 1) {
        ++_currentPage;
        rebuild();
        return;
    }
    // On the last group the main button does the same as the skip button: both end in the start
    // callback.
    skip();
}

void DailyLearningPreviewPage::_previousPage()
{
    if (_currentPage <= 0)
        return;
    --_currentPage;
    rebuild();
}

void DailyLearningPreviewPage::skip()
{
    if (m_onStartLearning) {
        // The callback may destroy the page, and m_onStartLearning with it, while it is still
        // running. The local copy keeps the function alive until it returns, and no member may be
        // used after the call.
        std::function<void()> start = m_onStartLearning; // closes this page
        start();
    }
}

void DailyLearningPreviewPage::_showFAQDialog()
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return;
    const bool dark = DesignTokens::isDark();
    auto *card = new VocabularyPanel;
    card->setObjectName(QStringLiteral("faqDialog"));
    card->setFill(&DesignTokens::cardColor);
    card->setRadius(20);
    card->setFixedWidth(340);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(22, 20, 22, 20);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->addWidget(new GlyphIcon(Icons::help_outline, 22, DesignTokens::primary()));
    head->addWidget(vocabularyLabel(QStringLiteral("常见问题"), 18, DesignTokens::mainText(dark), QFont::Bold), 1);
    column->addLayout(head);
    column->addSpacing(16);
    for (int i = 0; i < faq().size(); ++i) {
        QLabel *q = vocabularyLabel(faq()[i].first, 14, DesignTokens::mainText(dark), QFont::Bold);
        QLabel *a = vocabularyLabel(faq()[i].second, 13, DesignTokens::secondaryText(dark));
        a->setWordWrap(true);
        column->addWidget(q);
        column->addSpacing(4);
        column->addWidget(a);
        // Spacing goes between entries only, so the last answer is followed just by the gap above
        // the button.
        if (i < faq().size() - 1)
            column->addSpacing(14);
    }
    column->addSpacing(18);
    // The button's handler holds a guarded pointer and asks for the current window at tap time, so
    // it does nothing if the card or the window has gone by then.
    QPointer<VocabularyPanel> dialog(card);
    VocabularyPanel *ok = vocabularyButton({}, QStringLiteral("我知道了"), true, [dialog] {
        if (dialog && fw::AppWindow::current())
            fw::AppWindow::current()->modalLayer()->close(dialog);
    });
    ok->setObjectName(QStringLiteral("faqClose"));
    column->addWidget(ok);
    fw::fireAndForget(window->modalLayer()->present(card), QStringLiteral("DailyLearningPreviewPage.faq"));
}

// Hands the manager one map per word with its text and the language code. The list is complete
// before the wait and no member is used after it, so the page may close meanwhile.
QCoro::Task<> DailyLearningPreviewPage::_preloadAudioInBackground()
{
    try {
        auto *manager = fw::Container::instance().tryFind<TtsPreloadManager>();
        if (!manager)
            throw std::runtime_error("TtsPreloadManager not registered");
        QList<QMap<QString, QString>> items;
        for (const TodayWordDto &word : m_words)
            items.append(
                { { QStringLiteral("text"), word.word }, { QStringLiteral("language"), QStringLiteral("ru") } });
        QCoro::Task<> preload = manager->preloadLearningWords(items, 3);
        co_await std::move(preload);
    } catch (const std::exception &e) {
        LogUtils::printLog(QStringLiteral("DailyLearningPreviewPage"),
            QStringLiteral("音频预加载失败: ") + QString::fromUtf8(e.what()));
    }
}
