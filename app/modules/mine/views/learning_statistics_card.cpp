/*
 * Builds a panel of learning figures, each a tappable item with its own action, and lets callers
 * read the shown labels and values back. The figures come in through the constructor, except the
 * streak, which is pulled from a source shared by all cards. That source therefore has to be set
 * before a card is built for its streak to appear. The ranking item is the plain item with a rank
 * colour, and gets a change pill inserted afterwards. Object names tie the parts together: the
 * readers and the insertion find their widgets by them.
 */
#include "modules/mine/views/learning_statistics_card.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/mine/views/accent_card_painter.h"
#include "modules/mine/views/mine_cards_palette.h"
#include "utils/screen_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/plain_ui.h"
#include "widgets/settings/settings_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// One source for the whole program, created empty on first use. Returning a reference lets
// setStreakSource replace it and streakDays call it.
LearningStatisticsCard::StreakSource &statisticsCardStreak()
{
    static LearningStatisticsCard::StreakSource source;
    return source;
}

QWidget *statisticsCardSeparator(bool dark)
{
    auto *line = new QWidget;
    line->setFixedSize(1, 40);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(settingsui::css(MineCardsPalette::separator(dark))));
    return line;
}

} // namespace

void LearningStatisticsCard::setStreakSource(StreakSource source)
{
    statisticsCardStreak() = std::move(source);
}

// Gives 0 both when no source has been set and when the source has no value yet, so the card shows
// "0" instead of a gap.
qint64 LearningStatisticsCard::streakDays()
{
    if (!statisticsCardStreak())
        return 0;
    // The first pair of parentheses fetches the source, the second runs it.
    return statisticsCardStreak()().value_or(0);
}

// The tests run from the narrowest range to the widest, so their order matters: 3 is bronze, 4 and
// 10 take the primary colour, 11 and 50 are blue, 51 is orange. A rank of 0 or less would fall
// into the primary range.
QColor LearningStatisticsCard::_getRankColor(int rank)
{
    if (rank == 1)
        return MineCardsPalette::rankGold();
    if (rank == 2)
        return MineCardsPalette::rankSilver();
    if (rank == 3)
        return MineCardsPalette::rankBronze();
    if (rank <= 10)
        return DesignTokens::primary();
    if (rank <= 50)
        return MineCardsPalette::rankBlue();
    return MineCardsPalette::rankOrange();
}

LearningStatisticsCard::LearningStatisticsCard(LearningStatistics statistics,
    std::optional<MineUserRanking> userRanking, std::optional<int> rankChange, Actions actions, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LearningStatisticsCard"));
    const bool dark = DesignTokens::isDark();
    const bool large = ScreenUtils::instance().isLargeScreen();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(large ? 24 : 16, large ? 20 : 16, large ? 24 : 16, large ? 20 : 16);
    column->setSpacing(14);

    auto *header = PlainUi::hbox(nullptr, 10);
    auto *bar = new QWidget;
    // The same name is given to paintAccentCard in paintEvent; the two must stay equal.
    bar->setObjectName(QStringLiteral("statisticsAccent"));
    bar->setFixedSize(4, 20);
    header->addWidget(bar);
    header->addWidget(PlainUi::label(QStringLiteral("学习统计"), large ? 18 : 16, QFont::ExtraBold,
                          MineCardsPalette::cardTitle(dark)),
        1);
    auto *details = PlainUi::tapPanel(
        withOpacity(DesignTokens::primary(), 0.1), 12, QBoxLayout::LeftToRight, QMargins(10, 4, 6, 4), 2);
    details->setObjectName(QStringLiteral("statisticsDetails"));
    details->setCursor(Qt::PointingHandCursor);
    details->onTap = actions.onTap;
    PlainUi::boxOf(details)->addWidget(
        PlainUi::label(QStringLiteral("详情"), 12, QFont::DemiBold, DesignTokens::primary()));
    PlainUi::boxOf(details)->addWidget(new GlyphIcon(Icons::arrow_forward_ios, 10, DesignTokens::primary()));
    header->addWidget(details);
    column->addLayout(header);

    // No spacing, and a stretch of 1 on each item: the items share the width while the 1 px
    // separators keep theirs.
    auto *items = PlainUi::hbox(nullptr, 0);
    items->addWidget(_buildStatisticItem(Icons::menu_book, MineCardsPalette::learnedBlue(), QStringLiteral("已学"),
                         QString::number(statistics.wordsLearned), actions.onWordsLearnedTap),
        1);
    items->addWidget(statisticsCardSeparator(dark));
    items->addWidget(_buildStatisticItem(Icons::refresh, MineCardsPalette::reviewGreen(), QStringLiteral("复习"),
                         QString::number(statistics.wordsToReview), actions.onReviewTap),
        1);
    items->addWidget(statisticsCardSeparator(dark));
    items->addWidget(_buildStatisticItem(Icons::local_fire_department, MineCardsPalette::streakOrange(),
                         QStringLiteral("天数"), QString::number(streakDays()), actions.onDaysTap),
        1);
    // Without a ranking both the fourth item and its separator are left out, and a given
    // rankChange has no effect.
    if (userRanking) {
        items->addWidget(statisticsCardSeparator(dark));
        QWidget *rankItem = _buildRankingItem(*userRanking, actions.onRankingTap);
        // An unchanged rank gets no pill, and changeIndicator() then stays null.
        if (rankChange && *rankChange != 0) {
            m_change = _buildRankChangeIndicator(*rankChange, large);
            // Beside the rank, before the line's closing stretch.
            if (auto *line = rankItem->findChild<QHBoxLayout *>(QStringLiteral("rankLine")))
                line->insertWidget(line->count() - 1, m_change);
        }
        items->addWidget(rankItem, 1);
    }
    column->addLayout(items);
}

QWidget *LearningStatisticsCard::_buildStatisticItem(
    IconName icon, const QColor &colour, const QString &label, const QString &value, const Action &action)
{
    const bool dark = DesignTokens::isDark();
    auto *item = PlainUi::tapPanel(Qt::transparent, 12, QBoxLayout::TopToBottom, QMargins(4, 4, 4, 4), 4);
    // The label doubles as the lookup key for valueOf, so labels have to be unique within the
    // card.
    item->setObjectName(QStringLiteral("statItem_") + label);
    item->setCursor(Qt::PointingHandCursor);
    item->onTap = action;
    auto *square = PlainUi::panel(withOpacity(colour, 0.12), 12, QBoxLayout::LeftToRight, QMargins(8, 8, 8, 8));
    PlainUi::boxOf(square)->addWidget(new GlyphIcon(icon, 20, colour));
    PlainUi::boxOf(item)->addWidget(square, 0, Qt::AlignHCenter);
    auto *line = new QHBoxLayout;
    // Each item's value line carries this name, so a search must start from the item, not from the
    // card. The line holds stretch, value, stretch; inserting at count() - 1 = 2 puts the pill
    // right after the value and keeps the pair centred.
    line->setObjectName(QStringLiteral("rankLine"));
    line->setSpacing(4);
    line->addStretch(1);
    QLabel *v = PlainUi::label(value, 18, QFont::Bold, colour, Qt::AlignCenter);
    v->setObjectName(QStringLiteral("statValue"));
    line->addWidget(v);
    line->addStretch(1);
    PlainUi::boxOf(item)->addLayout(line);
    QLabel *l = PlainUi::label(label, 12, QFont::Normal, MineCardsPalette::statLabel(dark), Qt::AlignCenter);
    l->setObjectName(QStringLiteral("statLabel"));
    PlainUi::boxOf(item)->addWidget(l);
    return item;
}

// The rank's colour tints the icon, its square and the number alike, since _buildStatisticItem
// uses one colour for all three.
QWidget *LearningStatisticsCard::_buildRankingItem(const MineUserRanking &ranking, const Action &action)
{
    return _buildStatisticItem(Icons::emoji_events, _getRankColor(ranking.rank), QStringLiteral("排名"),
        QString::number(ranking.rank), action);
}

// The sign picks the arrow and the colour, and the number is shown without it: 3 gives "↑3", -3
// gives "↓3". Zero would count as a fall, but the constructor filters it out.
QLabel *LearningStatisticsCard::_buildRankChangeIndicator(int change, bool large)
{
    const QColor colour = change > 0 ? MineCardsPalette::rise() : MineCardsPalette::fall();
    const QString arrow = change > 0 ? QStringLiteral("↑") : QStringLiteral("↓");
    QLabel *pill = PlainUi::label(
        arrow + QString::number(std::abs(change)), large ? 12 : 10, QFont::Bold, colour, Qt::AlignCenter);
    pill->setObjectName(QStringLiteral("rankChange"));
    pill->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 0 4px;")
                            .arg(settingsui::css(colour), settingsui::css(withOpacity(colour, 0.15))));
    return pill;
}

// Collects only labels named "statLabel", which leaves out the card title, the values and the
// change pill.
QStringList LearningStatisticsCard::itemLabels() const
{
    QStringList out;
    for (QLabel *l : findChildren<QLabel *>(QStringLiteral("statLabel")))
        out << l->text();
    return out;
}

// Finds the item first and then the value inside it, because the value labels all share one name.
// With a rank of 7, "排名" gives "7"; without a ranking it gives an empty string.
QString LearningStatisticsCard::valueOf(const QString &label) const
{
    auto *item = findChild<QWidget *>(QStringLiteral("statItem_") + label);
    if (!item)
        return {};
    auto *v = item->findChild<QLabel *>(QStringLiteral("statValue"));
    return v ? v->text() : QString();
}

void LearningStatisticsCard::paintEvent(QPaintEvent *)
{
    const bool dark = DesignTokens::isDark();
    MineCardPaint::paintAccentCard(*this, MineCardsPalette::statsFill(dark), MineCardsPalette::statsOutline(dark), QStringLiteral("statisticsAccent"));
}
