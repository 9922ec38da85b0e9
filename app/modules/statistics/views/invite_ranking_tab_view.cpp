/*
 * Shows the invite ranking as one disposable view that is rebuilt from the controller's state on
 * each change. The view is either a single state panel (loading, error, empty) or the filter bar,
 * podium and rows in a scroll area, with the user's own entry pinned below. Taps go to the
 * controller, whose observable values then trigger the next rebuild, so the widgets hold no
 * ranking state of their own. The controller may be gone at any time, hence the weak pointers in
 * the callbacks.
 */
#include "modules/statistics/views/invite_ranking_tab_view.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/user_manager.h"
#include "modules/statistics/controllers/learning_statistics_controller.h"
#include "modules/statistics/views/ranking_widgets.h"
#include "modules/statistics/views/statistics_cards.h"
#include "modules/statistics/views/statistics_palette.h"
#include "utils/app_utils.h"
#include "widgets/bouncing_scroll.h"
#include "widgets/plain_ui.h"

#include <QScrollArea>

namespace {

/// Rows and the pinned card complete the address as every server path is completed; only the
/// podium drops a "file://" scheme.
QString rowAvatarUrl(const QString &avatar)
{
    // An empty avatar stays empty instead of being joined to the host, so the circle is given no
    // address at all.
    return avatar.isEmpty() ? QString() : AppUtils::appendHost(avatar);
}

} // namespace

InviteRankingTabView::InviteRankingTabView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InviteRankingTabView"));
    m_controller = fw::Container::instance().tryFind<LearningStatisticsController>();
    m_layout = PlainUi::vbox(this);
    // Built once before the controller is checked, so that the tab shows the empty view even when
    // there is nothing to bind to.
    rebuild();
    if (!m_controller)
        return;
    // Every value that `rebuild` and `buildFilterBar` read from the controller is listed here; a
    // newly read one has to be added or its changes won't show.
    fw::bindView(this,
        { m_controller->inviteRanking.notifier(), m_controller->isLoadingInviteRanking.notifier(),
            m_controller->hasInviteRankingError.notifier(), m_controller->inviteRankingErrorMessage.notifier(),
            m_controller->inviteRankingType.notifier(), m_controller->inviteRankingTimeRange.notifier() },
        [this] { rebuild(); });
}

// An empty id means nobody is signed in and matches nothing, not even an entry whose own id is
// empty. If an id occurs twice, the first entry in list order wins.
std::optional<InviteRankingDto> InviteRankingTabView::pinnedEntry(
    const QList<InviteRankingDto> &list, const QString &userId)
{
    if (userId.isEmpty())
        return std::nullopt;
    for (const InviteRankingDto &e : list) {
        if (e.inviterUserId == userId)
            return e;
    }
    return std::nullopt;
}

// Replaces the whole view. The theme is read first because all builders below take their colours
// from `m_dark`.
void InviteRankingTabView::rebuild()
{
    m_dark = DesignTokens::isDark();
    if (m_view) {
        // Deletion is deferred because the tap that led here may come from a chip or retry button
        // inside the old view, which must outlive its own callback. Hiding it at once keeps old
        // and new from showing together until then.
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
    }
    // The retry callback captures this copy rather than `this`, so a tap after the controller was
    // deleted does nothing.
    QPointer<LearningStatisticsController> guard(m_controller);
    // Without its controller (deleted on sign-out) nothing will load: no spinner for ever.
    if (!m_controller) {
        m_view = RankingWidgets::buildEmptyView(m_dark, QStringLiteral("暂无邀请排行榜数据"), true);
    } else if (m_controller->isLoadingInviteRanking.value()) {
        m_view = RankingWidgets::buildLoadingView(QStringLiteral("正在加载邀请排行榜..."));
    } else if (m_controller->hasInviteRankingError.value()) {
        m_view = RankingWidgets::buildErrorView(
            m_dark, m_controller->inviteRankingErrorMessage.value(), StatisticsPalette::violet(), [guard] {
                if (guard)
                    fw::fireAndForget(guard->loadInviteRanking(true), QStringLiteral("InviteRankingTabView.retry"));
            });
    } else if (m_controller->inviteRanking.isEmpty()) {
        m_view = RankingWidgets::buildEmptyView(m_dark, QStringLiteral("暂无邀请排行榜数据"), true);
    }
    // A state panel takes the whole tab. The filter bar belongs to the list view below, so it is
    // absent while one of these panels is shown.
    if (m_view) {
        m_layout->addWidget(m_view);
        return;
    }
    const QList<InviteRankingDto> &list = m_controller->inviteRanking.value();
    QList<InviteRankingDto> podium;
    QList<InviteRankingDto> rows;
    // Splits by the rank itself, not by the position in the list: ranks 1, 2, 3, 4, 5 give a
    // podium of three and two rows, and two entries sharing rank 4 both become rows.
    for (const InviteRankingDto &e : list)
        (e.rank < 4 ? podium : rows).append(e);
    // Looked up in the full list, so the user's entry is pinned in addition to its place on the
    // podium or among the rows.
    const std::optional<InviteRankingDto> pinned = pinnedEntry(list, UserManager::instance().getUserid());

    m_view = new QWidget;
    auto *hostBox = PlainUi::vbox(m_view);
    auto *content = new QWidget;
    auto *column = PlainUi::vbox(content, 12);
    column->setContentsMargins(16, 4, 16, 0);
    column->addWidget(buildFilterBar());
    if (!podium.isEmpty()) {
        const auto places
            = RankingWidgets::podiumPlaces<InviteRankingDto>(podium, [](const InviteRankingDto &e) { return e.rank; });
        // A place without an entry stays nullopt, so a ranking with fewer than three leaders still
        // yields an array of three.
        std::array<std::optional<PodiumEntry>, 3> entries;
        for (int i = 0; i < 3; ++i) {
            if (const std::optional<InviteRankingDto> &e = places[i])
                entries[i] = PodiumEntry{ e->inviterNickname, e->inviterAvatar, e->rank,
                    QString::number(e->inviteCount) + QStringLiteral(" 人"), QString(),
                    QString::number(e->inviteCount) + QStringLiteral("人"), Icons::people };
        }
        column->addWidget(RankingWidgets::buildPodiumCard(
            m_dark, entries, PodiumMetrics{ { 60, 50, 50 }, { 50, 10, 0 }, { 140, 110, 80 }, 180, 0, 0 }));
    }
    for (const InviteRankingDto &e : rows)
        column->addWidget(buildRow(e, false));
    // With a pinned card the column ends in 120 px of free space, so that the last row can be
    // scrolled clear of the card lying over the bottom edge.
    column->addSpacing(pinned ? 120 : 32);
    column->addStretch(1);
    QScrollArea *scroll = makeBouncingScrollArea(content);
    scroll->setObjectName(QStringLiteral("inviteRankingScroll"));
    hostBox->addWidget(scroll);
    m_layout->addWidget(m_view);
    if (pinned) {
        // Attached to `m_view` and not to the scrolled column, so it stays put while the rows
        // move, and goes away with the view on the next rebuild.
        QWidget *card = buildRow(*pinned, true);
        RankingWidgets::pinToBottom(card, m_view);
    }
}

// Needs a live controller, since it reads the current type and range directly; `rebuild` calls it
// only after the branch for a missing controller has returned.
QWidget *InviteRankingTabView::buildFilterBar()
{
    RoundedPanel *card = StatisticsCards::buildGlassCard(m_dark, 16, 12);
    card->setObjectName(QStringLiteral("inviteFilterBar"));
    const QColor grey = DesignTokens::secondaryText(m_dark);
    QPointer<LearningStatisticsController> guard(m_controller);
    // Makes one chip for both filter rows. The border is 1 px wide in either state and merely
    // turns transparent when selected, so a chip keeps its size when the selection moves.
    auto chip = [this](const QString &text, bool selected, std::function<void()> tap, QMargins padding) {
        const QBrush fill = selected
            ? RoundedPanel::diagonalGradient({ DesignTokens::primary(), DesignTokens::secondary() })
            : QBrush(StatisticsPalette::withAlpha(StatisticsPalette::slate(), 0.1));
        PlainUi::TapPanel *button = PlainUi::tapPanel(fill, 10, QBoxLayout::LeftToRight, padding, 0,
            selected ? QColor(Qt::transparent) : StatisticsPalette::withAlpha(StatisticsPalette::slate(), 0.3), 1);
        button->setProperty("selected", selected);
        PlainUi::boxOf(button)->addWidget(PlainUi::label(text, 13, selected ? QFont::Bold : QFont::Normal,
            selected ? StatisticsPalette::white()
                     : (m_dark ? StatisticsPalette::lightSlate() : StatisticsPalette::slate()),
            Qt::AlignCenter));
        button->onTap = std::move(tap);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    const QString type = m_controller->inviteRankingType.value();
    auto *typeRow = PlainUi::hbox(nullptr, 8);
    typeRow->addWidget(PlainUi::label(QStringLiteral("排行类型："), 14, QFont::Normal, grey));
    // The first string is the value compared with the controller's type, passed to it on a tap and
    // used in the object name, as in "inviteType_membership"; only the second is shown.
    const QList<std::pair<QString, QString>> types{ { QStringLiteral("registration"), QStringLiteral("成功注册") },
        { QStringLiteral("membership"), QStringLiteral("开通会员") } };
    for (const auto &entry : types) {
        const QString value = entry.first;
        const QString label = entry.second;
        QWidget *button = chip(
            label, type == value,
            [guard, value] {
                if (guard)
                    guard->switchInviteRankingType(value);
            },
            QMargins(12, 8, 12, 8));
        button->setObjectName(QStringLiteral("inviteType_") + value);
        typeRow->addWidget(button, 1);
    }
    PlainUi::boxOf(card)->addLayout(typeRow);
    auto *rangeRow = PlainUi::hbox(nullptr, 8);
    rangeRow->addWidget(PlainUi::label(QStringLiteral("时间范围："), 14, QFont::Normal, grey));
    rangeRow->addWidget(
        chip(
            QStringLiteral("最近30天"),
            m_controller->inviteRankingTimeRange.value() == LearningStatisticsController::lastThirtyDays,
            [guard] {
                if (guard)
                    guard->switchInviteRankingTimeRange();
            },
            QMargins(4, 4, 4, 4)),
        1);
    PlainUi::boxOf(card)->addLayout(rangeRow);
    return card;
}

// Serves both the rows of the list and the pinned card. The flag `me` marks the user's own entry
// inside the list, `pinned` the separate card; either one gives the rank and the avatar ring the
// primary colour.
QWidget *InviteRankingTabView::buildRow(const InviteRankingDto &e, bool pinned)
{
    const QString userId = UserManager::instance().getUserid();
    // The check for an empty id keeps a signed-out user from matching entries that carry no id.
    const bool me = !userId.isEmpty() && e.inviterUserId == userId;
    const QColor primary = DesignTokens::primary();
    RoundedPanel *card = StatisticsCards::buildGlassCard(m_dark, pinned ? 16 : 8, 0);
    card->setObjectName(pinned ? QStringLiteral("pinnedInviterCard") : QStringLiteral("inviteRankingRow"));
    QBoxLayout *box = PlainUi::boxOf(card);
    // List rows replace the card's margins with wider sides and flatter top and bottom; the pinned
    // card keeps those set by `buildGlassCard`.
    if (!pinned)
        box->setContentsMargins(16, 8, 16, 8);
    auto *line = PlainUi::hbox(nullptr, 12);
    QLabel *rank = PlainUi::label(QString::number(e.rank), 18, QFont::Bold,
        (me || pinned) ? primary : (m_dark ? StatisticsPalette::lightSlate() : StatisticsPalette::slate()),
        Qt::AlignCenter);
    rank->setFixedWidth(40);
    line->addWidget(rank);
    // The 48 px avatar plus 2 px of margin on each side makes 52 px, and the radius of 26 is half
    // of that, a full circle. Other users' rows keep the margin with a border of width 0.
    auto *ring = PlainUi::panel(Qt::transparent, 26, QBoxLayout::LeftToRight, QMargins(2, 2, 2, 2), 0,
        (me || pinned) ? primary : QColor(Qt::transparent), (me || pinned) ? 2 : 0);
    PlainUi::boxOf(ring)->addWidget(new AvatarCircle(rowAvatarUrl(e.inviterAvatar), 48, StatisticsPalette::violet()));
    line->addWidget(ring);
    auto *info = PlainUi::vbox(nullptr, 4);
    auto *nameRow = PlainUi::hbox(nullptr, 6);
    nameRow->addWidget(PlainUi::label(e.inviterNickname, 16, QFont::Bold,
                           pinned ? primary : (m_dark ? StatisticsPalette::white() : DesignTokens::mainText(false))),
        1);
    // The tag is left out on the pinned card, which can only be the user's own.
    if (me && !pinned) {
        auto *tag = PlainUi::panel(
            StatisticsPalette::withAlpha(primary, 0.2), 6, QBoxLayout::LeftToRight, QMargins(6, 1, 6, 1));
        PlainUi::boxOf(tag)->addWidget(PlainUi::label(QStringLiteral("我"), 11, QFont::Bold, primary));
        nameRow->addWidget(tag);
    }
    info->addLayout(nameRow);
    info->addWidget(
        PlainUi::label(QStringLiteral("邀请 %1 人").arg(e.inviteCount), 13, QFont::Normal, StatisticsPalette::slate()));
    line->addLayout(info, 1);
    auto *count = PlainUi::panel(RoundedPanel::diagonalGradient({ StatisticsPalette::withAlpha(primary, 0.2),
                                     StatisticsPalette::withAlpha(DesignTokens::secondary(), 0.2) }),
        10, QBoxLayout::LeftToRight, QMargins(12, 6, 12, 6));
    PlainUi::boxOf(count)->addWidget(PlainUi::label(QString::number(e.inviteCount), 16, QFont::Bold, primary));
    line->addWidget(count);
    box->addLayout(line);
    return card;
}
