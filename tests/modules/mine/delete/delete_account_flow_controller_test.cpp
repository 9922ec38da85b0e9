/*
 * Tests the account deletion controller without its page: answers go into `submit`, and the
 * result, the request sent, the session, the route and the toasts are checked. An accepted report
 * signs the user out and leaves sign-in as the sole route, while a refused one changes nothing and
 * frees the controller for another try. Blank descriptions and calls during a running submit end
 * before any request is sent. The fixture signs nobody in, so tests that submit do so first.
 */
#include "support/controller_harness.h"

#include "base/json.h"
#include "config/routes.h"
#include "modules/mine/delete/delete_account_flow_binding.h"
#include "modules/mine/delete/delete_account_flow_controller.h"

namespace {

using Result = DeleteAccountFlowController::SubmitResult;
using testsupport::Response;

const QString kFeedback = QStringLiteral("/api/feedback");
// The two outcome messages are compared as whole texts. Tests count both, so that a success
// message after a failure, or the reverse, is noticed.
const QString kAccepted = QStringLiteral("你的账号将在7个工作日内完成注销。在此期间重新登录将自动取消注销申请。");
const QString kRefused = QStringLiteral("注销申请提交失败，账号未注销，请稍后重试");

class DeleteAccountFlowControllerTest : public ControllerHarness {
protected:
    void SetUp() override
    {
        // The base class has to run first, because the lines below already use its routes and
        // navigation.
        ControllerHarness::SetUp();
        standInRoutes({ Routes::deleteAccountFlow, Routes::login });
        // The navigation is started without waiting for it, and one turn of the event loop lets it
        // take effect. The flow must be the current route, since the refusal test checks that the
        // user is still there.
        fw::fireAndForget(nav().toNamed(Routes::deleteAccountFlow), QStringLiteral("test"));
        testsupport::spinEvents(0);
        answers.mainReason = 1;
        // `submit` turns away a blank description, so this text is what lets the default answers
        // reach the server.
        answers.problemDescription = QStringLiteral("例句发音太快");
    }

    static Json bodyOf(const testsupport::Request &request) { return Json::parse(request.body.toStdString()); }
    static QString text(const Json &value) { return QString::fromStdString(value.get<std::string>()); }

    // A plain member, not taken from the container. The binding test can therefore expect an empty
    // container until `dependencies` has run.
    DeleteAccountFlowController controller;
    DeleteAccountAnswers answers;
};

} // namespace

TEST_F(DeleteAccountFlowControllerTest, TheBindingRegistersTheController)
{
    ASSERT_FALSE(fw::Container::instance().isRegistered<DeleteAccountFlowController>());
    DeleteAccountFlowBinding::dependencies({});
    EXPECT_NE(fw::Container::instance().tryFind<DeleteAccountFlowController>(), nullptr);
}

TEST_F(DeleteAccountFlowControllerTest, AnAcceptedReportSignsOutFirstThenShowsOnlySignIn)
{
    signIn(
        { .userId = QStringLiteral("u-9"), .email = QStringLiteral("li@qq.com"), .nickname = QStringLiteral("小李") });
    server->on("POST", kFeedback, Response::json(R"({"success":true,"code":0,"data":{"objectId":"f1"}})"));

    // `runTask` returns when `submit` has finished; the checks right after it see the state before
    // the route change is waited for.
    EXPECT_EQ(runTask(controller.submit(answers)), Result::accepted);
    // Signed out before the sign-in screen is even asked for.
    EXPECT_FALSE(AuthService::to().isLoggedInValue());
    EXPECT_TRUE(UserManager::instance().getSessionToken().isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentName() == Routes::login; }));
    // The deletion page must be gone from the stack, or going back from sign-in would return a
    // signed-out user to it.
    EXPECT_EQ(nav().stackNames(), QStringList{ Routes::login });
    EXPECT_TRUE(controller.isSubmitting.value()) << "the button stays off while the route leaves";

    ASSERT_EQ(server->requests("POST", kFeedback).size(), 1);
    const Json body = bodyOf(server->requests("POST", kFeedback).first());
    // The values are positional: id, e-mail, nickname, device model, app version, platform. The
    // last three are what the controller reports in this test setup.
    const DeleteAccountReporter who{ QStringLiteral("u-9"), QStringLiteral("li@qq.com"), QStringLiteral("小李"),
        QStringLiteral("Unknown Device"), QStringLiteral("1.0.0"), QStringLiteral("unknown") };
    // Building the expected text from the same answers checks what the controller passes on; the
    // exact wording is covered by the report's own test.
    EXPECT_EQ(text(body["content"]), DeleteAccountReport::build(answers, who));
    EXPECT_EQ(body["category"], "other");
    // The contact is the e-mail address when the account has one; the next test covers the account
    // without one.
    EXPECT_EQ(body["contactInfo"], "li@qq.com");
    EXPECT_EQ(body["username"], "小李");
    EXPECT_EQ(toastsSaying(kAccepted), 1);
    EXPECT_EQ(toastsSaying(kRefused), 0);
}

TEST_F(DeleteAccountFlowControllerTest, ARefusedOrFailedReportKeepsTheUserSignedInAndMayBeSentAgain)
{
    signIn({ .userId = QStringLiteral("u-9"), .nickname = QStringLiteral("小李") });
    struct Case {
        const char *name;
        Response answer;
    };
    // Four ways to fail: a 200 whose envelope says no, an HTTP error, a body that is not JSON, and
    // one cut off after `"success":true`. The last shows that a partial answer must not count as
    // acceptance.
    const Case cases[] = {
        { "refused envelope", Response::json(R"({"success":false,"code":5001,"message":"服务繁忙"})") },
        { "server error", Response::json(500, R"({"success":false})") },
        { "not JSON", Response::text("<html>oops</html>") },
        { "cut off", Response::dropMidBody(R"({"success":true,"code":0,"da)") },
    };
    for (const Case &c : cases) {
        // The log drops a line that repeats the one before: each case starts afresh.
        LogUtils::resetFilters();
        server->on("POST", kFeedback, c.answer);
        // Forgets the earlier requests, so the count of 1 below belongs to this case alone.
        server->clearRequests();
        // The toasts of the earlier cases stay counted: each case adds its own.
        const int refusedBefore = toastsSaying(kRefused);
        EXPECT_EQ(runTask(controller.submit(answers)), Result::refused) << c.name;
        // One more turn of the event loop lets a queued navigation or toast surface before the
        // state is checked.
        testsupport::spinEvents(0);
        EXPECT_EQ(server->requestCount("POST", kFeedback), 1) << c.name;
        EXPECT_EQ(text(bodyOf(server->lastRequest())["contactInfo"]), QStringLiteral("u-9")) << "no e-mail: the id";
        EXPECT_TRUE(AuthService::to().isLoggedInValue()) << c.name;
        EXPECT_EQ(nav().currentName(), Routes::deleteAccountFlow) << c.name;
        // The flag must drop after a failure. If it stayed set, the next pass of this loop would
        // get `busy` instead of `refused`.
        EXPECT_FALSE(controller.isSubmitting.value()) << c.name << ": the user may try again";
        EXPECT_EQ(toastsSaying(kRefused) - refusedBefore, 1) << c.name;
        EXPECT_EQ(toastsSaying(kAccepted), 0) << c.name;
    }
}

TEST_F(DeleteAccountFlowControllerTest, NothingIsSentWithoutADescriptionOrWhileARequestIsOnItsWay)
{
    signIn({ .userId = QStringLiteral("u-9") });
    // A null string and one made of spaces and a line break both count as missing. Two passes give
    // the two toasts counted below.
    for (const QString &blank : { QString(), QStringLiteral("  \n ") }) {
        DeleteAccountAnswers empty = answers;
        empty.problemDescription = blank;
        EXPECT_EQ(runTask(controller.submit(empty)), Result::missingDescription);
        // The log drops a line that repeats the one before: each tap starts afresh.
        LogUtils::resetFilters();
    }
    EXPECT_EQ(toastsSaying(QStringLiteral("请先填写具体问题描述")), 2);
    // The description is checked before anything is sent, and the controller does not stay marked
    // as submitting.
    EXPECT_EQ(server->requestCount(), 0);
    EXPECT_FALSE(controller.isSubmitting.value());

    // The delay of 300 keeps the first request open long enough for a second tap to meet it.
    server->on("POST", kFeedback, Response::json(R"({"success":false,"code":5001})").withDelay(300));
    QCoro::Task<Result> first = controller.submit(answers);
    // The flag is set before `submit` first suspends, so there is no gap in which a second tap
    // could get through.
    ASSERT_TRUE(controller.isSubmitting.value());
    EXPECT_EQ(runTask(controller.submit(answers)), Result::busy);
    // The first call still finishes with its own result, untouched by the one turned away.
    EXPECT_EQ(runTask(std::move(first)), Result::refused);
    EXPECT_EQ(server->requestCount("POST", kFeedback), 1) << "one tap, one request";
}
