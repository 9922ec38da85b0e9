/*
 * Checks background error reporting against a local test server: a report call returns at once,
 * the request follows later, and the tests count or read what the server received. Limits on
 * repeated and frequent reports are tested on a manual clock. The service is also the framework's
 * error sink while it is registered, so setup and teardown put it into the global container and
 * take it out.
 */
#include "global/http_fixture.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/error_report_service.h"

namespace {

const QString kErrorReportServiceTestPath = QStringLiteral("/api/monitoring/frontend-errors/report");

class ErrorReportServiceTest : public HttpSessionTest {
protected:
    void SetUp() override
    {
        HttpSessionTest::SetUp();
        server->on("POST", kErrorReportServiceTestPath, testsupport::Response::json(R"({"code":2000})"));
        service = &fw::Container::instance().put<ErrorReportService>(std::make_unique<ErrorReportService>());
    }
    void TearDown() override
    {
        // Done before the session is dismantled, so that errors raised during teardown no longer
        // reach the service. The sink test has removed it already by then, so removing an absent
        // service must do no harm.
        fw::Container::instance().remove<ErrorReportService>({}, true);
        HttpSessionTest::TearDown();
    }

    // Counts requests that reached the server, not calls to the service, so call settle first when
    // reports may still be on their way.
    int reports() const { return server->requestCount("POST", kErrorReportServiceTestPath); }
    /// Lets scheduled reports reach the server.
    void settle() { testsupport::spinEvents(150); }

    ErrorReportService *service = nullptr;
};

} // namespace

TEST_F(ErrorReportServiceTest, ReportIsScheduledAndCarriesTheFixedBody)
{
    service->reportError(QStringLiteral("TypeError: x is null"), QStringLiteral("#0 main"));
    EXPECT_EQ(reports(), 0) << "returns before anything is sent";
    ASSERT_TRUE(server->waitForRequests(1));
    const Json body = bodyOf(server->lastRequest());
    QStringList keys;
    // The order of the members is compared as well. The expected list is not alphabetical, so this
    // relies on Json keeping them as they were sent.
    for (auto it = body.begin(); it != body.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys, (QStringList{"errorMessage", "stackTrace", "ip", "versionName", "buildNumber"}));
    EXPECT_EQ(body["errorMessage"], "TypeError: x is null");
    EXPECT_EQ(body["stackTrace"], "#0 main");
    // The member has to be present with a null value, not be left out.
    EXPECT_TRUE(body["ip"].is_null());
}

TEST_F(ErrorReportServiceTest, SameTextOnceAMinuteAndTenReportsAMinuteAtMost)
{
    // Time stands still while settle runs, so the first fifteen calls all fall into one rate
    // window.
    fw::ScopedManualClock clock;
    for (int i = 0; i < 3; ++i)
        service->reportError(QStringLiteral("same"), {});
    settle();
    EXPECT_EQ(reports(), 1);

    for (int i = 0; i < 12; ++i)
        service->reportError(QStringLiteral("error %1").arg(i), {});
    settle();
    // One report is already spent on "same", so of the twelve new texts nine pass and the last
    // three, "error 9" to "error 11", are dropped.
    EXPECT_EQ(reports(), 10);

    clock.clock.advance(ErrorReportService::rateWindowMs);
    service->reportError(QStringLiteral("same"), {});
    // This text was refused in the previous window and must go through now. With "same" it brings
    // the total from 10 to 12.
    service->reportError(QStringLiteral("error 11"), {});
    settle();
    EXPECT_EQ(reports(), 12);
}

TEST_F(ErrorReportServiceTest, UnreachableServerOnlyLeavesAWarningInTheLogFile)
{
    Api::baseUrl = deadBaseUrl();
    LogCapture log;
    service->reportError(QStringLiteral("boom"), {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.countStartingWith(QStringLiteral("错误日志上报失败: ")) == 1; }));
    // Points into the captured lines, so nothing may be logged between finding the line and
    // reading it.
    const LogCapture::Line *line = nullptr;
    for (const LogCapture::Line &l : log.lines) {
        if (l.message.startsWith(QStringLiteral("错误日志上报失败: ")))
            line = &l;
    }
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->tag, QStringLiteral("ErrorReportService"));
    EXPECT_EQ(line->secTag, QStringLiteral("ErrorReport"));
    EXPECT_EQ(line->level, LogLevel::warn);
    // Longer than the bare prefix means that a reason follows it.
    EXPECT_GT(line->message.size(), QStringLiteral("错误日志上报失败: ").size()) << "names the failure";
}

TEST_F(ErrorReportServiceTest, ItIsTheErrorSinkOnlyWhileRegistered)
{
    fw::reportError(QStringLiteral("HomeController.load"), QStringLiteral("Service not ready"));
    ASSERT_TRUE(server->waitForRequests(1));
    // The second argument becomes the message, and the first, the place of the error, goes into
    // the stack trace member.
    EXPECT_EQ(bodyOf(server->lastRequest())["errorMessage"], "Service not ready");
    EXPECT_EQ(bodyOf(server->lastRequest())["stackTrace"], "HomeController.load");

    fw::Container::instance().remove<ErrorReportService>({}, true);
    fw::reportError(QStringLiteral("later"), QStringLiteral("not reported"));
    // Gives a wrongly sent report time to arrive. Without the wait the unchanged count would prove
    // nothing.
    settle();
    EXPECT_EQ(reports(), 1);
}
