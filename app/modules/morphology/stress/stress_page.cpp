/*
 * Draws the stress lookup screen from the controller's observables; clicks and typing go back to
 * the controller as calls, and published changes return through the bindings set in the
 * constructor. _rebuildBody makes the wide or narrow frame with the search bar and leaves a slot,
 * which _refresh fills with whatever _buildContent picks for the current state. Cards are thrown
 * away and built anew instead of updated, so they read colours and play state at build time. The
 * portal view is the exception: it is parked on the page before its surroundings are deleted.
 */
#include "modules/morphology/stress/stress_page.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/morphology/stress/stress_controller.h"
#include "modules/morphology/stress/views/gramota_web_view_widget.h"
#include "modules/morphology/views/morphology_action_button.h"
#include "modules/morphology/views/morphology_analysis_styles.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "modules/morphology/views/morphology_chip.h"
#include "utils/screen_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/page_frame.h"
#include "widgets/progress_spinner.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_search_bar.h"
#include "widgets/wrap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Parts = MorphologyCardParts;

// The dots come on top of this limit: an entry of 15 characters is shown whole, one of 16 becomes
// its first 15 plus "...", 18 in all.
constexpr int kStressHistoryChipChars = 15;

// The colour goes into the palette once, when the button is made. Callers pass a theme colour read
// at that moment, so a theme change reaches the button only when it is built again.
QPushButton *stressTextButton(const QString &text, const QColor &colour)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QPalette pal = button->palette();
    pal.setColor(QPalette::ButtonText, colour);
    button->setPalette(pal);
    return button;
}

/// The history entries as chips (the first 15 characters of a long one), or the empty line.
QWidget *stressHistoryChips(StressController *controller)
{
    const QList<QString> &entries = controller->queryHistory();
    if (entries.isEmpty()) {
        QLabel *none = Parts::label(
            QStringLiteral(u"暂无历史记录"), 13, QFont::Normal, DesignTokens::secondaryText(DesignTokens::isDark()));
        none->setObjectName(QStringLiteral("stressHistoryEmpty"));
        return none;
    }
    auto *chips = new WrapRow(8, 8);
    chips->setObjectName(QStringLiteral("stressHistoryChips"));
    // The chip callbacks hold a QPointer instead of the raw pointer, so a click after the
    // controller is gone does nothing.
    QPointer<StressController> target(controller);
    for (const QString &entry : entries) {
        const QString shown = entry.size() > kStressHistoryChipChars
            ? entry.left(kStressHistoryChipChars) + QStringLiteral("...")
            : entry;
        // The chip shows the shortened text but captures the whole entry; selecting by `shown`
        // would query the dots and lose the tail of a long sentence.
        chips->addWidget(new MorphologyChip(shown, MorphologyChip::Look::tag, [target, entry] {
            if (target)
                target->selectFromHistory(entry);
        }));
    }
    return chips;
}

/// The bottom sheet of past queries; it follows the history while open.
class StressHistorySheet : public QWidget {
public:
    explicit StressHistorySheet(StressController *controller) : m_controller(controller)
    {
        setObjectName(QStringLiteral("StressHistorySheet"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 10, 20, 20);
        column->setSpacing(14);
        // This widget just keeps 40 by 4 pixels free at the top margin of 10. The bar itself is
        // drawn in paintEvent with the same numbers, so change both together.
        auto *handle = new QWidget;
        handle->setFixedSize(40, 4);
        handle->setObjectName(QStringLiteral("sheetHandle"));
        column->addWidget(handle, 0, Qt::AlignHCenter);
        auto *head = new QHBoxLayout;
        head->addWidget(
            Parts::label(QStringLiteral(u"查询历史"), 17, QFont::Bold, DesignTokens::mainText(DesignTokens::isDark())),
            1);
        QPushButton *clear = stressTextButton(QStringLiteral(u"清空历史"), DesignTokens::error());
        clear->setObjectName(QStringLiteral("stressSheetClear"));
        connect(clear, &QPushButton::clicked, this, [this] {
            if (m_controller)
                m_controller->clearHistory();
        });
        head->addWidget(clear);
        column->addLayout(head);
        m_slot = new QVBoxLayout;
        column->addLayout(m_slot);
        column->addStretch(1);
        _fill();
        // The first fill was done by hand above. From here a change of the history, such as the
        // clear button emptying it, swaps the chips while the sheet stays open.
        fw::bindView(this, { controller->queryHistory.notifier() }, [this] { _fill(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = DesignTokens::isDark();
        p.setPen(Qt::NoPen);
        p.setBrush(DesignTokens::cardColor(dark));
        // The rectangle reaches 24 pixels below the widget, as much as the corner radius, so the
        // bottom corners fall outside and only the top looks rounded. In a sheet 480 high it ends
        // at 504 and its lower curves start at 480.
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 24), 24, 24);
        p.setBrush(DesignTokens::divider(dark));
        // Centred on the current width: a sheet 600 wide gets its bar from x 280 to 320.
        p.drawRoundedRect(QRectF(width() / 2.0 - 20, 10, 40, 4), 2, 2);
    }

private:
    void _fill()
    {
        // With the controller gone, return before the slot is cleared, so the last chips stay
        // instead of a null pointer being read.
        if (!m_controller)
            return;
        Parts::clearSlot(m_slot);
        m_slot->addWidget(stressHistoryChips(m_controller));
    }

    QPointer<StressController> m_controller;
    QVBoxLayout *m_slot = nullptr;
};

/// One result: the stressed form, copy and play controls, and its tags.
QWidget *stressResultCard(StressController *controller, const StressResult &result)
{
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("stressResultCard"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(Parts::label(QStringLiteral(u"标注重音后"), 12, QFont::Normal, DesignTokens::secondaryText(dark)));
    QLabel *word = Parts::label(result.stressedWord, 26, QFont::Bold, DesignTokens::mainText(dark), true);
    word->setObjectName(QStringLiteral("stressedWord"));
    texts->addWidget(word);
    top->addLayout(texts, 1);
    QPointer<StressController> target(controller);
    const QString stressed = result.stressedWord;
    auto *copy = new GlyphButton(Icons::content_copy, 20, DesignTokens::primary(), 40);
    copy->setObjectName(QStringLiteral("stressCopy"));
    copy->setToolTip(QStringLiteral(u"复制"));
    QObject::connect(copy, &GlyphButton::clicked, copy, [target, stressed] {
        if (target)
            target->copyStressedWord(stressed);
    });
    top->addWidget(copy);
    // Fixed when the card is built; the page rebuilds its cards when isPlayingAudio or
    // currentPlayingText changes, and that is what swaps the icon. The playing text has to contain
    // this form, not equal it.
    const bool playing = controller->isPlayingAudio() && controller->currentPlayingText().contains(stressed);
    auto *play = new GlyphButton(playing ? Icons::stop : Icons::volume_up, 22, DesignTokens::primary(), 40);
    play->setObjectName(playing ? QStringLiteral("stressStop") : QStringLiteral("stressPlay"));
    // The handler uses the same `playing` value the icon was drawn from, so a click does what the
    // button showed. Both calls are coroutines that are started here and not waited for.
    QObject::connect(play, &GlyphButton::clicked, play, [target, stressed, playing] {
        if (!target)
            return;
        if (playing)
            fw::fireAndForget(target->stopAudio(), QStringLiteral("StressPage.stop"));
        else
            fw::fireAndForget(target->playStressWord(stressed), QStringLiteral("StressPage.play"));
    });
    top->addWidget(play);
    column->addLayout(top);
    auto *tags = new WrapRow(6, 6);
    tags->addWidget(new MorphologyChip(QStringLiteral(u"原词: ") + result.originalWord, MorphologyChip::Look::small));
    if (result.isMultiStress)
        tags->addWidget(new MorphologyChip(QStringLiteral(u"多重音候选"), MorphologyChip::Look::small));
    tags->addWidget(new MorphologyChip(
        QStringLiteral(u"置信度: ") + StressController::confidenceGrade(result), MorphologyChip::Look::small));
    column->addWidget(tags);
    return Parts::solidCard(inner);
}

} // namespace

StressPage::StressPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StressPage"));
    // The page does not own the controller and keeps a raw pointer that its methods use unchecked,
    // so the controller has to outlive the page.
    m_controller = &fw::Container::instance().find<StressController>();
    m_historyButton = new UnifiedAppBarButton(
        Icons::history, [this] { showHistorySheet(); }, QStringLiteral(u"查询历史"));
    m_bodyRow = framePage<QHBoxLayout>(this, AppBarFactory::standard(QStringLiteral(u"重音大师"), { m_historyButton }));

    m_wide = usesWideLayout(ScreenUtils::instance().isDesktop(), width());
    // Must come before the bindings below: one of them uses m_searchBar without a null check, and
    // this call creates it.
    _rebuildBody();
    // The desktop flag can change without a resize of this page, so it is watched separately. The
    // body is rebuilt only if the layout really flips, because a rebuild replaces the search bar
    // and with it the focus and caret.
    fw::ever(ScreenUtils::instance().isDesktop, this, [this](const bool &desktop) {
        const bool wide = usesWideLayout(desktop, std::min(width(), maxBodyWidth));
        if (wide != m_wide) {
            m_wide = wide;
            _rebuildBody();
        }
    });
    const StressController &c = *m_controller;
    // What the content area depends on. inputText is left out on purpose of cost and focus alike:
    // a keystroke does not rebuild the results. The theme is in the list because the cards take
    // their colours when built.
    fw::bindView(this,
        { c.isLoading.notifier(), c.stressResults.notifier(), c.errorMessage.notifier(), c.selectedTabIndex.notifier(),
            c.isPlayingAudio.notifier(), c.currentPlayingText.notifier(), ThemeWatch::themeNotifier() },
        [this] { _refresh(); });
    // Carries text set elsewhere, by a history chip or the clear button, back into the field, and
    // keeps the portal's address in step. Asking for the address on every one of these changes is
    // cheap, since setUrl returns at once when it is the same. Until the portal tab is first
    // opened there is no portal to tell.
    fw::bindView(this, { c.inputText.notifier(), c.stressResults.notifier(), c.selectedTabIndex.notifier() }, [this] {
        m_searchBar->setInitialValue(m_controller->inputText());
        if (m_portal)
            m_portal->setUrl(m_controller->getGramotaUrl());
    });
    // The slot exists in the wide layout only; in the narrow one the history is reached through
    // the sheet, and this does nothing.
    fw::bindView(this, { c.queryHistory.notifier(), ThemeWatch::themeNotifier() }, [this] {
        if (m_historySlot) {
            Parts::clearSlot(m_historySlot);
            m_historySlot->addWidget(_buildHistoryCard());
        }
    });
}

// The limit itself is still narrow: off the desktop, a body of 800 gives the narrow layout and 801
// the wide one. On the desktop the width does not count.
bool StressPage::usesWideLayout(bool windowIsDesktop, int bodyWidth)
{
    return windowIsDesktop || bodyWidth > narrowMaxWidth;
}

void StressPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Measures the body, which is capped at 1200, not the page. The cap lies above the limit of
    // 800, so a page 1500 wide is judged as 1200 and is still wide.
    const bool wide = usesWideLayout(ScreenUtils::instance().isDesktop(), std::min(width(), maxBodyWidth));
    // Dragging the width from 790 to 810 off the desktop rebuilds once; going on to 900 leaves the
    // body alone.
    if (wide != m_wide || !m_built) {
        m_wide = wide;
        _rebuildBody();
    }
}

// Has to run before the widget that holds the portal is deleted. Qt deletes children with their
// parent, and a portal on show is a child of the content area, so it is moved to the page first.
void StressPage::_parkPortal()
{
    // The portal keeps its page while another tab or layout shows.
    if (!m_portal)
        return;
    m_portal->setParent(this);
    m_portal->hide();
}

void StressPage::_makeSearchBar()
{
    // Made anew with each layout: a field moved between parents keeps the palette it was first
    // styled with, whatever the theme is now.
    UnifiedSearchBarOptions options;
    options.hintText = QStringLiteral(u"输入俄语单词或句子...");
    // Each edit goes to the controller, so its inputText, not the field, is what a new search bar
    // starts from.
    options.onChanged = [this](const QString &text) { m_controller->setInputText(text); };
    options.onSubmitted
        = [this] { fw::fireAndForget(m_controller->queryStress(), QStringLiteral("StressPage.submit")); };
    options.margin = QMargins();
    options.height = 64;
    // Seeded from the controller, so text already typed survives a change of layout. The bar has
    // no parent yet; _buildInputCard puts it into the card, which then owns it.
    m_searchBar = new UnifiedSearchBar(m_controller->inputText(), options);
}

// Replaces the whole frame. The portal is parked first, then the old body goes with its cards,
// slots and search bar, and the new one is built for m_wide, which the caller must have set.
void StressPage::_rebuildBody()
{
    m_built = true;
    _parkPortal();
    delete m_body;
    // Both slots were layouts inside the deleted body. Cleared here, they cannot be used as
    // dangling pointers, and m_historySlot stays null if the narrow layout follows.
    m_contentSlot = nullptr;
    m_historySlot = nullptr;
    // Needed before _buildInputCard, which places m_searchBar; the previous bar was deleted with
    // the old body.
    _makeSearchBar();
    m_body = new QWidget;
    m_body->setMaximumWidth(maxBodyWidth);
    m_bodyRow->addWidget(m_body);
    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(16, 8, 16, 16);
    row->setSpacing(16);
    // The columns share the width 2 to 3. At the full 1200, margins and spacing take 48 and leave
    // 1152, about 461 for input and history and 691 for the content, unless a minimum size asks
    // for more.
    if (m_wide) {
        auto *left = new QWidget;
        auto *leftColumn = new QVBoxLayout(left);
        leftColumn->setContentsMargins(0, 0, 0, 0);
        leftColumn->setSpacing(16);
        leftColumn->addWidget(_buildInputCard());
        m_historySlot = new QVBoxLayout;
        m_historySlot->addWidget(_buildHistoryCard());
        leftColumn->addLayout(m_historySlot);
        leftColumn->addStretch(1);
        row->addWidget(makeTransparentScrollArea(left), 2);
        m_contentSlot = new QVBoxLayout;
        row->addLayout(m_contentSlot, 3);
    } else {
        auto *single = new QVBoxLayout;
        single->setSpacing(16);
        single->addWidget(_buildInputCard());
        m_contentSlot = new QVBoxLayout;
        single->addLayout(m_contentSlot, 1);
        row->addLayout(single, 1);
    }
    // The new content slot is still empty; without this call it would stay so until the next
    // change of state.
    _refresh();
}

QWidget *StressPage::_buildInputCard()
{
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->addWidget(new GlyphIcon(Icons::auto_awesome, 20, DesignTokens::primary()));
    head->addWidget(Parts::label(QStringLiteral(u"智能识别"), 16, QFont::Bold, DesignTokens::mainText(dark)), 1);
    column->addLayout(head);
    // Moves the bar into this card, so the card can be built once per bar: _rebuildBody makes a
    // new pair each time.
    column->addWidget(m_searchBar);
    auto *actions = new QHBoxLayout;
    auto *query = new MorphologyActionButton(
        Icons::auto_awesome, QStringLiteral(u"立即标注重音"), QStringLiteral(u"立即标注重音"), 48);
    query->setObjectName(QStringLiteral("stressQueryButton"));
    connect(query, &QAbstractButton::clicked, this,
        [this] { fw::fireAndForget(m_controller->queryStress(), QStringLiteral("StressPage.query")); });
    actions->addWidget(query, 1);
    auto *clear = new GlyphButton(Icons::delete_outline, 22, DesignTokens::secondaryText(dark), 48);
    clear->setObjectName(QStringLiteral("stressClearInput"));
    clear->setToolTip(QStringLiteral(u"清空"));
    connect(clear, &GlyphButton::clicked, this, [this] { m_controller->clearInput(); });
    actions->addWidget(clear);
    column->addLayout(actions);
    return Parts::frostedCard(inner);
}

// Built by _rebuildBody for the wide layout, then again by the history and theme binding, because
// the chips and colours are fixed once made.
QWidget *StressPage::_buildHistoryCard()
{
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("stressHistoryCard"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(new GlyphIcon(Icons::history, 20, DesignTokens::primary()));
    head->addWidget(Parts::label(QStringLiteral(u"最近查询"), 15, QFont::Bold, DesignTokens::mainText(dark)), 1);
    QPushButton *clear = stressTextButton(QStringLiteral(u"清空"), DesignTokens::secondaryText(dark));
    connect(clear, &QPushButton::clicked, this, [this] { m_controller->clearHistory(); });
    head->addWidget(clear);
    column->addLayout(head);
    column->addWidget(stressHistoryChips(m_controller));
    return Parts::frostedCard(inner);
}

void StressPage::_refresh()
{
    if (!m_contentSlot)
        return;
    // The portal may sit in the content about to be cleared, so it is taken out first;
    // _buildContent puts it back if its tab is still selected.
    _parkPortal();
    Parts::clearSlot(m_contentSlot);
    m_content = _buildContent();
    m_contentSlot->addWidget(m_content, 1);
}

QWidget *StressPage::_buildContent()
{
    const StressController &c = *m_controller;
    const bool dark = DesignTokens::isDark();
    // Tested before the tabs, so the tab row, and the portal with it, appears only once there is a
    // query running, a result or an error.
    if (!c.isLoading() && c.stressResults.isEmpty() && c.errorMessage().isEmpty()) {
        auto *inner = new QWidget;
        inner->setObjectName(QStringLiteral("stressEmptyState"));
        auto *column = new QVBoxLayout(inner);
        // One part of the spare height goes above and two below, so the block sits over the
        // middle: of 300 spare pixels, 100 are above it.
        column->addStretch(1);
        column->addWidget(
            new GlyphIcon(Icons::graphic_eq, 64, withOpacity(DesignTokens::primary(), 0.5)), 0, Qt::AlignHCenter);
        QLabel *title
            = Parts::label(QStringLiteral(u"开始您的重音探索"), 18, QFont::Bold, DesignTokens::mainText(dark));
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        QLabel *line = Parts::label(QStringLiteral(u"输入单词或句子，我们将为您精准标注重音位置"), 13, QFont::Normal,
            DesignTokens::secondaryText(dark));
        line->setAlignment(Qt::AlignCenter);
        column->addWidget(line);
        column->addStretch(2);
        return Parts::frostedCard(inner);
    }
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("stressTabs"));
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *tabs = new QHBoxLayout;
    // The order is the tab index: 0 shows the results, 1 the portal, as the test for 1 below
    // expects.
    const QString names[] = { QStringLiteral(u"本地精准查询"), QStringLiteral(u"Gramota 权威库") };
    for (int i = 0; i < 2; ++i) {
        const bool selected = c.selectedTabIndex() == i;
        auto *tab = new MorphologyChip(names[i], selected ? MorphologyChip::Look::tag : MorphologyChip::Look::small,
            [this, i] { m_controller->switchTab(i); });
        tab->setObjectName(selected ? QStringLiteral("stressTabSelected") : QStringLiteral("stressTab"));
        tab->setAlignment(Qt::AlignCenter);
        tabs->addWidget(tab, 1);
    }
    column->addLayout(tabs);
    // Checked before loading and error, so the portal stays on show while a query runs or after it
    // fails.
    if (c.selectedTabIndex() == 1) {
        // The web engine starts only when the portal is first shown.
        if (!m_portal)
            m_portal = new GramotaWebViewWidget(m_controller->getGramotaUrl(), this);
        column->addWidget(m_portal, 1);
        // Parking hid the portal explicitly, and Qt keeps such a child hidden when its parent is
        // shown, so it has to be shown again here.
        m_portal->show();
        return area;
    }
    // Loading wins over an error or results still held from an earlier query, so the spinner takes
    // their place.
    if (c.isLoading()) {
        column->addStretch(1);
        column->addWidget(new ProgressSpinner(36, 3, DesignTokens::primary()), 0, Qt::AlignHCenter);
        column->addStretch(2);
        return area;
    }
    if (!c.errorMessage().isEmpty()) {
        auto *inner = new QWidget;
        inner->setObjectName(QStringLiteral("stressErrorState"));
        auto *errorColumn = new QVBoxLayout(inner);
        errorColumn->addWidget(new GlyphIcon(Icons::error_outline, 48, DesignTokens::error()), 0, Qt::AlignHCenter);
        QLabel *message = Parts::label(c.errorMessage(), 14, QFont::Normal, DesignTokens::mainText(dark));
        message->setObjectName(QStringLiteral("stressErrorMessage"));
        message->setAlignment(Qt::AlignCenter);
        errorColumn->addWidget(message);
        column->addWidget(Parts::frostedCard(inner));
        column->addStretch(1);
        return area;
    }
    // Reached only with at least one result: nothing is loading, there is no error, and the empty
    // case returned above.
    column->addWidget(_buildResults(), 1);
    return area;
}

QWidget *StressPage::_buildResults()
{
    const StressController &c = *m_controller;
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("stressResults"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(
        Parts::label(QStringLiteral(u"查询结果 (") + QString::number(c.stressResults().size()) + QStringLiteral(")"),
            15, QFont::Bold, DesignTokens::mainText(dark)),
        1);
    // The phrase in currentPlayingText is what tells reading the whole list from reading one word.
    // While a single word plays, this is false and the button still offers to read the list.
    const bool playingAll = c.isPlayingAudio() && c.currentPlayingText().contains(QStringLiteral(u"所有重音结果"));
    QPushButton *playAll = stressTextButton(playingAll ? QStringLiteral(u"停止播放") : QStringLiteral(u"顺序朗读"),
        playingAll ? QColor::fromRgba(MorphologyPalette::stopAccent) : DesignTokens::primary());
    playAll->setObjectName(QStringLiteral("stressPlayAll"));
    playAll->setIcon(AppIcon::icon(playingAll ? Icons::stop : Icons::play_arrow,
        playingAll ? QColor::fromRgba(MorphologyPalette::stopAccent) : DesignTokens::primary()));
    // The button's meaning is captured with its look. When playback starts or ends, the binding on
    // the play state rebuilds the list, and a new button gets the other meaning.
    connect(playAll, &QPushButton::clicked, this, [this, playingAll] {
        if (playingAll)
            fw::fireAndForget(m_controller->stopAudio(), QStringLiteral("StressPage.stopAll"));
        else
            fw::fireAndForget(m_controller->playAllStressResults(), QStringLiteral("StressPage.playAll"));
    });
    head->addWidget(playAll);
    column->addLayout(head);
    for (const StressResult &result : c.stressResults())
        column->addWidget(stressResultCard(m_controller, result));
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    return makeTransparentScrollArea(content);
}

void StressPage::showHistorySheet()
{
    // Without a current window there is no modal layer to show the sheet on, so the request is
    // dropped before a sheet is made.
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return;
    auto *sheet = new StressHistorySheet(m_controller);
    // Matches maxHeightRatio below, so change the two together. The product is cut to whole
    // pixels: a window 701 high gives 420.
    sheet->setFixedHeight(int(window->height() * 0.6));
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 0.6;
    fw::fireAndForget(window->modalLayer()->present(sheet, options), QStringLiteral("StressPage.showHistorySheet"));
}
