/*
 * Checks the personal-centre views one by one, built straight from values with no controller,
 * sign-in or server behind them. Rules are read through static functions and accessors, with
 * tables that sit on the values where a result changes. Where only the drawn or moving result
 * shows the rule, a test grabs or paints an image, lays the widget out, or steps the animation by
 * hand. The streak source is static and shared by the statistics cards, so the test that sets it
 * clears it again.
 */
#include "support/app_harness.h"

#include "design/design_tokens.h"
#include "modules/mine/views/check_in_promotion_card.h"
#include "modules/mine/views/christmas_tree.h"
#include "modules/mine/views/feature_services_grid.h"
#include "modules/mine/views/gradient_border_painter.h"
#include "modules/mine/views/learning_statistics_card.h"
#include "modules/mine/views/message_notification_button.h"
#include "modules/mine/views/mine_skeleton_widgets.h"
#include "modules/mine/views/spring_lantern.h"
#include "modules/mine/views/user_profile_card.h"
#include "support/run_task.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

namespace {

using testsupport::spinEvents;

/// The views alone, on the app's manual clock like every other test (the screen class reads it).
class MineViews : public testsupport::AppHarness {
protected:
    void SetUp() override { useManualClock(); }
};

TEST_F(MineViews, MessageButtonTooltipAndBadge)
{
    struct Case {
        int count;
        const char *tooltip;
        const char *badge;
    };
    // A negative count is treated as 0. The badge stops at 99, so 100 becomes "99+", while the
    // tooltip keeps the full number, as with 1234.
    const Case cases[] = {
        { -1, "站内信", "" },
        { 0, "站内信", "" },
        { 9, "您有9条未读消息", "9" },
        { 99, "您有99条未读消息", "99" },
        { 100, "您有100条未读消息", "99+" },
        { 1234, "您有1234条未读消息", "99+" },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.count);
        MessageNotificationButton button(k.count, {});
        EXPECT_EQ(button.toolTip(), QString::fromUtf8(k.tooltip));
        EXPECT_EQ(MessageNotificationButton::badgeText(k.count), QString::fromUtf8(k.badge));
    }
    // No badge means nothing red at the top right.
    auto redAt = [](int count) {
        MessageNotificationButton button(count, {});
        // grab() renders the button without showing it, so no window is needed.
        const QImage shot = button.grab().toImage();
        // Looks at a point inside the badge, 6 from the right edge and 9 from the top. Green is
        // tested as well because white also has a high red value and would otherwise pass as a
        // badge.
        return shot.pixelColor(MessageNotificationButton::side - 6, 9).red() > 200
            && shot.pixelColor(MessageNotificationButton::side - 6, 9).green() < 120;
    };
    EXPECT_FALSE(redAt(0));
    EXPECT_TRUE(redAt(9));
}

TEST_F(MineViews, RankColoursByTier)
{
    struct Case {
        int rank;
        QColor colour;
    };
    // Ranks 1, 2 and 3 have a colour each; 4 to 10, 11 to 50 and 51 upwards share one per tier.
    // The rows hold both ends of each tier, so a limit that is off by one fails.
    const Case cases[] = {
        { 1, QColor::fromRgba(0xFFFFD700) },
        { 2, QColor::fromRgba(0xFFC0C0C0) },
        { 3, QColor::fromRgba(0xFFCD7F32) },
        { 4, DesignTokens::primary() },
        { 10, DesignTokens::primary() },
        { 11, QColor::fromRgba(0xFF2196F3) },
        { 50, QColor::fromRgba(0xFF2196F3) },
        { 51, QColor::fromRgba(0xFFFF9800) },
        { 5000, QColor::fromRgba(0xFFFF9800) },
    };
    // Compared as ARGB values, since two QColor objects may differ in how they store the same
    // colour.
    for (const Case &k : cases)
        EXPECT_EQ(LearningStatisticsCard::_getRankColor(k.rank).rgba(), k.colour.rgba()) << k.rank;
}

TEST_F(MineViews, StatisticsCardItemsStreakAndChangePill)
{
    LearningStatisticsCard::setStreakSource([] { return std::optional<qint64>(12); });
    LearningStatistics zeros;
    {
        // Without a ranking: three items; the streak is the service's, not the profile's.
        LearningStatisticsCard card(zeros, std::nullopt, 3, {});
        EXPECT_EQ(
            card.itemLabels(), (QStringList{ QStringLiteral("已学"), QStringLiteral("复习"), QStringLiteral("天数") }));
        EXPECT_EQ(card.valueOf(QStringLiteral("天数")), QStringLiteral("12"));
        // A change of 3 was passed in, but without a ranking there is no item for it to belong to,
        // so no pill appears.
        EXPECT_EQ(card.changeIndicator(), nullptr);
    }
    // Removes the source before the second half, whose days item must then read 0.
    LearningStatisticsCard::setStreakSource({});
    struct Case {
        std::optional<int> change;
        const char *text; // null: no pill
        QRgb colour;
    };
    // No change and a change of 0 both show no pill. The arrow carries the sign, so -4 reads "↓4"
    // and not "↓-4".
    const Case cases[] = {
        { std::nullopt, nullptr, 0 },
        { 0, nullptr, 0 },
        { 5, "↑5", 0xFF4CAF50 },
        { -4, "↓4", 0xFFFF5252 },
    };
    // Three different numbers, so that swapped items would show. The 9 must not appear at all: the
    // days item does not take its value from here.
    LearningStatistics some{ 321, 17, 9 };
    for (const Case &k : cases) {
        // -999 only labels the row without a change in a failure message; it is not passed to the
        // card.
        SCOPED_TRACE(k.change.value_or(-999));
        LearningStatisticsCard card(
            some, MineUserRanking{ 7, QStringLiteral("u"), QStringLiteral("n"), true }, k.change, {});
        EXPECT_EQ(card.itemLabels().size(), 4);
        EXPECT_EQ(card.valueOf(QStringLiteral("已学")), QStringLiteral("321"));
        EXPECT_EQ(card.valueOf(QStringLiteral("复习")), QStringLiteral("17"));
        EXPECT_EQ(card.valueOf(QStringLiteral("天数")), QStringLiteral("0")) << "no statistics cached: 0";
        EXPECT_EQ(card.valueOf(QStringLiteral("排名")), QStringLiteral("7"));
        if (!k.text) {
            EXPECT_EQ(card.changeIndicator(), nullptr);
            continue;
        }
        ASSERT_NE(card.changeIndicator(), nullptr);
        EXPECT_EQ(card.changeIndicator()->text(), QString::fromUtf8(k.text));
        // WindowText is the palette role a label draws its text in, so this is the colour the user
        // sees.
        EXPECT_EQ(card.changeIndicator()->palette().color(QPalette::WindowText).rgba(), k.colour);
    }
}

TEST_F(MineViews, HolidayLookPrecedence)
{
    using Look = UserProfileCard::Look;
    using Flags = UserProfileCard::HolidayFlags;
    struct Case {
        const char *name;
        Flags flags;
        Look look;
    };
    // The flags are positional: green, spring, April Fools, Christmas, New Year. When several are
    // set the first match wins, in the order green, spring, Christmas, New Year. April Fools is
    // tested alone and under green, so its place against the others is not fixed by this table.
    const Case cases[] = {
        { "none", {}, Look::plain },
        { "green only", { true, false, false, false, false }, Look::greenHoliday },
        { "spring only", { false, true, false, false, false }, Look::springFestival },
        { "april only", { false, false, true, false, false }, Look::aprilFools },
        { "christmas only", { false, false, false, true, false }, Look::christmas },
        { "new year only", { false, false, false, false, true }, Look::newYear },
        { "green beats all", { true, true, true, true, true }, Look::greenHoliday },
        { "spring beats christmas", { false, true, false, true, true }, Look::springFestival },
        { "christmas beats new year", { false, false, false, true, true }, Look::christmas },
    };
    for (const Case &k : cases)
        EXPECT_EQ(UserProfileCard::lookFor(k.flags), k.look) << k.name;
    // The plain panel is the dark gradient with no outline; April Fools is flat.
    const MineCardsPalette::HolidayLook plain = UserProfileCard::colours(Look::plain);
    // rgb() leaves the alpha out, so only the shade is fixed for the fill. The outline is the
    // reverse: alpha 0 makes it invisible whatever its colour.
    EXPECT_EQ(plain.fillStart.rgb(), QColor::fromRgba(0xFF1A1A1A).rgb());
    EXPECT_EQ(plain.fillEnd.rgb(), QColor::fromRgba(0xFF2C2C2C).rgb());
    EXPECT_EQ(plain.outline.alpha(), 0);
    EXPECT_EQ(plain.border.first().rgba(), 0xFFFFD700u);
    const MineCardsPalette::HolidayLook fools = UserProfileCard::colours(Look::aprilFools);
    // Equal ends make the gradient a single flat colour.
    EXPECT_EQ(fools.fillStart, fools.fillEnd);
}

TEST_F(MineViews, GradientBorderRepaintsOnlyForAnotherGradient)
{
    // Both lists have two stops and end in red, so only the first stop can tell them apart; a
    // comparison of the number of stops alone would miss it.
    const QGradientStops gold{ { 0, Qt::yellow }, { 1, Qt::red } };
    const QGradientStops green{ { 0, Qt::green }, { 1, Qt::red } };
    const GradientBorderPainter a(gold);
    EXPECT_FALSE(GradientBorderPainter(gold).shouldRepaint(a));
    EXPECT_TRUE(GradientBorderPainter(green).shouldRepaint(a));
    EXPECT_FALSE(GradientBorderPainter(gold, 4.0, 8.0).shouldRepaint(a)) << "only the gradient counts";
    // The stroke lies on the edge, the middle stays clear.
    QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so an alpha above 0 found later can only come from the painter.
    image.fill(Qt::transparent);
    QPainter p(&image);
    a.paint(p, QSizeF(100, 60));
    // Painting has to be ended before the pixels are read. (50, 1) lies just inside the top edge
    // and (50, 30) is the centre of the 100 by 60 image.
    p.end();
    EXPECT_GT(qAlpha(image.pixel(50, 1)), 100);
    EXPECT_EQ(qAlpha(image.pixel(50, 30)), 0);
}

TEST_F(MineViews, CheckInRowTexts)
{
    ActivityStatus bare;
    bare.showEntry = true;
    // Name and description are empty here, so both texts come from the defaults.
    EXPECT_EQ(CheckInPromotionCard::titleFor(bare), QStringLiteral("365天学习挑战"));
    EXPECT_EQ(CheckInPromotionCard::descriptionFor(bare), QStringLiteral("坚持打卡赢全额返现"));
    // Taking part changes the default description. Further down the flag is still set and the
    // activity's own description is shown all the same, so an own text goes before either default.
    bare.hasParticipating = true;
    EXPECT_EQ(CheckInPromotionCard::descriptionFor(bare), QStringLiteral("已坚持打卡，离返现又近了一步"));
    bare.activityName = QStringLiteral("冬训");
    bare.description = QStringLiteral("每天十个词");
    EXPECT_EQ(CheckInPromotionCard::titleFor(bare), QStringLiteral("冬训"));
    EXPECT_EQ(CheckInPromotionCard::descriptionFor(bare), QStringLiteral("每天十个词"));
}

TEST_F(MineViews, GridRowsKeepFourSlots)
{
    // Ids count from 0, so "t4" below is the fifth tile.
    auto tiles = [](int n) {
        QList<FeatureService> out;
        for (int i = 0; i < n; ++i)
            out << FeatureService{ QStringLiteral("t%1").arg(i), QStringLiteral("功能%1").arg(i),
                QStringLiteral("info"), QColor::fromRgba(0xFF2196F3) };
        return out;
    };
    struct Case {
        int tiles, rows;
    };
    // Rows are the tiles divided by four and rounded up: 4 fill one row, 5 need a second, 10 need
    // three, and no tiles make no row.
    for (const Case &k : { Case{ 0, 0 }, Case{ 1, 1 }, Case{ 4, 1 }, Case{ 5, 2 }, Case{ 10, 3 } })
        EXPECT_EQ(FeatureServicesGrid(tiles(k.tiles), {}).rowCount(), k.rows) << k.tiles;
    // Five tiles: the fifth keeps a quarter row's width, under the first.
    FeatureServicesGrid grid(tiles(5), {});
    // At 480 wide a slot is a little under 120, depending on the gaps. Without the empty slots a
    // lone fifth tile could stretch over the whole row, and the width check below would fail.
    grid.resize(480, grid.sizeHint().height());
    grid.show();
    // Lets the layout place the tiles; before that their positions and widths are not settled.
    spinEvents(0);
    QWidget *first = grid.tile(QStringLiteral("t0"));
    QWidget *fifth = grid.tile(QStringLiteral("t4"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->width(), first->width());
    EXPECT_EQ(fifth->x(), first->x());
    EXPECT_GT(fifth->y(), first->y());
}

TEST_F(MineViews, IntersperseGapsOnlyBetweenItems)
{
    // An empty list must stay empty and a single item gets no gap; n items give 2n - 1 entries, so
    // three become five. The gap value 0 is none of the items, so it can be told apart.
    EXPECT_EQ(MineSkeletonWidgets::intersperse(QList<int>{}, 0), QList<int>{});
    EXPECT_EQ(MineSkeletonWidgets::intersperse(QList<int>{ 1 }, 0), QList<int>{ 1 });
    EXPECT_EQ(MineSkeletonWidgets::intersperse(QList<int>{ 1, 2, 3 }, 0), (QList<int>{ 1, 0, 2, 0, 3 }));
}

TEST_F(MineViews, DecorationsLeanApartAndSway)
{
    SpringLantern left(true);
    ChristmasTree right(false);
    // Before any frame: the base leans.
    EXPECT_DOUBLE_EQ(left.angle(), 0.05);
    // The flag given to the constructor picks the side, and with it the sign of the lean.
    EXPECT_DOUBLE_EQ(right.angle(), -0.05);
    // The animation is tied to visibility: it has to be running once the widget is shown, and the
    // end of the test checks that hiding stops it.
    left.show();
    right.show();
    ASSERT_EQ(left.animation().state(), QAbstractAnimation::Running);
    for (int step = 0; step < 8; ++step) {
        // Step the animations by hand (no wall clock).
        const int at = step * 800;
        // The remainder keeps the time inside one sway period, however many steps the loop makes.
        left.animation().setCurrentTime(at % SwayingDecoration::swayMs);
        right.animation().setCurrentTime(at % SwayingDecoration::swayMs);
        // The sway moves at most 0.05 to either side of the lean, so the left one stays within 0
        // and 0.1 and the right one within -0.1 and 0. The 1e-9 allows for rounding at the ends.
        EXPECT_GE(left.angle(), 0.0 - 1e-9);
        EXPECT_LE(left.angle(), 0.1 + 1e-9);
        EXPECT_GE(right.angle(), -0.1 - 1e-9);
        EXPECT_LE(right.angle(), 0.0 + 1e-9);
        // The two ranges touch at 0, so the range checks alone would let both stand upright
        // together. Both are set to the same time here, and the strict comparison rules that out.
        EXPECT_GT(left.angle(), right.angle()) << "the left one always leans further clockwise";
    }
    left.hide();
    EXPECT_EQ(left.animation().state(), QAbstractAnimation::Stopped) << "no animation while not shown";
}

} // namespace
