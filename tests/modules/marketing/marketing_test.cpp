/*
 * Checks the marketing poster feature from JSON model to dialog against a fake server and a
 * hand-driven clock. The first tests call the model and the answer parser directly; the later ones
 * run on a fixture that registers a poster service in the shared container. There a poster is put
 * into the service, the dialog is requested through a coroutine, and the clock is pumped until the
 * image, the animation and the route change have taken place. The service's saved time of last
 * showing links the tests to the calendar, so passes that open several dialogs move the clock on
 * by a day.
 */
#include "support/app_harness.h"

#include "base/http_utils.h"
#include "framework/app_window.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "modules/marketing/marketing_poster_api.h"
#include "modules/marketing/marketing_poster_dialog.h"
#include "modules/marketing/marketing_poster_dialog_utils.h"
#include "modules/marketing/marketing_poster_service.h"
#include "modules/webview/web_view_page.h"
#include "support/clock_pump.h"
#include "support/fake_server.h"
#include "support/images.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "utils/sp_service.h"

#include <QImage>
#include <QTest>

namespace {

using testsupport::Response;

/// 2026-03-15 12:00 UTC, shown at UTC+8.
constexpr qint64 kNoonMs = 1'773'576'000'000;

// Wraps a poster in the success envelope: code 2000 with the poster under `data`, the shape that
// `latestFrom` accepts as a success when the poster can be read.
QByteArray posterEnvelope(const Json &poster)
{
    return QByteArray::fromStdString(
        Json::object({ { "code", 2000 }, { "message", "ok" }, { "data", poster } }).dump());
}

// The poster has no start or end date, so the exact status "active" alone makes it valid at any
// clock time. Image and link are parameters because the dialog tests vary just those two.
Json activePoster(const std::string &image = "/posters/p1.png", const std::string &link = "")
{
    return Json::object({ { "posterId", "p1" }, { "title", "春季特惠" }, { "imageUrl", image }, { "linkUrl", link },
        { "status", "active" }, { "priority", 3 } });
}

// Fixture for the tests that need the service, the network or a window. SetUp opens no window:
// tests that need one call `showWithRoutes`, and the retry test depends on its absence.
class MarketingTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock(kNoonMs);
        // With this offset the start time reads 20:00 local, four hours before midnight. The
        // once-per-day test computes its boundary from that.
        clock->clock.setUtcOffsetSeconds(8 * 3600);
        useOfflineProbe();
        startServices();
        quietUi();
        useFakeServer();
        auto &c = fw::Container::instance();
        // The container owns the service and `service` is a borrowed pointer, valid until
        // teardown. The removal below is needed because the container is a process-wide singleton
        // and would carry this service into the next test.
        service = &c.put<MarketingPosterService>(std::make_unique<MarketingPosterService>(&HttpUtils::instance()));
        atTearDown([] { fw::Container::instance().remove<MarketingPosterService>({}, true); });
    }
    fw::ManualClock &manual() { return clock->clock; }
    // Opens the window with stub pages as link targets. A known page name then proves where a
    // click led, and the unknown-route stub makes a link to an unregistered page visible as
    // "/404".
    void showWithRoutes(QSize size = QSize(1440, 900))
    {
        showWindow({ stubRoute(QStringLiteral("/check-in"), QStringLiteral("CheckInStub")),
                       stubRoute(QStringLiteral("/dev/log"), QStringLiteral("DevStub")) },
            size);
        nav().setUnknownRoute(stubRoute(QStringLiteral("/404"), QStringLiteral("NotFoundStub")));
        // The unknown-route page is set on the shared navigator, so it is put back to an empty one
        // for the tests that follow.
        atTearDown([] { nav().setUnknownRoute(fw::RoutePage{}); });
    }
    // Puts the poster into the service, starts the dialog coroutine and pumps the clock until the
    // dialog is on top of the modal layer. The result is null if that has not happened within the
    // limit of 5000, because the cast is simply repeated after the wait.
    MarketingPosterDialog *openDialog(const Json &poster)
    {
        service->currentPoster.set(MarketingPosterModel::fromJson(poster));
        shown = MarketingPosterDialogUtils::showPosterDialog(MarketingPosterModel::fromJson(poster));
        testsupport::pumpUntil(
            manual(),
            [this] { return qobject_cast<MarketingPosterDialog *>(window->modalLayer()->topContent()) != nullptr; },
            5000);
        return qobject_cast<MarketingPosterDialog *>(window->modalLayer()->topContent());
    }
    MarketingPosterService *service = nullptr;
    // Holds the dialog's coroutine after `openDialog` returns, since the dialog is still open
    // then. The next call replaces it.
    std::optional<QCoro::Task<>> shown;
};

// Text fields are lenient and number fields strict: 42 is accepted as a poster id and null as an
// empty title, while "2" as a priority or 1.5 as a click count throws.
TEST(MarketingPosterModelTest, TextFormsIntegersAndValidity)
{
    const MarketingPosterModel p = MarketingPosterModel::fromJson(
        Json::parse(R"({"posterId":42,"title":null,"status":"active","priority":2,"endDate":"later"})"));
    EXPECT_EQ(p.posterId, QStringLiteral("42")) << "a number becomes its digits";
    EXPECT_EQ(p.title, QString());
    EXPECT_EQ(p.priority, 2);
    EXPECT_THROW(MarketingPosterModel::fromJson(Json::parse(R"({"priority":"2"})")), JsonDecodeError);
    EXPECT_THROW(MarketingPosterModel::fromJson(Json::parse(R"({"clickCount":1.5})")), JsonDecodeError);
    // Writing the model out and reading it back must lose nothing, including the unparsable end
    // date "later".
    EXPECT_EQ(MarketingPosterModel::fromJson(p.toJson()), p);
    // The reference time carries no zone, like the dates in the table, so the comparisons do not
    // depend on an offset.
    const QDateTime now(QDate(2026, 3, 15), QTime(12, 0));
    // Status must match case exactly, and a start or end date limits the poster only if it can be
    // parsed: "not a date" leaves it valid. At 12:00 on the 15th, an end of 23:59:59 on the 14th
    // is over and a start at 00:00 on the 16th is still ahead.
    struct Case {
        const char *json;
        bool valid;
    } cases[] = {
        { R"({"status":"active"})", true },
        { R"({"status":"Active"})", false },
        { R"({"status":"inactive"})", false },
        { R"({"status":"active","endDate":"2026-03-14T23:59:59"})", false },
        { R"({"status":"active","endDate":"not a date"})", true },
        { R"({"status":"active","startDate":"2026-03-16T00:00:00"})", false },
        { R"({"status":"active","startDate":"2026-03-15T11:00:00","endDate":"2026-03-15T13:00:00"})", true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(MarketingPosterModel::fromJson(Json::parse(c.json)).isValid(now), c.valid) << c.json;
}

TEST(MarketingPosterModelTest, AnswersOfEveryShapeGiveTheirEnvelope)
{
    // A missing `status` stands for a request that got no HTTP answer, and a missing `body` for an
    // answer without JSON. An empty `message` means the text is not compared, as in the list case.
    struct Case {
        const char *what;
        std::optional<int> status;
        std::optional<Json> body;
        bool success;
        QString message;
        // The code comes from the envelope if there is one, otherwise from the HTTP status, and is
        // -1 when neither can be used. Code 2000 does not by itself mean success: with null data
        // it is still reported as no poster.
        double code;
    } cases[] = {
        { "poster", 200, Json::parse(R"({"code":2000,"data":{"posterId":"p"}})"), true, QStringLiteral("获取成功"),
            2000 },
        { "no poster", 200, Json::parse(R"({"code":2000,"data":null})"), false, QStringLiteral("暂无营销海报"), 2000 },
        { "business error", 200, Json::parse(R"({"code":4001,"data":null,"message":"活动已结束"})"), false,
            QStringLiteral("活动已结束"), 4001 },
        { "business error without text", 200, Json::parse(R"({"code":4001,"data":null})"), false,
            QStringLiteral("获取失败"), 4001 },
        { "bare poster", 200, Json::parse(R"({"posterId":"p","title":"t"})"), true, QStringLiteral("获取成功"), 2000 },
        { "bare but unreadable", 200, Json::parse(R"({"priority":"high"})"), false, QStringLiteral("数据解析失败"),
            -1 },
        { "204", 204, std::nullopt, false, QStringLiteral("暂无营销海报"), 204 },
        { "500", 500, Json::object(), false, QStringLiteral("网络请求失败"), 500 },
        { "200 without body", 200, std::nullopt, false, QStringLiteral("网络请求失败"), 200 },
        { "dropped", std::nullopt, std::nullopt, false, QStringLiteral("网络请求失败"), -1 },
        { "list", 200, Json::array(), false, QString(), -1 },
    };
    for (const Case &c : cases) {
        // The parser takes a pointer so that null can express "no body". It points into the table
        // entry, which outlives the call.
        const Json *body = c.body ? &*c.body : nullptr;
        const auto r = MarketingPosterApi::latestFrom(c.status, body);
        EXPECT_EQ(r.success, c.success) << c.what;
        if (!c.message.isEmpty())
            EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(r.code, c.code) << c.what;
        // Data is present exactly when the call succeeded, so a caller may test either one.
        EXPECT_EQ(r.data.has_value(), c.success) << c.what;
    }
    // An unreadable poster inside an envelope gets a different message from an unreadable bare
    // one. The text ends in a variable detail, so only its beginning is compared.
    const Json wrongData = Json::parse(R"({"code":2000,"data":{"priority":"x"}})");
    const auto r = MarketingPosterApi::latestFrom(200, &wrongData);
    EXPECT_EQ(r.success, false);
    EXPECT_TRUE(r.message->startsWith(QStringLiteral("获取营销海报失败: ")));
}

// Three conditions must hold together for a poster to show: the switch is on, the poster is valid
// and none was shown on the current local day. The test changes them one at a time.
TEST_F(MarketingTest, SwitchValidityAndOncePerLocalDay)
{
    EXPECT_FALSE(service->isPosterEnabled());
    service->currentPoster.set(MarketingPosterModel::fromJson(activePoster()));
    EXPECT_FALSE(service->shouldShowPoster()) << "the switch is off by default";
    runTask(service->setPosterEnabled(true));
    EXPECT_TRUE(service->shouldShowPoster());
    runTask(service->markPosterShowing());
    // The time is saved when showing begins, not when the dialog closes, and as the full
    // millisecond value rather than a date.
    EXPECT_EQ(sp->getInt(MarketingPosterService::lastShownKey), kNoonMs);
    // Clearing the showing flag first makes sure that the refusal below comes from the day rule.
    service->markPosterClosed();
    EXPECT_FALSE(service->shouldShowPoster()) << "shown today";
    // Shown at 20:00 local: 23:59 is still today; 00:00 the next day is not.
    manual().setNowMs(kNoonMs + (3 * 60 + 59) * 60'000LL);
    EXPECT_FALSE(service->shouldShowPoster());
    manual().setNowMs(kNoonMs + 4 * 3'600'000LL);
    EXPECT_TRUE(service->shouldShowPoster());
    // A stale showing flag without a dialog is repaired.
    service->isShowingPoster.set(true);
    // The question has a side effect: finding the flag set with no dialog open, it resets the flag
    // and answers by the other rules. Otherwise a lost close would block posters for good.
    EXPECT_TRUE(service->shouldShowPoster());
    EXPECT_FALSE(service->isShowingPoster());
    service->currentPoster.set(MarketingPosterModel::fromJson(Json::parse(R"({"status":"inactive"})")));
    EXPECT_FALSE(service->shouldShowPoster());
}

// A failed save must not undo the user's choice or show the poster again in the same run: the
// values in memory decide, and each failed save leaves one log line.
TEST_F(MarketingTest, RefusedPreferenceWritesStayInMemoryAndAreLogged)
{
    service->currentPoster.set(MarketingPosterModel::fromJson(activePoster()));
    LogCapture log(QStringLiteral("MarketingPosterService"));
    // The disk refuses every commit.
    sp->setCommitHook([](int) { return false; });
    runTask(service->setPosterEnabled(true));
    EXPECT_TRUE(service->isPosterEnabled()) << "the switch holds for this run";
    EXPECT_EQ(log.countStartingWith(QStringLiteral("营销海报开关保存失败")), 1);
    EXPECT_TRUE(service->shouldShowPoster());
    runTask(service->markPosterShowing());
    service->markPosterClosed();
    EXPECT_EQ(log.countStartingWith(QStringLiteral("海报显示时间保存失败")), 1);
    EXPECT_FALSE(service->shouldShowPoster()) << "today counts even unsaved";
}

TEST_F(MarketingTest, FetchKeepsOnlyValidPostersAndSharesARunningFetch)
{
    // The delay of 100 keeps the first fetch in flight while the second is made.
    server->on("POST", MarketingPosterApi::latestPath, Response::json(posterEnvelope(activePoster())).withDelay(100));
    // The coroutine runs up to its first suspension as soon as it is called, which is why loading
    // is already true before anything is awaited.
    auto first = service->fetchLatestPoster();
    EXPECT_TRUE(service->isLoading());
    const auto second = runTask(service->fetchLatestPoster());
    EXPECT_FALSE(second) << "a fetch while one runs returns the cached poster (none yet)";
    const auto poster = runTask(std::move(first));
    ASSERT_TRUE(poster);
    EXPECT_EQ(server->requestCount("POST", MarketingPosterApi::latestPath), 1);
    // The request is a POST without a body, yet it still carries the form content type.
    EXPECT_TRUE(server->lastRequest().body.isEmpty());
    EXPECT_EQ(server->lastRequest().header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(service->currentPoster()->posterId, QStringLiteral("p1"));
    // An answer of 204 also clears the poster cached by the fetch before, so a withdrawn poster
    // does not linger.
    server->on("POST", MarketingPosterApi::latestPath, Response::json(204, ""));
    EXPECT_FALSE(runTask(service->fetchLatestPoster()));
    EXPECT_FALSE(service->currentPoster());
    EXPECT_FALSE(service->isLoading());
}

// The box keeps the image's ratio within limits that depend on the window. At 1440 x 900 the
// height is 540, 60 % of 900, and ratio 1.25 gives a width of 675. At 420 x 760 the width binds:
// 90 % of 420 is 378, and 16 : 9 makes the height 212.6.
TEST_F(MarketingTest, PosterBoxesFitTheWindowAndTheImage)
{
    struct Case {
        QSize window;
        // Empty while no ratio is known; the expected box is then 1296 x 540, which is 90 % by 60
        // % of the window.
        std::optional<double> ratio;
        QSizeF box;
    } cases[] = {
        { QSize(1440, 900), 1.25, QSizeF(675, 540) },
        { QSize(900, 700), 600.0 / 900.0, QSizeF(500.0 * 600 / 900, 500) },
        { QSize(900, 700), 1.0, QSizeF(400, 400) },
        { QSize(1440, 900), std::nullopt, QSizeF(1296, 540) },
        { QSize(420, 760), 16.0 / 9.0, QSizeF(378, 378 * 9.0 / 16.0) },
        { QSize(1440, 900), 0.5, QSizeF(270, 540) },
    };
    for (const Case &c : cases) {
        const QSizeF box = MarketingPosterDialog::posterBox(c.window, c.ratio);
        EXPECT_NEAR(box.width(), c.box.width(), 0.01) << c.window.width() << "x" << c.window.height();
        EXPECT_NEAR(box.height(), c.box.height(), 0.01) << c.window.width() << "x" << c.window.height();
    }
    const QEasingCurve back = MarketingPosterDialog::easeOutBack();
    double peak = 0;
    // The overshoot lies somewhere inside the run, so the curve is sampled at 101 points for its
    // peak. It must still end at 1, or the dialog would rest at a wrong size.
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, back.valueForProgress(i / 100.0));
    EXPECT_GT(peak, 1.0) << "easeOutBack overshoots";
    EXPECT_NEAR(back.valueForProgress(1.0), 1.0, 1e-6);
}

// Follows one poster from hidden to shown to clicked, in the light and then the dark theme. The
// 1000 x 800 picture has ratio 1.25, hence the 675 wide box.
TEST_F(MarketingTest, DialogGrowsInAndAClickReportsAndOpensTheLink)
{
    server->on("GET", QStringLiteral("/posters/p1.png"),
        Response::png(testsupport::pngBytes(QColor(30, 120, 220), QSize(1000, 800))));
    server->on("POST", MarketingPosterApi::clickPath, Response::json(R"({"code":2000})"));
    runTask(service->setPosterEnabled(true));
    showWithRoutes();
    for (bool dark : { false, true }) {
        // The previous pass ended on "/check-in". Without this reset the wait for that route would
        // succeed at once, before the click had any effect.
        replaceAll(QStringLiteral("/blank"));
        setDark(dark);
        LogCapture log(QStringLiteral("MarketingPosterDialog"));
        MarketingPosterDialog *dialog = openDialog(activePoster("/posters/p1.png", "/check-in"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(service->isShowingPoster());
        EXPECT_DOUBLE_EQ(dialog->opacity(), 0.0) << "invisible until the picture is known";
        ASSERT_TRUE(testsupport::pumpUntil(manual(), [dialog] { return dialog->imageReady(); }));
        EXPECT_NEAR(*dialog->imageAspectRatio(), 1.25, 1e-9);
        ASSERT_TRUE(testsupport::pumpUntil(manual(), [dialog] { return dialog->animationValue() >= 1.0; }));
        // Scale and box are read once the animation has reached its end value; before that they
        // are in-between sizes.
        EXPECT_NEAR(dialog->scale(), 1.0, 1e-6);
        EXPECT_NEAR(dialog->boxRect().width(), 675, 0.5);
        const QImage shot(screenshot(QStringLiteral("marketing"),
            QStringLiteral("poster_dialog_1440") + (dark ? QStringLiteral("_dark") : QStringLiteral("_light"))));
        // (720, 450) is the centre of the 1440 x 900 window, so it lies inside the poster; the
        // tolerance of 10 allows for scaling and colour conversion.
        EXPECT_TRUE(testsupport::near(shot.pixelColor(720, 450), QColor(30, 120, 220), 10))
            << "the picture fills the box";
        // A click on the poster: the close animation, the report, then the route.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->boxRect().center().toPoint());
        ASSERT_TRUE(
            testsupport::pumpUntil(manual(), [] { return nav().currentName() == QStringLiteral("/check-in"); }));
        EXPECT_EQ(server->lastRequest().body, QByteArray(R"({"posterId":"p1"})"));
        EXPECT_FALSE(window->modalLayer()->hasOpen());
        EXPECT_FALSE(service->isShowingPoster());
        // Moves to the next local day, so the showing just recorded does not count against the
        // second pass.
        manual().advance(24 * 3'600'000LL);
    }
}

// A missing or absent picture must not stop the dialog, and a click report answered with 500 must
// not stop the navigation. What the link may open is decided separately.
TEST_F(MarketingTest, FailingOrEmptyImagesStillOpenAndLinksAreChecked)
{
    server->on("GET", QStringLiteral("/posters/missing.png"), Response::json(404, "{}"));
    server->on("POST", MarketingPosterApi::clickPath, Response::json(500, "{}"));
    runTask(service->setPosterEnabled(true));
    showWithRoutes(QSize(900, 700));
    struct Case {
        std::string image;
        std::string link;
        // "/dev/log" is a registered route, yet the click stays on "/blank": being registered is
        // not enough for a poster link. A web address opens the web view, and an unregistered path
        // ends on the unknown-route page.
        QString route;
    } cases[] = {
        { "/posters/missing.png", "/dev/log", QStringLiteral("/blank") },
        { "", "https://promo.test/spring", QStringLiteral("/web-view") },
        { "/posters/missing.png", "/no-such-page", QStringLiteral("/404") },
        { "", "", QStringLiteral("/blank") },
    };
    int index = 0;
    for (const Case &c : cases) {
        replaceAll(QStringLiteral("/blank"));
        manual().advance(24 * 3'600'000LL);
        MarketingPosterDialog *dialog = openDialog(activePoster(c.image, c.link));
        ASSERT_NE(dialog, nullptr) << c.link;
        ASSERT_TRUE(testsupport::pumpUntil(manual(), [dialog] { return dialog->animationValue() >= 1.0; })) << c.link;
        EXPECT_TRUE(dialog->imageFailed());
        EXPECT_NEAR(*dialog->imageAspectRatio(), 16.0 / 9.0, 1e-9) << "a 16 : 9 box";
        if (index++ == 0)
            screenshot(QStringLiteral("marketing"), QStringLiteral("poster_failed_900"));
        QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->boxRect().center().toPoint());
        ASSERT_TRUE(testsupport::pumpUntil(manual(), [this] { return !window->modalLayer()->hasOpen(); }));
        // The condition is never true, so this just runs the clock for 300. A navigation that
        // follows the closing gets time to happen; without it the cases expecting "/blank" could
        // pass too early.
        testsupport::pumpUntil(
            manual(), [] { return false; }, 300);
        const QString current = nav().currentName();
        // The web view is recognised by its page type, not by its route name.
        if (c.route == QStringLiteral("/web-view"))
            EXPECT_NE(currentPage<WebViewPage>(), nullptr) << c.link;
        else
            EXPECT_EQ(current, c.route) << c.link;
    }
    // The close button only closes: no click report.
    replaceAll(QStringLiteral("/blank"));
    manual().advance(24 * 3'600'000LL);
    // The count is compared before and after, because the clicks above have already sent reports.
    const int reports = server->requestCount("POST", MarketingPosterApi::clickPath);
    MarketingPosterDialog *dialog = openDialog(activePoster("", "/check-in"));
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [dialog] { return dialog->animationValue() >= 1.0; }));
    QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->closeButtonRect().center().toPoint());
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [this] { return !window->modalLayer()->hasOpen(); }));
    testsupport::pumpUntil(
        manual(), [] { return false; }, 300);
    EXPECT_EQ(server->requestCount("POST", MarketingPosterApi::clickPath), reports);
    EXPECT_EQ(nav().currentName(), QStringLiteral("/blank"));
}

// No window is shown here, so the first attempt finds nothing to attach to. It logs, waits
// `notReadyRetryMs`, tries once more and then gives up.
TEST_F(MarketingTest, WithoutAWindowTheDialogTriesOnceMore)
{
    runTask(service->setPosterEnabled(true));
    service->currentPoster.set(MarketingPosterModel::fromJson(activePoster()));
    LogCapture log(QStringLiteral("MarketingPosterDialogUtils"));
    auto show = MarketingPosterDialogUtils::showPosterDialog(MarketingPosterModel::fromJson(activePoster()));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("上下文未就绪，延迟显示营销海报")), 1);
    manual().advance(MarketingPosterDialogUtils::notReadyRetryMs);
    // Moving the clock makes the wait due; the event loop must then turn for the coroutine to
    // resume and write its second line.
    testsupport::spinEvents(5);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("延迟后上下文仍未就绪，取消显示营销海报")), 1);
    // A cancelled attempt must leave the flag off, as no dialog exists whose closing could clear
    // it.
    EXPECT_FALSE(service->isShowingPoster());
}

} // namespace
