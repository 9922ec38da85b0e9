// The statistics tab's shared card parts: the achievement icons, the appear animation, the bars,
// the growth rows and the achievement grid; and the figures the cards show on the page.
#include "modules/statistics/statistics_page_fixture.h"

#include "design/icons.h"
#include "modules/statistics/views/statistics_cards.h"
#include "modules/statistics/views/statistics_charts.h"
#include "modules/statistics/views/statistics_palette.h"
#include "modules/statistics/views/statistics_tab_view.h"
#include "support/frozen_animation_clock.h"
#include "support/outside_text.h"
#include "support/run_task.h"
#include "widgets/elided_text.h"
#include "widgets/glyph_icon.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace testsupport {
namespace {

// Names must match exactly, case included. The unknown "rocket", the empty name and "Star" with a
// capital all fall back to the trophy.
TEST(StatisticsCardParts, AchievementIconsByNameAndTheTrophyForAnyOther)
{
    const std::pair<const char *, IconName> cases[] = {
        { "local_fire_department", Icons::local_fire_department },
        { "library_books", Icons::library_books },
        { "star", Icons::star },
        { "track_changes", Icons::track_changes },
        { "schedule", Icons::schedule },
        { "verified", Icons::verified },
        { "rocket", Icons::emoji_events },
        { "", Icons::emoji_events },
        { "Star", Icons::emoji_events },
    };
    for (const auto &[name, icon] : cases)
        EXPECT_EQ(StatisticsCards::_getIconFromName(QString::fromLatin1(name)), icon) << name;

    // The badge draws that icon and its status mark.
    for (const bool achieved : { true, false }) {
        LearningAchievement a{ QStringLiteral("x"), QStringLiteral("火箭"), QStringLiteral("说明"),
            QStringLiteral("rocket"), 0xFFFF6B35u, 0xFFFFB38Au, achieved, QStringLiteral("7 天") };
        // The badge is built without a parent, so the test owns it and deletes it.
        std::unique_ptr<QWidget> badge(StatisticsCards::buildAchievementBadge(false, a));
        auto *glyph = badge->findChild<GlyphIcon *>(QStringLiteral("achievementGlyph"));
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->glyph(), Icons::emoji_events);
        // The mark's object name changes with the state, so the lookup itself already tells an
        // achieved badge from a locked one.
        auto *mark
            = badge->findChild<GlyphIcon *>(achieved ? QStringLiteral("achievedMark") : QStringLiteral("lockedMark"));
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->glyph(), achieved ? Icons::verified : Icons::lock_outline);
    }
}

// All three texts are too long for a badge 300 wide. The widget must keep the full text and cut
// only the lines it draws: one for title and value, two for the description.
TEST(StatisticsCardParts, AchievementBadgesCutTitleValueAndDescriptionWithAnEllipsis)
{
    const QString longTitle = QStringLiteral("连续学习一百天的坚持不懈的学习者称号");
    const QString longValue = QStringLiteral("已经坚持了一百二十三天零五个小时");
    const QString longDescription = QStringLiteral("每天都打开应用学习新的单词并完成复习，坚持一百天即可获得这枚徽章，"
                                                   "它会一直留在你的成就墙上，见证你的努力与成长。");
    LearningAchievement a{ QStringLiteral("x"), longTitle, longDescription, QStringLiteral("star"), 0xFFFF6B35u,
        0xFFFFB38Au, true, longValue };
    QWidget host;
    auto *box = new QVBoxLayout(&host);
    box->addWidget(StatisticsCards::buildAchievementBadge(false, a));
    host.resize(300, 120);
    // The layout gives its children their real widths only once the host is shown; the line breaks
    // below depend on them.
    host.show();
    spinEvents(0);
    struct Case {
        const char *name;
        const QString &text;
        int lines;
    };
    const Case cases[] = { { "achievementTitle", longTitle, 1 }, { "achievementValue", longValue, 1 },
        { "achievementDescription", longDescription, 2 } };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        auto *text = host.findChild<ElidedText *>(QString::fromLatin1(k.name));
        ASSERT_NE(text, nullptr) << "drawn as text that is cut, not clipped";
        EXPECT_EQ(text->text(), k.text);
        ASSERT_GT(text->width(), 0);
        const QStringList lines = text->linesAt(text->width());
        EXPECT_EQ(lines.size(), k.lines);
        ASSERT_FALSE(lines.isEmpty());
        // 0x2026 is the ellipsis. Finding it at the end proves the text was really cut and did not
        // just happen to fit.
        EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    }
}

// Half of a 200 pixel bar is filled, so x = 5 lies at the start of the fill, 95 near its faded end
// and 150 on the bare track.
TEST(StatisticsCardParts, TimeSlotBarsFadeToSeventyPercentOnAFifteenPercentTrack)
{
    const QColor colour(0x3B, 0x82, 0xF6);
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        StatisticsFractionBar bar(0.5, colour);
        bar.setTrack(StatisticsPalette::timeSlotTrack(dark));
        bar.setFadeTo(0.7);
        bar.resize(200, 8);
        // Drawn on a transparent image, so that the alpha of fill and track can be read directly.
        QImage image(bar.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the widget's background out of the
        // picture; it would hide the alpha values.
        bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor start = image.pixelColor(5, 4);
        // The track shows through the faded part: 0.7 + 0.15 x 0.3 = 0.745, an alpha of about 190.
        const QColor end = image.pixelColor(95, 4);
        const QColor track = image.pixelColor(150, 4);
        EXPECT_NEAR(start.red(), colour.red(), 3);
        EXPECT_NEAR(start.blue(), colour.blue(), 3);
        EXPECT_GT(start.alpha(), 240);
        // The fill ends at 70 %, laid over the 15 % track.
        EXPECT_NEAR(end.alpha(), (0.7 + 0.15 * 0.3) * 255, 4);
        EXPECT_NEAR(track.alpha(), 0.15 * 255, 2);
        // The track is white in the dark theme and mid grey in the light one, each at 15 %.
        const int grey = dark ? 0xFF : 0x9E;
        for (const int channel : { track.red(), track.green(), track.blue() })
            EXPECT_NEAR(channel, grey, 4) << track.name().toStdString(); // un-premultiplied at low alpha
    }
}

/// A white parent holding a red 40 × 40 child at (20, 20).
struct FadeScene {
    QWidget parent;
    // Owned by `parent` through Qt's object tree.
    QWidget *child;
    FadeScene()
    {
        parent.resize(80, 100);
        parent.setAutoFillBackground(true);
        QPalette white;
        white.setColor(QPalette::Window, Qt::white);
        parent.setPalette(white);
        child = new QWidget(&parent);
        child->setGeometry(20, 20, 40, 40);
        child->setAutoFillBackground(true);
        QPalette red;
        red.setColor(QPalette::Window, Qt::red);
        child->setPalette(red);
    }
    // Grabs the parent anew on each call, so it shows the child as it is at that moment, with its
    // effect and offset. Coordinates are the parent's.
    QColor at(int x, int y) { return parent.grab().toImage().pixelColor(x, y); }
};

// The animation keeps its progress by key and not by widget. A card built again under the same key
// therefore joins a running fade or, if that has ended, appears finished.
TEST(StatisticsCardParts, CardsFadeInAndRiseOnceAndARebuildNeverFadesAFinishedCardAgain)
{
    // Exists before the fade begins, so that the fade advances only by the steps given here.
    SteppedAnimationClock clock;
    FadeInAnimation fade;
    FadeScene first;
    fade.apply(first.child, QStringLiteral("card"));
    clock.step(0);
    EXPECT_NEAR(fade.progress(QStringLiteral("card")), 0.0, 0.01);
    EXPECT_EQ(first.at(40, 40), QColor(Qt::white)) << "invisible at the start";

    // Half of the 600 ms run. Easing out puts it at 0.875 already, well past the middle.
    clock.step(300);
    // Ease-out cubic at half time: 1 - 0.5^3.
    const double v = 1 - std::pow(0.5, 3);
    EXPECT_NEAR(fade.progress(QStringLiteral("card")), v, 0.02);
    // Lowered by (1 - v) x 20 = 2.5 px: the child's first row still shows the parent.
    EXPECT_EQ(first.at(40, 20), QColor(Qt::white));
    // Red over white keeps its red channel at 255, so green tells the opacity: 255 x 0.125 is
    // about 32.
    const QColor inside = first.at(40, 40);
    EXPECT_EQ(inside.red(), 255);
    EXPECT_NEAR(inside.green(), 255 * (1 - v), 6) << "drawn at the animation's opacity";

    // Built again while running: it continues where the animation is.
    FadeScene second;
    // A new widget under the same key: it must show the 0.875 reached so far and not start at
    // zero.
    fade.apply(second.child, QStringLiteral("card"));
    EXPECT_NEAR(second.at(40, 40).green(), 255 * (1 - v), 6);

    clock.step(300);
    EXPECT_DOUBLE_EQ(fade.progress(QStringLiteral("card")), 1.0);
    // Both widgets under the key finish together and lose their graphics effect, so finished cards
    // are painted directly.
    for (FadeScene *scene : { &first, &second }) {
        EXPECT_EQ(scene->child->graphicsEffect(), nullptr);
        EXPECT_EQ(scene->at(40, 20), QColor(Qt::red)) << "in place, fully visible";
    }
    // Built again after it finished: shown at once, in place.
    FadeScene third;
    fade.apply(third.child, QStringLiteral("card"));
    EXPECT_EQ(third.child->graphicsEffect(), nullptr);
    EXPECT_EQ(third.at(40, 20), QColor(Qt::red));
    // Another card still animates.
    FadeScene other;
    // A different key has no progress yet, so this card gets an effect and starts its own fade.
    fade.apply(other.child, QStringLiteral("other"));
    EXPECT_NE(other.child->graphicsEffect(), nullptr);
}

TEST(StatisticsCardParts, GoalBarsFillByTheClampedPercentageAndAnEmptyBarHasNoFill)
{
    const std::pair<double, double> fractions[]
        = { { 250, 1.0 }, { 200, 1.0 }, { 100, 1.0 }, { 50, 0.5 }, { 0.5, 0.005 }, { 0, 0.0 }, { -5, 0.0 } };
    for (const auto &[percent, fraction] : fractions)
        EXPECT_DOUBLE_EQ(StatisticsTabView::goalFraction(percent), fraction) << percent;

    const QColor colour(0x10, 0xB9, 0x81);
    for (const double fraction : { 0.0, 0.5, 1.0 }) {
        SCOPED_TRACE(fraction);
        StatisticsFractionBar bar(fraction, colour);
        bar.resize(200, 8);
        const QImage image = bar.grab().toImage();
        // Near the left end of a 200 pixel bar. At fraction 0.5 the fill ends at 100, so this
        // point is filled and x = 150 shows the track; at 1.0 both are filled, at 0 neither.
        const QColor start = image.pixelColor(6, 4);
        const QColor middle = image.pixelColor(150, 4);
        // Filled parts are the colour itself; the track is the colour at 12%.
        EXPECT_EQ(start == colour, fraction > 0) << start.name().toStdString();
        EXPECT_EQ(middle == colour, fraction == 1.0) << middle.name().toStdString();
    }
}

// Zero counts as growth: it gets the upward arrow and its green. A missing value is no zero and
// shows "--" with a neutral icon.
TEST(StatisticsCardParts, GrowthRowsShowArrowsAndSignedValuesWithoutAPlus)
{
    const QColor colour(0x12, 0x34, 0x56);
    struct Case {
        std::optional<double> value;
        IconName arrow;
        const char *text;
    };
    const Case cases[] = {
        { 0.0, Icons::arrow_upward, "0.0%" },
        { 12.34, Icons::arrow_upward, "12.3%" },
        { -12.34, Icons::arrow_downward, "-12.3%" },
        { std::nullopt, Icons::remove, "--" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<QWidget> row(
            StatisticsTabView::_buildGrowthRow(false, QStringLiteral("7天单词"), c.value, colour));
        auto *arrow = row->findChild<GlyphIcon *>(QStringLiteral("growthArrow"));
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(arrow->glyph(), c.arrow);
        // The colour is checked only where there is a figure, as a missing one has no direction.
        if (c.value)
            EXPECT_EQ(arrow->colour(), *c.value >= 0 ? QColor(0x10, 0xB9, 0x81) : QColor(0xEF, 0x44, 0x44));
        auto *value = row->findChild<QLabel *>(QStringLiteral("value"));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->text(), QString::fromLatin1(c.text));
    }
}

// Two columns begin at a width of 360, where two cells of 174 and the gap of 12 just fit. At 359
// the grid still uses a single column.
TEST(StatisticsCardParts, TheAchievementGridCountsColumnsByItsOwnWidth)
{
    struct Case {
        int width;
        int columns;
    };
    for (const Case c : { Case{ 300, 1 }, Case{ 354, 1 }, Case{ 359, 1 }, Case{ 360, 2 }, Case{ 420, 2 } }) {
        SCOPED_TRACE(c.width);
        QList<QWidget *> badges;
        for (int i = 0; i < 3; ++i)
            badges << new QWidget;
        StatisticsAchievementGrid grid(badges);
        grid.resize(c.width, grid.heightForWidth(c.width));
        grid.show(); // lays the badges out
        EXPECT_EQ(grid.columns(), c.columns);
        // The gaps are taken off before dividing: 360 with two columns leaves (360 - 12) / 2 =
        // 174, and the ratio of 2.8 makes a cell 62 high.
        const int cell = (c.width - (c.columns - 1) * 12) / c.columns;
        EXPECT_NEAR(badges[0]->width(), cell, 1);
        EXPECT_NEAR(badges[0]->height(), cell / 2.8, 1);
        // The second badge: beside the first with two columns, under it with one.
        EXPECT_EQ(badges[1]->y() > 0, c.columns == 1);
        // Three badges take two rows in two columns and three rows in one. At 360 that is 2 x 62 +
        // 12 = 136 high.
        const int rows = c.columns == 2 ? 2 : 3;
        EXPECT_NEAR(grid.heightForWidth(c.width), rows * int(cell / 2.8) + (rows - 1) * 12, 1);
    }
}

class StatisticsCardsPageTest : public SteppedStatisticsPageTest {
protected:
    QString valueIn(QWidget *root, const QString &name) const
    {
        QWidget *row = root ? root->findChild<QWidget *>(name) : nullptr;
        QLabel *value = row ? row->findChild<QLabel *>(QStringLiteral("value")) : nullptr;
        return value ? value->text() : QStringLiteral("<none>");
    }
};

TEST_F(StatisticsCardsPageTest, TimeSlotNamesKeepToOneLineAndTheBarsToTheirTrack)
{
    Json data = statsData();
    const QString longName = QStringLiteral("周末上午九点到十二点");
    // Only the first slot gets the long name; the second keeps its short one, which shows below
    // that a fitting name is left alone.
    data["timeSlotDistribution"][0]["timeSlot"] = longName.toStdString();
    answerStatistics(data);
    showWindow(routes(), QSize(1400, 1300));
    push(Routes::learningStatistics);
    ASSERT_TRUE(waitUntil([] {
        auto *page = currentPage<LearningStatisticsPage>();
        return page && page->findChild<QWidget *>(QStringLiteral("timeSlotDistributionChart"));
    }));
    spinEvents(10);
    QWidget *chart
        = currentPage<LearningStatisticsPage>()->findChild<QWidget *>(QStringLiteral("timeSlotDistributionChart"));
    const QList<ElidedText *> names = chart->findChildren<ElidedText *>(QStringLiteral("timeSlotName"));
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[0]->text(), longName);
    // The name column keeps its width of 90 however long the text is, so the bars of all rows
    // start at the same place.
    EXPECT_EQ(names[0]->width(), 90);
    const QStringList lines = names[0]->linesAt(90);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QChar(0x2026))) << lines[0].toStdString();
    EXPECT_EQ(names[1]->linesAt(90), QStringList{ QStringLiteral("晚上") });
    const QList<StatisticsFractionBar *> bars = chart->findChildren<StatisticsFractionBar *>();
    ASSERT_EQ(bars.size(), 3);
    // The bar is drawn alone on a transparent image, so that the card behind it does not mix into
    // the colours.
    QImage image(bars[1]->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    bars[1]->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Six pixels from the right end, well beyond the 60 % fill, where only the track is painted.
    const QColor track = image.pixelColor(image.width() - 6, 4);
    for (const int channel : { track.red(), track.green(), track.blue() })
        EXPECT_NEAR(channel, 0x9E, 4) << "the light track is grey at 15 %: " << track.name().toStdString();
    EXPECT_NEAR(track.alpha(), 38, 2);
    // Two pixels before the fill ends, where the fade has nearly reached 70 %: about 190 with the
    // track showing through.
    EXPECT_NEAR(image.pixelColor(int(image.width() * 0.6) - 2, 4).alpha(), (0.7 + 0.15 * 0.3) * 255, 5)
        << "60 % filled, fading to 70 % over the track";
}

// Compares what the cards show with the fixture's figures or with the controller's getters, so it
// checks the way from data to label and not the sums themselves.
TEST_F(StatisticsCardsPageTest, TheCardsShowTheirFigures)
{
    answerStatistics();
    showWindow(routes(), QSize(1400, 1300));
    push(Routes::learningStatistics);
    ASSERT_TRUE(waitUntil([] {
        auto *page = currentPage<LearningStatisticsPage>();
        return page && page->findChild<QWidget *>(QStringLiteral("goalProgressCard"));
    }));
    LearningStatisticsPage *page = currentPage<LearningStatisticsPage>();
    spinEvents(10);

    QWidget *goal = page->findChild<QWidget *>(QStringLiteral("goalProgressCard"));
    EXPECT_EQ(valueIn(goal, QStringLiteral("goalTodayWords")), QStringLiteral("36/200"));
    EXPECT_EQ(valueIn(goal, QStringLiteral("goalTodayMinutes")), QStringLiteral("18/30 分钟"));
    const GoalProgressMetrics m = controller()->goalProgress();
    // The weekly goals are seven times the daily ones: 7 x 200 = 1400 words and 7 x 30 = 210
    // minutes.
    EXPECT_EQ(valueIn(goal, QStringLiteral("goalWeekWords")), QStringLiteral("%1/1400").arg(m.weekWords));
    EXPECT_EQ(valueIn(goal, QStringLiteral("goalWeekMinutes")), QStringLiteral("%1/210 分钟").arg(m.weekMinutes));

    // "学习天数" is the getter's figure alone.
    QWidget *core = page->findChild<QWidget *>(QStringLiteral("coreStatisticsCard"));
    ASSERT_NE(core, nullptr);
    const QList<QWidget *> details = core->findChildren<QWidget *>(QStringLiteral("detailItem"));
    ASSERT_EQ(details.size(), 2);
    EXPECT_EQ(details[0]->findChild<QLabel *>(QStringLiteral("value"))->text(),
        QString::number(controller()->totalLearningDays()));

    // The time card: its line and three buckets of count / active days.
    QWidget *time = page->findChild<QWidget *>(QStringLiteral("timeInsightCard"));
    EXPECT_EQ(valueIn(time, QStringLiteral("mostActiveLine")),
        QStringLiteral("最活跃时段：") + controller()->mostActiveTimeSlot());
    const DurationBuckets b = controller()->durationBuckets();
    const std::pair<const char *, int> buckets[]
        = { { "bucketShort", b.shortDays }, { "bucketMedium", b.mediumDays }, { "bucketLong", b.longDays } };
    for (const auto &[name, days] : buckets) {
        QWidget *row = time->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(valueIn(time, QString::fromLatin1(name)), QStringLiteral("%1 天").arg(days));
        auto *bar = row->findChild<StatisticsFractionBar *>();
        ASSERT_NE(bar, nullptr);
        // Each bucket's bar is its share of the active days: 2 of 5 gives 0.4. The maximum with 1
        // keeps a week without activity from dividing by zero.
        EXPECT_DOUBLE_EQ(bar->fraction(), days > 0 ? double(days) / std::max(1, b.activeDays) : 0.0) << name;
    }

    // The mastery card: two tiles, and "去复习" on the heading's row.
    QWidget *mastery = page->findChild<QWidget *>(QStringLiteral("masteryQualityCard"));
    EXPECT_EQ(mastery->findChildren<QWidget *>(QStringLiteral("metricTile")).size(), 2);
    QWidget *review = mastery->findChild<QWidget *>(QStringLiteral("reviewButton"));
    ASSERT_NE(review, nullptr);
    // The heading is found by its text, then used to compare its place with the button's.
    QLabel *heading = nullptr;
    for (QLabel *l : mastery->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("高频错词示例"))
            heading = l;
    ASSERT_NE(heading, nullptr);
    // The statistics name no mistakes: no made-up word lines under the heading, only the note.
    EXPECT_TRUE(mastery->findChildren<QWidget *>(QStringLiteral("weakWord")).isEmpty());
    QStringList masteryTexts;
    for (QLabel *l : mastery->findChildren<QLabel *>())
        masteryTexts << l->text();
    EXPECT_TRUE(masteryTexts.contains(QStringLiteral("暂无示例，保持专注继续学习")))
        << masteryTexts.join(u'|').toStdString();
    // Both centres are converted to the card's coordinates before comparing, as the two widgets
    // may have different parents. A difference of up to 4 pixels still counts as one row.
    EXPECT_NEAR(
        review->mapTo(mastery, review->rect().center()).y(), heading->mapTo(mastery, heading->rect().center()).y(), 4);

    // The today card: two stat items with their icon tiles, the unit beside the word count.
    QWidget *today = page->findChild<QWidget *>(QStringLiteral("todayStatisticsCard"));
    ASSERT_NE(today, nullptr);
    const QList<QWidget *> items = today->findChildren<QWidget *>(QStringLiteral("statItem"));
    ASSERT_EQ(items.size(), 2);
    for (QWidget *item : items)
        EXPECT_NE(item->findChild<QWidget *>(QStringLiteral("statIconTile")), nullptr);
    // Number and unit are read together from the label's "plainText" property, which is free of
    // the formatting its displayed text may carry.
    EXPECT_EQ(items[0]->findChild<QLabel *>(QStringLiteral("statValue"))->property("plainText").toString(),
        QStringLiteral("36 个"));

    // Every card of the tab is a glass card with the Part's radius and border.
    const QList<StatisticsGlassCard *> cards = page->findChildren<StatisticsGlassCard *>();
    // Without this minimum an empty search would pass the loop below unnoticed.
    ASSERT_GE(cards.size(), 8);
    for (const StatisticsGlassCard *card : cards) {
        EXPECT_EQ(card->panelStyle().radius, 24);
        EXPECT_EQ(card->panelStyle().borderWidth, 1.5);
    }
}

// The calendar shows a day's tooltip by hand: the server's date in it reads as typed and its
// picture is never drawn.
TEST(StatisticsCardParts, TheCalendarsToolTipShowsTheServersDateAsTyped)
{
    // A folder of its own for the picture the markup refers to, removed with everything in it when
    // the test ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const OutsideMarkup markup(folder.path());
    LearningDayRecordDto day;
    // The date carries bold markup and an image tag, both of which must come out as plain
    // characters.
    day.date = markup.bold() + markup.image();
    day.wordCount = 3;
    day.hasLearned = true;
    LearningCalendarGrid grid({ day });
    grid.resize(320, 44);
    grid.show();
    spinEvents(0);
    // Has to fall on the day's cell, as the tooltip belongs to the day under the pointer.
    const QPoint inside(160, 18);
    // Sent by hand, which skips the hover delay a real pointer would need.
    QHelpEvent help(QEvent::ToolTip, inside, grid.mapToGlobal(inside));
    QApplication::sendEvent(&grid, &help);
    QLabel *tip = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Qt shows tooltips in a private top-level label class, so it can only be found by its
        // class name.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = qobject_cast<QLabel *>(w);
        return tip != nullptr;
    }));
    // Reads the text as a label with automatic format would. If the tags were taken as markup they
    // would vanish here, and the result would no longer start with the date as typed.
    QTextDocument read;
    if (Qt::mightBeRichText(tip->text()))
        read.setHtml(tip->text());
    else
        read.setPlainText(tip->text());
    EXPECT_TRUE(read.toPlainText().startsWith(day.date)) << tip->text().toStdString();
    // This format makes every pixel opaque, so pixels can be compared directly with the picture's
    // colour value.
    const QImage shot = tip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int picture = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            picture += shot.pixel(x, y) == OutsideMarkup::imageColour.rgb();
    EXPECT_EQ(picture, 0) << "the tooltip drew the local picture";
    // The tooltip is shared by the whole process; hidden here, it cannot be found by a later test.
    QToolTip::hideText();
}

} // namespace
} // namespace testsupport
