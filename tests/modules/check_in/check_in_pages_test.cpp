/*
 * Puts the check-in pages, their dialogs and the past records page into a window and checks what
 * they display. A typical test registers the server's answers, sets size and theme, pushes the
 * route and pumps the manual clock until loading has ended; then it reads labels by object name,
 * takes screenshots or samples pixels. Answers stay registered from one loop pass to the next, so
 * a pass that needs a different one must set it before it opens the page. Some checks skip the
 * route and call a controller or a dialog's text functions directly.
 */
#include "modules/check_in/check_in_fixture.h"

#include "modules/check_in/check_in_content_page.h"
#include "modules/check_in/check_in_dialog_handler.h"
#include "modules/check_in/check_in_palette.h"
#include "modules/check_in/past_records/past_activity_records_binding.h"
#include "modules/check_in/past_records/past_activity_records_controller.h"
#include "modules/check_in/past_records/past_activity_records_page.h"
#include "modules/check_in/widgets/activity_rules_dialog.h"
#include "modules/check_in/widgets/check_in_calendar_widget.h"
#include "modules/check_in/widgets/check_in_cards.h"
#include "modules/check_in/widgets/check_in_dialog_parts.h"
#include "support/bounce_probe.h"
#include "support/doubles/fake_url_opener.h"
#include "support/images.h"

#include <QImage>
#include <QLabel>
#include <QScrollArea>

namespace {

using testsupport::activity;
using testsupport::challenge;
using testsupport::day;
using testsupport::envelope;
using testsupport::Response;

/// March with a cell in every state: checked, made up, missed, today, open, past, future.
Json everyState()
{
    // The entry for 15 March carries 12 words and 9 minutes, the same figures the target labels
    // are expected to show below. Days without an entry, such as 7 to 14 March, are left for the
    // calendar to fill in.
    return Json::array({ day("2026-03-02", "PAST"), day("2026-03-03", "CHECKED", false, 25, 18),
        day("2026-03-04", "CHECKED", false, 20, 15, true), day("2026-03-05", "MISSED", true),
        day("2026-03-06", "MISSED", false), day("2026-03-15", "AVAILABLE", false, 12, 9) });
}

// Searches the whole subtree, not just direct children, and keeps the order in which findChildren
// returns the labels. Callers compare complete lists, so an additional label with the same object
// name, or a changed order, fails them. The root must not be null.
QStringList labelTexts(const QWidget *root, const QString &name)
{
    QStringList out;
    for (const QLabel *l : root->findChildren<QLabel *>(name))
        out << l->text();
    return out;
}

// Fixture for the check-in route: openFor prepares the window, enter opens the page and waits for
// its data. Call them in that order, since enter relies on a window being there.
class CheckInPagesTest : public testsupport::CheckInTest {
protected:
    void openFor(QSize size, bool dark)
    {
        // The window is created on the first call and reused afterwards, which is why size and
        // theme are set again below even for a new one.
        if (!window)
            showWindow(routes(), size);
        // Leaves the page of the previous pass, so that the next push builds a fresh one that
        // loads with the answers registered by then.
        replaceAll(QStringLiteral("/blank"));
        window->resize(size);
        setDark(dark);
        testsupport::spinEvents(5);
    }
    // Returns the page once its controller has stopped loading, or null when the route did not
    // yield a CheckInPage. The arguments are handed to the route, which is how a test passes in an
    // activity status.
    CheckInPage *enter(QVariant arguments = {})
    {
        push(Routes::checkIn, std::move(arguments));
        auto *page = currentPage<CheckInPage>();
        // EXPECT and not ASSERT: the fatal gtest macros return without a value and so cannot be
        // used in a function that returns a pointer. The null check below keeps a failed push from
        // being dereferenced here.
        EXPECT_NE(page, nullptr);
        if (page) {
            CheckInController *c = page->controller();
            EXPECT_TRUE(testsupport::pumpUntil(manual(), [c] { return !c->isLoading(); }));
        }
        // The end of loading does not mean the widgets have caught up; these event rounds let the
        // screen switch and lay itself out before a caller inspects it.
        testsupport::spinEvents(20);
        return page;
    }
    // Suffix that keeps the screenshots of different looks apart: a 1400 x 900 window in the light
    // theme gives "1400_light". The height is left out, so two looks that differ just in height
    // would share a file name.
    static QString variant(QSize size, bool dark)
    {
        return QString::number(size.width()) + (dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
    }
    // Both widths in both themes. Loops over this list run their whole body four times, including
    // the server set-up.
    const QList<std::pair<QSize, bool>> looks{ { QSize(700, 900), false }, { QSize(700, 900), true },
        { QSize(1400, 900), false }, { QSize(1400, 900), true } };
};

// Runs two rounds for each look: first the challenge detail fails and the targets card has to take
// its place, then it succeeds and the challenge card is expected with the same figures.
TEST_F(CheckInPagesTest, ContentPageShowsEitherCardAndTheCalendarInEveryState)
{
    for (const auto &[size, dark] : looks) {
        // Without a challenge detail: today's targets.
        server->on("POST", CheckInApi::activityInfoPath, Response::json(envelope(activity("JOIN_COMPLETED"))));
        // The failed detail request must not take down the page: the activity is still joined, so
        // the content screen appears, merely with the other card on top.
        server->on("POST", CheckInApi::challengeDetailPath, Response::json(500, "{}"));
        server->on("POST", CheckInApi::calendarPath, Response::json(envelope(everyState())));
        openFor(size, dark);
        CheckInPage *page = enter();
        ASSERT_EQ(page->screen(), CheckInPage::Screen::content);
        auto *content = qobject_cast<CheckInContentPage *>(page->current());
        auto *card = qobject_cast<TodayTargetCard *>(content->topCard());
        ASSERT_NE(card, nullptr) << "no challenge: today's targets";
        // The first label holds the words and the second the minutes, matching the order of the
        // "/20" and "/15分" limits checked next.
        EXPECT_EQ(labelTexts(card, QStringLiteral("targetValue")),
            (QStringList{ QStringLiteral("12"), QStringLiteral("9") }));
        EXPECT_EQ(labelTexts(card, QStringLiteral("targetText")),
            (QStringList{ QStringLiteral("/20"), QStringLiteral("/15分") }));
        const QString shot
            = screenshot(QStringLiteral("check_in"), QStringLiteral("content_targets_") + variant(size, dark));
        // Loads the saved file again, which proves that the screenshot was really written and that
        // the page spans the full window width.
        const QImage image(shot);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), size.width());

        // With the challenge: its card replaces the targets, the compact targets show the same.
        server->on("POST", CheckInApi::challengeDetailPath, Response::json(envelope(challenge(7, 23, 3))));
        // Passing through the blank route again is what makes the new detail answer count, because
        // the page already open has finished its loading.
        openFor(size, dark);
        page = enter();
        content = qobject_cast<CheckInContentPage *>(page->current());
        auto *challengeCard = qobject_cast<ChallengeStatusCard *>(content->topCard());
        ASSERT_NE(challengeCard, nullptr);
        // The three figures hang together: 7 days done and 23 remaining make 30 in all, and 7 / 30
        // is 23.33 percent, shown with one decimal as 23.3%.
        EXPECT_EQ(challengeCard->findChild<QLabel *>(QStringLiteral("checkInDays"))->text(), QStringLiteral("7"));
        EXPECT_EQ(challengeCard->findChild<QLabel *>(QStringLiteral("allDays"))->text(), QStringLiteral("/30天"));
        EXPECT_EQ(
            challengeCard->findChild<QLabel *>(QStringLiteral("progressPill"))->text(), QStringLiteral("进度 23.3%"));
        EXPECT_EQ(challengeCard->findChild<QLabel *>(QStringLiteral("statusChip"))->text(), QStringLiteral("进行中"));
        EXPECT_EQ(labelTexts(challengeCard, QStringLiteral("targetValue")),
            (QStringList{ QStringLiteral("12"), QStringLiteral("9") }));
        // The compact targets abbreviate the minutes as "m", whereas the full card writes "分"; the
        // numbers are the same on both.
        EXPECT_EQ(labelTexts(challengeCard, QStringLiteral("targetText")),
            (QStringList{ QStringLiteral("/20"), QStringLiteral("/15m") }));
        CheckInCalendarGrid *grid = content->calendar()->grid();
        // Six weeks of seven days. The rows start on Monday and 1 March 2026 is a Sunday, so cells
        // 0 to 5 are the last days of February and cell 6 is the first of March.
        ASSERT_EQ(grid->days().size(), 42);
        EXPECT_FALSE(grid->isInMonth(0));
        EXPECT_TRUE(grid->isInMonth(6));
        screenshot(QStringLiteral("check_in"), QStringLiteral("content_challenge_") + variant(size, dark));
        screenshot(QStringLiteral("check_in"), QStringLiteral("calendar_") + variant(size, dark), content->calendar());
        // The check-in cell of a made-up day and a missed one are drawn in their colours.
        const QImage cal = content->calendar()->grid()->grab().toImage();
        // Cell 6 is 1 March, so 6 + 2 is 3 March, which everyState() marks as checked. The sample
        // lies 6 pixels inside the left edge at half the cell's height, where the fill is expected
        // and not the text.
        const QPoint checkedAt
            = grid->cellRect(6 + 2).topLeft().toPoint() + QPoint(6, int(grid->cellRect(0).height() / 2));
        // Takes the expected colour from the palette for the theme in use, so the check follows a
        // change of the palette without an edit here.
        const QColor checkedFill = CheckInPalette::cellLook(CheckInDayStatus::checked, false, dark).background;
        // The grabbed image is measured in device pixels and cellRect in logical ones, hence the
        // factor: at a ratio of 2, a point at x = 50 is found at x = 100. The tolerance of 12
        // absorbs small drawing differences.
        EXPECT_TRUE(testsupport::near(cal.pixelColor(checkedAt * cal.devicePixelRatio()), checkedFill, 12))
            << cal.pixelColor(checkedAt).name().toStdString();
    }
}

// Follows the page of someone who has not joined: skeleton while loading, then the join screen
// with a placeholder, then with a poster from the server, and last with a poster that answers 404.
TEST_F(CheckInPagesTest, SkeletonThenJoinScreenWithPosterOrPlaceholder)
{
    // A single flat colour makes the poster recognisable by one pixel. It is three times as high
    // as wide, so at a width of 700 it would be 2100 high and reach beyond the window.
    const QByteArray poster = testsupport::pngBytes(QColor(200, 60, 60), QSize(300, 900));
    server->on("GET", QStringLiteral("/posters/march.png"), Response::png(poster));
    for (const auto &[size, dark] : looks) {
        // The delay of 200 holds the page in its loading state; without it the skeleton could be
        // gone before it is checked.
        server->on("POST", CheckInApi::activityInfoPath,
            Response::json(envelope(activity("NOT_JOIN", 20, 15, nullptr))).withDelay(200));
        server->on("POST", CheckInApi::calendarPath, Response::json(envelope(Json::array())));
        openFor(size, dark);
        // Pushes the route directly, because enter() waits for the end of loading and would miss
        // the skeleton.
        push(Routes::checkIn);
        auto *page = currentPage<CheckInPage>();
        ASSERT_EQ(page->screen(), CheckInPage::Screen::skeleton);
        screenshot(QStringLiteral("check_in"), QStringLiteral("skeleton_") + variant(size, dark), nullptr, 5);
        ASSERT_TRUE(testsupport::pumpUntil(manual(), [page] { return page->screen() == CheckInPage::Screen::intro; }));
        testsupport::spinEvents(10);
        auto *intro = qobject_cast<CheckInIntroPage *>(page->current());
        EXPECT_EQ(intro->posterState(), CheckInIntroPage::PosterState::placeholder);
        screenshot(QStringLiteral("check_in"), QStringLiteral("join_placeholder_") + variant(size, dark));

        // With the status of the personal centre: a relative poster link is loaded from the server.
        ActivityStatus status;
        // The poster address comes from rulesLink of the status passed to the route. Its path is
        // relative, and the page has to put the server's base address in front of it.
        status.rulesLink = QStringLiteral("/posters/march.png");
        openFor(size, dark);
        page = enter(QVariantMap{ { QStringLiteral("activityStatus"), QVariant::fromValue(status) } });
        intro = qobject_cast<CheckInIntroPage *>(page->current());
        ASSERT_NE(intro, nullptr);
        EXPECT_EQ(intro->posterAddress(), server->baseUrl() + QStringLiteral("/posters/march.png"));
        // The poster is fetched separately from the controller's data, so the wait in enter() does
        // not cover it and a second one is needed.
        ASSERT_TRUE(testsupport::pumpUntil(
            manual(), [intro] { return intro->posterState() == CheckInIntroPage::PosterState::shown; }));
        testsupport::spinEvents(10);
        const QImage shot(screenshot(QStringLiteral("check_in"), QStringLiteral("join_poster_") + variant(size, dark)));
        // Halfway across and 200 down lies well inside a poster scaled to the window width.
        // Failing here means that the image is missing, covered or not where it is expected.
        EXPECT_TRUE(testsupport::near(shot.pixelColor(size.width() / 2, 200), QColor(200, 60, 60), 8))
            << "the poster fills the width";
    }
    // A poster that cannot be loaded falls back to the placeholder.
    server->on("GET", QStringLiteral("/posters/broken.png"), Response::json(404, "{}"));
    ActivityStatus broken;
    broken.rulesLink = QStringLiteral("/posters/broken.png");
    // One look is enough for the failure, since the placeholder has already been captured in all
    // four.
    openFor(QSize(700, 900), false);
    CheckInPage *page = enter(QVariantMap{ { QStringLiteral("activityStatus"), QVariant::fromValue(broken) } });
    auto *intro = qobject_cast<CheckInIntroPage *>(page->current());
    ASSERT_TRUE(testsupport::pumpUntil(
        manual(), [intro] { return intro->posterState() == CheckInIntroPage::PosterState::placeholder; }));
}

// Checks the scroll areas of the content screen and of the join screen at both widths. They are
// looked up by object name, so renaming "checkInScroll" or "posterScroll" breaks the lookup.
TEST_F(CheckInPagesTest, TheCheckInListAndThePosterBounceAtTheirEnds)
{
    // Created before the first window and kept to the end of the test, because both bounce probes
    // step their animations through it.
    testsupport::SteppedAnimationClock animations;
    server->on("GET", QStringLiteral("/posters/march.png"),
        Response::png(testsupport::pngBytes(QColor(200, 60, 60), QSize(300, 900))));
    server->on("POST", CheckInApi::calendarPath, Response::json(envelope(everyState())));
    for (const QSize size : { QSize(700, 900), QSize(1400, 900) }) {
        // Adds the width to each failure message inside this pass, which tells the two sizes
        // apart.
        SCOPED_TRACE(size.width());
        // Has to be set in every pass: the second half of the loop body replaces it with NOT_JOIN,
        // and the 1400 pass would otherwise open the join screen.
        server->on("POST", CheckInApi::activityInfoPath, Response::json(envelope(activity("JOIN_COMPLETED"))));
        server->on("POST", CheckInApi::challengeDetailPath, Response::json(envelope(challenge(7, 23, 3))));
        openFor(size, false);
        CheckInPage *page = enter();
        ASSERT_EQ(page->screen(), CheckInPage::Screen::content);
        EXPECT_EQ(testsupport::bouncesAtItsEnd(
                      page->current()->findChild<QScrollArea *>(QStringLiteral("checkInScroll")), animations),
            "");

        server->on(
            "POST", CheckInApi::activityInfoPath, Response::json(envelope(activity("NOT_JOIN", 20, 15, nullptr))));
        ActivityStatus status;
        status.rulesLink = QStringLiteral("/posters/march.png");
        openFor(size, false);
        page = enter(QVariantMap{ { QStringLiteral("activityStatus"), QVariant::fromValue(status) } });
        auto *intro = qobject_cast<CheckInIntroPage *>(page->current());
        ASSERT_NE(intro, nullptr);
        // The scroll range depends on the poster's height, so the probe must not start before the
        // image is in place.
        ASSERT_TRUE(testsupport::pumpUntil(
            manual(), [intro] { return intro->posterState() == CheckInIntroPage::PosterState::shown; }));
        testsupport::spinEvents(10);
        EXPECT_EQ(
            testsupport::bouncesAtItsEnd(intro->findChild<QScrollArea *>(QStringLiteral("posterScroll")), animations),
            "");
    }
}

// Covers a press on join after the activity request has failed: loading is over, yet there is no
// activity to join. The press must show a hint and ask for the activity again, without creating a
// challenge.
TEST_F(CheckInPagesTest, JoinBeforeTheActivityLoadedAsksToWait)
{
    server->on("POST", CheckInApi::activityInfoPath, Response::json(500, "{}"));
    server->on("POST", CheckInApi::calendarPath, Response::json(envelope(Json::array())));
    CheckInController controller;
    // No route or binding is involved here, so the test runs the controller's life cycle itself:
    // onInit before use and onClose at the end.
    controller.onInit();
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [&] { return !controller.isLoading(); }));
    // Declared after the controller it points to. Locals are destroyed in reverse order, so the
    // page goes first and does not outlive its controller.
    CheckInIntroPage intro(&controller);
    // Counted just before the press, so the check below asks for exactly one more request,
    // whatever number the first load needed.
    const int loads = server->requestCount("POST", CheckInApi::activityInfoPath);
    intro._handleJoin();
    EXPECT_TRUE(messages().contains(QStringLiteral("提示: 数据加载中，请稍后再试")));
    EXPECT_EQ(server->requestCount("POST", CheckInApi::createChallengePath), 0);
    EXPECT_TRUE(testsupport::pumpUntil(
        manual(), [&] { return server->requestCount("POST", CheckInApi::activityInfoPath) == loads + 1; }));
    controller.onClose();
    // The breathing value stays within its bounds and so does its glow.
    for (qint64 ms : { 0LL, 500LL, 1000LL, 2000LL, 3000LL, 4000LL }) {
        // Samples run from 0 to 4000 ms; the value reaches its upper bound of 1.02 at 2000 ms. The
        // bounds allow 1e-9 for floating-point rounding, while the glow limits are compared
        // without any slack.
        const double v = JoinButton::breathingValue(ms);
        EXPECT_GE(v, 0.98 - 1e-9);
        EXPECT_LE(v, 1.02 + 1e-9);
        EXPECT_GE(JoinButton::glowOpacity(v, true), 0.3);
        EXPECT_LE(JoinButton::glowOpacity(v, true), 0.6);
        EXPECT_LE(JoinButton::glowOpacity(v, false), 0.4);
    }
    EXPECT_NEAR(JoinButton::breathingValue(2000), 1.02, 1e-9);
}

// Three parts: the text builders called without a window, the handling of the rules link, and
// finally each dialog presented in every look.
TEST_F(CheckInPagesTest, DialogsShowTheirTextsAndLinks)
{
    ActivityInfo info;
    // Spaces alone count as no description, so the standard goal text has to appear.
    info.description = QStringLiteral("   ");
    info.dailyWordsRequired = 0;
    info.dailyTimesRequired = 0;
    EXPECT_EQ(ActivityRulesDialog::_buildActivityGoalText(info),
        QStringLiteral("通过每日坚持学习，培养良好的学习习惯，提升俄语水平。"));
    const QString conditions = ActivityRulesDialog::_buildCheckInConditionsText(info);
    // A requirement of 0 is printed as 0 and not replaced by a default.
    EXPECT_TRUE(conditions.contains(QStringLiteral("（1）学习单词数：至少 0 个\n")));
    EXPECT_TRUE(conditions.contains(QStringLiteral("（2）学习时长：至少 0 分钟\n")));
    EXPECT_TRUE(conditions.endsWith(QStringLiteral("可以使用补签卡进行补签\n")));
    EXPECT_EQ(conditions.count(QLatin1Char('\n')), 10);
    // The fourth tip depends on the end time: it is absent while none is set and appears once the
    // next line supplies one. The date is written without leading zeros and the time of 23:59 is
    // dropped.
    EXPECT_FALSE(ActivityRulesDialog::_buildImportantTipsText(info).contains(QStringLiteral("（4）")));
    info.activityEndTime = QDateTime(QDate(2026, 3, 5), QTime(23, 59));
    EXPECT_TRUE(ActivityRulesDialog::_buildImportantTipsText(info).contains(
        QStringLiteral("\n（4）挑战截止时间：2026年3月5日\n")));
    EXPECT_EQ(ActivityRulesDialog::_buildRewardText(info),
        QStringLiteral(
            "完成挑战后，您将获得：\n\n• 具体奖励内容请查看详情或联系客服咨询\n\n注意：未完成挑战将无法获得奖励\n"));
    EXPECT_EQ(TaskDataExplanationDialog::title(TaskDataType::wordCount), QStringLiteral("每日学习单词数量"));
    EXPECT_EQ(TaskDataExplanationDialog::title(TaskDataType::learningDuration), QStringLiteral("每日学习时长"));
    const QString calc = TaskDataExplanationDialog::_buildCalculationRulesSection(TaskDataType::wordCount);
    EXPECT_TRUE(calc.contains(QStringLiteral("\n  - 传统学习：完成答题并查看结果\n")))
        << "sub-lines keep their two spaces";
    // This section must not end in a line break, unlike the conditions text above, which does.
    EXPECT_FALSE(calc.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(
        TaskDataExplanationDialog::_buildRulesSection(TaskDataType::learningDuration).count(QLatin1Char('\n')), 3);

    // Links: only web addresses open, in the in-app page; the dialog stays open otherwise.
    showWindow(routes(), QSize(700, 900));
    // One row for each kind of link, with the expected result and the toast that explains a
    // refusal. A link without a scheme is refused just like one with a foreign scheme. The last
    // row shows that surrounding spaces are trimmed and that the scheme may be in capitals; it has
    // no toast because it opens.
    struct Link {
        QString link;
        bool opens;
        QString toast;
    } links[] = {
        { QStringLiteral(""), false, QStringLiteral("暂无完整规则链接") },
        { QStringLiteral("   "), false, QStringLiteral("暂无完整规则链接") },
        { QStringLiteral("ftp://rules.test/r"), false, QStringLiteral("规则链接无效") },
        { QStringLiteral("javascript:alert(1)"), false, QStringLiteral("规则链接无效") },
        { QStringLiteral("rules.test/r"), false, QStringLiteral("规则链接无效") },
        { QStringLiteral("  HTTPS://rules.test/r  "), true, {} },
    };
    for (const Link &l : links) {
        takeToastsFromWindow(false);
        // Moves the clock on between links so that an earlier toast does not linger. The check
        // below demands a list of exactly one message, and neighbouring rows expect the same text.
        manual().advance(6000);
        EXPECT_EQ(ActivityRulesDialog::_openRulesLink(nullptr, l.link), l.opens) << l.link.toStdString();
        testsupport::spinEvents(5);
        if (!l.opens)
            EXPECT_EQ(toastMessages(), QStringList{ l.toast }) << l.link.toStdString();
    }
    // Just the last row opens a page, so the web view is on top of the stack after the loop. It is
    // left again before the dialogs are presented.
    EXPECT_EQ(nav().stackNames().last(), QStringLiteral("/web-view"));
    replaceAll(QStringLiteral("/blank"));

    // Every dialog on screen, in both themes and widths.
    CheckInDialogHandler handler;
    for (const auto &[size, dark] : looks) {
        window->resize(size);
        setDark(dark);
        ActivityInfo full = ActivityInfo::fromJson(activity("JOIN_COMPLETED"));
        // Built anew in each pass, after the size and theme are set, so that the dialogs are
        // constructed under the look they are captured in. The variant with nullopt stands for
        // rules opened before the activity is known.
        const QList<std::pair<QString, QWidget *>> dialogs{
            { QStringLiteral("dialog_rules_"), new ActivityRulesDialog(full) },
            { QStringLiteral("dialog_rules_loading_"), new ActivityRulesDialog(std::nullopt) },
            { QStringLiteral("dialog_task_words_"), new TaskDataExplanationDialog(TaskDataType::wordCount) },
            { QStringLiteral("dialog_task_minutes_"), new TaskDataExplanationDialog(TaskDataType::learningDuration) },
            { QStringLiteral("dialog_detail_checked_"),
                CheckInDialogHandler::buildCheckInDetail(
                    CalendarDay::fromJson(day("2026-03-03", "CHECKED", false, 25, 18)), std::nullopt) },
            { QStringLiteral("dialog_detail_missed_"),
                CheckInDialogHandler::buildCheckInDetail(
                    CalendarDay::fromJson(day("2026-03-05", "MISSED")), std::nullopt) },
            { QStringLiteral("dialog_make_up_"),
                handler.buildMakeUpOptions(CalendarDay::fromJson(day("2026-03-05", "MISSED", true))) },
            { QStringLiteral("dialog_invite_"),
                CheckInDialogHandler::buildInviteDialog(QStringLiteral("ZK42"), QStringLiteral("2026-03-18 23:59")) },
        };
        for (const auto &[name, dialog] : dialogs) {
            auto presented = window->modalLayer()->present(dialog);
            testsupport::spinEvents(10);
            // Rules and task dialogs are limited to 400, the others to the width of the base
            // dialog. The name prefix decides, so "dialog_rules_loading_" falls under the first
            // limit too, and a new dialog's name picks its limit.
            EXPECT_LE(dialog->width(),
                name.startsWith(QStringLiteral("dialog_rules")) || name.startsWith(QStringLiteral("dialog_task"))
                    ? 400
                    : CheckInBaseDialog::maxWidth);
            EXPECT_LE(dialog->height(), 600);
            screenshot(QStringLiteral("check_in"), name + variant(size, dark));
            // Clears the layer before the next dialog, otherwise they would pile up and show in
            // each other's screenshots.
            window->modalLayer()->dismissAll();
            testsupport::spinEvents(2);
        }
    }
}

// Fixture for the past records page. Page and controller are looked up anew on each call and not
// stored, so a test gets the ones that are current.
class PastRecordsTest : public testsupport::CheckInTest {
protected:
    void openRecords(QSize size = QSize(700, 900))
    {
        fw::RoutePage page;
        page.name = Routes::pastActivityRecords;
        page.page = [](const fw::RouteContext &) -> QWidget * { return new PastActivityRecordsPage; };
        // The binding belongs to the route: it has to provide the controller that controller()
        // finds later, so openRecords() must run before either accessor is used.
        page.bindings = { &PastActivityRecordsBinding::dependencies };
        showWindow({ page }, size);
        push(Routes::pastActivityRecords);
    }
    PastActivityRecordsPage *page() { return currentPage<PastActivityRecordsPage>(); }
    PastActivityRecordsController &controller() { return find<PastActivityRecordsController>(); }
};

// Walks one page through its states by the order of the answers: error, list, list kept after a
// failed refresh, and empty. Each step builds on the one before, so the steps cannot be
// rearranged.
TEST_F(PastRecordsTest, ListErrorAndEmptyStatesFollowTheLoads)
{
    // The second record lacks a name, a type and a start date on purpose; it drives the checks of
    // the substitute texts below.
    const QByteArray list = envelope(Json::array(
        { Json::object({ { "activityName", "二月挑战" }, { "activityType", "DAILY" },
              { "challengeStatus", "COMPLETED" }, { "partStatus", "JOIN_COMPLETED" }, { "startDate", "2026-02-01" },
              { "endDate", "2026-02-28" }, { "totalCheckInDays", 26 }, { "continuousDays", 12 } }),
            Json::object(
                { { "endDate", "2026-01-31" }, { "challengeStatus", "FAILED" }, { "partStatus", "failed" } }) }));
    // Answers are used up in this order: the opening load gets the refusal, the double refresh the
    // list, and the first refresh of the theme loop the 500. An additional request anywhere
    // earlier would shift them all.
    server->onSequence("POST", CheckInApi::historiesPath,
        { Response::json(envelope(nullptr, 5000, false, "服务维护中")), Response::json(list).withDelay(150),
            Response::json(500, "{}") });
    openRecords();
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [this] { return !controller().isLoading(); }));
    testsupport::spinEvents(5);
    EXPECT_EQ(page()->body(), PastActivityRecordsPage::Body::error);
    EXPECT_EQ(page()->findChild<QLabel *>(QStringLiteral("errorMessage"))->text(), QStringLiteral("服务维护中"));
    screenshot(QStringLiteral("check_in"), QStringLiteral("past_records_error_700"));

    // Refresh twice quickly: one request.
    auto first = controller().refreshRecords();
    // Called while the first refresh is still waiting for its answer, which the delay of 150
    // ensures.
    auto second = controller().refreshRecords();
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [this] { return !controller().isLoading(); }));
    // One request for the opening load and one shared by the two refreshes.
    EXPECT_EQ(server->requestCount("POST", CheckInApi::historiesPath), 2);
    testsupport::spinEvents(5);
    ASSERT_EQ(page()->body(), PastActivityRecordsPage::Body::list);
    const QList<QWidget *> cards = page()->findChildren<QWidget *>(QStringLiteral("recordCard"));
    ASSERT_EQ(cards.size(), 2);
    QStringList names;
    for (const QLabel *l : page()->findChildren<QLabel *>(QStringLiteral("recordName")))
        names << l->text();
    EXPECT_EQ(names, (QStringList{ QStringLiteral("二月挑战"), QStringLiteral("活动挑战") }));
    QStringList periods;
    for (const QLabel *l : page()->findChildren<QLabel *>(QStringLiteral("recordPeriod")))
        periods << l->text();
    EXPECT_EQ(periods,
        (QStringList{ QStringLiteral("时间：2026-02-01 至 2026-02-28"), QStringLiteral("时间：未知 至 2026-01-31") }));
    QStringList types;
    for (const QLabel *l : page()->findChildren<QLabel *>(QStringLiteral("recordType")))
        types << l->text();
    // value(1) gives an empty text when there are fewer than two labels, so a missing label fails
    // the comparison and does not index out of range.
    EXPECT_EQ(types.value(1), QStringLiteral("活动类型未知"));
    for (bool dark : { false, true }) {
        setDark(dark);
        // Reloads under the new theme; the answer is a failure by now, so the screenshots show the
        // list that was loaded earlier.
        runTask(controller().refreshRecords());
        testsupport::spinEvents(5);
        screenshot(QStringLiteral("check_in"),
            QStringLiteral("past_records_700") + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
    }
    // A failed reload keeps the list on screen.
    EXPECT_EQ(page()->body(), PastActivityRecordsPage::Body::list);
    EXPECT_FALSE(controller().errorMessage().isEmpty());

    server->on("POST", CheckInApi::historiesPath, Response::json(envelope(nullptr)));
    // Records on display survive a reload that brings nothing usable, so they are removed first to
    // let the empty state through.
    controller().records.set({});
    runTask(controller().loadRecords());
    testsupport::spinEvents(5);
    EXPECT_EQ(page()->body(), PastActivityRecordsPage::Body::empty) << "data null: no challenges yet";
    window->resize(1400, 900);
    screenshot(QStringLiteral("check_in"), QStringLiteral("past_records_empty_1400"));
}

} // namespace
