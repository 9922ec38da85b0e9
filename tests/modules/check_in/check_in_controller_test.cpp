/*
 * Drives the check-in controller and its pages against the fake server: joining, the daily button,
 * month browsing, make-up invitations and the day details. Most of the tests here register
 * answers, open the page through the fixture, act on the controller or a widget, and then pump the
 * manual clock until a flag changes. The page follows its controller one event loop turn later, so
 * widget checks come after a short spin of events. Messages are read from the fixture's recorded
 * list, not from the screen.
 */
#include "modules/check_in/check_in_fixture.h"

#include "modules/check_in/check_in_content_page.h"
#include "modules/check_in/check_in_dialog_handler.h"
#include "modules/check_in/check_in_palette.h"
#include "modules/check_in/widgets/check_in_calendar_widget.h"
#include "modules/check_in/widgets/check_in_dialog_parts.h"
#include "support/http_answers.h"
#include "utils/share_utils.h"
#include "widgets/effects/full_screen_confetti_widget.h"
#include "widgets/plain_ui.h"
#include "widgets/progress_spinner.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace {

using testsupport::activity;
using testsupport::challenge;
using testsupport::day;
using testsupport::envelope;
using testsupport::Response;

/// Shares recorded instead of the desktop's clipboard fall-back; `fail` makes them throw.
class RecordingShare : public ShareBackend {
public:
    // Throws before anything is recorded, so a failed share leaves both lists as they were.
    QString shareText(const QString &text, const QString &subject) override
    {
        if (fail)
            throw std::runtime_error("no share sheet");
        texts << text;
        subjects << subject;
        return QStringLiteral("ok");
    }
    QString shareFiles(const QStringList &, const QString &, const QString &) override { return {}; }
    bool fail = false;
    QStringList texts;
    QStringList subjects;
};

/// Counts the paints of a widget and of everything inside it.
class PaintCounter : public QObject {
public:
    // The filter goes on the widgets that exist now; a child created after this constructor is not
    // counted.
    explicit PaintCounter(QWidget *root)
    {
        root->installEventFilter(this);
        for (QWidget *child : root->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the widget still paints itself while being
        // counted.
        return false;
    }
    int paints = 0;
};

class CheckInControllerTest : public testsupport::CheckInTest {
protected:
    /// Today's cell of the March records, with today's words and minutes.
    static Json march(int words, int minutes, const char *todayStatus = "AVAILABLE")
    {
        // The 12th is missed but can be made up, which makes opening the page show the make-up
        // reminder. Tests that count messages therefore clear the list first.
        return Json::array({ day("2026-03-10", "CHECKED", false, 25, 18), day("2026-03-12", "MISSED", true),
            day("2026-03-15", todayStatus, false, words, minutes) });
    }
    // The backend is owned by ShareUtils after the move. The returned pointer is for reading the
    // records and setting `fail`, and must not be used once teardown has replaced the backend.
    RecordingShare *useRecordingShare()
    {
        auto backend = std::make_unique<RecordingShare>();
        RecordingShare *raw = backend.get();
        ShareUtils::setBackend(std::move(backend));
        atTearDown([] { ShareUtils::setBackend(nullptr); });
        return raw;
    }
};

TEST_F(CheckInControllerTest, RouteArgumentsOnlyGiveAStatusWhenTheyHoldOne)
{
    ActivityStatus status;
    status.rulesLink = QStringLiteral("/posters/march.png");
    QVariantMap withStatus{ { QStringLiteral("activityStatus"), QVariant::fromValue(status) } };
    // Each row but the last breaks one condition: there must be a map, it must have the key
    // `activityStatus`, and the value under that key must be a status and not merely something
    // present.
    const QList<std::pair<const char *, QVariant>> cases{
        { "none", QVariant() },
        { "not a map", QVariant(QStringLiteral("activityStatus")) },
        { "another key", QVariant(QVariantMap{ { QStringLiteral("status"), QVariant::fromValue(status) } }) },
        { "a text under the key", QVariant(QVariantMap{ { QStringLiteral("activityStatus"), QStringLiteral("x") } }) },
        { "the status", QVariant(withStatus) },
    };
    for (const auto &[what, arguments] : cases) {
        CheckInController c(arguments);
        c.onInit();
        // The name is turned into a std::string because comparing two `const char *` would compare
        // addresses, not text.
        EXPECT_EQ(c.activityStatus().has_value(), std::string(what) == "the status") << what;
        // Lets the load begun by onInit end before the controller is closed and goes out of scope.
        testsupport::pumpUntil(manual(), [&] { return !c.isLoading(); });
        c.onClose();
    }
}

TEST_F(CheckInControllerTest, TodaysTargetsDecideTheTask)
{
    // Without activity info the targets fall back to 20 words and 15 minutes. Both must be
    // reached, and reaching them exactly is enough: 19 words with 20 minutes fails, 20 with 15
    // passes. A target of 0 counts as met, and 35 words do not make up for 14 minutes.
    struct Case {
        const char *what;
        std::optional<Json> info;
        int words;
        int minutes;
        bool completed;
    } cases[] = {
        { "no activity: 20 words and 15 minutes", std::nullopt, 19, 20, false },
        { "no activity, both met", std::nullopt, 20, 15, true },
        { "no minute target", activity("JOIN_COMPLETED", 20, 0), 20, 0, true },
        { "both targets 0", activity("JOIN_COMPLETED", 0, 0), 0, 0, true },
        { "minutes short", activity("JOIN_COMPLETED", 20, 15), 35, 14, false },
    };
    for (const Case &c : cases) {
        // Drops the answers of the previous case, so each controller sees just the routes
        // registered below.
        server->clearRoutes();
        if (c.info)
            server->on("POST", CheckInApi::activityInfoPath, Response::json(envelope(*c.info)));
        else
            server->on("POST", CheckInApi::activityInfoPath, Response::json(500, "{}"));
        server->on("POST", CheckInApi::challengeDetailPath, Response::json(500, "{}"));
        server->on("POST", CheckInApi::calendarPath, Response::json(envelope(march(c.words, c.minutes))));
        CheckInController controller;
        controller.onInit();
        // Both loads of the entry: the activity and this month's grid.
        ASSERT_TRUE(testsupport::pumpUntil(manual(), [&] {
            return !controller.isLoading() && !controller.todayMonthDays().isEmpty();
        })) << c.what;
        EXPECT_EQ(controller.todayLearnedWords(), c.words) << c.what;
        EXPECT_EQ(controller.todayLearningMinutes(), c.minutes) << c.what;
        EXPECT_EQ(controller.isTodayTaskCompleted(), c.completed) << c.what;
        EXPECT_FALSE(controller.isTodayCheckedIn()) << c.what;
        controller.onClose();
    }
    // No record and no cell for today: nothing learned, not checked in.
    server->on("POST", CheckInApi::calendarPath, Response::json(envelope(Json::array())));
    // The activity answer of the last case still stands. The month is waited for as before,
    // because an empty record list still yields a grid built locally.
    CheckInController empty;
    empty.onInit();
    ASSERT_TRUE(
        testsupport::pumpUntil(manual(), [&] { return !empty.isLoading() && !empty.todayMonthDays().isEmpty(); }));
    EXPECT_EQ(empty.todayLearnedWords(), 0);
    EXPECT_EQ(empty.todayLearningMinutes(), 0);
    EXPECT_FALSE(empty.isTodayCheckedIn());
    empty.onClose();
}

TEST_F(CheckInControllerTest, JoinScreenJoinsOnceAndThenShowsTheContentPage)
{
    // The two answers are used in turn: the first load finds someone who has not joined, and the
    // load after joining finds a participant. That change moves the page from intro to content.
    server->onSequence("POST", CheckInApi::activityInfoPath,
        { Response::json(envelope(activity("NOT_JOIN", 20, 15, nullptr))),
            Response::json(envelope(activity("JOIN_COMPLETED"))) });
    server->on("POST", CheckInApi::challengeDetailPath, Response::json(envelope(challenge())));
    server->on("POST", CheckInApi::calendarPath, Response::json(envelope(march(0, 0))));
    // The delay keeps the join in flight long enough for the second tap to fall inside it.
    server->on("POST", CheckInApi::createChallengePath,
        Response::json(envelope(Json::object({ { "challengeId", "c1" } }))).withDelay(200));
    showWindow(routes(), QSize(420, 760));
    push(Routes::checkIn);
    auto *page = currentPage<CheckInPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->screen(), CheckInPage::Screen::skeleton) << "while the first load runs";
    CheckInController *c = page->controller();
    // The page follows its controller on the next turn of the event loop.
    ASSERT_TRUE(testsupport::pumpUntil(
        manual(), [c, page] { return !c->isLoading() && page->screen() != CheckInPage::Screen::skeleton; }));
    ASSERT_EQ(page->screen(), CheckInPage::Screen::intro);
    auto *intro = qobject_cast<CheckInIntroPage *>(page->current());
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->posterState(), CheckInIntroPage::PosterState::placeholder) << "no status argument, no poster";

    // Two calls with no event loop turn between them: the joining flag has to be set within the
    // first call, or the second would send another request.
    intro->_handleJoin();
    intro->_handleJoin();
    EXPECT_TRUE(c->isJoining());
    // Waits for the join and for the reload that follows it, since the content screen depends on
    // the new activity status.
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [c] { return !c->isJoining() && !c->isLoading(); }));
    EXPECT_EQ(server->requestCount("POST", CheckInApi::createChallengePath), 1) << "a tap while joining is ignored";
    EXPECT_TRUE(messages().contains(QStringLiteral("成功: 参与挑战成功！")));
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [page] { return page->screen() == CheckInPage::Screen::content; }));
    ASSERT_TRUE(c->challengeDetail());
}

TEST_F(CheckInControllerTest, TheButtonMovesFromLockedToReadyToInFlightToDone)
{
    // 12 words and 5 minutes are below the targets of 20 and 15, so the page opens with a locked
    // button.
    participantAnswers(march(12, 5));
    CheckInController *c = openCheckIn();
    ASSERT_NE(c, nullptr);
    auto *page = currentPage<CheckInPage>();
    auto *content = qobject_cast<CheckInContentPage *>(page->current());
    ASSERT_NE(content, nullptr);
    CheckInButton *button = content->checkInButton();
    EXPECT_EQ(button->state(), CheckInButton::State::locked);
    EXPECT_EQ(button->label(), QStringLiteral("今日任务未完成，不可打卡"));
    // A locked button still takes clicks: it answers with a hint and sends no request, whereas the
    // later in-flight and done states disable it.
    button->click();
    const auto *hint = shownSaying(QStringLiteral("请先完成今日学习任务（单词和时长）后再打卡"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->look.durationMs, 2000);
    EXPECT_EQ(server->requestCount("POST", CheckInApi::checkInPath), 0);

    // Learning reaches the targets: the next load of March makes the button ready.
    server->on("POST", CheckInApi::calendarPath, Response::json(envelope(march(22, 16))));
    runTask(c->cargarCalendar(2026, 3));
    // Gives the page a turn to pass the new figures, 22 words and 16 minutes, on to the button.
    testsupport::spinEvents(5);
    EXPECT_EQ(button->state(), CheckInButton::State::ready);

    // Held back for 1500 ms so that the in-flight state can be observed before the answer arrives.
    server->on("POST", CheckInApi::checkInPath,
        Response::json(R"({"success":true,"code":2000,"message":"ok"})").withDelay(1500));
    // This delay opens a gap between the successful check-in and the reloaded month, in which
    // today's cell must already be checked from local state.
    server->on("POST", CheckInApi::calendarPath, Response::json(envelope(march(22, 16, "CHECKED"))).withDelay(300));
    button->click();
    testsupport::spinEvents(5);
    EXPECT_EQ(button->state(), CheckInButton::State::checkingIn);
    EXPECT_FALSE(button->isEnabled());
    // While the request is out the spinner keeps turning: it is painted again and again with
    // nothing else changing, and each frame follows the clock.
    {
        // Scoped so that the counter, and with it the event filter, is gone before the button
        // changes state.
        PaintCounter counter(button);
        EXPECT_TRUE(testsupport::waitUntil([&] { return counter.paints >= 4; }, 1000)) << counter.paints;
        ASSERT_TRUE(button->spinner()->isVisible());
        // The clock is moved by hand between the two pictures, so a difference shows that the
        // spinner's angle comes from the clock and not from the number of paints.
        const QImage before = button->grab().toImage();
        manual().advance(350);
        const QImage after = button->grab().toImage();
        EXPECT_NE(before, after);
    }
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [c] { return c->showConfetti(); }));
    // Today is checked at once, before March comes back from the server.
    EXPECT_TRUE(c->isTodayCheckedIn());
    const auto today = std::find_if(c->calendarDays().begin(), c->calendarDays().end(),
        [](const CalendarDay &d) { return d.date == QStringLiteral("2026-03-15"); });
    ASSERT_NE(today, c->calendarDays().end());
    EXPECT_EQ(today->status, CheckInDayStatus::checked);
    // The local change marks the cell and leaves its figures alone: 22 is still the value from the
    // load before the check-in.
    EXPECT_EQ(today->learnedWords, 22);
    testsupport::spinEvents(5);
    EXPECT_NE(content->confetti(), nullptr) << "confetti covers the page";
    EXPECT_TRUE(messages().contains(QStringLiteral("成功: 打卡成功！")));
    // The confetti flag can rise while the check-in still counts as in flight, so the end of that
    // state is waited for on its own.
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [c] { return !c->isCheckingIn(); }));
    testsupport::spinEvents(5);
    EXPECT_EQ(button->state(), CheckInButton::State::checkedIn);
    EXPECT_EQ(button->label(), QStringLiteral("今日已打卡"));
    EXPECT_FALSE(button->isEnabled());
    // The confetti flag drops 3500 ms after the success.
    manual().advance(CheckInController::confettiMs);
    testsupport::spinEvents(5);
    EXPECT_FALSE(c->showConfetti());
    EXPECT_EQ(content->confetti(), nullptr);
}

TEST_F(CheckInControllerTest, CheckInCodesGiveTheirMessagesAndChangeNoCell)
{
    participantAnswers(march(22, 16));
    CheckInController *c = openCheckIn();
    ASSERT_NE(c, nullptr);
    // A copy of the days to compare with after each refusal; a rejected check-in must not mark
    // today.
    const QList<CalendarDay> before = c->calendarDays();
    // Codes 6101 and 6102 are shown as hints and 5000 as a failure, each with its own title and
    // fill colour. The first body has no message, so the fixed text is used in its place.
    struct Case {
        const char *body;
        QString expected;
        QColor colour;
    } cases[] = {
        { R"({"success":false,"code":6102})", QStringLiteral("提示: 打卡失败"), CheckInPalette::hintFill() },
        { R"({"success":false,"code":6101,"message":"今日已打卡"})", QStringLiteral("提示: 今日已打卡"),
            CheckInPalette::hintFill() },
        { R"({"success":false,"code":5000,"message":"服务器繁忙"})", QStringLiteral("失败: 服务器繁忙"),
            CheckInPalette::failureFill() },
    };
    for (const Case &k : cases) {
        // Removes the reminder shown on opening and the message of the previous case, so that the
        // comparison below also proves that exactly one message appears.
        shown.clear();
        server->on("POST", CheckInApi::checkInPath, Response::json(QByteArray(k.body)));
        runTask(c->realizeCheckIn());
        ASSERT_EQ(messages(), QStringList{ k.expected }) << k.body;
        EXPECT_EQ(shown.first().look.colour, k.colour) << k.body;
        EXPECT_EQ(c->calendarDays(), before) << k.body;
        EXPECT_FALSE(c->isCheckingIn());
        EXPECT_FALSE(c->showConfetti());
    }
}

TEST_F(CheckInControllerTest, CallsThatNeverAnswerEndInTheirFailureMessage)
{
    // HttpUtils is shared by the whole process, so the short timeout has to be put back at
    // teardown or later tests would run with it.
    HttpUtils::instance().setTimeoutMs(300);
    atTearDown([] { HttpUtils::instance().setTimeoutMs(HttpUtils::defaultTimeoutMs); });
    participantAnswers(march(22, 16));
    CheckInController *c = openCheckIn();
    ASSERT_NE(c, nullptr);
    server->on("POST", CheckInApi::checkInPath, Response::neverAnswer());
    shown.clear();
    // The task is kept and not run to its end here, so the in-flight flag can be checked right
    // after the call, before the timeout strikes.
    auto checkIn = c->realizeCheckIn();
    EXPECT_TRUE(c->isCheckingIn());
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [c] { return !c->isCheckingIn(); }));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first(), QStringLiteral("错误: 打卡失败: 请求超时，请检查网络速度"));

    server->on("POST", CheckInApi::createChallengePath, Response::neverAnswer());
    shown.clear();
    auto join = c->joinChallenge();
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [c] { return !c->isJoining(); }));
    // A failed join must clear the loading flag as well as the joining flag, or the page could
    // stay on its loading state.
    EXPECT_FALSE(c->isLoading());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first(), QStringLiteral("错误: 参与挑战失败: 请求超时，请检查网络速度"));

    // A dropped connection is a different failure from a timeout: it ends without waiting for the
    // limit and has its own text after the same prefix.
    server->on("POST", CheckInApi::checkInPath, Response::closeWithoutAnswer());
    shown.clear();
    runTask(c->realizeCheckIn());
    EXPECT_FALSE(c->isCheckingIn()) << "a dropped connection leaves nothing in flight";
    EXPECT_EQ(messages().value(0), QStringLiteral("错误: 打卡失败: 网络连接异常，请稍后重试"));
}

// An answer the app cannot read is the server's fault, not the network's: the message says so.
TEST_F(CheckInControllerTest, AnAnswerTheAppCannotReadIsNotCalledANetworkFault)
{
    participantAnswers(march(22, 16));
    CheckInController *c = openCheckIn();
    ASSERT_NE(c, nullptr);
    // The body is valid JSON with wrong types: a text for `success`, a text for `code` and an
    // array for `data`. It is the reading of the fields that fails, not the parsing.
    server->on("POST", CheckInApi::checkInPath, Response::json(R"({"success":"yes","code":"x","data":[1]})"));
    shown.clear();
    runTask(c->realizeCheckIn());
    EXPECT_FALSE(c->isCheckingIn());
    EXPECT_EQ(messages(), QStringList{ QStringLiteral("错误: 打卡失败: 服务器返回的数据有误，请稍后重试") });
}

TEST_F(CheckInControllerTest, MonthsMoveAcrossYearsAndLateGridsNeverReplaceTheShownMonth)
{
    participantAnswers(march(22, 16));
    CheckInController *c = openCheckIn();
    ASSERT_NE(c, nullptr);
    auto *content = qobject_cast<CheckInContentPage *>(currentPage<CheckInPage>()->current());
    ASSERT_NE(content, nullptr);
    CheckInCalendarWidget *calendar = content->calendar();
    EXPECT_EQ(calendar->title(), QStringLiteral("2026年3月"));
    EXPECT_TRUE(c->isTodayTaskCompleted());

    // January's answer is slow, February's quick: moving on past January must not show it.
    server->onHandler("POST", CheckInApi::calendarPath, [](const testsupport::Request &r) {
        // The answer depends on the month asked for, so requests that overlap can finish in a
        // different order from the one they were sent in.
        const QString month = r.queryValue(QStringLiteral("month"));
        if (month == QLatin1String("2"))
            return Response::json(envelope(Json::array({ day("2026-02-03", "CHECKED") })));
        if (month == QLatin1String("1"))
            return Response::json(envelope(Json::array({ day("2026-01-05", "CHECKED") }))).withDelay(300);
        if (month == QLatin1String("3"))
            return Response::json(envelope(march(22, 16)));
        return Response::json(envelope(Json::array({ day("2025-12-24", "MISSED") })));
    });
    // The title changes at once, while the cells follow when the answer arrives; that is why the
    // title is checked first and the grid is waited for.
    c->previousMonth();
    testsupport::spinEvents(1);
    EXPECT_EQ(calendar->title(), QStringLiteral("2026年2月"));
    // March has 42 cells and February 35, so the size tells them apart. It is tested first, which
    // also keeps index 6 from being read in an empty list.
    ASSERT_TRUE(testsupport::pumpUntil(manual(),
        [c] { return c->calendarDays().size() == 35 && c->calendarDays()[6].date == QStringLiteral("2026-02-01"); }));
    // Goes to January and straight back, leaving January's delayed request running while February
    // is the shown month.
    c->previousMonth();
    c->nextMonth();
    testsupport::spinEvents(1);
    EXPECT_EQ(calendar->title(), QStringLiteral("2026年2月"));
    // Waits until January's answer has really come in. Without this the next check would pass
    // merely because nothing had arrived yet.
    testsupport::HttpAnswers answers;
    ASSERT_TRUE(answers.waitFor(QStringLiteral("month=1"), 1));
    testsupport::spinEvents(10);
    EXPECT_EQ(c->calendarDays()[6].date, QStringLiteral("2026-02-01")) << "January's late grid is not shown";
    EXPECT_TRUE(c->isTodayTaskCompleted()) << "browsing never touches today's figures";
    // The button depends on today's figures in March, so it stays ready while another month is on
    // display.
    EXPECT_EQ(content->checkInButton()->state(), CheckInButton::State::ready);

    // February to January to December: the second step has to lower the year as well as the month.
    c->previousMonth();
    c->previousMonth();
    testsupport::spinEvents(1);
    EXPECT_EQ(calendar->title(), QStringLiteral("2025年12月"));
    // `value(0)` gives a default cell for an empty list, so the condition can be polled at any
    // moment of the load. December 2025 begins on a Monday, so its first cell is the 1st.
    ASSERT_TRUE(testsupport::pumpUntil(
        manual(), [c] { return c->calendarDays().value(0).date == QStringLiteral("2025-12-01"); }));
    QStringList queries;
    // All calendar requests are searched, not just the last one, because January's was sent along
    // the way too.
    for (const testsupport::Request &r : server->requests("POST", CheckInApi::calendarPath))
        queries << r.rawQuery;
    EXPECT_TRUE(queries.contains(QStringLiteral("year=2025&month=12")));
    // A refresh reloads the current month without changing the shown one.
    runTask(c->cargarCalendar(2026, 3));
    testsupport::spinEvents(1);
    EXPECT_EQ(calendar->title(), QStringLiteral("2025年12月"));
    EXPECT_EQ(c->calendarDays().value(0).date, QStringLiteral("2025-12-01"));
    EXPECT_TRUE(c->isTodayTaskCompleted());
    c->nextMonth();
    testsupport::spinEvents(1);
    // Cell 6 still holds 7 December here. In January's own grid the same index would be 4 January,
    // which is inside the month, so this check tells old cells from new ones.
    EXPECT_EQ(calendar->title(), QStringLiteral("2026年1月"));
    // Until January arrives, December's cells are drawn as outside the month.
    EXPECT_FALSE(calendar->grid()->isInMonth(6));
}

TEST_F(CheckInControllerTest, MakeUpInvitesAFriendThenCopiesAndShares)
{
    participantAnswers(march(22, 16));
    server->on("POST", CheckInApi::inviteMakeUpPath,
        Response::json(envelope(Json::object({ { "inviteUrl", "https://invite.test/x" }, { "inviteCode", "ZK42" },
            { "expireTime", "2026-03-18 23:59" } }))));
    RecordingShare *share = useRecordingShare();
    CheckInController *c = openCheckIn();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(messages().contains(
        QStringLiteral("补签提醒: 您有需要补签的日期，请尽快补签，超过补签期限未补签将视为挑战失败哦。")));
    auto *content = qobject_cast<CheckInContentPage *>(currentPage<CheckInPage>()->current());
    CheckInCalendarGrid *grid = content->calendar()->grid();
    // 12 March was missed and can be made up: its cell opens the make-up options.
    const int index = 6 + 12 - 1;
    // The 12th sits at index 6 + 12 - 1 = 17. This confirms that the record reached the grid
    // before the click relies on it.
    ASSERT_TRUE(grid->days()[index].canMakeUp);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(index).center().toPoint());
    testsupport::spinEvents(5);
    auto *options = qobject_cast<CheckInBaseDialog *>(topDialog());
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->title, QStringLiteral("补签选项"));
    auto *card = options->findChild<DialogOptionCard *>(QStringLiteral("inviteMakeUpOption"));
    ASSERT_NE(card, nullptr);
    // Choosing the card sends the invitation request, and the next dialog opens when its answer is
    // in, hence the wait by title.
    card->tap();
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [this] {
        auto *d = qobject_cast<CheckInBaseDialog *>(topDialog());
        return d && d->title == QStringLiteral("邀请好友补签");
    }));
    // The challenge id comes from the loaded participant data and the date from the clicked cell.
    EXPECT_EQ(server->lastRequest().rawQuery, QStringLiteral("challengeId=c1&makeUpDate=2026-03-12"));
    auto *invite = qobject_cast<CheckInBaseDialog *>(topDialog());
    EXPECT_EQ(invite->findChild<QLabel *>(QStringLiteral("inviteCode"))->text(), QStringLiteral("ZK42"));
    EXPECT_EQ(invite->findChild<QLabel *>(QStringLiteral("inviteExpiry"))->text(),
        QStringLiteral("有效期至: 2026-03-18 23:59"));
    screenshot(QStringLiteral("check_in"), QStringLiteral("invite_dialog_420"));

    // Emptied before each copy, so the code found afterwards must come from the action under test
    // and not from an earlier one.
    QApplication::clipboard()->clear();
    auto *codeCard = invite->findChild<PlainUi::TapPanel *>(QStringLiteral("inviteCodeCard"));
    codeCard->onTap();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ZK42"));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("邀请码已复制")));

    QApplication::clipboard()->clear();
    invite->findChild<QAbstractButton *>(QStringLiteral("shareInviteButton"))->click();
    // Once the share has run the dialog is closed, so `invite` is not touched again below this
    // point.
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [share] { return !share->texts.isEmpty(); }));
    EXPECT_EQ(topDialog(), nullptr) << "sharing closes the dialog first";
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ZK42"));
    EXPECT_EQ(share->subjects.first(), QStringLiteral("Zorvik邀请码"));
    EXPECT_EQ(share->texts.first(), CheckInDialogHandler::shareText(QStringLiteral("ZK42")));
    EXPECT_TRUE(share->texts.first().startsWith(QStringLiteral("🎁 邀请你加入Zorvik！\n\n邀请码：ZK42\n\n下载地址：")));
    EXPECT_TRUE(share->texts.first().endsWith(QStringLiteral("\n注册时填写邀请码即可~\n")));
    ASSERT_TRUE(testsupport::pumpUntil(
        manual(), [this] { return toastMessages().contains(QStringLiteral("分享成功，邀请码已复制")); }));

    // A share sheet that fails says so; the code is on the clipboard already.
    share->fail = true;
    // Called directly with no dialog to close. The code is on the clipboard as soon as the call
    // returns, so a share that throws does not cost the user the code.
    CheckInDialogHandler::_shareInviteLink(QStringLiteral("ZK43"), nullptr);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ZK43"));
    ASSERT_TRUE(
        testsupport::pumpUntil(manual(), [this] { return toastMessages().contains(QStringLiteral("分享失败")); }));
}

TEST_F(CheckInControllerTest, DayDetailsShowStatusAndFigures)
{
    // Holds figures for 10 March alone, to show where the dialog looks when a calendar day lacks a
    // number.
    ChallengeDetail detail;
    CheckInRecordModel record;
    record.checkInDate = QStringLiteral("2026-03-10");
    record.learnedWords = 25;
    record.learningMinutes = 18;
    detail.recentCheckIns << record;
    // The first row mixes both sources: 30 words from the day itself win over the record's 25,
    // while the missing minutes come from the record's 18. The second has neither, so both figures
    // become 0. An empty `words` marks the rows that show a note and no figures.
    struct Case {
        Json day;
        QString status;
        QString words;
        QString minutes;
        QString note;
    } cases[] = {
        { day("2026-03-10", "CHECKED", false, 30), QStringLiteral("已打卡"), QStringLiteral("30个"),
            QStringLiteral("18分钟"), {} },
        { day("2026-03-11", "CHECKED", false, std::nullopt, std::nullopt, true), QStringLiteral("已补签"),
            QStringLiteral("0个"), QStringLiteral("0分钟"), {} },
        { day("2026-03-12", "MISSED"), QStringLiteral("已断签"), {}, {}, QStringLiteral("该日期未打卡") },
        { day("2026-03-20", "FUTURE"), QStringLiteral("坚持就是胜利"), {}, {}, QStringLiteral("该日期还未到来") },
        { day("2026-03-02", "PAST"), QStringLiteral("过去日期"), {}, {}, QStringLiteral("该日期早于参加日期") },
        { day("2026-03-14", "AVAILABLE"), QStringLiteral("可打卡"), {}, {}, QStringLiteral("该日期未打卡") },
    };
    for (const Case &c : cases) {
        // The dialog is built without being shown, so the test owns it and frees it at the end of
        // each round.
        std::unique_ptr<QWidget> dialog(CheckInDialogHandler::buildCheckInDetail(CalendarDay::fromJson(c.day), detail));
        QStringList values;
        for (const DialogInfoRow *row : dialog->findChildren<DialogInfoRow *>())
            values << row->value;
        ASSERT_FALSE(values.isEmpty());
        EXPECT_EQ(values.first(), c.status);
        // Checked days have three rows, in the order status, words, minutes. Other days have the
        // status row and a note label.
        if (!c.words.isEmpty()) {
            EXPECT_EQ(values.value(1), c.words) << c.status.toStdString();
            EXPECT_EQ(values.value(2), c.minutes) << c.status.toStdString();
        } else {
            EXPECT_EQ(values.size(), 1);
            EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dayNote"))->text(), c.note);
        }
    }
}

} // namespace
