/*
 * Shows the dictionary's search bar with a body that follows the controller's state. The
 * constructor binds that state to _refresh, which has chooseView pick a view, rebuilds the body
 * only when a key made from the state changes, and then updates in place the parts it kept. The
 * entry widget is created once and moved between rebuilds, since laying it out again would lose
 * its entries. Tab 0 shows the entry and the other tabs share one web view. User actions call the
 * controller, and their effect comes back through the bound values.
 */
#include "modules/dictionary/dictionary_page.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/dictionary/dictionary_help_page.h"
#include "modules/dictionary/dictionary_history_page.h"
#include "modules/dictionary/widgets/dictionary_palette.h"
#include "modules/dictionary/widgets/dictionary_result_widget.h"
#include "modules/dictionary/widgets/qianyix_webview_widget.h"
#include "modules/dictionary/widgets/search_bar_widget.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/gradient_action_button.h"
#include "widgets/page_frame.h"
#include "widgets/search_loading_widget.h"
#include "widgets/selection_blend.h"
#include "widgets/tablet_adaptive_container.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shared by the search bar and the body beneath it, so that their edges line up on a wide window.
constexpr int kDictionaryMaxWidth = 900;

/// One tab of the tab bar: a gradient of the primary colour while selected, plain otherwise. A
/// change of the highlight blends over 200 ms.
class DictionaryTabButton : public QPushButton {
public:
    // The blend calls update() as its value moves, which repaints the button with the new value;
    // no other state drives the painting.
    DictionaryTabButton(const QString &label, bool selected)
        : QPushButton(label), m_blend(new SelectionBlend(selected, this, [this] { update(); }))
    {
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        setMinimumHeight(36);
        setObjectName(QStringLiteral("tab"));
    }
    // Lets the page read how far the highlight has got and hand that value to the button of a new
    // bar.
    SelectionBlend *blend() const { return m_blend; }

protected:
    // Paints the whole button without the base class. At a blend of 0 there is no gradient, at 1
    // it is fully opaque, and in between it is drawn at that opacity over the plain button.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal t = m_blend->value();
        if (t > 0) {
            QLinearGradient gradient = DesignTokens::primaryGradient();
            gradient.setStart(rect().topLeft());
            gradient.setFinalStop(rect().bottomRight());
            p.setOpacity(t);
            p.setBrush(gradient);
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(rect().adjusted(2, 2, -2, -2), 10, 10);
            // Back to full opacity before the label is drawn, or the text would fade together with
            // the gradient.
            p.setOpacity(1);
        }
        QFont f = font();
        // A font weight is switched, not blended: the label turns semi-bold at the halfway point
        // while its colour moves gradually from grey to white.
        f.setWeight(t >= 0.5 ? QFont::DemiBold : QFont::Normal);
        p.setFont(f);
        p.setPen(SelectionBlend::mix(
            QColor::fromRgba(DictionaryPalette::grey600), QColor::fromRgba(DictionaryPalette::white), t));
        TextPaint::draw(p, rect(), Qt::AlignCenter, text());
    }

private:
    SelectionBlend *m_blend;
};

QWidget *dictionaryCentered(QWidget *child)
{
    return new TabletAdaptiveContainer(child, kDictionaryMaxWidth);
}

} // namespace

// Needs DictionaryController in the container beforehand and keeps an unowned pointer to it, which
// the button handlers and _refresh use for as long as the page lives.
DictionaryPage::DictionaryPage(QWidget *parent)
    : QWidget(parent), m_controller(&fw::Container::instance().find<DictionaryController>())
{
    setObjectName(QStringLiteral("DictionaryPage"));
    m_back = new UnifiedAppBarButton(
        Icons::arrow_back, [this] { m_controller->goBackToPreviousQuery(); }, QStringLiteral(u"上一个查询"));
    m_forward = new UnifiedAppBarButton(
        Icons::arrow_forward, [this] { m_controller->goForwardToNextQuery(); }, QStringLiteral(u"下一个查询"));
    auto *history = new UnifiedAppBarButton(
        Icons::history, [this] { openHistory(); }, QStringLiteral(u"查询历史"));
    auto *help = new UnifiedAppBarButton(
        Icons::info_outline, [this] { openHelp(); }, QStringLiteral(u"帮助信息"));
    history->setObjectName(QStringLiteral("historyButton"));
    help->setObjectName(QStringLiteral("helpButton"));
    auto *leading = new GlyphIcon(Icons::translate, 18, QColor::fromRgba(DictionaryPalette::white));
    QVBoxLayout *body = framePage(this,
        AppBarFactory::standard(QStringLiteral(u"俄语词典"), { m_back, m_forward, history, help }, nullptr, leading));
    body->setSpacing(0);
    // Centred and at most 900 wide; a plain row so the drop-down's height reaches the page.
    m_searchBar = new SearchBarWidget;
    m_searchBar->setMaximumWidth(kDictionaryMaxWidth);
    // The stretches at the sides have factor 0 and the bar has 1, so the bar grows first. In a row
    // 1200 wide it stops at 900 and the sides share the remaining 300.
    auto *searchRow = new QHBoxLayout;
    searchRow->addStretch(0);
    searchRow->addWidget(m_searchBar, 1);
    searchRow->addStretch(0);
    body->addLayout(searchRow);
    // This slot is emptied and filled again by _refresh; the search bar above it stays put, so
    // typing is not interrupted by a change of view.
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    body->addLayout(m_content, 1);

    const DictionaryController &c = *m_controller;
    // Lists the observable values that _refresh depends on. A further value read there needs its
    // notifier here, or a change in it would not show until something else triggered a refresh.
    fw::bindView(this,
        { c.showingSearchResults.notifier(), c.showInitialView.notifier(), c.isSearching.notifier(),
            c.dictionaryData.notifier(), c.selectedTabIndex.notifier(), c.searchResults.notifier(),
            c.isFavorited().notifier(), c.isCheckingFavorite().notifier(), c.isTogglingFavorite().notifier(),
            c.queryStackManager->currentIndex.notifier(), c.queryStackManager->queryStack.notifier(),
            c.searchQuery.notifier(), c.searchFailure.notifier(), ThemeWatch::themeNotifier() },
        [this] { _refresh(); });
    // Builds the first view directly, without waiting for a notifier.
    _refresh();
}

DictionaryPage::~DictionaryPage() = default;

void DictionaryPage::showEvent(QShowEvent *event)
{
    // The timer below has the page as its context, so the call is dropped if the page is destroyed
    // before the event loop gets to it.
    QWidget::showEvent(event);
    // Each showing may bring a route word: it is looked up after this frame.
    QTimer::singleShot(0, this, [this] { m_controller->_triggerAutoSearchFromRoute(); });
}

// Decides from its arguments alone, and the order of the tests is the priority. Search results
// beat everything and leave the body blank, and the initial view comes next. Without web tabs, a
// running search shows the loading view even if an entry from before is present. With a web tab,
// the same search gives the tabs, as tab 0 shows the loading itself.
DictionaryPage::View DictionaryPage::chooseView(
    bool showingResults, bool initial, bool anyWebTab, bool searching, bool hasEntry)
{
    if (showingResults)
        return View::empty;
    if (initial)
        return View::initial;
    if (!anyWebTab) {
        if (searching)
            return View::loading;
        return hasEntry ? View::entry : View::noResult;
    }
    // With web tabs on, a finished search without an entry still replaces the whole tab area.
    // While the search runs the tabs stay up.
    if (!hasEntry && !searching)
        return View::noResult;
    return View::tabs;
}

// Empty while no tab bar is shown. The buttons sit several levels below m_tabBar, which is the
// outer holder, so the search through its children has to be recursive, as it is by default.
QStringList DictionaryPage::tabLabels() const
{
    QStringList labels;
    if (!m_tabBar)
        return labels;
    for (QPushButton *b : m_tabBar->findChildren<QPushButton *>())
        labels.append(b->text());
    return labels;
}

// Gives each tab's blend value from left to right, in the order the buttons were added.
// _buildTabBar matches these values by position, so the order must stay the same as the order of
// creation there.
QList<qreal> DictionaryPage::tabHighlights() const
{
    QList<qreal> values;
    if (!m_tabBar)
        return values;
    for (QPushButton *b : m_tabBar->findChildren<QPushButton *>()) {
        // The tab class has no Q_OBJECT macro, so qobject_cast cannot be used for it.
        if (auto *tab = dynamic_cast<DictionaryTabButton *>(b))
            values.append(tab->blend()->value());
    }
    return values;
}

void DictionaryPage::openHistory()
{
    // The lambda captures nothing and takes the page as a parameter. Parameters are copied into
    // the coroutine's frame, while captures would live in the lambda object, which is gone before
    // the history page closes.
    auto task = [](QPointer<DictionaryPage> self) -> QCoro::Task<> {
        auto opened = fw::Navigator::instance().to(
            [](const fw::RouteContext &) -> QWidget * { return new DictionaryHistoryPage; });
        const QVariant picked = co_await std::move(opened);
        // The page may have been destroyed during the wait, and the history page can close without
        // a word. In either case nothing is searched.
        if (!self || picked.typeId() != QMetaType::QString)
            co_return;
        // The query has to be set first, because searchDictionary takes no word of its own.
        self->m_controller->updateSearchQuery(picked.toString());
        auto search = self->m_controller->searchDictionary();
        co_await std::move(search);
    };
    fw::fireAndForget(task(QPointer<DictionaryPage>(this)), QStringLiteral("DictionaryPage.openHistory"));
}

// Unlike the history page, the help page has no result to act on, so its task is simply started.
void DictionaryPage::openHelp()
{
    fw::fireAndForget(
        fw::Navigator::instance().to([](const fw::RouteContext &) -> QWidget * { return new DictionaryHelpPage; }),
        QStringLiteral("DictionaryPage.openHelp"));
}

// Brings the page in line with the controller and may run at any time, as often as needed. The
// costly part, replacing the view, depends on the key. The tab bar, the entry's inputs and the web
// address are then each brought up to date separately, so a change of one of them does not rebuild
// the rest.
void DictionaryPage::_refresh()
{
    DictionaryController &c = *m_controller;
    m_back->setVisible(c.canGoBack());
    m_forward->setVisible(c.canGoForward());
    const bool qianyix = c.isQianyiXTabEnabled();
    const bool bkrs = c.isBkrsTabEnabled();
    const View view = chooseView(
        c.showingSearchResults(), c.showInitialView(), qianyix || bkrs, c.isSearching(), bool(c.dictionaryData()));
    const int tab = c.selectedTabIndex();
    // Tab content 0 has its own loading, no-result and entry views.
    int inner = 0;
    // Numbers the state inside tab 0: 1 for loading, 2 for no result, 3 for an entry. The view
    // remains tabs when a search ends with an entry, so without this part the key would not change
    // and the loading view would stay.
    if (view == View::tabs && tab == 0)
        inner = c.isSearching() ? 1 : !c.dictionaryData() ? 2 : 3;
    // Holds whatever calls for a new view. Web tabs 1 and 2 both count as 1 here, so moving
    // between them leaves the key alone, while going from tab 0 to tab 1 changes it. Dark mode is
    // included because the views are built with fixed colours. The failure text goes in last,
    // since a later arg() would also replace place markers found inside it.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(int(view))
                            .arg(qianyix)
                            .arg(bkrs)
                            .arg(view == View::tabs ? (tab == 0 ? 0 : 1) : -1)
                            .arg(inner)
                            .arg(DesignTokens::isDark())
                            .arg(c.searchFailure());
    if (key != m_builtKey) {
        m_builtKey = key;
        m_view = view;
        // Read while the old bar still exists; the slot is cleared a few steps further on.
        const QList<qreal> shown = tabHighlights();
        // The entry view outlives a loading or no-result view: it keeps the entries it laid out,
        // so a step back after the next lookup shows one at once.
        if (m_result)
            m_result->setParent(this);
        // Comes after the entry view has been moved out to the page, so that only what is to be
        // replaced is still in the slot.
        MorphologyCardParts::clearSlot(m_content);
        // Null stands for no tab bar, which tabLabels, tabHighlights and the bar update below all
        // test for.
        m_tabBar = nullptr;
        switch (view) {
        case View::empty:
            // Search results are on show, so the body holds nothing but blank space.
            m_content->addStretch(1);
            break;
        case View::initial:
            m_content->addWidget(dictionaryCentered(_buildInitialView()), 1);
            break;
        case View::loading:
            m_content->addWidget(dictionaryCentered(_buildLoadingView()), 1);
            break;
        case View::noResult:
            m_content->addWidget(dictionaryCentered(_buildNoResultView()), 1);
            break;
        case View::entry: {
            // The widget may be new and still without data here; the inputs are compared and set
            // further down in the same run.
            _ensureResultWidget();
            m_content->addWidget(dictionaryCentered(m_result), 1);
            break;
        }
        case View::tabs: {
            auto *box = new QWidget;
            auto *boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(0, 0, 0, 0);
            m_tabBar = _buildTabBar(shown);
            // Records which tab the bar was drawn for, so the update below does not draw it a
            // second time in this run.
            m_tabBarIndex = tab;
            boxColumn->addWidget(m_tabBar);
            _buildTabContent(boxColumn);
            m_tabsBox = box;
            m_content->addWidget(dictionaryCentered(box), 1);
            break;
        }
        }
        // Shown in this turn: a widget added to a layout on show appears a turn later, after a
        // frame without it.
        for (int i = 0; i < m_content->count(); ++i) {
            if (QWidget *w = m_content->itemAt(i)->widget())
                w->show();
        }
    }
    // Moving between the two web tabs keeps the one web view: only the bar is drawn again.
    if (m_view == View::tabs && m_tabsBox && m_tabBar && m_tabBarIndex != tab) {
        // The cast relies on m_tabsBox having been given a QVBoxLayout in the tabs case above.
        auto *boxColumn = static_cast<QVBoxLayout *>(m_tabsBox->layout());
        // The old bar's highlights are read here, before it is replaced, so a move from tab 1 to
        // tab 2 blends from one to the other.
        QWidget *bar = _buildTabBar(tabHighlights());
        boxColumn->replaceWidget(m_tabBar, bar);
        // replaceWidget takes the old bar out of the layout but does not delete it. Deletion waits
        // for the event loop, as one of its buttons may have been clicked to get here.
        m_tabBar->deleteLater();
        m_tabBar = bar;
        m_tabBarIndex = tab;
    }
    // Also runs when the entry view is kept off screen, so it follows the controller there too.
    if (m_result) {
        DictionaryResultInputs inputs;
        inputs.entry = c.dictionaryData();
        inputs.isFavorited = c.isFavorited()();
        inputs.isCheckingFavorite = c.isCheckingFavorite()();
        inputs.isTogglingFavorite = c.isTogglingFavorite()();
        // Only the values are compared, because std::function objects cannot be compared with each
        // other. The handlers are therefore filled in just when some value has changed, and a
        // refresh for another reason leaves the entry as it is laid out.
        const DictionaryResultInputs &was = m_result->inputs();
        if (was.entry != inputs.entry || was.isFavorited != inputs.isFavorited
            || was.isCheckingFavorite != inputs.isCheckingFavorite
            || was.isTogglingFavorite != inputs.isTogglingFavorite) {
            inputs.onToggleFavorite = [this] {
                fw::fireAndForget(m_controller->toggleFavorite(), QStringLiteral("DictionaryPage.favorite"));
            };
            inputs.onCopyAll
                = [this] { fw::fireAndForget(m_controller->copyAllContent(), QStringLiteral("DictionaryPage.copy")); };
            inputs.onWordTap = [this](const QString &word) {
                fw::fireAndForget(m_controller->queryContent(word), QStringLiteral("DictionaryPage.tap"));
            };
            m_result->setInputs(std::move(inputs));
        }
    }
    // Runs on each refresh, so a web view that was kept gets its new address. With both web tabs
    // on, index 1 is the first site and index 2 the second; with only the second on, index 1 is
    // the second, which is why the flag is tested along with the index.
    if (m_web)
        m_web->setUrl(c.selectedTabIndex() == 1 && qianyix ? c.getQianyiXUrl() : c.getBkrsUrl());
}

// Creates the widget at first need and never again after that. It starts with empty inputs and no
// parent; the layout it is added to provides the parent.
void DictionaryPage::_ensureResultWidget()
{
    if (!m_result)
        m_result = new DictionaryResultWidget(DictionaryResultInputs{});
}

// Builds the welcome view with the day's tip. Its colours are fixed when it is built, and the dark
// flag in the key of _refresh has it built again when the theme changes.
QWidget *DictionaryPage::_buildInitialView()
{
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("initialView"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 32, 24, 24);
    column->setSpacing(24);
    auto *glyph = new GlyphIcon(Icons::menu_book, 72, DesignTokens::primary());
    // The box is larger than the 72 glyph, which leaves a tinted margin around it.
    glyph->setFixedSize(140, 140);
    QWidget *glow = MorphologyCardParts::tintedBox(
        glyph, DictionaryPalette::withAlpha(DesignTokens::primary(), dark ? 0.2 : 0.1));
    column->addWidget(glow, 0, Qt::AlignHCenter);
    auto *tip = new QWidget;
    auto *tipColumn = new QVBoxLayout(tip);
    tipColumn->setContentsMargins(0, 0, 0, 0);
    auto *tipHead = new QHBoxLayout;
    tipHead->addWidget(new GlyphIcon(Icons::lightbulb, 20, QColor::fromRgba(DictionaryPalette::tipsOrange)));
    tipHead->addWidget(MorphologyCardParts::label(
                           QStringLiteral(u"每日小贴士"), 16, QFont::DemiBold, DictionaryPalette::primaryText(dark)),
        1);
    tipColumn->addLayout(tipHead);
    QLabel *text = MorphologyCardParts::label(
        m_controller->dailyTip(), 14, QFont::Normal, DictionaryPalette::secondaryText(dark));
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("dailyTip"));
    // The tip is not among the values bound in the constructor, so the label follows it by itself
    // and a new tip changes the text without rebuilding the view.
    fw::ever(m_controller->dailyTip, text, [text](const QString &t) { text->setText(t); });
    tipColumn->addWidget(text);
    column->addWidget(MorphologyCardParts::solidCard(tip));
    column->addStretch(1);
    return makeTransparentScrollArea(content);
}

// Used both for the whole body and inside tab 0. The stretches of 1 above and 2 below keep the
// animation in the upper part of the space.
QWidget *DictionaryPage::_buildLoadingView()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("loadingView"));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new SearchLoadingWidget(QStringLiteral(u"正在查询..."), 220), 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

// Serves two outcomes, told apart by the failure text: empty means the search worked and found
// nothing, anything else is shown as the title. The text is part of the key in _refresh, so a
// different failure builds this view again.
QWidget *DictionaryPage::_buildNoResultView()
{
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("noResultView"));
    // Keeps the column from being squeezed in a low window; the scroll area around it takes over
    // instead.
    content->setMinimumHeight(300);
    auto *column = new QVBoxLayout(content);
    column->addStretch(1);
    // A lookup that failed is not a word that is not there: it says what went wrong instead.
    const QString failure = m_controller->searchFailure();
    column->addWidget(new GlyphIcon(failure.isEmpty() ? Icons::search_off : Icons::wifi_off, 72,
                          DictionaryPalette::secondaryText(dark)),
        0, Qt::AlignHCenter);
    QLabel *title = MorphologyCardParts::label(failure.isEmpty() ? QStringLiteral(u"未找到相关结果") : failure, 17,
        QFont::DemiBold, DictionaryPalette::primaryText(dark));
    title->setObjectName(QStringLiteral("noResultTitle"));
    title->setAlignment(Qt::AlignCenter);
    // One short line: a wrapped label centred in the column would be given one line's height.
    title->setWordWrap(false);
    column->addWidget(title, 0, Qt::AlignHCenter);
    // Advice on spelling makes sense only for a word that was not found, so it is left out when
    // the lookup itself failed.
    if (failure.isEmpty())
        column->addWidget(MorphologyCardParts::label(QStringLiteral(u"请尝试其他词汇或检查拼写"), 13, QFont::Normal,
                              DictionaryPalette::secondaryText(dark)),
            0, Qt::AlignHCenter);
    // Repeats the search with the query the controller already holds.
    auto *again = new GradientActionButton(QStringLiteral(u"重新搜索"), 44,
        [this] { fw::fireAndForget(m_controller->searchDictionary(), QStringLiteral("DictionaryPage.retry")); });
    again->setObjectName(QStringLiteral("retrySearch"));
    again->setMaximumWidth(200);
    column->addWidget(again, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return makeTransparentScrollArea(content);
}

// Builds a complete bar for the enabled tabs. The list passed in holds the highlight values of the
// bar being replaced and is empty when there was none.
QWidget *DictionaryPage::_buildTabBar(const QList<qreal> &shown)
{
    DictionaryController &c = *m_controller;
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    // A bar drawn again takes up the highlight each tab of the old one showed and blends on.
    const int selected = c.selectedTabIndex();
    // One for the fixed tab plus one for each enabled web tab, so 3 with both on. With another
    // number of tabs the old values would not line up with the new buttons and are ignored. An
    // empty list never fits, as there is at least one tab.
    const bool sameTabs = shown.size() == 1 + int(c.isQianyiXTabEnabled()) + int(c.isBkrsTabEnabled());
    int position = 0;
    // position counts the buttons made so far and index is the number given to switchTab. The
    // click handler copies index, since the lambda's own variables are gone by the time of a
    // click.
    auto add = [&](const QString &label, int index) {
        auto *button = new DictionaryTabButton(label, selected == index);
        connect(button, &QPushButton::clicked, this, [this, index] { m_controller->switchTab(index); });
        row->addWidget(button, 1);
        if (sameTabs)
            button->blend()->resumeFrom(shown.at(position));
        ++position;
    };
    add(QStringLiteral(u"Zorvik词典"), 0);
    if (c.isQianyiXTabEnabled())
        add(QStringLiteral(u"千亿词霸"), 1);
    // Takes the next free number: 2 after the other web tab, 1 without it. The address choices in
    // _refresh and _buildTabContent follow the same numbering and have to change with it.
    if (c.isBkrsTabEnabled())
        add(QStringLiteral(u"BKRS词典"), c.isQianyiXTabEnabled() ? 2 : 1);
    QWidget *strip = MorphologyCardParts::solidCard(bar);
    strip->setObjectName(QStringLiteral("tabBar"));
    // The margins around the strip belong to this holder, and it is the holder that the page
    // stores as m_tabBar and replaces as a whole.
    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(16, 4, 16, 4);
    holderLayout->addWidget(strip);
    return holder;
}

// Adds the selected tab's content below the bar. For tab 0 the tests run in the same order as the
// ones that set the inner state in _refresh; if the two differed, the key could stay the same
// while another view was due.
void DictionaryPage::_buildTabContent(QVBoxLayout *into)
{
    DictionaryController &c = *m_controller;
    const int tab = c.selectedTabIndex();
    if (tab == 0) {
        if (c.isSearching())
            into->addWidget(_buildLoadingView(), 1);
        else if (!c.dictionaryData())
            into->addWidget(_buildNoResultView(), 1);
        else {
            // Reuses the one entry widget, which adding it to this layout moves over from the
            // page.
            _ensureResultWidget();
            into->addWidget(m_result, 1);
        }
        return;
    }
    // Index 1 means the first site only if that tab is enabled; any other web index leads to the
    // second one.
    const QString url = tab == 1 && c.isQianyiXTabEnabled() ? c.getQianyiXUrl() : c.getBkrsUrl();
    // Kept in m_web so that later refreshes can change the address without creating another web
    // view.
    m_web = new QianyiXWebViewWidget(url);
    into->addWidget(m_web, 1);
}
