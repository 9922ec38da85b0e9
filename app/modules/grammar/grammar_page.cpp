/*
 * Turns the grammar controller's state into the course's entry screen and sends taps back to it. A
 * change of topics, category or keyword schedules a rebuild, and `build` then makes a new widget
 * tree from what the controller holds at that moment, so the widgets keep no state of their own to
 * be synchronised. Wide windows get a side panel beside the topic cards, narrow ones a stack of
 * figures, category strip and cards. The test button lies outside the layouts: it is positioned by
 * hand after builds, resizes and text-scale changes. Opening a topic or a test sets the controller
 * first and navigates second.
 */
#include "modules/grammar/grammar_page.h"

#include "config/routes.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/grammar_palette.h"
#include "modules/grammar/grammar_test_page.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/outside_text.h"
#include "widgets/unified_app_bar_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

namespace GK = PhoneticsKit;
namespace GP = GrammarPalette;

// Cuts the fraction down to whole percent instead of rounding: 2 of 3 is 0.666…, times 100 is
// 66.6…, shown as "66%". A value just short of 1.0 therefore still reads "99%".
QString grammarPercent(double fraction)
{
    return QString::number(static_cast<qint64>(fraction * 100)) + QStringLiteral("%");
}

} // namespace

GrammarPage::GrammarPage(QWidget *parent) : GrammarView(parent)
{
    setObjectName(QStringLiteral("GrammarPage"));
    if (!m_controller) {
        // Reached without the route's binding: the page brings its own controller.
        m_controller = &fw::Container::instance().put<GrammarController>(std::make_unique<GrammarController>());
    }
    GrammarController *c = m_controller;
    // These three feed the card list and the highlighted category. They are read from the
    // controller, so this has to come after the fallback above has supplied one.
    fw::bindView(this, { c->topics.notifier(), c->currentCategory.notifier(), c->searchKeyword.notifier() },
        [this] { scheduleRebuild(); });
    watchController();
    // The floating button takes its label's new size once the label has its new font.
    ThemeWatch::onTextScaleChanged(this, [this] {
        // Queued, so it runs after the other handlers of the same notification; with `this` as the
        // context object, Qt drops the call if the page is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { placeFloatingButton(); }, Qt::QueuedConnection);
    });
    // Built once the page has the size it is shown at (before its first frame): its subtitles are
    // cut to the width, and a build at the constructor's size was thrown away by the first resize.
    scheduleRebuild();
}

// Makes a complete new tree on each call and hands back its root. The floating button is a child
// of the background rather than a layout item, so it can overlap the scrolling cards.
QWidget *GrammarPage::build()
{
    // `resizeEvent` compares against this width to decide whether the cut subtitles are out of
    // date. It starts at -1, which no real width equals, so a resize before the first build asks
    // for one.
    m_builtWidth = width();
    auto *search = new UnifiedAppBarButton(
        Icons::search, [this] { _showSearchDialog(); }, QStringLiteral("搜索"));
    search->setObjectName(QStringLiteral("grammarSearchButton"));
    auto *host = new QWidget;
    auto *v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(AppBarFactory::standard(QStringLiteral("语法学习"), { search }));
    v->addWidget(_buildContent(), 1);
    auto *background = new AppBackground(host);
    if (m_fab)
        m_fab->deleteLater();
    // The previous button is released above with `deleteLater`, which stays valid when the rebuild
    // was started from one of its own events. `m_fab` is a QPointer, so a button already destroyed
    // with its old background reads as null there.
    m_fab = _buildCustomFloatingButton();
    m_fab->setParent(background);
    // `setParent` leaves a widget hidden and no layout will show this one, so it has to be shown
    // explicitly.
    m_fab->show();
    // The new tree is in place only after this function has returned it, so the positioning waits
    // for the next event-loop turn.
    QMetaObject::invokeMethod(
        this, [this] { placeFloatingButton(); }, Qt::QueuedConnection);
    return background;
}

// A change of height alone does not rebuild: the subtitles depend on the width, so moving the
// button is enough.
void GrammarPage::resizeEvent(QResizeEvent *event)
{
    GrammarView::resizeEvent(event);
    // The subtitles are cut to the width: a new width cuts them again.
    if (event->size().width() != m_builtWidth)
        scheduleRebuild();
    // Runs even when a rebuild is pending, so the present button keeps to its corner until it is
    // replaced.
    placeFloatingButton();
}

// Puts the button 24 px from the right and bottom edges: on a 1000×700 page a 180×50 button goes
// to (796, 626). The coordinates are the page's while the button's parent is the background, so
// the background has to fill the page from its top-left corner.
void GrammarPage::placeFloatingButton()
{
    if (!m_fab)
        return;
    // No layout sizes this button; its size has to be settled before the move, which subtracts it.
    m_fab->adjustSize();
    m_fab->move(width() - m_fab->width() - 24, height() - m_fab->height() - 24);
    // Keeps the button above its siblings in the background, among them the page's content.
    m_fab->raise();
}

QWidget *GrammarPage::_buildContent()
{
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    // Both arrangements give the spare space to the cards with stretch 1. The side panel's width
    // and the 1-px line next to it are counted again in `_buildTopicCard`, so a change here has to
    // be made there too.
    if (isWide()) {
        auto *h = new QHBoxLayout(content);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        h->addWidget(_buildLeftPanel());
        auto *line = new QFrame;
        line->setFixedWidth(1);
        // Without this Qt does not paint the palette's Window colour for a child widget, and the
        // divider would be invisible.
        line->setAutoFillBackground(true);
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, DesignTokens::divider(dark));
        line->setPalette(pal);
        h->addWidget(line);
        h->addWidget(_buildTopicsGrid(), 1);
        return content;
    }
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(_buildStatisticsHeader());
    v->addWidget(_buildCategoryTabs());
    v->addWidget(_buildTopicsGrid(), 1);
    return content;
}

// Lists the topics that pass the filters, but ties each card to its place in the full catalogue,
// because that is the index `setCurrentTopicIndex` takes.
QWidget *GrammarPage::_buildTopicsGrid()
{
    const QList<GrammarTopic> shown = m_controller->filteredTopics();
    if (shown.isEmpty())
        return _buildEmptyState();
    const qreal margin = spacing(32, 24, 16);
    const qreal gap = spacing(20, 16, 12);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("grammarTopicList"));
    auto *v = new QVBoxLayout(list);
    // The extra 80 px at the bottom let the last card scroll clear of the floating button: with a
    // margin of 16 there are 96 px free, while a button 50 px high sitting 24 px up covers 74.
    v->setContentsMargins(int(margin), int(margin), int(margin), int(margin + 80));
    v->setSpacing(int(gap));
    const QList<GrammarTopic> &all = m_controller->topics.value();
    for (const GrammarTopic &t : shown) {
        // Position in the full list, not among the shown cards: if a filter leaves catalogue
        // entries 5 and 9, their cards carry 5 and 9, not 0 and 1. With duplicate ids the first
        // one wins, and an id that is not found would fall back to 0.
        int index = 0;
        for (int i = 0; i < all.size(); ++i) {
            if (all[i].id == t.id) {
                index = i;
                break;
            }
        }
        v->addWidget(_buildTopicCard(t, index));
    }
    // Takes up the leftover height, so that a short list stays at the top instead of spreading
    // out.
    v->addStretch(1);
    return makeTransparentScrollArea(list);
}

QWidget *GrammarPage::_buildEmptyState()
{
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("grammarEmptyState"));
    auto *v = new QVBoxLayout(box);
    // Stretch 1 above and 2 below sets the message over the middle: of 300 px spare, 100 go above
    // it and 200 below.
    v->addStretch(1);
    v->addWidget(new GlyphIcon(Icons::search_off, 64, GK::tint(GP::grey(), 0.5)), 0, Qt::AlignHCenter);
    // Tells a catalogue with no topics at all from filters that match none, since
    // `_buildTopicsGrid` comes here in both cases.
    QLabel *text = GrammarKit::label(m_controller->topics.value().isEmpty() ? QStringLiteral("暂无语法知识点")
                                                                            : QStringLiteral("没有找到相关语法知识点"),
        16, QFont::Normal, DesignTokens::secondaryText(dark));
    text->setAlignment(Qt::AlignCenter);
    v->addWidget(text);
    v->addStretch(2);
    return box;
}

// Returned without a parent; `build` gives it one and keeps the pointer for later positioning.
QWidget *GrammarPage::_buildCustomFloatingButton()
{
    const QColor primary = DesignTokens::primary();
    auto *fab = new GK::Box(primary, 16, Qt::transparent, 1, primary.darker(115));
    fab->setObjectName(QStringLiteral("grammarTestAllButton"));
    fab->setCursor(Qt::PointingHandCursor);
    fab->setOnTap([this] { testAllGrammar(); });
    auto *h = new QHBoxLayout(fab);
    h->setContentsMargins(18, 14, 20, 14);
    h->setSpacing(8);
    h->addWidget(new GlyphIcon(Icons::quiz, 22, GP::white()));
    h->addWidget(GrammarKit::label(QStringLiteral("测试所有语法"), 15, QFont::DemiBold, GP::white(), false));
    return fab;
}

// Order matters: the controller prepares the comprehensive set, then receives the topic id, and
// then the page is pushed, so the test page finds both ready.
void GrammarPage::testAllGrammar()
{
    GrammarController *c = m_controller;
    if (!c)
        return;
    const std::optional<QString> recommended = c->getRecommendedNextTopic();
    // With no recommendation the id becomes "all". Whichever it is, the same id goes to the
    // controller and to the test page, and the two have to match.
    const QString topicId = recommended.value_or(QStringLiteral("all"));
    c->startComprehensiveTest();
    // The comprehensive set belongs to the page it is shown on: without this the page's entry
    // check would drop it unless that topic happened to be tested last.
    c->currentTestTopicId.set(topicId);
    // The builder holds its own copy of the id, so it does not depend on this function still
    // running when the navigator calls it.
    auto pushed = fw::Navigator::instance().to(
        [topicId](const fw::RouteContext &) -> QWidget * { return new GrammarTestPage(topicId); });
    fw::fireAndForget(std::move(pushed), QStringLiteral("GrammarPage testAllGrammar"));
}

// --- statistics -----------------------------------------------------------------------------------

QWidget *GrammarPage::_buildStatCard(const QString &label, const QString &value, IconName icon, const QColor &colour)
{
    const bool dark = DesignTokens::isDark();
    // Only the desktop class gets the larger paddings, icon and type; the other wide layout shares
    // the compact sizes with narrow windows.
    const bool desktop = screenClass() == ScreenClass::desktop;
    auto *card = new GK::Box(GK::tint(colour, 0.1), 14);
    card->setObjectName(QStringLiteral("grammarStatCard"));
    // Joins the two labels into one name, such as "已完成 3/69", so the card can be read as a single
    // item.
    card->setAccessibleName(label + QStringLiteral(" ") + value);
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(desktop ? 16 : 12, desktop ? 14 : 10, 12, desktop ? 14 : 10);
    h->setSpacing(10);
    auto *iconBox = new GK::Box(GK::tint(colour, 0.15), 10);
    auto *ih = new QHBoxLayout(iconBox);
    ih->setContentsMargins(6, 6, 6, 6);
    ih->addWidget(new GlyphIcon(icon, desktop ? 24 : 20, colour));
    // Square beside the two lines of text, however tall they grow.
    h->addWidget(iconBox, 0, Qt::AlignVCenter);
    auto *v = new QVBoxLayout;
    v->setSpacing(2);
    v->addWidget(GrammarKit::label(label, desktop ? 13 : 12, QFont::Normal, DesignTokens::secondaryText(dark), false));
    QLabel *valueLabel = GrammarKit::label(value, desktop ? 20 : 18, QFont::Bold, colour, false);
    valueLabel->setObjectName(QStringLiteral("grammarStatValue"));
    v->addWidget(valueLabel);
    h->addLayout(v, 1);
    return card;
}

// The narrow layout's short form: two cards of equal width through equal stretch. The average
// progress appears only in the side panel.
QWidget *GrammarPage::_buildStatisticsHeader()
{
    const GrammarStatistics s = m_controller->statistics();
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(16, 12, 16, 4);
    h->setSpacing(12);
    h->addWidget(_buildStatCard(QStringLiteral("已完成"), QStringLiteral("%1/%2").arg(s.completed).arg(s.total),
                     Icons::check_circle, GP::green()),
        1);
    h->addWidget(
        _buildStatCard(QStringLiteral("完成率"), grammarPercent(s.completionRate), Icons::pie_chart, GP::blue()), 1);
    return row;
}

QWidget *GrammarPage::_buildStatisticsSection()
{
    const bool dark = DesignTokens::isDark();
    const GrammarStatistics s = m_controller->statistics();
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    v->addWidget(GrammarKit::label(QStringLiteral("学习统计"), 17, QFont::Bold, DesignTokens::mainText(dark)));
    v->addWidget(_buildStatCard(QStringLiteral("已完成"), QStringLiteral("%1/%2").arg(s.completed).arg(s.total),
        Icons::check_circle, GP::green()));
    v->addWidget(
        _buildStatCard(QStringLiteral("完成率"), grammarPercent(s.completionRate), Icons::pie_chart, GP::blue()));
    v->addWidget(
        _buildStatCard(QStringLiteral("平均进度"), grammarPercent(s.progress), Icons::trending_up, GP::orange()));
    return box;
}

// --- categories -----------------------------------------------------------------------------------

QWidget *GrammarPage::_buildCategoryButton(const QString &key, bool vertical)
{
    const bool dark = DesignTokens::isDark();
    // Read once, when the button is built. A tap changes `currentCategory`, whose binding rebuilds
    // the page, so no code here has to switch the old button off.
    const bool selected = m_controller->currentCategory.value() == key;
    const QColor colour = GP::categoryColor(key);
    auto *b = selected ? new GK::Box(colour, 12, Qt::transparent, 1, GK::tint(colour, 0.8))
                       : new GK::Box(DesignTokens::cardColor(dark), 12, DesignTokens::cardBorder(dark));
    b->setObjectName(QStringLiteral("grammarCategory"));
    // The category buttons share one object name; the raw key tells them apart, and the property
    // below exposes which one is chosen.
    b->setAccessibleName(key);
    b->setProperty("selected", selected);
    b->setCursor(Qt::PointingHandCursor);
    // A guarded pointer, so a tap after the controller is gone does nothing.
    QPointer<GrammarController> c = m_controller;
    b->setOnTap([c, key] {
        if (c)
            c->setCategory(key);
    });
    auto *h = new QHBoxLayout(b);
    h->setContentsMargins(12, vertical ? 10 : 6, 14, vertical ? 10 : 6);
    h->setSpacing(8);
    // White on the filled button. Otherwise the side panel uses the main text colour and the strip
    // uses grey.
    const QColor fg = selected ? GP::white() : (vertical ? DesignTokens::mainText(dark) : GP::grey());
    h->addWidget(new GlyphIcon(GP::categoryIcon(key), 18, selected ? GP::white() : GP::grey()));
    h->addWidget(
        GrammarKit::label(GP::categoryDisplayName(key), 14, selected ? QFont::DemiBold : QFont::Medium, fg, false));
    if (vertical)
        h->addStretch(1);
    return b;
}

QWidget *GrammarPage::_buildCategoryTabs()
{
    auto *strip = new QWidget;
    auto *h = new QHBoxLayout(strip);
    h->setContentsMargins(16, 10, 16, 10);
    h->setSpacing(8);
    for (const QString &key : m_controller->categories())
        h->addWidget(_buildCategoryButton(key, false));
    // Packs the buttons to the left when the strip is wider than they need.
    h->addStretch(1);
    QScrollArea *scroll = makeTransparentScrollArea(strip, true);
    scroll->setObjectName(QStringLiteral("grammarCategoryTabs"));
    // The 10-px margins above and below leave 44 px of this height for the buttons.
    scroll->setFixedHeight(64);
    return scroll;
}

QWidget *GrammarPage::_buildCategorySection()
{
    const bool dark = DesignTokens::isDark();
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    v->addWidget(GrammarKit::label(QStringLiteral("知识分类"), 17, QFont::Bold, DesignTokens::mainText(dark)));
    for (const QString &key : m_controller->categories())
        v->addWidget(_buildCategoryButton(key, true));
    return box;
}

// --- cards ----------------------------------------------------------------------------------------

QWidget *GrammarPage::_buildTopicCard(const GrammarTopic &topic, int indexInAll)
{
    const bool dark = DesignTokens::isDark();
    const QColor colour = GP::categoryColor(topic.category);
    auto *card = new GK::Box(DesignTokens::cardColor(dark), 16, DesignTokens::cardBorder(dark));
    card->setObjectName(QStringLiteral("grammarTopicCard"));
    card->setAccessibleName(topic.id);
    card->setCursor(Qt::PointingHandCursor);
    QPointer<GrammarController> c = m_controller;
    // Copied because `topic` refers to an element of the list local to `_buildTopicsGrid`, which
    // no longer exists when the card is tapped.
    const QString id = topic.id;
    // The index is set before the route opens, and the route carries the id as well. `indexInAll`
    // is fixed at build time; a change of `topics` rebuilds the cards and so renews it.
    card->setOnTap([c, indexInAll, id] {
        if (!c)
            return;
        c->setCurrentTopicIndex(indexInAll);
        fw::fireAndForget(fw::Navigator::instance().toNamed(Routes::grammarDetailWithId(id)),
            QStringLiteral("GrammarPage open topic"));
    });
    auto *outer = new QVBoxLayout(card);
    // Inside the card's 1-px outline, so the bar along the bottom never covers it.
    outer->setContentsMargins(1, 0, 1, 1);
    outer->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(13, 14, 13, 13);
    row->setSpacing(14);
    auto *tile = new GK::Box(GK::tint(colour, 0.18), 14, Qt::transparent, 1, GK::tint(colour, 0.06));
    tile->setFixedSize(60, 60);
    auto *tl = new QVBoxLayout(tile);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(new GlyphIcon(GP::categoryIcon(topic.category), 28, colour), 0, Qt::AlignCenter);
    row->addWidget(tile);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(GrammarKit::label(topic.title, 16, QFont::Bold, DesignTokens::mainText(dark), false));
    if (topic.isCompleted) {
        auto *done = new GlyphIcon(Icons::check_circle, 18, GP::green());
        done->setObjectName(QStringLiteral("grammarTopicDone"));
        titleRow->addWidget(done);
    }
    titleRow->addStretch(1);
    col->addLayout(titleRow);
    // Starts empty, since the text can be cut only once the label has the font whose metrics
    // measure it.
    QLabel *subtitle = GrammarKit::label(QString(), 13, QFont::Normal, DesignTokens::secondaryText(dark), false);
    subtitle->setMinimumWidth(40);
    // One line cut with an ellipsis: what the card leaves for text beside the tile and the chevron.
    const int panel = isWide() ? (screenClass() == ScreenClass::desktop ? 321 : 281) : 0;
    // 321 and 281 are the side panel's 320 or 280 plus the divider. Then come the list margins, 28
    // for the card's inner margins (2 × 13 + 2 × 1), the 60 tile, two gaps of 14, the 24 chevron
    // and a further 20. A 400-px window with margins of 16 leaves 400 - 32 - 160 = 208. The floor
    // of 60 keeps very narrow windows from giving a tiny or negative width.
    const int textWidth = std::max(60, width() - panel - 2 * int(spacing(32, 24, 16)) - 28 - 60 - 28 - 24 - 20);
    // Ignored stops the label's own text width from pushing the card wider than the scroll area;
    // it takes what the row has left.
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    subtitle->setText(subtitle->fontMetrics().elidedText(topic.subtitle, Qt::ElideRight, textWidth));
    // Keeps the full subtitle reachable when the line is cut.
    OutsideText::setToolTip(subtitle, topic.subtitle);
    col->addWidget(subtitle);
    auto *meta = new QHBoxLayout;
    meta->setSpacing(8);
    meta->addWidget(GrammarKit::stars(topic.difficulty, 14, GP::amber(), GK::tint(GP::grey(), 0.3)));
    auto *chip = new GK::Box(GK::tint(colour, 0.12), 6);
    auto *ch = new QHBoxLayout(chip);
    ch->setContentsMargins(6, 1, 6, 1);
    // Shows the raw category key, such as "名词", not the longer display name on the category
    // buttons.
    ch->addWidget(GrammarKit::label(topic.category, 11, QFont::Medium, colour, false));
    meta->addWidget(chip);
    meta->addStretch(1);
    col->addLayout(meta);
    row->addLayout(col, 1);
    row->addWidget(new GlyphIcon(Icons::chevron_right, 24, DesignTokens::secondaryText(dark)));
    outer->addLayout(row);
    // A topic at 0 gets no bar, not even an empty track. The bar is added last to the outer layout
    // so that it runs along the card's bottom edge, outside the row's padding.
    if (topic.progress > 0) {
        outer->addWidget(GrammarKit::edgeBar(topic.progress, 4,
            topic.isCompleted ? GP::green() : DesignTokens::primary(), GK::tint(GP::grey(), 0.15), 15));
    }
    return card;
}

// --- left panel -----------------------------------------------------------------------------------

QWidget *GrammarPage::_buildLeftPanel()
{
    auto *panel = new QWidget;
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(20, 20, 20, 24);
    v->setSpacing(24);
    v->addWidget(_buildStatisticsSection());
    v->addWidget(_buildCategorySection());
    v->addWidget(_buildProgressSection());
    v->addStretch(1);
    QScrollArea *scroll = makeTransparentScrollArea(panel);
    scroll->setObjectName(QStringLiteral("grammarLeftPanel"));
    // `_buildTopicCard` repeats these two widths, each with 1 added for the divider; change them
    // together or the subtitles are cut at the wrong place.
    scroll->setFixedWidth(screenClass() == ScreenClass::desktop ? 320 : 280);
    return scroll;
}

QWidget *GrammarPage::_buildProgressSection()
{
    const bool dark = DesignTokens::isDark();
    const GrammarStatistics s = m_controller->statistics();
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    v->addWidget(GrammarKit::label(QStringLiteral("学习进度"), 17, QFont::Bold, DesignTokens::mainText(dark)));
    auto *card = new GK::Box(DesignTokens::cardColor(dark), 14, DesignTokens::cardBorder(dark));
    auto *cv = new QVBoxLayout(card);
    cv->setContentsMargins(14, 12, 14, 12);
    cv->setSpacing(8);
    cv->addWidget(GrammarKit::label(QStringLiteral("总体进度"), 13, QFont::Medium, DesignTokens::secondaryText(dark)));
    // The bar takes the fraction itself and the text below the cut percentage, so 0.456 fills 45.6
    // % of the track and reads "45%".
    cv->addWidget(GrammarKit::bar(s.progress, 8, DesignTokens::primary(), GK::tint(GP::grey(), 0.2)));
    QLabel *pct = GrammarKit::label(
        grammarPercent(s.progress) + QStringLiteral(" 完成"), 13, QFont::Medium, DesignTokens::mainText(dark));
    pct->setObjectName(QStringLiteral("grammarOverallProgress"));
    cv->addWidget(pct);
    v->addWidget(card);
    return box;
}

// --- search ---------------------------------------------------------------------------------------

void GrammarPage::_showSearchDialog()
{
    fw::AppWindow *window = fw::AppWindow::current();
    // Leaves before a widget is created: the card has no parent until it is presented, so nothing
    // would own it.
    if (!window || !m_controller)
        return;
    const bool dark = DesignTokens::isDark();
    // The dialog is shown in the window's modal layer, not inside this page, so its handlers hold
    // the controller through a guarded pointer and do not capture the page.
    QPointer<GrammarController> c = m_controller;
    auto *card = new GK::Box(DesignTokens::cardColor(dark), 18, DesignTokens::cardBorder(dark));
    card->setObjectName(QStringLiteral("grammarSearchDialog"));
    card->setFixedWidth(360);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(22, 20, 22, 16);
    v->setSpacing(14);
    v->addWidget(GrammarKit::label(QStringLiteral("搜索语法知识点"), 18, QFont::Bold, DesignTokens::mainText(dark)));
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("grammarSearchField"));
    field->setPlaceholderText(QStringLiteral("输入关键词搜索..."));
    field->setMinimumHeight(40);
    v->addWidget(field);
    // The pending keyword starts as the current one; every edit replaces it with the field's text.
    auto pending = std::make_shared<QString>(c->searchKeyword.value());
    // The string is shared because this handler and the search button both use it after the
    // function has returned. The field opens empty, so pressing the button without typing applies
    // the current keyword again; typing and deleting leaves an empty one.
    QObject::connect(field, &QLineEdit::textEdited, card, [pending](const QString &text) { *pending = text; });
    fw::ModalLayer *layer = window->modalLayer();
    QPointer<QWidget> cardPtr = card;
    // The shared ending of Return, clear and search: set the keyword, then close. The keyword
    // change rebuilds the page through its binding. The card pointer is null once the card is
    // destroyed, so a late call does not close it again.
    auto apply = [c, layer, cardPtr](const QString &keyword) {
        if (c)
            c->setSearchKeyword(keyword);
        if (cardPtr)
            layer->close(cardPtr);
    };
    // Return passes the field's own text, not the pending keyword. The connection ends with the
    // card, which also owns the captured field.
    QObject::connect(field, &QLineEdit::returnPressed, card, [apply, field] { apply(field->text()); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Clearing is the same path with an empty keyword.
    QWidget *clear = GrammarKit::button(
        Icons::close, QStringLiteral("清除"), GP::grey(), true, 14, [apply] { apply(QString()); },
        QStringLiteral("grammarSearchClear"));
    QWidget *go = GrammarKit::button(
        Icons::search, QStringLiteral("搜索"), DesignTokens::primary(), false, 14,
        [apply, pending] { apply(*pending); }, QStringLiteral("grammarSearchGo"));
    buttons->addWidget(clear);
    buttons->addWidget(go);
    v->addLayout(buttons);
    auto presented = layer->present(card);
    fw::fireAndForget(std::move(presented), QStringLiteral("GrammarPage search dialog"));
    // Comes after `present`, because before it the card belongs to no window, and Qt keeps the
    // focus per window.
    field->setFocus();
}
