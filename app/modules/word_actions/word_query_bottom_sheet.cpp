/*
 * Builds the word lookup sheet and keeps it in step with the shared DictionaryController. The
 * constructor lays out the frame, finds or registers the controller, binds to its observables and
 * schedules the first lookup. Observable changes, the end of a lookup and tab choices lead to
 * _refresh, which reduces the current values to a State, lets chooseView pick one view and swaps
 * the body widget only when a key string has changed. Lookups run from _queryWord into _runLookup,
 * where a counter lets just the newest one mark itself as ended. Tab fade positions are kept in
 * the sheet because the buttons are replaced with each new body.
 */
#include "modules/word_actions/word_query_bottom_sheet.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/dictionary/dictionary_binding.h"
#include "modules/dictionary/widgets/dictionary_result_widget.h"
#include "modules/dictionary/widgets/qianyix_webview_widget.h"
#include "modules/dictionary/widgets/search_results_list_widget.h"
#include "utils/log_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/selection_blend.h"
#include "widgets/word_lookup/word_query_sheet_palette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Shared by the loading view and the querying view, so both waits read the same.
const QString kSheetSearchingText = QStringLiteral("正在查询单词（不常见单词较慢）...");

void sheetLog(const QString &message)
{
    LogUtils::printLog(WordQueryBottomSheet::logTag, message);
}

// Returns a label without a parent; the layout the caller adds it to gives it one. The colour is
// tied to WindowText, the palette role a QLabel draws its text with.
QLabel *sheetLine(const QString &text, qreal size, int weight, ThemeWatch::TokenColour colour)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    AppFont::setScaledFont(label, size, weight);
    ThemeWatch::followColour(label, QPalette::WindowText, std::move(colour));
    return label;
}

// A centred column: first element, gap 24, main line, gap 8, second line.
QWidget *sheetStatusColumn(QWidget *first, QLabel *main, QLabel *second)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 0, 24, 0);
    // The layout's own spacing is off, so the explicit 24 and 8 are the whole gaps.
    column->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which keeps the group in
    // the vertical middle.
    column->addStretch(1);
    column->addWidget(first, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    column->addWidget(main);
    column->addSpacing(8);
    column->addWidget(second);
    column->addStretch(1);
    return box;
}

// The tab buttons: a filled gradient when selected, a plain grey label otherwise.
class SheetTabButton : public QPushButton {
public:
    // `selected` sets only the font weight. The fill and the label colour depend on m_shown, which
    // stays 0 until setShown is called.
    SheetTabButton(const QString &label, bool selected, bool dark) : QPushButton(label), m_dark(dark)
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(40);
        AppFont::setScaledFont(this, 15, selected ? QFont::DemiBold : QFont::Normal);
    }
    /// 0 plain to 1 selected: the tinted box fades in under a selected tab, its label to white.
    void setShown(qreal shown)
    {
        m_shown = shown;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The wider bottom inset leaves room for the shadow, which is drawn 2 lower: on a button
        // 40 high the box covers 1 to 37 and the shadow 3 to 39, still inside the widget.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -3);
        if (m_shown > 0) {
            // Painter opacity multiplies with each colour's own alpha: at m_shown 0.5 the 0.25
            // shadow is drawn at 0.125, so shadow and box fade together.
            p.setOpacity(m_shown);
            QColor shadow = DesignTokens::primary();
            shadow.setAlphaF(0.25f);
            p.setPen(Qt::NoPen);
            p.setBrush(shadow);
            p.drawRoundedRect(r.translated(0, 2), 16, 16);
            QLinearGradient g(r.topLeft(), r.bottomRight());
            QColor end = DesignTokens::primary();
            end.setAlphaF(0.8f);
            g.setColorAt(0, DesignTokens::primary());
            g.setColorAt(1, end);
            p.setBrush(g);
            p.drawRoundedRect(r, 16, 16);
            // The label must be drawn at full opacity, or it would fade along with the box behind
            // it.
            p.setOpacity(1);
        }
        p.setPen(SelectionBlend::mix(WordQuerySheetPalette::tabLabel(m_dark), Qt::white, m_shown));
        p.setFont(font());
        TextPaint::draw(p, r, Qt::AlignCenter, text());
    }

private:
    // Fixed at construction, so a theme change reaches the label colour only through a newly built
    // button.
    bool m_dark;
    qreal m_shown = 0;
};
} // namespace

// The order of the tests is the rule. With a web tab enabled, a running search gives tabs, and the
// loading animation then appears inside tab 0; the loading and result views are reached only when
// no web tab is on.
WordQueryBottomSheet::View WordQueryBottomSheet::chooseView(const State &s)
{
    if (!s.initialized)
        return View::initializing;
    if (s.showingSearchResults)
        return View::searchResults;
    // An enabled web tab is not enough: with neither a search nor an entry, the choice falls
    // through to the initial, querying or noResult view.
    if (s.webTabs && (s.hasData || s.isSearching))
        return View::tabs;
    if (s.isSearching)
        return View::loading;
    if (s.hasData)
        return View::result;
    // Both must be empty. A sheet opened with a word does not pass here, so while it waits for its
    // first lookup it goes on to the querying view, given that the controller holds no entry and
    // no search.
    if (s.wordEmpty && s.queryEmpty)
        return View::initial;
    // Once the sheet's own lookup has ended without an entry, "正在查询" would never go away.
    if (!s.wordEmpty && !s.lookupEnded)
        return View::querying;
    // Two ways lead here: the sheet's own lookup ended without an entry, or the sheet has no word
    // while the controller has a query.
    return View::noResult;
}

// Any tab but 0 is a web page and needs neither an entry nor a search state. On tab 0 isSearching
// wins over hasData, so an entry left from an earlier lookup is hidden while a new one runs.
WordQueryBottomSheet::TabContent WordQueryBottomSheet::chooseTabContent(int selectedTab, bool isSearching, bool hasData)
{
    if (selectedTab != 0)
        return TabContent::web;
    if (isSearching)
        return TabContent::loading;
    return hasData ? TabContent::result : TabContent::noResult;
}

WordQueryBottomSheet::WordQueryBottomSheet(QString word, QWidget *parent) : QWidget(parent), m_word(std::move(word))
{
    setObjectName(QStringLiteral("wordQuerySheet"));
    // A web tab keeps the keys it is given, so Escape would never reach the window: the sheet
    // watches for it wherever its focus is.
    qApp->installEventFilter(this);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 8, 0, 0);
    frame->setSpacing(0);
    // This empty widget only reserves the 4 pixel strip under the 8 pixel top margin; paintEvent
    // draws the visible bar at the same spot.
    auto *handle = new QWidget;
    handle->setObjectName(QStringLiteral("wordQuerySheetHandle"));
    handle->setFixedSize(40, 4);
    frame->addWidget(handle, 0, Qt::AlignHCenter);
    frame->addSpacing(8);
    // Holds one body widget at a time, swapped by _refresh, so it has to exist before the first
    // _refresh call.
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    frame->addLayout(m_content, 1);
    // _isInitialized is still false here, so this builds the initializing view;
    // _initializeController refreshes again once it has looked for the controller.
    _refresh();
    _initializeController();
}

// The event filter needs no removal by hand, because Qt drops a filter object when that object is
// destroyed.
WordQueryBottomSheet::~WordQueryBottomSheet() = default;

// Uses the registered controller if there is one, so the sheet shares its state with other users
// of it, and otherwise has DictionaryBinding register one. If this throws, the registration is
// replaced and looked up once more.
void WordQueryBottomSheet::_initializeController()
{
    sheetLog(QStringLiteral("开始初始化控制器"));
    fw::Container &container = fw::Container::instance();
    bool failed = false;
    try {
        if (container.isRegistered<DictionaryController>()) {
            _dictionaryController = &container.find<DictionaryController>();
            sheetLog(QStringLiteral("使用已存在的词典控制器"));
        } else {
            DictionaryBinding::putController();
            _dictionaryController = &container.find<DictionaryController>();
            sheetLog(QStringLiteral("创建新的词典控制器"));
        }
        _isInitialized = true;
        sheetLog(QStringLiteral("控制器初始化完成"));
    } catch (const std::exception &e) {
        failed = true;
        sheetLog(QStringLiteral("初始化失败: ") + QString::fromUtf8(e.what()));
    }
    if (failed) {
        container.remove<DictionaryController>({}, true);
        DictionaryBinding::putController();
        // The result may be null here. _isInitialized then stays false and the sheet remains on
        // the initializing view.
        _dictionaryController = container.tryFind<DictionaryController>();
        _isInitialized = _dictionaryController != nullptr;
    }
    if (_dictionaryController) {
        DictionaryController &c = *_dictionaryController;
        // Every notifier leads to the same _refresh, which works out whether the body has to
        // change. An observable that _refresh or a build method starts to read needs its notifier
        // in this list, or a change to it alone would not reach the sheet.
        m_watch = fw::bindView(this,
            { c.isSearching.notifier(), c.dictionaryData.notifier(), c.searchQuery.notifier(),
                c.showingSearchResults.notifier(), c.searchResults.notifier(), c.isFavorited().notifier(),
                c.isCheckingFavorite().notifier(), c.searchFailure.notifier() },
            [this] { _refresh(); });
    }
    // A shared controller may already hold an entry or a query from an earlier lookup, so the view
    // is chosen again now and not at the next change.
    _refresh();
    if (!failed && _isInitialized && !m_word.isEmpty()) {
        sheetLog(QStringLiteral("初始化后自动查询: ") + m_word);
        const QString word = m_word;
        // The delay lets the constructor return before the lookup starts. The lambda carries its
        // own copy of the word.
        fw::Clock::instance().singleShot(autoQueryDelayMs, this,
            [this, word] { fw::fireAndForget(_queryWord(word), QStringLiteral("WordQueryBottomSheet._queryWord")); });
    }
}

// Starts a lookup without waiting for it: _runLookup is launched on its own, so this task is done
// as soon as the two log snapshots are scheduled. Without a controller it does nothing.
QCoro::Task<> WordQueryBottomSheet::_queryWord(QString word)
{
    if (!_isInitialized || !_dictionaryController)
        co_return;
    sheetLog(QStringLiteral("查询单词: ") + word);
    fw::fireAndForget(_runLookup(word), QStringLiteral("WordQueryBottomSheet.queryContent"));
    sheetLog(QStringLiteral("已调用词典控制器查询方法"));
    // Two snapshots for the log, one soon after the start and one a second later, to show how the
    // lookup moved the controller's state.
    fw::Clock::instance().singleShot(100, this, [this] { _debugControllerState(); });
    fw::Clock::instance().singleShot(1000, this, [this] { _debugControllerState(); });
}

// Runs one lookup and records its end. Each run takes the next number from m_lookups, and only the
// run that still holds the current number may finish the job. If a tap starts lookup 2 while 1 is
// pending, 1 returns, finds 1 != 2 and leaves m_lookupEnded false for lookup 2.
QCoro::Task<> WordQueryBottomSheet::_runLookup(QString word)
{
    QPointer<WordQueryBottomSheet> self(this);
    QPointer<DictionaryController> controller = _dictionaryController;
    const quint64 lookup = ++m_lookups;
    // Cleared before the query starts, so refreshes during the lookup do not take the previous
    // one's end for this one's and show noResult too early.
    m_lookupEnded = false;
    QCoro::Task<> querying = controller->queryContent(word);
    co_await std::move(querying);
    // The sheet can be closed and deleted during the wait, so `self` has to be tested before the
    // member m_lookups is read.
    if (!self || lookup != m_lookups)
        co_return;
    m_lookupEnded = true;
    // m_lookupEnded is a plain bool without a notifier, so its change has to be brought to the
    // view by hand.
    _refresh();
}

// Only writes to the log. It reads the controller when the timer fires, which can be after a newer
// lookup has begun.
void WordQueryBottomSheet::_debugControllerState()
{
    if (!_dictionaryController)
        return;
    const DictionaryController &c = *_dictionaryController;
    sheetLog(QStringLiteral("=== 控制器状态调试 ==="));
    sheetLog(QStringLiteral("isSearching: ") + (c.isSearching() ? QStringLiteral("true") : QStringLiteral("false")));
    sheetLog(QStringLiteral("showingSearchResults: ")
        + (c.showingSearchResults() ? QStringLiteral("true") : QStringLiteral("false")));
    sheetLog(QStringLiteral("dictionaryData: ")
        + (c.dictionaryData() ? QStringLiteral("有数据") : QStringLiteral("无数据")));
    sheetLog(QStringLiteral("searchQuery: ") + c.searchQuery());
    sheetLog(QStringLiteral("=== 调试结束 ==="));
}

// m_word keeps the word the sheet was opened with; the tapped word is passed on to the controller
// only.
void WordQueryBottomSheet::_onWordTap(const QString &word)
{
    sheetLog(QStringLiteral("点击查询单词: ") + word);
    fw::fireAndForget(_queryWord(word), QStringLiteral("WordQueryBottomSheet._onWordTap"));
}

// m_tabLabels is filled whenever the controller is there, even when no tab bar is up, so the
// current view decides.
QStringList WordQueryBottomSheet::tabLabels() const
{
    return m_view == View::tabs ? m_tabLabels : QStringList();
}

// `index` is a position in m_tabLabels, as the tab buttons pass it, and is stored as given. It is
// part of the key in _refresh, so a new index leads to a new body.
void WordQueryBottomSheet::selectTab(int index)
{
    if (index == _selectedTabIndex)
        return;
    _selectedTabIndex = index;
    _refresh();
}

// Can be called as often as needed, since an unchanged key ends it before any widget is touched.
// Whatever else a build method comes to show must also enter the key, or a change to it would
// leave the old body up.
void WordQueryBottomSheet::_refresh()
{
    State s;
    s.initialized = _isInitialized && _dictionaryController;
    s.wordEmpty = m_word.isEmpty();
    s.lookupEnded = m_lookupEnded;
    QString extra;
    if (s.initialized) {
        const DictionaryController &c = *_dictionaryController;
        s.showingSearchResults = c.showingSearchResults();
        s.webTabs = c.isQianyiXTabEnabled() || c.isBkrsTabEnabled();
        s.hasData = bool(c.dictionaryData());
        s.isSearching = c.isSearching();
        s.queryEmpty = c.searchQuery().isEmpty();
        // The position in this list is the tab index. Tab 0 is fixed, but a web tab's index
        // depends on which others are enabled: the last one sits at 2 when both web tabs are on
        // and at 1 when it is the only one.
        m_tabLabels = { QStringLiteral("Zorvik词典") };
        if (c.isQianyiXTabEnabled())
            m_tabLabels << QStringLiteral("千亿词霸");
        if (c.isBkrsTabEnabled())
            m_tabLabels << QStringLiteral("BKRS词典");
        // The entry counts by its address and the search results by their number, so a change
        // inside the same entry object does not by itself rebuild the body.
        extra = QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(quintptr(c.dictionaryData().get()))
                    .arg(c.isFavorited()())
                    .arg(c.isCheckingFavorite()())
                    .arg(c.searchQuery())
                    .arg(c.searchResults.size())
                    .arg(m_tabLabels.join(u','))
            + c.searchFailure();
    }
    const View view = chooseView(s);
    // The word and `extra` go in through one two-argument arg call, which fills both places in a
    // single pass, so a percent sign in the word is not taken for a marker.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(int(view))
                            .arg(_selectedTabIndex)
                            .arg(int(chooseTabContent(_selectedTabIndex, s.isSearching, s.hasData)))
                            .arg(DesignTokens::isDark())
                            .arg(m_word, extra);
    // Keeping the live widget also keeps its own state, such as a page already loaded in a web
    // tab, which a rebuild would lose.
    if (key == m_builtKey)
        return;
    m_builtKey = key;
    m_view = view;
    // The old body may hold the widget whose signal is being handled right now. It leaves the
    // layout at once but is deleted later, when control is back in the event loop.
    if (m_body) {
        m_content->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_body = _buildSheetContent(view);
    m_content->addWidget(m_body, 1);
}

// Returns a new widget without a parent; _refresh adds it to m_content, which makes the sheet its
// owner. The views that use the controller unchecked are chosen only when State::initialized is
// true, and that includes a test of the pointer.
QWidget *WordQueryBottomSheet::_buildSheetContent(View view)
{
    switch (view) {
    case View::initializing: {
        auto *loading = new LoadingAnimation(LoadingType::gif, LoadingSize::large, QStringLiteral("正在初始化..."));
        auto *box = new QWidget;
        auto *l = new QVBoxLayout(box);
        l->addWidget(loading, 0, Qt::AlignCenter);
        return box;
    }
    case View::searchResults: {
        DictionaryController *c = _dictionaryController;
        // The list widget may call back later, so its callback holds a guarded pointer and not the
        // raw `c`.
        QPointer<DictionaryController> guard = c;
        return new SearchResultsListWidget(
            c->searchResults,
            [guard](const SearchResultItem &item) {
                if (guard)
                    fw::fireAndForget(guard->selectSearchResult(item), QStringLiteral("WordQueryBottomSheet.select"));
            },
            c->searchQuery());
    }
    case View::tabs: {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(_buildTabBar());
        // The stretch of 1 gives the content all the height the tab bar leaves.
        column->addWidget(_buildTabContent(), 1);
        return box;
    }
    case View::loading:
        return _buildLoadingView();
    case View::result:
        return _buildResultView();
    case View::initial:
        return _buildInitialView();
    case View::querying:
        return _buildQueryingView();
    case View::noResult:
        return _buildNoResultView();
    }
    // Each View value has its case above, so this is reached only with a value outside the enum.
    // Without a default case, compilers can warn when a new value is left out.
    return new QWidget;
}

// Used for the whole sheet when no web tab is on, and for tab 0 inside the tab view.
QWidget *WordQueryBottomSheet::_buildLoadingView()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("wordQueryLoading"));
    auto *l = new QVBoxLayout(box);
    l->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::large, kSheetSearchingText), 0, Qt::AlignCenter);
    return box;
}

// The widget gets a snapshot of the entry and the favourite flags. A later change to either flag
// alters the key in _refresh, which builds a new widget in place of updating this one.
QWidget *WordQueryBottomSheet::_buildResultView()
{
    DictionaryController *c = _dictionaryController;
    QPointer<DictionaryController> guard = c;
    QPointer<WordQueryBottomSheet> self(this);
    DictionaryResultInputs inputs;
    inputs.entry = c->dictionaryData();
    inputs.onToggleFavorite = [guard] {
        if (guard)
            fw::fireAndForget(guard->toggleFavorite(), QStringLiteral("WordQueryBottomSheet.toggleFavorite"));
    };
    inputs.onCopyAll = [guard] {
        if (guard)
            fw::fireAndForget(guard->copyAllContent(), QStringLiteral("WordQueryBottomSheet.copyAll"));
    };
    inputs.isFavorited = c->isFavorited()();
    inputs.isCheckingFavorite = c->isCheckingFavorite()();
    inputs.isTogglingFavorite = false;
    // A tap starts a new lookup, whose state changes can replace the very widget that reported the
    // tap.
    inputs.onWordTap = [self](const QString &word) {
        if (self)
            self->_onWordTap(word);
    };
    auto *result = new DictionaryResultWidget(inputs);
    result->setObjectName(QStringLiteral("wordQueryResult"));
    return result;
}

QWidget *WordQueryBottomSheet::_buildInitialView()
{
    // The icon gets a colour worked out once, at build time, while the text lines are handed a
    // colour function.
    QColor icon = DesignTokens::primary();
    icon.setAlphaF(0.5f);
    QWidget *box = sheetStatusColumn(new GlyphIcon(Icons::search, 64, icon),
        sheetLine(QStringLiteral("点击单词进行查询"), 16, QFont::Medium, &WordQuerySheetPalette::statusMain),
        sheetLine(
            QStringLiteral("支持俄语单词和中文翻译查询"), 14, QFont::Normal, &WordQuerySheetPalette::statusSecond));
    box->setObjectName(QStringLiteral("wordQueryInitial"));
    return box;
}

// Covers the time when the sheet has a word but the controller reports neither a search nor an
// entry. It names m_word and not the controller's query, which may belong to an earlier lookup.
QWidget *WordQueryBottomSheet::_buildQueryingView()
{
    QWidget *box = sheetStatusColumn(new LoadingAnimation(LoadingType::gif, LoadingSize::large, kSheetSearchingText),
        sheetLine(QStringLiteral("正在查询: ") + m_word, 16, QFont::Medium, &WordQuerySheetPalette::queryingMain),
        sheetLine(QStringLiteral("请稍候..."), 14, QFont::Normal, &WordQuerySheetPalette::queryingSecond));
    box->setObjectName(QStringLiteral("wordQueryQuerying"));
    return box;
}

// Serves both the plain sheet and tab 0. Both outcomes use the same column and object name; a
// failure only swaps the icon and puts its text on the main line.
QWidget *WordQueryBottomSheet::_buildNoResultView()
{
    // A failed lookup says what failed, not that the word is not there.
    const QString failure = _dictionaryController ? _dictionaryController->searchFailure() : QString();
    QWidget *box = failure.isEmpty()
        ? sheetStatusColumn(new GlyphIcon(Icons::search_off, 64, WordQuerySheetPalette::noResultIcon()),
            sheetLine(QStringLiteral("未找到相关结果"), 16, QFont::Medium, &WordQuerySheetPalette::statusMain),
            sheetLine(QStringLiteral("请尝试其他查询词"), 14, QFont::Normal, &WordQuerySheetPalette::statusSecond))
        : sheetStatusColumn(new GlyphIcon(Icons::wifi_off, 64, WordQuerySheetPalette::noResultIcon()),
            sheetLine(failure, 16, QFont::Medium, &WordQuerySheetPalette::statusMain),
            sheetLine(QString(), 14, QFont::Normal, &WordQuerySheetPalette::statusSecond));
    box->setObjectName(QStringLiteral("wordQueryNoResult"));
    return box;
}

QWidget *WordQueryBottomSheet::_buildTabBar()
{
    const bool dark = DesignTokens::isDark();
    auto *outer = new QWidget;
    auto *margin = new QHBoxLayout(outer);
    margin->setContentsMargins(24, 16, 24, 16);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("wordQueryTabBar"));
    // Asks Qt to draw this plain QWidget's background from the style sheet.
    bar->setAttribute(Qt::WA_StyledBackground);
    // The rule names the object, so it does not spread to the buttons inside the bar. HexArgb
    // keeps the alpha of the palette colours, which a plain #RRGGBB name would drop.
    bar->setStyleSheet(QStringLiteral("#wordQueryTabBar { background: %1; border: 1px solid %2; border-radius: 24px; }")
                           .arg(WordQuerySheetPalette::tabBarBackground(dark).name(QColor::HexArgb),
                               WordQuerySheetPalette::tabBarBorder(dark).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    // Equal stretch shares the width evenly: in a bar 308 wide, 4 pixels go at each end and three
    // tabs get 100 each, if their labels fit.
    for (int i = 0; i < m_tabLabels.size(); ++i)
        row->addWidget(_buildTabButton(i, dark, i == _selectedTabIndex, m_tabLabels[i]), 1);
    margin->addWidget(bar);
    return outer;
}

// Makes a button that continues the fade of the one it replaces. If the last bar stood at 1 for
// tab 0 and at 0 for tab 1, and tab 1 is now selected, box 0 runs down from 1 while box 1 runs up
// from 0.
QWidget *WordQueryBottomSheet::_buildTabButton(int index, bool dark, bool selected, const QString &label)
{
    auto *button = new SheetTabButton(label, selected, dark);
    button->setObjectName(QStringLiteral("wordQueryTab%1").arg(index));
    // The bar is built again on each change: each tab's box runs on from how the last bar showed it.
    if (m_tabShown.size() != m_tabLabels.size()) {
        // With another number of tabs the old positions no longer belong to the same labels. -1
        // marks a tab with nothing to continue from, so resumeFrom is skipped for it.
        m_tabShown = QList<qreal>(m_tabLabels.size(), -1);
        m_tabButtons = QList<QPointer<QWidget>>(m_tabLabels.size());
    }
    // Read before attach, whose callback writes to the same slot.
    const qreal before = m_tabShown.at(index);
    m_tabButtons[index] = button;
    QPointer<WordQueryBottomSheet> sheet(this);
    QPointer<SheetTabButton> shown(button);
    SelectionBlend *blend = SelectionBlend::attach(button, selected, selected, [sheet, shown, index](qreal t) {
        if (!shown)
            return;
        shown->setShown(t);
        // A replaced button lives on until its deferred deletion and may still report a fade.
        // Comparing it with the slot's current button keeps it from overwriting the new one's
        // position, and the size test covers lists rebuilt for fewer tabs.
        if (sheet && index < sheet->m_tabShown.size() && sheet->m_tabButtons.at(index) == shown.data())
            sheet->m_tabShown[index] = t;
    });
    if (before >= 0)
        blend->resumeFrom(before);
    QPointer<WordQueryBottomSheet> self(this);
    // selectTab replaces the body that holds this button, so the switch waits on a zero timer
    // until the click has been handled. The sheet can go away in between, hence the second test.
    connect(button, &QPushButton::clicked, this, [self, index] {
        if (self)
            QTimer::singleShot(0, self, [self, index] {
                if (self)
                    self->selectTab(index);
            });
    });
    return button;
}

// Makes the same chooseTabContent call as the key in _refresh, so the content built here agrees
// with what the key describes.
QWidget *WordQueryBottomSheet::_buildTabContent()
{
    const DictionaryController &c = *_dictionaryController;
    switch (chooseTabContent(_selectedTabIndex, c.isSearching(), bool(c.dictionaryData()))) {
    case TabContent::web: {
        // The index alone does not tell which page is meant. With both web tabs on, 1 and 2 are
        // the two pages; with the first one off, index 1 has to open the getBkrsUrl page.
        const bool qianyix = _selectedTabIndex == 1 && c.isQianyiXTabEnabled();
        auto *web = new QianyiXWebViewWidget(qianyix ? c.getQianyiXUrl() : c.getBkrsUrl());
        web->setObjectName(QStringLiteral("wordQueryWeb"));
        return web;
    }
    case TabContent::loading:
        return _buildLoadingView();
    case TabContent::noResult:
        return _buildNoResultView();
    case TabContent::result:
        return _buildResultView();
    }
    return new QWidget;
}

void WordQueryBottomSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    QPainterPath path;
    const QRectF r = rect();
    const qreal radius = 32;
    // Only the top corners are round; the bottom ones stay square. Arc angles start at 180 (left)
    // and 90 (top), and -90 turns clockwise: on a sheet 400 wide the first arc ends at x 32 and
    // the top edge runs to 368.
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    p.fillPath(path, WordQuerySheetPalette::background(dark));
    // The drag handle.
    const QRectF handle((width() - 40) / 2.0, 8, 40, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(WordQuerySheetPalette::handle());
    // The bar must match the strip the constructor reserves: 40 by 4, 8 from the top, so at x 180
    // on a sheet 400 wide. Radius 2 is half its height, which makes the ends round.
    p.drawRoundedRect(handle, 2, 2);
}

// Installed on qApp, so it sees events for the whole application, and the cheap type test comes
// first. Key presses can also be addressed to objects that are not widgets, such as a QWindow, so
// isWidgetType has to hold before the cast.
bool WordQueryBottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    auto *target = static_cast<QWidget *>(watched);
    // Only an Escape without modifiers, the keypad flag aside, on a widget inside the sheet is
    // taken over. If the sheet were its own window, the new event would just come back to it.
    if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier
        || !isAncestorOf(target) || !window() || window() == this)
        return QWidget::eventFilter(watched, event);
    // The window's one back input closes the sheet, as an Escape that reached it would.
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // This passes through the same filter again but does not loop, because the window is not a
    // descendant of the sheet.
    QCoreApplication::sendEvent(window(), &back);
    // Ends the original key press here, so the focused widget does not act on it as well.
    return true;
}
