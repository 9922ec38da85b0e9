#include "support/controller_harness.h"

#include "base/json.h"
#include "framework/platform/web_view_factory.h"
#include "global/services/announcement_service.h"
#include "modules/announcement/detail/announcement_detail_binding.h"
#include "modules/announcement/detail/announcement_detail_controller.h"
#include "modules/webview/web_view_page.h"
#include "support/http_answers.h"

namespace {

using testsupport::Response;

const QString kAnnouncementDetailPath = AnnouncementApi::detailPath;

class AnnouncementDetailControllerTest : public ControllerHarness {
protected:
    void SetUp() override
    {
        ControllerHarness::SetUp();
        // With web views off, a WebViewPage can be opened and inspected without a web engine
        // behind it.
        fw::WebViewFactory::setEnabled(false);
        standInRoutes({});
        // The container takes ownership through the unique_ptr; the fixture only borrows the
        // address.
        announcements = &fw::Container::instance().put<AnnouncementService>(std::make_unique<AnnouncementService>());
        announcements->unreadIds.set({ QStringLiteral("7"), QStringLiteral("8") });
        // The count is stored apart from the set, so it is seeded to match the two ids.
        announcements->unreadCount.set(2);
    }

    void TearDown() override
    {
        ControllerHarness::TearDown();
        // The switch is static and outlives the fixture, so it is turned back on for later tests
        // in the same process.
        fw::WebViewFactory::setEnabled(true);
    }

    // Null whenever the page on top is of another type, so it also serves to show that nothing was
    // opened.
    static WebViewPage *shownWebView() { return qobject_cast<WebViewPage *>(nav().currentPage()); }

    AnnouncementService *announcements = nullptr;
};

} // namespace

TEST_F(AnnouncementDetailControllerTest, TheBindingRegistersTheController)
{
    // Makes sure the registration found below comes from the binding and not from the fixture.
    ASSERT_FALSE(fw::Container::instance().isRegistered<AnnouncementDetailController>());
    AnnouncementDetailBinding::dependencies({});
    EXPECT_NE(fw::Container::instance().tryFind<AnnouncementDetailController>(), nullptr);
}

TEST_F(AnnouncementDetailControllerTest, ALoadedAnnouncementFillsTheStateAndIsMarkedRead)
{
    server->on("POST", kAnnouncementDetailPath,
        Response::json(R"({"modelId":7,"title":"版本更新","content":"# 新功能","createdAt":"2020-03-07T09:00:00Z"})"));
    AnnouncementDetailController controller;
    int loadingChanges = 0;
    // The callback runs at the moment the flag changes, so it catches a title that is filled in
    // too late, which the checks after the load could not see.
    controller.isLoadingDetail.subscribe(&controller, [&](bool) {
        ++loadingChanges;
        // The page rebuilds on this flag alone: the record must be in place when it drops.
        EXPECT_EQ(controller.announcementTitle.value(), QStringLiteral("版本更新"));
    });
    // The flag starts out true, before any load. That is why a complete load makes one change,
    // from true to false, and not two.
    ASSERT_TRUE(controller.isLoadingDetail.value());
    runTask(controller.load(QStringLiteral("7")));

    EXPECT_FALSE(controller.isLoadingDetail.value());
    EXPECT_EQ(loadingChanges, 1);
    EXPECT_EQ(controller.announcementTitle.value(), QStringLiteral("版本更新"));
    EXPECT_EQ(controller.content.value(), QStringLiteral("# 新功能"));
    EXPECT_EQ(controller.createdAt.value(), QStringLiteral("2020-03-07T09:00:00Z"));
    EXPECT_EQ(Json::parse(server->lastRequest().body.toStdString())["modelId"], "7");
    EXPECT_FALSE(announcements->isUnread(QStringLiteral("7")));
    // Only the loaded id may leave the set, taking the count from 2 to 1.
    EXPECT_TRUE(announcements->isUnread(QStringLiteral("8")));
    EXPECT_EQ(announcements->unreadCount.value(), 1);
}

TEST_F(AnnouncementDetailControllerTest, AFailedLoadLeavesTheStateEmptyAndTheAnnouncementUnread)
{
    // Valid JSON with 1,126,400 bytes of content, so it fails on size and not on its form.
    QByteArray huge = R"({"modelId":8,"title":"大","content":")";
    huge += QByteArray(1100 * 1024, 'x');
    huge += R"("})";
    struct Case {
        const char *name;
        Response answer;
    };
    // The cases fail at different stages: status, parsing, field type, size and a connection that
    // drops partway through the body.
    const Case cases[] = {
        { "not found", Response::json(404, R"({"message":"not found"})") },
        { "not JSON", Response::text("<html>oops</html>") },
        { "title of the wrong type", Response::json(R"({"modelId":8,"title":5})") },
        { "body over the limit", Response::json(huge) },
        { "cut off", Response::dropMidBody(R"({"modelId":8,"ti)") },
    };
    for (const Case &c : cases) {
        server->on("POST", kAnnouncementDetailPath, c.answer);
        // A new controller for each case starts with the flag up and empty fields, so nothing left
        // from one case can hide a fault in the next.
        AnnouncementDetailController controller;
        runTask(controller.load(QStringLiteral("8")));
        EXPECT_FALSE(controller.isLoadingDetail.value()) << c.name;
        EXPECT_TRUE(controller.announcementTitle.value().isEmpty()) << c.name;
        EXPECT_TRUE(controller.content.value().isEmpty()) << c.name;
        EXPECT_TRUE(announcements->isUnread(QStringLiteral("8"))) << c.name;
    }
    EXPECT_EQ(announcements->unreadCount.value(), 2);
}

// An empty id must still drop the loading flag, or a page waiting on it would show its loading
// state forever.
TEST_F(AnnouncementDetailControllerTest, AnEmptyIdAsksNothing)
{
    AnnouncementDetailController controller;
    runTask(controller.load(QString()));
    EXPECT_FALSE(controller.isLoadingDetail.value());
    EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(AnnouncementDetailControllerTest, AControllerGoneMidLoadIsLeftAlone)
{
    // The delay leaves time to delete the controller between the request's arrival and its answer.
    server->on("POST", kAnnouncementDetailPath, Response::json(R"({"modelId":7,"title":"T"})").withDelay(200));
    // Lives on the heap because the test has to end its life in the middle of the load.
    auto *controller = new AnnouncementDetailController;
    fw::fireAndForget(controller->load(QStringLiteral("7")), QStringLiteral("test"));
    // Once the server has the request, the load is known to be waiting for the answer.
    ASSERT_TRUE(server->waitForRequests(1));
    delete controller;
    // Without this wait the test would end before the late answer arrives, and would prove nothing
    // about what happens then.
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the late answer arrived";
    EXPECT_TRUE(announcements->isUnread(QStringLiteral("7"))) << "nothing ran after the controller went";
}

TEST_F(AnnouncementDetailControllerTest, OnlyWebLinksOpenTheWebView)
{
    AnnouncementDetailController controller;
    struct Case {
        const char *target;
        bool opens;
    };
    // A relative path has no scheme and is refused; the upper-case scheme shows that the check
    // ignores case. The accepted address is passed on unchanged.
    const Case cases[] = {
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "/relative/page", false },
        { "HTTPS://zorvik.test/w", true },
        { "http://zorvik.test/plain", true },
    };
    for (const Case &c : cases) {
        const QString url = QString::fromUtf8(c.target);
        EXPECT_EQ(controller.openLink(url), c.opens) << c.target;
        testsupport::spinEvents(0);
        WebViewPage *web = shownWebView();
        // Stops at the first mismatch, since later cases would otherwise start from the wrong
        // page.
        ASSERT_EQ(web != nullptr, c.opens) << c.target;
        if (web) {
            EXPECT_EQ(web->url, url);
            EXPECT_EQ(web->title, QStringLiteral("链接详情"));
            nav().back();
            testsupport::spinEvents(0);
        }
    }
}

TEST_F(AnnouncementDetailControllerTest, TheServiceCardOpensCustomerServiceChat)
{
    qputenv("ZORVIK_CUSTOMER_SERVICE_URL", "https://kefu.test/chat");
    AnnouncementDetailController controller;
    controller.openCustomerService();
    testsupport::spinEvents(0);
    // Cleared before the first assertion, so a failure can't leave the variable set for other
    // tests. It also lets the last check see the built-in address used when no override is set.
    qunsetenv("ZORVIK_CUSTOMER_SERVICE_URL");
    WebViewPage *web = shownWebView();
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->url, QStringLiteral("https://kefu.test/chat"));
    EXPECT_EQ(web->title, QStringLiteral("联系客服"));
    EXPECT_EQ(AnnouncementDetailController::customerServiceUrl(), QStringLiteral("https://www.zorvik.app/kefu"));
}
