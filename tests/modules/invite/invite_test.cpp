/*
 * Runs the invite page, its controller and its record decoding against a fake server whose answers
 * the tests choose. The fixture sets up a clean app with a manual clock and a standing answer for
 * the statistics; a test registers its records answer before it opens the page, because opening
 * sends the first request. From there the tests drive the controller or the page's widgets, wait
 * until answers have arrived, and compare the controller's state with the requests the server
 * recorded. Decoding is checked without the app, and one test measures peak memory with a
 * controller that has no page.
 */
#include "support/app_harness.h"

#include "base/bean/user_info_bean.h"
#include "base/http_utils.h"
#include "config/routes.h"
#include "framework/app_window.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "global/user_manager.h"
#include "modules/invite/invite_binding.h"
#include "modules/invite/invite_controller.h"
#include "modules/invite/invite_page.h"
#include "support/bounce_probe.h"
#include "support/clock_pump.h"
#include "support/fake_server.h"
#include "support/http_answers.h"
#include "support/resident_memory.h"
#include "support/run_task.h"
#include "widgets/plain_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QScrollArea>

namespace {

using testsupport::Response;

// Ids run from `from` upward and an odd id gets rewardStatus 1, an even one 0, so a record tells
// which answer it came from. `total` is sent as given and may exceed what is listed: page(0, 4,
// 12) is four records, ids 0 to 3, of twelve.
QByteArray page(int from, int count, int total)
{
    Json records = Json::array();
    for (int i = 0; i < count; ++i)
        records.push_back(Json::object({ { "id", from + i }, { "inviteeNickname", "友" + std::to_string(from + i) },
            { "inviteeEmail", "f@x.test" }, { "inviteTime", "2026-03-01 10:00" },
            { "rewardStatus", (from + i) % 2 } }));
    return QByteArray::fromStdString(
        Json::object({ { "code", 2000 }, { "data", Json::object({ { "records", records }, { "total", total } }) } })
            .dump());
}

class InviteTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        // Static, so it outlives the fixture: every test run in the same process starts 3'600'000
        // later than the one before, and the first at 1'773'572'400'000.
        static qint64 start = 1'773'568'800'000;
        start += 3'600'000;
        useManualClock(start);
        useOfflineProbe();
        startServices();
        quietUi();
        useFakeServer();
        server->on("POST", InviteApi::statsPath,
            Response::json(R"({"code":2000,"data":{"totalInvites":12,"rewardedInvites":5,"todayInvites":1}})"));
    }
    fw::ManualClock &manual() { return clock->clock; }
    static Json bodyOf(const testsupport::Request &r) { return Json::parse(r.body.toStdString()); }
    // Creates the window, so a test calls it once; to show the page again at another size, tests
    // leave through another route, resize and push. The push needs the binding, which supplies the
    // controller the tests look up.
    void openInvite(QSize size)
    {
        fw::RoutePage route;
        route.name = Routes::invite;
        route.page = [](const fw::RouteContext &) -> QWidget * { return new InvitePage; };
        route.bindings = { &InviteBinding::dependencies };
        showWindow({ route }, size);
        push(Routes::invite);
    }
    InviteController &controller() { return find<InviteController>(); }
    QList<testsupport::Request> recordRequests() const { return server->requests("POST", InviteApi::recordsPath); }
};

TEST(InviteRecords, FieldsDecodeWithDefaultsAndStrictTypes)
{
    // Numbers may come as fractions and lose them: 3.0 gives 3 and 1.9 gives 1. With no nickname,
    // the display name falls back to the email.
    const InviteRecord r
        = InviteRecord::fromMap(Json::parse(R"({"id":3.0,"rewardStatus":1.9,"inviteeEmail":"a@b.c"})"));
    EXPECT_EQ(r.id, 3);
    EXPECT_EQ(r.rewardStatus, 1);
    EXPECT_EQ(r.displayName(), QStringLiteral("a@b.c"));
    EXPECT_FALSE(r.rewardType);
    // No conversion between kinds: a number sent as text, or text sent as a number, throws instead
    // of taking a default.
    EXPECT_THROW(InviteRecord::fromMap(Json::parse(R"({"id":"3"})")), JsonDecodeError);
    EXPECT_THROW(InviteRecord::fromMap(Json::parse(R"({"inviteeNickname":5})")), JsonDecodeError);
    const InviteStats s = InviteStats::fromMap(Json::parse(R"({"totalInvites":4})"));
    EXPECT_EQ(s.totalInvites, 4);
    EXPECT_EQ(s.pendingRewardInvites, 0);
    // Counts the server gets wrong show as none, never negative or wrapped.
    const InviteStats wrong = InviteStats::fromMap(Json::parse(
        R"({"totalInvites":-3,"todayInvites":2.9,"monthInvites":1e30,"rewardedInvites":2147483648,"pendingRewardInvites":-0.5})"));
    // Traced one by one: -3 is below zero, so 0; 2.9 is cut to 2; 1e30 does not fit, so 0;
    // 2147483648 is one more than a 32-bit int holds, so 0; -0.5 ends as 0.
    EXPECT_EQ(wrong.totalInvites, 0);
    EXPECT_EQ(wrong.todayInvites, 2);
    EXPECT_EQ(wrong.monthInvites, 0);
    EXPECT_EQ(wrong.rewardedInvites, 0);
    EXPECT_EQ(wrong.pendingRewardInvites, 0);
    // The letter comes from the nickname, upper-cased, then from the email, and is a question mark
    // when the record has neither.
    struct Letter {
        const char *json;
        QString letter;
    } letters[] = { { R"({"inviteeNickname":"bob"})", QStringLiteral("B") },
        { R"({"inviteeEmail":"eve@x.test"})", QStringLiteral("E") }, { R"({})", QStringLiteral("?") } };
    for (const Letter &l : letters)
        EXPECT_EQ(InvitePage::avatarLetter(InviteRecord::fromMap(Json::parse(l.json))), l.letter) << l.json;
    EXPECT_EQ(InvitePage::rewardText(InviteRecord::fromMap(Json::parse(R"({"rewardStatus":1})"))),
        QStringLiteral("奖励已到账"));
    // A status the app does not know, here 7, reads as not yet paid out.
    EXPECT_EQ(
        InvitePage::rewardText(InviteRecord::fromMap(Json::parse(R"({"rewardStatus":7})"))), QStringLiteral("待发放"));
}

TEST_F(InviteTest, ALargePageIsNeverHeldAsOneTree)
{
    // Records of many short members the reader passes over: as one tree the page held six times
    // its text and more.
    std::string record = R"({"id":7,"inviteeNickname":"友")";
    for (int key = 0; key < 24; ++key)
        record += ",\"k" + std::to_string(key) + "\":" + std::to_string(key);
    record += "},";
    std::string text = R"({"code":2000,"data":{"total":1,"records":[)";
    const std::size_t size = 16 * 1024 * 1024;
    // The loop stops at the first length of at least `size`, so it can overshoot by nearly one
    // record; the 8 spare bytes take the closing braces without a reallocation.
    text.reserve(size + record.size() + 8);
    int records = 0;
    for (; text.size() < size; ++records)
        text += record;
    // Overwrites the comma after the last record, which would make the JSON invalid, with the end
    // of the array.
    text.back() = ']';
    text += "}}";
    server->on("POST", InviteApi::recordsPath, Response::json(QByteArray::fromStdString(text)));
    text = {};
    // Built directly, so no page or window adds its own memory to the measurement.
    InviteController c(&HttpUtils::instance());
    if (!testsupport::resetPeakResident() || testsupport::peakResidentKb() < 0)
        GTEST_SKIP() << "no resident-set peak on this system";
    // Read after the reset, so the difference below is what the load adds to the peak and not what
    // building the text took.
    const long base = testsupport::peakResidentKb();
    runTask(c.loadRecords(true));
    const long grown = testsupport::peakResidentKb() - base;
    // The answer claims a total of 1, yet every record listed must be kept.
    ASSERT_EQ(c.records().size(), records);
    EXPECT_EQ(c.records().last().inviteeNickname, QStringLiteral(u"友"));
    // The body, the fake server's copy on its way out, the items' places and the records.
    EXPECT_LT(grown, long(3 * size / 1024)) << grown / 1024 << " MB for an answer of " << size / (1024 * 1024) << " MB";
}

TEST_F(InviteTest, FiltersPagesAndStaleAnswers)
{
    server->onHandler("POST", InviteApi::recordsPath, [](const testsupport::Request &r) {
        const Json body = Json::parse(r.body.toStdString());
        const int pageNum = body["pageNum"].get<int>();
        // Pages 1 and 2 hold ids 0 to 9 and 10 to 19; page 3 holds the last five, 20 to 24, which
        // makes 25.
        return Response::json(page((pageNum - 1) * 10, pageNum < 3 ? 10 : 5, 25));
    });
    openInvite(QSize(700, 900));
    InviteController &c = controller();
    // Statistics and records come from separate requests, so both are awaited.
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [&] { return c.stats() && c.records().size() == 10; }));
    const QList<testsupport::Request> first = server->requests();
    EXPECT_EQ(server->requests("POST", InviteApi::statsPath).value(0).header("content-type"),
        QByteArray("application/x-www-form-urlencoded"));
    EXPECT_TRUE(server->requests("POST", InviteApi::statsPath).value(0).body.isEmpty());
    // Compared byte for byte, so the key order and the lack of spaces count too.
    EXPECT_EQ(recordRequests().value(0).body, QByteArray(R"({"pageNum":1,"pageSize":10})")) << "全部 sends no filter";

    runTask(c.loadMore());
    runTask(c.loadMore());
    EXPECT_EQ(c.records().size(), 25);
    EXPECT_EQ(c.page(), 3);
    EXPECT_FALSE(c.hasMore());
    const int sent = int(recordRequests().size());
    runTask(c.loadMore());
    EXPECT_EQ(int(recordRequests().size()), sent) << "nothing more to load";

    runTask(c.setFilter(0));
    EXPECT_EQ(recordRequests().last().body, QByteArray(R"({"pageNum":1,"pageSize":10,"rewardStatus":0})"));
    // A new filter starts over: the 25 records are replaced by ten, not added to.
    EXPECT_EQ(c.page(), 1);
    EXPECT_EQ(c.records().size(), 10);

    // A slow answer for the old filter arrives after the new filter's: it is dropped.
    server->onHandler("POST", InviteApi::recordsPath, [](const testsupport::Request &r) {
        const Json body = Json::parse(r.body.toStdString());
        if (body.contains("rewardStatus"))
            return Response::json(page(100, 10, 30)).withDelay(300);
        return Response::json(page(200, 3, 3));
    });
    // Neither call is awaited, so the second filter is set while the first answer is still out.
    // The filtered request gets ids from 100 and a total of 30 after 300 ms, the unfiltered one
    // ids 200 to 202 at once.
    auto slow = c.setFilter(1);
    auto fast = c.setFilter(std::nullopt);
    testsupport::HttpAnswers answers;
    // Both answers must be in before the checks; after one, they would pass without the late
    // answer having had a chance to overwrite the list.
    ASSERT_TRUE(answers.waitFor(InviteApi::recordsPath, 2));
    testsupport::spinEvents(5);
    EXPECT_EQ(c.records().size(), 3);
    EXPECT_EQ(c.total(), 3);
    EXPECT_EQ(c.records().first().id, 200);
    EXPECT_FALSE(c.isLoadingRecords());
}

TEST_F(InviteTest, LoadMoreWaitsForItsPageAndAFailedPageKeepsItsNumber)
{
    // Answers are handed out in request order, so a request wrongly sent by `again` would take the
    // 500 meant for the later call.
    server->onSequence("POST", InviteApi::recordsPath,
        { Response::json(page(0, 10, 30)), Response::json(page(10, 10, 30)).withDelay(200), Response::json(500, "{}"),
            Response::json(page(10, 10, 30)) });
    openInvite(QSize(420, 800));
    InviteController &c = controller();
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [&] { return c.records().size() == 10; }));
    auto more = c.loadMore();
    auto again = c.loadMore();
    testsupport::HttpAnswers answers;
    ASSERT_TRUE(answers.waitFor(InviteApi::recordsPath, 1));
    testsupport::spinEvents(5);
    EXPECT_EQ(recordRequests().size(), 2) << "a load-more while a page loads is ignored";
    EXPECT_EQ(c.page(), 2);
    EXPECT_EQ(c.records().size(), 20);
    runTask(c.loadMore());
    EXPECT_EQ(c.page(), 2) << "a failed page does not move the page on";
    // The failed request did ask for page 3; the controller's number advances only with a page
    // that arrived.
    EXPECT_EQ(Json::parse(recordRequests().last().body.toStdString())["pageNum"], 3);
    EXPECT_FALSE(c.isLoadingRecords());

    // Wrong shapes and a silent server change nothing and leave nothing loading.
    HttpUtils::instance().setTimeoutMs(300);
    // The HTTP client is shared, so the short timeout would otherwise carry over into later tests.
    atTearDown([] { HttpUtils::instance().setTimeoutMs(HttpUtils::defaultTimeoutMs); });
    // The second answer has a total of 40 beside an undecodable record: the total must stay 30, so
    // nothing is taken from an answer that fails partway.
    const QList<Response> bad{ Response::json(R"({"code":2000,"data":[1,2]})"),
        Response::json(R"({"code":2000,"data":{"records":[{"id":"x"}],"total":40}})"), Response::json(204, ""),
        Response::closeWithoutAnswer(), Response::neverAnswer() };
    for (const Response &answer : bad) {
        server->on("POST", InviteApi::recordsPath, answer);
        auto load = c.loadMore();
        // Must end for the server that never answers too, which the 300 ms timeout brings about.
        ASSERT_TRUE(testsupport::pumpUntil(manual(), [&] { return !c.isLoadingRecords(); }));
        EXPECT_EQ(c.records().size(), 20);
        EXPECT_EQ(c.page(), 2);
        EXPECT_EQ(c.total(), 30);
    }
}

TEST_F(InviteTest, CopyShareAndBothLayouts)
{
    server->on("POST", InviteApi::recordsPath, Response::json(page(0, 4, 12)));
    UserInfoBean user;
    user.userId = QStringLiteral("u1");
    user.inviteCode = QStringLiteral("ZORVIK8");
    for (const auto &[size, dark] : QList<std::pair<QSize, bool>>{ { QSize(700, 1000), false },
             { QSize(700, 1000), true }, { QSize(1400, 900), false }, { QSize(1400, 900), true } }) {
        if (!window) {
            signIn(QStringLiteral("tok-invite-abcdefghijklmnop"), user);
            openInvite(size);
        } else {
            replaceAll(QStringLiteral("/blank"));
            window->resize(size);
            push(Routes::invite);
        }
        // Switched with the page already open, so the page also has to follow a theme change.
        setDark(dark);
        ASSERT_TRUE(testsupport::pumpUntil(manual(), [&] { return controller().records().size() == 4; }));
        testsupport::spinEvents(10);
        auto *p = currentPage<InvitePage>();
        EXPECT_EQ(p->isLandscape(), size.width() == 1400);
        EXPECT_NE(p->findChild<QWidget *>(QStringLiteral("loadMoreButton")), nullptr) << "4 of 12 loaded";
        const QString shot = screenshot(QStringLiteral("invite"),
            QStringLiteral("invite_") + QString::number(size.width())
                + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
        EXPECT_FALSE(QImage(shot).isNull());
    }
    EXPECT_TRUE(InvitePage::landscapeFor(QSize(1200, 800)));
    EXPECT_FALSE(InvitePage::landscapeFor(QSize(800, 1000)));
    // Wider than tall is not enough: 550x400 still gets the portrait layout.
    EXPECT_FALSE(InvitePage::landscapeFor(QSize(550, 400)));

    auto *p = currentPage<InvitePage>();
    EXPECT_EQ(p->findChild<QLabel *>(QStringLiteral("inviteCodeText"))->text(), QStringLiteral("ZORVIK8"));
    // Emptied first, so the code found afterwards can only come from the tap.
    QApplication::clipboard()->clear();
    p->findChild<PlainUi::TapPanel *>(QStringLiteral("inviteCodeBox"))->onTap();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ZORVIK8"));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("邀请码已复制到剪贴板")));

    p->_showRulesDialog();
    testsupport::spinEvents(5);
    screenshot(QStringLiteral("invite"), QStringLiteral("invite_rules_1400_dark"));
    // The rules dialog is closed before the copy checks go on.
    window->modalLayer()->dismissAll();

    // Without a code nothing is copied and a warning is shown.
    user.inviteCode = std::nullopt;
    // Changed under the open page: the controller has to notice that the code is gone without
    // being rebuilt.
    UserManager::instance().userInfo.set(user);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    controller().copyInviteCode();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("暂无邀请码")));
}

TEST_F(InviteTest, TheInvitationListBouncesAtItsEndInBothLayouts)
{
    // Scroll animations run on a clock the bounce check steps itself, separate from the fixture's
    // manual clock.
    testsupport::SteppedAnimationClock animations;
    server->on("POST", InviteApi::recordsPath, Response::json(page(0, 4, 12)));
    UserInfoBean user;
    user.userId = QStringLiteral("u1");
    signIn(QStringLiteral("tok-invite-abcdefghijklmnop"), user);
    // 700x1000 gives the portrait layout and 1400x900 the landscape one; the page is pushed anew
    // for the second.
    for (const QSize size : { QSize(700, 1000), QSize(1400, 900) }) {
        SCOPED_TRACE(size.width());
        if (!window) {
            openInvite(size);
        } else {
            replaceAll(QStringLiteral("/blank"));
            window->resize(size);
            push(Routes::invite);
        }
        ASSERT_TRUE(testsupport::pumpUntil(manual(), [&] { return controller().records().size() == 4; }));
        testsupport::spinEvents(10);
        EXPECT_EQ(testsupport::bouncesAtItsEnd(currentPage<InvitePage>()->scrollArea(), animations), "");
    }
}

} // namespace
