/*
 * Builds the invitation page from the controller's current values, and replaces the whole scroll
 * content whenever something shown changes. The constructor makes the fixed frame and the first
 * content, then ties rebuild() to four observables and to the theme; resizeEvent() adds the switch
 * between one and two columns. The build methods read the controller and m_dark, so rebuild() sets
 * m_dark and m_landscape before it calls them. Taps in the content go the other way: they call the
 * controller through a QPointer, and the page follows once an observable changes.
 */
#include "modules/invite/invite_page.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "modules/invite/invite_controller.h"
#include "modules/invite/invite_palette.h"
#include "widgets/app_bar_factory.h"
#include "widgets/bouncing_scroll.h"
#include "widgets/glyph_icon.h"
#include "widgets/page_frame.h"
#include "widgets/pill_button.h"
#include "widgets/plain_ui.h"
#include "widgets/share_poster/invite_poster_components.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_sliver_refresh_control.h"

#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The pointer comes by value, so the coroutine keeps its own copy while suspended; a reference
// could outlive what it refers to. It is tested once, before the load starts, and nothing here
// touches the controller after the co_await.
QCoro::Task<> refreshInvites(QPointer<InviteController> controller)
{
    if (!controller)
        co_return;
    QCoro::Task<> load = controller->loadAll();
    co_await std::move(load);
}

// Scales red, green and blue to 70 percent and keeps alpha, so a channel of 200 becomes 140. This
// gives the hero card's gradient its second colour from the accent alone.
QColor darkened(const QColor &c)
{
    return QColor::fromRgbF(c.redF() * 0.7f, c.greenF() * 0.7f, c.blueF() * 0.7f, c.alphaF());
}

// The common look of the code card, the two counters and the records. The content box runs top to
// bottom; a caller that needs a row turns it afterwards, as _buildRecordItem() does.
RoundedPanel *cardPanel(bool dark, int spacing = 12)
{
    auto *p = PlainUi::panel(InvitePalette::card(dark), 16, QBoxLayout::TopToBottom, QMargins(16, 16, 16, 16), spacing);
    // This is a copy of the style, so the shadow takes effect only through setPanelStyle().
    // Starting from the current style keeps what panel() has already set, such as the fill.
    RoundedPanel::Style style = p->panelStyle();
    style.shadows = DesignTokens::getDynamicShadow(dark, BoxShadowType::light);
    p->setPanelStyle(style);
    p->setOuterMargins(QMargins(2, 2, 2, 4));
    return p;
}

QWidget *vline(int height, const QColor &c)
{
    auto *line = new QWidget;
    line->setFixedSize(1, height);
    // A plain child widget does not fill its background by itself. Without this flag the palette
    // colour set below would not be painted and the line would be invisible.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, c);
    line->setPalette(p);
    return line;
}

} // namespace

// The first character of the display name in upper case, so "anna" gives "A". A record with
// neither nickname nor e-mail gets "?", which keeps the avatar from being blank.
QString InvitePage::avatarLetter(const InviteRecord &record)
{
    const QString name = record.displayName();
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

// Only 1 counts as issued. A missing status, which is read as 0, and an unknown one such as 2 both
// show as pending.
QString InvitePage::rewardText(const InviteRecord &record)
{
    return record.rewardStatus == 1 ? QStringLiteral("奖励已到账") : QStringLiteral("待发放");
}

InvitePage::InvitePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InvitePage"));
    // The controller may be absent. The build methods test for that and fall back to an empty
    // code, zero counters, no records and no further page, so the page can still be built.
    m_controller = fw::Container::instance().tryFind<InviteController>();
    auto *rules = new UnifiedAppBarButton(
        Icons::rule, [this] { _showRulesDialog(); }, QStringLiteral("活动规则"));
    rules->setObjectName(QStringLiteral("inviteRulesButton"));
    // m_body must exist before the first rebuild(), which adds the scroll area to it. The app bar
    // is made here once and is not part of what rebuild() replaces.
    m_body = framePage(this, AppBarFactory::standard(QStringLiteral("邀请好友"), { rules }));
    rebuild();
    // These four values are the ones whose change redraws the page. The page number, the page size
    // and the loading flag are not bound, so a change in one of those alone does not rebuild
    // anything.
    if (m_controller)
        fw::bindView(this,
            { m_controller->stats.notifier(), m_controller->records.notifier(),
                m_controller->rewardStatusFilter.notifier(), m_controller->total.notifier() },
            [this] { rebuild(); });
    // Colours are worked out while the widgets are built and then stay in them, so a theme change
    // needs new widgets and not just a repaint.
    ThemeWatch::onThemeChanged(this, [this] { rebuild(); });
}

// Rebuilds only when the column count flips, not at every step of a window drag. A size of 700 x
// 500 means two columns; 700 x 900 and 600 x 400 mean one.
void InvitePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (landscapeFor(size()) != m_landscape)
        rebuild();
}

// Makes the new content in full before the old scroll area is taken out. It can run many times in
// a page's life, so nothing outside may keep a pointer to a widget made here; even scrollArea()
// returns a different object after each run.
void InvitePage::rebuild()
{
    m_dark = DesignTokens::isDark();
    m_landscape = landscapeFor(size());
    // Read now, because m_scroll points to the new area by the time the offset is passed on. On
    // the first run there is no area yet and the offset is 0.
    const int scrollTop = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    auto *content = new QWidget;
    auto *column = PlainUi::vbox(content, 12);
    column->setContentsMargins(16, 8, 16, 24);
    QPointer<InviteController> guard(m_controller);
    // The refresh control is a row inside the content, so it has to exist before the scroll area
    // that wraps that content. attach() joins the two once the area has been made.
    auto *pull = new UnifiedSliverRefreshControl([guard] { return refreshInvites(guard); });
    column->addWidget(pull);
    // Both branches place the same six parts, so a new part has to be added to both. The stretch
    // factors 2 and 3 share the width: of 1000 pixels, the left column gets about 400 and the
    // right about 600. The stretch at the end of each column keeps the shorter one at the top.
    if (m_landscape) {
        auto *columns = PlainUi::hbox(nullptr, 16);
        auto *left = PlainUi::vbox(nullptr, 12);
        left->addWidget(_buildHeroCard());
        left->addWidget(_buildInviteCodeArea());
        left->addWidget(_buildStatsArea());
        left->addStretch(1);
        auto *right = PlainUi::vbox(nullptr, 12);
        right->addWidget(_buildFilterHeader());
        right->addWidget(_buildRecords());
        right->addWidget(_buildLoadMoreButton());
        right->addStretch(1);
        columns->addLayout(left, 2);
        columns->addLayout(right, 3);
        column->addLayout(columns);
    } else {
        column->addWidget(_buildHeroCard());
        column->addWidget(_buildInviteCodeArea());
        column->addWidget(_buildStatsArea());
        column->addWidget(_buildFilterHeader());
        column->addWidget(_buildRecords());
        column->addWidget(_buildLoadMoreButton());
    }
    column->addStretch(1);
    QScrollArea *scroll = makeBouncingScrollArea(content);
    scroll->setObjectName(QStringLiteral("inviteScroll"));
    pull->attach(scroll);
    // The rebuild may have been started by a tap inside the old area, whose handler could still be
    // running, so the area is freed with deleteLater() and not at once. Taking it out of the
    // layout does not hide it; without hide() it could show over the new content until it is
    // deleted.
    if (m_scroll) {
        m_body->removeWidget(m_scroll);
        m_scroll->hide();
        m_scroll->deleteLater();
    }
    m_scroll = scroll;
    m_body->addWidget(scroll);
    scroll->verticalScrollBar()->setValue(scrollTop);
}

// The card lies on its own gradient, so its texts and icons are white at several strengths in both
// themes and m_dark plays no part. The accent is used again on the white share button, for its
// text and arrow.
QWidget *InvitePage::_buildHeroCard()
{
    const QColor accent = DesignTokens::primary();
    const QColor white = InvitePalette::rgba(InvitePalette::white);
    auto *hero = PlainUi::panel(RoundedPanel::diagonalGradient({ accent, darkened(accent) }), 20,
        QBoxLayout::TopToBottom, QMargins(20, 20, 20, 20), 14);
    hero->setObjectName(QStringLiteral("heroCard"));
    // This layout starts without a parent. It and the widgets placed in it pass to the card when
    // addLayout() puts it into the card's box, so each layout made this way must end up in another
    // one.
    auto *top = PlainUi::hbox(nullptr, 12);
    auto *texts = PlainUi::vbox(nullptr, 4);
    auto *badge = PlainUi::panel(
        InvitePalette::alpha(InvitePalette::white, 0.2), 10, QBoxLayout::LeftToRight, QMargins(10, 3, 10, 3));
    PlainUi::boxOf(badge)->addWidget(
        PlainUi::label(QStringLiteral("限时福利 · 邀请好友领VIP"), 11, QFont::DemiBold, white));
    // The trailing stretch keeps the badge as wide as its text. Placed straight into the vertical
    // box, the badge would be given the full width of the column.
    auto *badgeRow = PlainUi::hbox();
    badgeRow->addWidget(badge);
    badgeRow->addStretch(1);
    texts->addLayout(badgeRow);
    texts->addWidget(PlainUi::label(QStringLiteral("邀请好友"), 26, QFont::Black, white));
    texts->addWidget(
        PlainUi::label(QStringLiteral("免费领VIP"), 22, QFont::Bold, InvitePalette::alpha(InvitePalette::white, 0.9)));
    top->addLayout(texts, 1);
    // The icon of 32 with 14 on either side makes 60, and the corner of 30 is half of that, so the
    // panel comes out as a circle. Changing one of these numbers means changing the others.
    auto *diamond = PlainUi::panel(
        InvitePalette::alpha(InvitePalette::white, 0.2), 30, QBoxLayout::LeftToRight, QMargins(14, 14, 14, 14));
    PlainUi::boxOf(diamond)->addWidget(new GlyphIcon(Icons::star, 32, white));
    top->addWidget(diamond, 0, Qt::AlignVCenter);
    PlainUi::boxOf(hero)->addLayout(top);
    auto *benefits = PlainUi::panel(
        InvitePalette::alpha(InvitePalette::white, 0.12), 14, QBoxLayout::LeftToRight, QMargins(8, 10, 8, 10), 4);
    // Makes one column of the benefits strip: icon, bold line, small line. The three columns are
    // added with stretch 1 and the lines between them with 0, so the columns share the width
    // evenly whatever the length of their texts.
    auto benefit = [white](IconName icon, const QString &bold, const QString &small) {
        auto *w = new QWidget;
        auto *c = PlainUi::vbox(w, 2);
        c->addWidget(new GlyphIcon(icon, 20, white), 0, Qt::AlignHCenter);
        c->addWidget(PlainUi::label(bold, 13, QFont::Bold, white, Qt::AlignCenter));
        c->addWidget(
            PlainUi::label(small, 11, QFont::Normal, InvitePalette::alpha(InvitePalette::white, 0.8), Qt::AlignCenter));
        return w;
    };
    PlainUi::boxOf(benefits)->addWidget(
        benefit(Icons::person_add, QStringLiteral("邀请1人"), QStringLiteral("得1天VIP")), 1);
    PlainUi::boxOf(benefits)->addWidget(
        vline(32, InvitePalette::alpha(InvitePalette::white, 0.3)), 0, Qt::AlignVCenter);
    PlainUi::boxOf(benefits)->addWidget(
        benefit(Icons::all_inclusive, QStringLiteral("多邀多得"), QStringLiteral("上不封顶")), 1);
    PlainUi::boxOf(benefits)->addWidget(
        vline(32, InvitePalette::alpha(InvitePalette::white, 0.3)), 0, Qt::AlignVCenter);
    PlainUi::boxOf(benefits)->addWidget(
        benefit(Icons::bolt, QStringLiteral("实时到账"), QStringLiteral("自动发放")), 1);
    PlainUi::boxOf(hero)->addWidget(benefits);
    auto *share = PlainUi::tapPanel(
        InvitePalette::rgba(InvitePalette::white), 22, QBoxLayout::LeftToRight, QMargins(16, 12, 16, 12), 6);
    share->setObjectName(QStringLiteral("inviteNowButton"));
    PlainUi::boxOf(share)->addStretch(1);
    PlainUi::boxOf(share)->addWidget(PlainUi::label(QStringLiteral("立即邀请"), 16, QFont::Bold, accent));
    PlainUi::boxOf(share)->addWidget(new GlyphIcon(Icons::arrow_forward, 18, accent));
    PlainUi::boxOf(share)->addStretch(1);
    // The handler holds a QPointer, which turns null when the controller is destroyed, so a later
    // tap does nothing. As the handler is an ordinary function it cannot co_await the share task
    // and gives it to fireAndForget().
    QPointer<InviteController> guard(m_controller);
    share->onTap = [guard] {
        if (guard)
            fw::fireAndForget(guard->shareInvite(), QStringLiteral("InvitePage.shareInvite"));
    };
    PlainUi::boxOf(hero)->addWidget(share);
    return hero;
}

// The code, the line and the copy icon sit in one tap panel, so a tap anywhere on that box copies
// the code. The header above is outside it and does not react.
QWidget *InvitePage::_buildInviteCodeArea()
{
    const QColor accent = DesignTokens::primary();
    auto *card = cardPanel(m_dark);
    card->setObjectName(QStringLiteral("inviteCodeArea"));
    auto *header = PlainUi::hbox(nullptr, 8);
    header->addWidget(new GlyphIcon(Icons::qr_code, 20, accent));
    header->addWidget(
        PlainUi::label(QStringLiteral("我的专属邀请码"), 15, QFont::Bold, InvitePalette::heading(m_dark)));
    header->addStretch(1);
    auto *badge = PlainUi::panel(
        InvitePalette::alpha(InvitePalette::orange, 0.15), 8, QBoxLayout::LeftToRight, QMargins(8, 2, 8, 2));
    PlainUi::boxOf(badge)->addWidget(
        PlainUi::label(QStringLiteral("长按复制"), 11, QFont::DemiBold, InvitePalette::rgba(InvitePalette::orange)));
    header->addWidget(badge);
    PlainUi::boxOf(card)->addLayout(header);
    auto *box = PlainUi::tapPanel(withOpacity(accent, 0.08), 12, QBoxLayout::LeftToRight, QMargins(16, 14, 16, 14), 12,
        withOpacity(accent, 0.3), 1);
    box->setObjectName(QStringLiteral("inviteCodeBox"));
    // Read once for each build. The code is not among the observables bound in the constructor, so
    // a changed code appears with the next rebuild, whatever causes that.
    const QString code = m_controller ? m_controller->getInviteCode() : QString();
    QLabel *codeLabel = PlainUi::label(
        code, 28, QFont::Black, m_dark ? InvitePalette::rgba(InvitePalette::white) : accent, Qt::AlignCenter);
    // The label's own font is taken as the base so that its size and weight stay. Absolute spacing
    // adds 4 pixels for each character, which makes a code of six characters about 24 pixels
    // wider.
    QFont font = codeLabel->font();
    font.setFamilies({ QStringLiteral("Monospace") });
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    codeLabel->setFont(font);
    codeLabel->setObjectName(QStringLiteral("inviteCodeText"));
    PlainUi::boxOf(box)->addWidget(codeLabel, 1);
    PlainUi::boxOf(box)->addWidget(vline(28, withOpacity(accent, 0.3)));
    PlainUi::boxOf(box)->addWidget(new GlyphIcon(Icons::content_copy, 20, accent));
    QPointer<InviteController> guard(m_controller);
    box->onTap = [guard] {
        if (guard)
            guard->copyInviteCode();
    };
    PlainUi::boxOf(card)->addWidget(box);
    return card;
}

// Shows two of the five counters, the invited total and the rewarded ones. While the statistics
// are null, both cards show 0, so a pending or failed load looks the same as a user without
// invitations.
QWidget *InvitePage::_buildStatsArea()
{
    auto *row = new QWidget;
    auto *layout = PlainUi::hbox(row, 12);
    const std::optional<InviteStats> s = m_controller ? m_controller->stats() : std::nullopt;
    // Both cards come from this one lambda. Their figures share the object name "statValue", so a
    // lookup by name has to start from the card, whose name differs.
    auto item = [this](const QString &label, int value, const QString &unit, IconName icon, const QColor &colour,
                    const QString &name) {
        auto *card = cardPanel(m_dark, 8);
        card->setObjectName(name);
        auto *top = PlainUi::hbox();
        auto *badge = PlainUi::panel(withOpacity(colour, 0.12), 10, QBoxLayout::LeftToRight, QMargins(7, 7, 7, 7));
        PlainUi::boxOf(badge)->addWidget(new GlyphIcon(icon, 18, colour));
        top->addWidget(badge);
        top->addStretch(1);
        top->addWidget(new GlyphIcon(Icons::chevron_right, 16, InvitePalette::muted(m_dark)));
        PlainUi::boxOf(card)->addLayout(top);
        PlainUi::boxOf(card)->addWidget(PlainUi::label(label, 12, QFont::Normal, InvitePalette::muted(m_dark)));
        auto *figure = PlainUi::hbox(nullptr, 4);
        QLabel *v = PlainUi::label(QString::number(value), 28, QFont::Black, InvitePalette::heading(m_dark));
        v->setObjectName(QStringLiteral("statValue"));
        figure->addWidget(v, 0, Qt::AlignBottom);
        figure->addWidget(PlainUi::label(unit, 12, QFont::Normal, InvitePalette::muted(m_dark)), 0, Qt::AlignBottom);
        figure->addStretch(1);
        PlainUi::boxOf(card)->addLayout(figure);
        return card;
    };
    layout->addWidget(item(QStringLiteral("已邀请好友"), s ? s->totalInvites : 0, QStringLiteral("人"), Icons::people,
                          InvitePalette::rgba(InvitePalette::blue), QStringLiteral("invitedCard")),
        1);
    // The number of rewarded invitations is printed as days. That agrees with the hero card's
    // offer of one day for each person: 7 rewarded invitations read as 7 days. Another offer would
    // need another value or unit here.
    layout->addWidget(
        item(QStringLiteral("累计获得奖励"), s ? s->rewardedInvites : 0, QStringLiteral("天"), Icons::card_giftcard,
            InvitePalette::rgba(InvitePalette::orange), QStringLiteral("rewardCard")),
        1);
    return row;
}

QWidget *InvitePage::_buildFilterHeader()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("filterHeader"));
    auto *layout = PlainUi::hbox(row, 14);
    layout->addWidget(PlainUi::label(QStringLiteral("邀请记录"), 17, QFont::Bold, InvitePalette::heading(m_dark)));
    layout->addStretch(1);
    // -1 stands for "all" here.
    const int current = m_controller ? m_controller->rewardStatusFilter().value_or(-1) : -1;
    // Plain ints let the selected entry be found with one comparison. The values 0 and 1 are those
    // of rewardStatus, and the order here is the order on screen.
    const QList<std::pair<QString, int>> filters{ { QStringLiteral("全部"), -1 }, { QStringLiteral("待发放"), 0 },
        { QStringLiteral("已发放"), 1 } };
    QPointer<InviteController> guard(m_controller);
    for (const auto &[text, value] : filters) {
        const bool selected = value == current;
        auto *tap = PlainUi::tapPanel(Qt::transparent, 6, QBoxLayout::LeftToRight, QMargins(2, 2, 2, 2));
        tap->setObjectName(QStringLiteral("filter_") + text);
        PlainUi::boxOf(tap)->addWidget(PlainUi::label(text, 14, selected ? QFont::Bold : QFont::Normal,
            selected ? DesignTokens::primary() : InvitePalette::rgba(InvitePalette::grey)));
        // Turns -1 back into null, which is how setFilter() is told to show all. The test is for a
        // negative value because 0 is a real filter, pending. The result is copied into the
        // handler, since the list of filters is gone when this method returns.
        const std::optional<int> chosen = value < 0 ? std::nullopt : std::optional<int>(value);
        // The selected entry gets a handler too, so tapping it again reloads the list under the
        // same filter.
        tap->onTap = [guard, chosen] {
            if (guard)
                fw::fireAndForget(guard->setFilter(chosen), QStringLiteral("InvitePage.filter"));
        };
        layout->addWidget(tap);
    }
    return row;
}

// An absent controller and an empty list lead to the same view. The loading flag is not consulted,
// so the empty state also shows while the first page is on its way.
QWidget *InvitePage::_buildRecords()
{
    const QList<InviteRecord> items = m_controller ? m_controller->records() : QList<InviteRecord>{};
    if (items.isEmpty())
        return _buildEmptyState();
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("recordList"));
    auto *column = PlainUi::vbox(list, 10);
    for (const InviteRecord &record : items)
        column->addWidget(_buildRecordItem(record));
    return list;
}

QWidget *InvitePage::_buildRecordItem(const InviteRecord &record)
{
    // This one test picks the avatar colour, the chip colour and the tick. rewardText() makes the
    // same test for the wording, so the two have to change together or text and colour will
    // disagree.
    const bool issued = record.rewardStatus == 1;
    const QColor green = InvitePalette::rgba(InvitePalette::green);
    const QColor orange = InvitePalette::rgba(InvitePalette::orange);
    auto *card = cardPanel(m_dark, 6);
    card->setObjectName(QStringLiteral("inviteRecord"));
    // cardPanel() delivers a vertical box with the spacing passed to it, here 6. A record needs
    // avatar, texts and chip side by side, so direction and spacing are both replaced.
    PlainUi::boxOf(card)->setDirection(QBoxLayout::LeftToRight);
    PlainUi::boxOf(card)->setSpacing(12);
    auto *avatar = PlainUi::panel(issued ? green : DesignTokens::primary(), 12, QBoxLayout::LeftToRight);
    avatar->setFixedSize(48, 48);
    QLabel *letter = PlainUi::label(
        avatarLetter(record), 20, QFont::Bold, InvitePalette::rgba(InvitePalette::white), Qt::AlignCenter);
    letter->setObjectName(QStringLiteral("avatarLetter"));
    PlainUi::boxOf(avatar)->addWidget(letter);
    PlainUi::boxOf(card)->addWidget(avatar);
    auto *texts = PlainUi::vbox(nullptr, 4);
    QLabel *name = PlainUi::label(record.displayName(), 15, QFont::DemiBold, InvitePalette::heading(m_dark));
    name->setObjectName(QStringLiteral("recordName"));
    // With the Ignored policy the label's natural width no longer counts, so a long name or e-mail
    // is cut short and does not push the chip out or widen the page. The minimum of 40 keeps a
    // part of it in view.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setMinimumWidth(40);
    texts->addWidget(name);
    texts->addWidget(PlainUi::label(record.inviteTime, 12, QFont::Normal, InvitePalette::muted(m_dark)));
    PlainUi::boxOf(card)->addLayout(texts, 1);
    const QColor chipColour = issued ? green : orange;
    auto *chip = PlainUi::panel(withOpacity(chipColour, 0.12), 10, QBoxLayout::LeftToRight, QMargins(8, 3, 8, 3), 4);
    // The tick is added before the text so that it stands to its left. A pending chip has only the
    // text.
    if (issued)
        PlainUi::boxOf(chip)->addWidget(new GlyphIcon(Icons::check, 14, chipColour));
    QLabel *chipText = PlainUi::label(rewardText(record), 12, QFont::DemiBold, chipColour);
    chipText->setObjectName(QStringLiteral("rewardChip"));
    PlainUi::boxOf(chip)->addWidget(chipText);
    PlainUi::boxOf(card)->addWidget(chip, 0, Qt::AlignVCenter);
    return card;
}

// Stands where the record list would be, in either layout, so the filter header above it stays in
// reach when a filter matches nothing.
QWidget *InvitePage::_buildEmptyState()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("inviteEmpty"));
    auto *column = PlainUi::vbox(box, 8);
    column->setContentsMargins(0, 24, 0, 24);
    column->addWidget(
        new GlyphIcon(Icons::people_outline, 56, withOpacity(InvitePalette::muted(m_dark), 0.5)), 0, Qt::AlignHCenter);
    column->addWidget(PlainUi::label(
        QStringLiteral("暂无邀请记录"), 14, QFont::Normal, InvitePalette::muted(m_dark), Qt::AlignCenter));
    return box;
}

// Without a further page it returns an empty holder and not null, because rebuild() passes the
// result straight to addWidget(). The button itself stays enabled during a load; a second tap is
// absorbed by loadMore().
QWidget *InvitePage::_buildLoadMoreButton()
{
    auto *holder = new QWidget;
    auto *row = PlainUi::hbox(holder);
    if (m_controller && m_controller->hasMore()) {
        QPointer<InviteController> guard(m_controller);
        auto *more = new PillButton(QStringLiteral("加载更多"), PillButton::Kind::text, [guard] {
            if (guard)
                fw::fireAndForget(guard->loadMore(), QStringLiteral("InvitePage.loadMore"));
        });
        more->setObjectName(QStringLiteral("loadMoreButton"));
        row->addStretch(1);
        row->addWidget(more);
        row->addStretch(1);
    }
    return holder;
}

void InvitePage::_showRulesDialog()
{
    // Checked before anything is built: without a window there is nothing to show the dialog in,
    // and a panel made earlier would be left without an owner.
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        return;
    // The theme is read afresh and not taken from m_dark. The dialog is not part of the page's
    // content, so rebuild() does not reach it and it keeps the colours it was opened with.
    const bool dark = DesignTokens::isDark();
    auto *dialog = PlainUi::panel(InvitePalette::card(dark), 20, QBoxLayout::TopToBottom, QMargins(20, 20, 20, 20), 14);
    dialog->setObjectName(QStringLiteral("inviteRulesDialog"));
    dialog->setFixedWidth(360);
    auto *title = PlainUi::hbox(nullptr, 8);
    title->addWidget(new GlyphIcon(Icons::rule, 22, DesignTokens::primary()));
    title->addWidget(PlainUi::label(QStringLiteral("活动规则"), 18, QFont::Bold, InvitePalette::heading(dark)));
    title->addStretch(1);
    PlainUi::boxOf(dialog)->addLayout(title);
    const QStringList rules{
        InvitePosterComponents::rewardRule,
        QStringLiteral("奖励无上限，邀请越多，奖励越多，上不封顶！"),
        QStringLiteral("请通过正当方式邀请真实好友。严禁使用设备牧场、模拟器、脚本等作弊手段。"),
        QStringLiteral("一经发现作弊行为，将立即取消所有奖励并永久封禁账号。"),
    };
    // Numbers start at 1 for the reader. The square of 22 with a corner of 11 is a circle, and the
    // text gets the rest of the row: 360 less 40 of margins, 22 for the number and 10 of spacing
    // leaves about 288.
    for (int i = 0; i < rules.size(); ++i) {
        auto *row = PlainUi::hbox(nullptr, 10);
        auto *number = PlainUi::panel(withOpacity(DesignTokens::primary(), 0.15), 11, QBoxLayout::LeftToRight);
        number->setFixedSize(22, 22);
        PlainUi::boxOf(number)->addWidget(
            PlainUi::label(QString::number(i + 1), 12, QFont::Bold, DesignTokens::primary(), Qt::AlignCenter));
        row->addWidget(number, 0, Qt::AlignTop);
        row->addWidget(PlainUi::label(rules[i], 14, QFont::Normal, InvitePalette::heading(dark),
                           Qt::AlignLeft | Qt::AlignTop, true),
            1);
        PlainUi::boxOf(dialog)->addLayout(row);
    }
    PlainUi::boxOf(dialog)->addWidget(PlainUi::label(QStringLiteral("本活动最终解释权归平台所有"), 12, QFont::Normal,
        InvitePalette::rgba(InvitePalette::grey), Qt::AlignCenter));
    // The button may be pressed long after this method has returned, so the handler tests that the
    // dialog still exists and asks for the current window again instead of keeping the one found
    // above.
    QPointer<QWidget> guard(dialog);
    auto *ok = new PillButton(QStringLiteral("我知道了"), PillButton::Kind::filled, [guard] {
        if (guard)
            if (fw::AppWindow *w = fw::AppWindow::current())
                w->modalLayer()->close(guard.data());
    });
    ok->setObjectName(QStringLiteral("rulesOkButton"));
    PlainUi::boxOf(dialog)->addWidget(ok);
    // The dialog is handed over last, when its content is complete. Showing it is a task, which
    // this plain method starts without waiting for the dialog to close.
    fw::fireAndForget(window->modalLayer()->present(dialog), QStringLiteral("InvitePage._showRulesDialog"));
}
