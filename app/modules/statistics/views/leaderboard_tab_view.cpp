/*
 * Draws the ranking as a widget tree that is thrown away and built anew whenever the board, its
 * loading flag or its error state changes. rebuild() picks either one status view or
 * buildContent(), which splits the entries into podium and m_rows and sets up the scroll area.
 * From there ensureRows() turns m_rows into widgets as scrolling or resizing calls for them, with
 * m_built as the count so far, while rebuildLoadMore() swaps the footer on its own. Both work on
 * pointers into the current tree, so rebuild() clears these before building the next one.
 */
#include "modules/statistics/views/leaderboard_tab_view.h"

#include "base/bean/sensible_count.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/user_manager.h"
#include "modules/statistics/controllers/learning_statistics_controller.h"
#include "modules/statistics/views/ranking_widgets.h"
#include "modules/statistics/views/statistics_cards.h"
#include "modules/statistics/views/statistics_palette.h"
#include "widgets/bouncing_scroll.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/plain_ui.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

QString score(double value)
{
    return sensible::scoreText(value);
}

// Asks for both a matching id and the entry's own flag, and an empty id never matches. This is
// stricter than pinnedUser(), where either one is enough.
bool isMe(const LeaderboardUserDto &u, const QString &userId)
{
    return !userId.isEmpty() && u.userid == userId && u.isCurrentUser;
}

// Shared by the badge panel and by the path that cuts its glow out in buildScore(). The two curves
// must match, or the glow would show inside the corners or leave a gap.
constexpr qreal badgeRadius = 12;

/// A glow of `colour` around `widget`'s painted shape; it reaches beyond the widget's bounds.
void addGlow(QWidget *widget, const QColor &colour, qreal blur, QPointF offset = {})
{
    auto *glow = new QGraphicsDropShadowEffect(widget);
    glow->setColor(colour);
    glow->setBlurRadius(blur);
    glow->setOffset(offset);
    widget->setGraphicsEffect(glow);
}

/// A top-three medal: a radial glow of the rank colour, a disc of it holding the white badge, and
/// the rank number on a small disc at the lower right.
class RankMedal : public QWidget {
public:
    static constexpr int side = 56;
    static constexpr int disc = 48;
    static constexpr int number = 20;

    RankMedal(qint64 rank, const QColor &c, bool dark) : m_rank(rank), m_colour(c), m_dark(dark)
    {
        setObjectName(QStringLiteral("rankMedal"));
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QPointF centre(side / 2.0, side / 2.0);
        QRadialGradient glow(centre, side / 2.0);
        glow.setColorAt(0, StatisticsPalette::withAlpha(m_colour, 0.5));
        // The disc covers the gradient out to a radius of 24 of 28, about 0.86 of the way. What
        // stays visible is the last stretch, where the alpha falls from roughly 0.2 to 0, so the
        // glow ends softly at the widget's edge.
        glow.setColorAt(0.8, StatisticsPalette::withAlpha(m_colour, 0.3));
        glow.setColorAt(1, StatisticsPalette::withAlpha(m_colour, 0));
        p.setBrush(glow);
        p.drawEllipse(QRectF(0, 0, side, side));

        const QRectF discBox((side - disc) / 2.0, (side - disc) / 2.0, disc, disc);
        QLinearGradient fill(discBox.topLeft(), discBox.bottomRight());
        fill.setColorAt(0, m_colour.lighter(112));
        fill.setColorAt(1, m_colour.darker(112));
        p.setBrush(fill);
        p.drawEllipse(discBox);

        const qreal icon = 28;
        const QRectF iconBox(centre.x() - icon / 2, centre.y() - icon / 2, icon, icon);
        AppIcon::paint(p, Icons::military_tech, iconBox.translated(0, 1), StatisticsPalette::glyphShadow());
        AppIcon::paint(p, Icons::military_tech, iconBox, StatisticsPalette::white());

        // The extra 0.75 is half the 1.5 pen, which straddles the outline. The circle ends at 56 -
        // 0.75 = 55.25 and its stroke at exactly 56, so nothing is cut off at the right and
        // bottom.
        const QRectF numberBox(side - number - 0.75, side - number - 0.75, number, number);
        p.setBrush(m_dark ? StatisticsPalette::navy() : StatisticsPalette::white());
        p.setPen(QPen(m_colour, 1.5));
        p.drawEllipse(numberBox);
        QFont f = font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(m_colour);
        TextPaint::draw(p, numberBox, Qt::AlignCenter, QString::number(m_rank));
    }

private:
    qint64 m_rank;
    QColor m_colour;
    bool m_dark;
};

/// A ring of the rank colour around a plain avatar, a thin border of the card's own colour between.
class GlowingAvatarRing : public QWidget {
public:
    static constexpr int side = 56;

    GlowingAvatarRing(QWidget *avatar, const QColor &c, bool dark) : m_colour(c), m_dark(dark)
    {
        setObjectName(QStringLiteral("avatarGlowRing"));
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(side, side);
        // The ring becomes the avatar's parent and owner, and the avatar is drawn over what
        // paintEvent() paints. An avatar of 48 lands 4 pixels from each edge: 2 for the coloured
        // band and 2 for the border inside it.
        avatar->setParent(this);
        avatar->move((side - avatar->width()) / 2, (side - avatar->height()) / 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF box(0, 0, side, side);
        QLinearGradient ring(box.topLeft(), box.bottomRight());
        ring.setColorAt(0, m_colour.lighter(118));
        ring.setColorAt(0.5, m_colour);
        ring.setColorAt(1, m_colour.darker(115));
        p.setBrush(ring);
        p.drawEllipse(box);
        p.setBrush(m_dark ? StatisticsPalette::navy() : StatisticsPalette::white());
        p.drawEllipse(box.adjusted(2, 2, -2, -2));
    }

private:
    QColor m_colour;
    bool m_dark;
};

} // namespace

LeaderboardTabView::LeaderboardTabView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LeaderboardTabView"));
    m_controller = fw::Container::instance().tryFind<LearningStatisticsController>();
    m_layout = PlainUi::vbox(this);
    rebuild();
    if (!m_controller)
        return;
    fw::bindView(this,
        { m_controller->leaderboard.notifier(), m_controller->isLoadingLeaderboard.notifier(),
            m_controller->hasLeaderboardError.notifier(), m_controller->leaderboardErrorMessage.notifier() },
        [this] { rebuild(); });
    // Paging state concerns the footer alone. Going through rebuild() here would throw away the
    // rows built so far while the user is scrolling.
    fw::bindView(this, { m_controller->isLoadingMore.notifier(), m_controller->hasMoreData.notifier() },
        [this] { rebuildLoadMore(); });
}

// Finds the user's entry first, then drops it if the podium already shows it. With isInTopHundred
// the list is searched and currentUser is the fallback; otherwise currentUser is taken directly,
// and it may be empty. A user listed at rank 37 gets that entry, one at rank 2 gets none.
std::optional<LeaderboardUserDto> LeaderboardTabView::pinnedUser(
    const LeaderboardResponseDto &board, const QString &userId)
{
    std::optional<LeaderboardUserDto> found;
    if (board.isInTopHundred) {
        for (const LeaderboardUserDto &u : board.topUsers) {
            if ((!userId.isEmpty() && u.userid == userId) || u.isCurrentUser) {
                found = u;
                break;
            }
        }
        if (!found)
            found = board.currentUser;
    } else {
        found = board.currentUser;
    }
    if (!found)
        return std::nullopt;
    for (const LeaderboardUserDto &p : board.topUsers) {
        if (p.rank >= 4)
            continue;
        // Three ids must agree: the podium entry's, the signed-in user's and that of the entry
        // found. The flag test below also catches a podium entry that is marked as the user when
        // the ids do not match.
        const bool sameId = !userId.isEmpty() && p.userid == userId && found->userid == p.userid;
        if (sameId || (p.isCurrentUser && found->isCurrentUser))
            return std::nullopt;
    }
    return found;
}

void LeaderboardTabView::rebuild()
{
    m_dark = DesignTokens::isDark();
    // Has to be read before m_scroll is cleared. After a loading, error or empty view there is no
    // scroll area, so the next board starts at the top.
    const int keep = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    QWidget *next = nullptr;
    // These point into the tree about to be deleted. With them null, ensureRows() and
    // rebuildLoadMore() return early while a status view is up, even if a resize or a paging
    // change calls them.
    m_scroll = nullptr;
    m_rowsBox = nullptr;
    m_moreBox = nullptr;
    m_more = nullptr;
    if (m_view) {
        // deleteLater() waits for the event loop, which matters if the rebuild is set off from
        // inside a handler of this very view, such as the retry action. Hiding keeps the old view
        // from showing beside the new one until then.
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
    }
    QPointer<LearningStatisticsController> guard(m_controller);
    // Without its controller (deleted on sign-out) nothing will load: no spinner for ever.
    if (!m_controller) {
        next = RankingWidgets::buildEmptyView(m_dark, QStringLiteral("暂无排行榜数据"), false);
    } else if (m_controller->isLoadingLeaderboard.value()) {
        // The order of the tests is the priority: loading hides an error, and an error hides a
        // board that may still be held. The empty view comes last, for a controller with no board
        // at all.
        next = RankingWidgets::buildLoadingView(QStringLiteral("正在加载排行榜..."));
    } else if (m_controller->hasLeaderboardError.value()) {
        next = RankingWidgets::buildErrorView(
            m_dark, m_controller->leaderboardErrorMessage.value(), StatisticsPalette::violet(), [guard] {
                if (guard)
                    fw::fireAndForget(guard->loadLeaderboard(true), QStringLiteral("LeaderboardTabView.retry"));
            });
    } else if (!m_controller->leaderboard.value()) {
        next = RankingWidgets::buildEmptyView(m_dark, QStringLiteral("暂无排行榜数据"), false);
    }
    if (next) {
        m_view = next;
        m_layout->addWidget(next);
        return;
    }
    m_view = new QWidget;
    m_layout->addWidget(m_view);
    buildContent(*m_controller->leaderboard.value());
    m_scroll->verticalScrollBar()->setValue(keep);
}

void LeaderboardTabView::buildContent(const LeaderboardResponseDto &board)
{
    auto *host = m_view;
    auto *hostBox = PlainUi::vbox(host);
    auto *content = new QWidget;
    auto *column = PlainUi::vbox(content);
    column->setContentsMargins(16, 4, 16, 0);

    QList<LeaderboardUserDto> podium;
    // m_rows outlives the widget tree, so it is emptied before the new board is split up. Ranks
    // below 4 go to the podium, the others become rows.
    m_rows.clear();
    for (const LeaderboardUserDto &u : board.topUsers) {
        if (u.rank < 4)
            podium.append(u);
        else
            m_rows.append(u);
    }
    const QString userId = UserManager::instance().getUserid();
    const std::optional<LeaderboardUserDto> pinned = pinnedUser(board, userId);

    if (!podium.isEmpty()) {
        const auto places = RankingWidgets::podiumPlaces<LeaderboardUserDto>(
            podium, [](const LeaderboardUserDto &u) { return u.rank; });
        std::array<std::optional<PodiumEntry>, 3> entries;
        for (int i = 0; i < 3; ++i) {
            if (const std::optional<LeaderboardUserDto> &u = places[i])
                entries[i] = PodiumEntry{ u->nickname, u->avatar, u->rank, score(u->score) + QStringLiteral(" 分"),
                    QString::number(u->continuousLearningDays) + QStringLiteral("天"),
                    QString::number(u->totalWordsLearned), Icons::menu_book };
        }
        column->addWidget(RankingWidgets::buildPodiumCard(
            m_dark, entries, PodiumMetrics{ { 80, 70, 70 }, { 70, 30, 0 }, { 150, 110, 80 }, 240, 20, 16 }));
    }
    column->addSpacing(16);
    m_rowsBox = PlainUi::vbox(nullptr, rowGap);
    column->addLayout(m_rowsBox);
    m_moreBox = PlainUi::vbox(nullptr);
    column->addSpacing(rowGap);
    column->addLayout(m_moreBox);
    // The pinned card lies over the bottom of the view and not in the scrolled column. The larger
    // gap lets the last row and the footer be scrolled up from behind it.
    column->addSpacing(pinned ? 120 : 32);
    column->addStretch(1);

    m_scroll = makeBouncingScrollArea(content);
    m_scroll->setObjectName(QStringLiteral("leaderboardScroll"));
    hostBox->addWidget(m_scroll);
    // The new rows box is empty, so the count must start again at 0 before ensureRows() runs; a
    // leftover count would make it skip the first rows.
    m_built = 0;
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ensureRows(); });
    rebuildLoadMore();
    ensureRows();
    if (pinned) {
        QWidget *card = buildRow(*pinned, true);
        card->setObjectName(QStringLiteral("pinnedUserCard"));
        RankingWidgets::pinToBottom(card, host);
    }
}

void LeaderboardTabView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A taller tab reveals more space without moving the scroll bar, so valueChanged alone would
    // leave that space blank.
    ensureRows();
}

// Builds rows up to an estimated count and never removes any, which spreads the work over
// scrolling. At the top with a height of 600, reach is 600 + 2 * 76 = 752; 752 / (76 + 12) gives
// 8, plus 1 makes 9 rows. Scrolled to 880, 1632 / 88 gives 18, so 19 rows. The size of m_rows caps
// the result.
void LeaderboardTabView::ensureRows()
{
    if (!m_scroll || !m_rowsBox)
        return;
    // Right after buildContent() the viewport may not have been laid out yet. The tab's own height
    // then stands in, so the first screen is not left short of rows.
    const int viewport = std::max(m_scroll->viewport()->height(), height());
    const int reach = m_scroll->verticalScrollBar()->value() + viewport + rowHeight * 2;
    // Rows start below the podium; counting from the top keeps the estimate on the safe side.
    const int wanted = std::min<int>(int(m_rows.size()), reach / (rowHeight + rowGap) + 1);
    while (m_built < wanted) {
        // Counted before the row is built and the controller is called, so that a nested call
        // would go on with the next row instead of adding this one twice.
        const int index = m_built++;
        m_rowsBox->addWidget(buildRow(m_rows[index], false));
        // index counts from the first row below the podium, and adding 3 turns it into a position
        // in the full list: with three podium entries, row 0 is passed on as 3, the fourth entry.
        if (m_controller)
            m_controller->checkPreload(index + 3);
    }
}

void LeaderboardTabView::rebuildLoadMore()
{
    if (!m_moreBox || !m_controller)
        return;
    if (m_more) {
        m_more->hide();
        m_more->deleteLater();
        m_more = nullptr;
    }
    // Leads to one of three outcomes: a spinner while a page is loading, the end card when nothing
    // is left to load, and otherwise no footer at all.
    if (m_controller->isLoadingMore.value()) {
        auto *row = new QWidget;
        auto *h = PlainUi::hbox(row, 8);
        h->addStretch(1);
        auto *spin = new LoadingAnimation(LoadingType::gif, LoadingSize::small);
        spin->setFixedSize(20, 20);
        h->addWidget(spin);
        h->addWidget(PlainUi::label(QStringLiteral("加载中..."), 14, QFont::Normal, StatisticsPalette::slate()));
        h->addStretch(1);
        m_more = row;
    } else if (!m_controller->hasMoreData.value() && m_controller->leaderboard.value()) {
        RoundedPanel *card = StatisticsCards::buildGlassCard(m_dark, 16, 8);
        card->setObjectName(QStringLiteral("leaderboardEndCard"));
        auto *icon = PlainUi::panel(StatisticsPalette::withAlpha(StatisticsPalette::violet(), 0.12), 20,
            QBoxLayout::LeftToRight, QMargins(8, 8, 8, 8));
        PlainUi::boxOf(icon)->addWidget(new GlyphIcon(Icons::info_outline, 24, StatisticsPalette::violet()));
        PlainUi::boxOf(card)->addWidget(icon, 0, Qt::AlignHCenter);
        const qsizetype n = m_controller->leaderboard.value()->topUsers.size();
        PlainUi::boxOf(card)->addWidget(PlainUi::label(QStringLiteral("排行榜仅显示前 %1 名").arg(n), 15, QFont::Bold,
            DesignTokens::mainText(m_dark), Qt::AlignCenter));
        PlainUi::boxOf(card)->addWidget(
            PlainUi::label(QStringLiteral("继续努力，争取进入排行榜前列！排行榜每日 0：00 更新！"), 13, QFont::Normal,
                DesignTokens::secondaryText(m_dark), Qt::AlignCenter, true));
        m_more = card;
    }
    if (m_more)
        m_moreBox->addWidget(m_more);
}

QWidget *LeaderboardTabView::buildRow(const LeaderboardUserDto &u, bool pinned)
{
    const QString userId = UserManager::instance().getUserid();
    const bool me = isMe(u, userId);
    const std::optional<QColor> rankColour = RankingWidgets::getRankColor(u.rank);
    // Both conditions are needed, because the medal, the ring and their glow use the colour held
    // in rankColour.
    const bool top = u.rank < 4 && rankColour;
    const QColor accent = StatisticsPalette::violet();
    // The row's parts sit on a stage spanning the card, so their glows spread into its padding.
    RoundedPanel *card = StatisticsCards::buildGlassCard(m_dark, 0, 0);
    card->setObjectName(pinned ? QStringLiteral("pinnedUserCard") : QStringLiteral("leaderboardRow"));
    card->setProperty("rank", qlonglong(u.rank));
    // List rows need this exact height because ensureRows() works out its estimate from rowHeight.
    // The pinned card takes no part in that.
    if (!pinned)
        card->setFixedHeight(rowHeight);
    auto *stage = new RankingWidgets::GlowStage;
    auto *line = PlainUi::hbox(stage, top ? 16 : 12);
    // For an ordinary row, 14 + 48 for the avatar box + 14 comes to exactly 76, the fixed
    // rowHeight, so a larger padding or avatar would no longer fit.
    const int padding = top ? 16 : 14;
    line->setContentsMargins(padding, padding, padding, padding);
    PlainUi::boxOf(card)->addWidget(stage);
    line->addWidget(_buildRank(u.rank, rankColour, m_dark, top));
    // Margins of 2 around an avatar of 44 make up the 48, and the user's own accent border fits
    // into them. Other rows keep the same margins, so the avatars line up.
    auto *ring = PlainUi::panel(Qt::transparent, 24, QBoxLayout::LeftToRight, QMargins(2, 2, 2, 2), 0,
        me ? accent : QColor(Qt::transparent), me ? 2 : 0);
    ring->setObjectName(me ? QStringLiteral("meAvatar") : QStringLiteral("avatar"));
    ring->setFixedSize(48, 48);
    PlainUi::boxOf(ring)->addWidget(new AvatarCircle(RankingWidgets::getFullAvatarUrl(u.avatar), 44, accent));
    line->addWidget(_buildAvatarWithGlow(ring, top, top ? *rankColour : QColor(), m_dark, stage));
    auto *info = PlainUi::vbox(nullptr, 4);
    auto *nameRow = PlainUi::hbox(nullptr, 6);
    QLabel *name = PlainUi::label(u.nickname, 15, QFont::Bold,
        me ? accent : (m_dark ? StatisticsPalette::white() : DesignTokens::mainText(false)));
    name->setObjectName(QStringLiteral("nickname"));
    nameRow->addWidget(name, 1);
    if (me) {
        auto *tag = PlainUi::panel(
            StatisticsPalette::withAlpha(accent, 0.15), 6, QBoxLayout::LeftToRight, QMargins(6, 1, 6, 1));
        tag->setObjectName(QStringLiteral("meTag"));
        PlainUi::boxOf(tag)->addWidget(PlainUi::label(QStringLiteral("我"), 12, QFont::Bold, accent));
        nameRow->addWidget(tag);
    }
    info->addLayout(nameRow);
    auto *facts = PlainUi::hbox(nullptr, 4);
    const QColor grey = StatisticsPalette::slate();
    facts->addWidget(new GlyphIcon(Icons::menu_book, 14, grey));
    facts->addWidget(
        PlainUi::label(QString::number(u.totalWordsLearned) + QStringLiteral("次"), 13, QFont::Normal, grey));
    facts->addSpacing(12);
    facts->addWidget(new GlyphIcon(Icons::local_fire_department, 14, StatisticsPalette::fire()));
    facts->addWidget(
        PlainUi::label(QString::number(u.continuousLearningDays) + QStringLiteral("天"), 13, QFont::Normal, grey));
    facts->addStretch(1);
    info->addLayout(facts);
    line->addLayout(info, 1);
    line->addWidget(buildScore(u, rankColour, stage), 0, Qt::AlignVCenter);
    return card;
}

QWidget *LeaderboardTabView::_buildRank(qint64 rank, const std::optional<QColor> &colour, bool dark, bool topThree)
{
    if (topThree && colour)
        return new RankMedal(rank, *colour, dark);
    QLabel *number = PlainUi::label(QString::number(rank), 16, QFont::Bold,
        dark ? StatisticsPalette::lightSlate() : StatisticsPalette::slate(), Qt::AlignCenter);
    number->setObjectName(QStringLiteral("rankNumber"));
    // A fixed width keeps the avatars of the ordinary rows in one column, whether the rank has one
    // digit or three.
    number->setFixedWidth(42);
    return number;
}

QWidget *LeaderboardTabView::_buildAvatarWithGlow(
    QWidget *avatar, bool topThree, const QColor &colour, bool dark, RankingWidgets::GlowStage *stage)
{
    if (!topThree || !colour.isValid())
        return avatar;
    auto *ring = new GlowingAvatarRing(avatar, colour, dark);
    // The stage runs this when it paints, after this function has returned, so the colour is
    // captured by value. Half the box width as corner radius makes the shadow a circle.
    stage->addGlow(ring, [colour](QPainter &p, const QRectF &box) {
        BoxShadowPainter::paint(
            p, box, box.width() / 2, { BoxShadow{ StatisticsPalette::withAlpha(colour, 0.5), 12, QPointF(0, 0), 1 } });
    });
    return ring;
}

QWidget *LeaderboardTabView::buildScore(
    const LeaderboardUserDto &u, const std::optional<QColor> &rankColour, RankingWidgets::GlowStage *stage)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    if (u.rank <= 3 && rankColour) {
        const QColor c = *rankColour;
        RoundedPanel *badge = PlainUi::panel(RoundedPanel::diagonalGradient({ StatisticsPalette::withAlpha(c, 0.3),
                                                 StatisticsPalette::withAlpha(c, 0.1) }),
            badgeRadius, QBoxLayout::TopToBottom, QMargins(12, 6, 12, 6), 2, StatisticsPalette::withAlpha(c, 0.5), 1);
        badge->setObjectName(QStringLiteral("scoreBadge"));
        QLabel *value = PlainUi::label(score(u.score), 18, QFont::Bold, c, right);
        value->setObjectName(QStringLiteral("score"));
        // A slight shadow keeps the light medal colours readable on the tinted badge.
        addGlow(value, StatisticsPalette::glyphShadow(), 3, QPointF(0, 1));
        PlainUi::boxOf(badge)->addWidget(value);
        PlainUi::boxOf(badge)->addWidget(
            PlainUi::label(QStringLiteral("综合得分"), 10, QFont::Normal, StatisticsPalette::withAlpha(c, 0.8), right));
        stage->addGlow(badge, [c](QPainter &p, const QRectF &box) {
            // Around the badge only: under its see-through fill a glow would cloud the tint.
            QPainterPath outside;
            // The clip is the whole painter window minus the badge's rounded shape. It has to be
            // set before the shadow is painted, as a clip affects later drawing alone.
            outside.addRect(QRectF(p.window()));
            QPainterPath shape;
            shape.addRoundedRect(box, badgeRadius, badgeRadius);
            p.setClipPath(outside.subtracted(shape));
            BoxShadowPainter::paint(
                p, box, badgeRadius, { BoxShadow{ StatisticsPalette::withAlpha(c, 0.35), 12, QPointF(0, 2), 0 } });
        });
        return badge;
    }
    auto *box = new QWidget;
    auto *v = PlainUi::vbox(box, 2);
    QLabel *value = PlainUi::label(score(u.score), 16, QFont::Bold, StatisticsPalette::violet(), right);
    value->setObjectName(QStringLiteral("score"));
    v->addWidget(value);
    v->addWidget(PlainUi::label(QStringLiteral("综合得分"), 11, QFont::Normal, StatisticsPalette::slate(), right));
    return box;
}
