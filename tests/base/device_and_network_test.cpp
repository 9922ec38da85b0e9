#include "http_fixture.h"

#include "config/data_observe_manager.h"
#include "config/server_config.h"
#include "framework/container.h"
#include "global/services/device_info_service.h"
#include "global/services/network_monitor_service.h"
#include "utils/app_utils.h"
#include "utils/network_exceptions.h"
#include "utils/network_utils.h"

#include <QNetworkAccessManager>

#include <stdexcept>

// Each missing fact is replaced on its own, without giving up the others. The expected records
// hold name, version text and model, in that order.
TEST_F(HttpTest, DeviceInfoFallsBackPerValue)
{
    using Facts = DeviceInfoUtils::PlatformFacts;
    struct Case {
        const char *name;
        Facts facts;
        DeviceInfoData expected;
    };
    // A name of blanks becomes "Linux PC", but a name that has text keeps its outer spaces.
    // Without a product name the version text is the bare "6.8.5", with no parentheses, and the
    // model becomes "Linux".
    const Case cases[] = {
        {"all known", {"  studio ", "Debian GNU/Linux 12 (bookworm)", "6.1.0"},
         {"  studio ", "Debian GNU/Linux 12 (bookworm) (6.1.0)", "Debian GNU/Linux 12 (bookworm)"}},
        {"blank computer name", {"   ", "Fedora Linux 40", "6.8.5"}, {"Linux PC", "Fedora Linux 40 (6.8.5)", "Fedora Linux 40"}},
        {"no product name", {"box", " ", "6.8.5"}, {"box", "6.8.5", "Linux"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader has to take effect at the next getDeviceInfo, even though an earlier row
        // has already been read.
        DeviceInfoUtils::instance().setFactsReader([f = c.facts] { return f; });
        EXPECT_EQ(runTask(DeviceInfoUtils::instance().getDeviceInfo()), c.expected);
    }
}

// When the reader throws, the whole record becomes the fallback and is kept, unlike the
// replacement of single values above.
TEST_F(HttpTest, FailedDeviceReadKeepsTheFallbackForTheProcess)
{
    int reads = 0;
    DeviceInfoUtils::instance().setFactsReader([&reads]() -> DeviceInfoUtils::PlatformFacts {
        if (++reads == 1)
            throw std::runtime_error("no device facility");
        // A second read would succeed with these values, so a retry would show up both in the
        // record and in the counter.
        return {"later", "Later OS", "1"};
    });
    const DeviceInfoData fallback{"Unknown Device", "Unknown", "Unknown"};
    EXPECT_EQ(runTask(DeviceInfoUtils::instance().getDeviceInfo()), fallback);
    EXPECT_EQ(runTask(DeviceInfoUtils::instance().getDeviceInfo()), fallback);
    EXPECT_EQ(reads, 1);

    server->on("GET", "/api/ping", Response::json("{}"));
    // The headers are built from the same kept fallback, encoded like real values.
    getJson("/api/ping");
    EXPECT_EQ(server->lastRequest().header("device-name"), "Unknown%20Device");
    EXPECT_EQ(server->lastRequest().header("device-model"), "Unknown");
    EXPECT_EQ(server->lastRequest().header("platform-system-version"), "Unknown");
}

TEST(DeviceInfoUtilsTest, EncodesLikeEncodeUriComponent)
{
    struct Case {
        const char *in;
        const char *out;
    };
    // Letters, digits and the marks -_.!~*'() pass unchanged. Other characters are escaped byte by
    // byte in UTF-8, so each of the two Chinese characters yields three escapes.
    const Case cases[] = {
        {"Windows 10 Pro (10.0.19045)", "Windows%2010%20Pro%20(10.0.19045)"},
        {"AZaz09-_.!~*'()", "AZaz09-_.!~*'()"},
        {"a/b?c&d=e+f#g", "a%2Fb%3Fc%26d%3De%2Bf%23g"},
        {"中文", "%E4%B8%AD%E6%96%87"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeviceInfoUtils::encodeUriComponent(QString::fromUtf8(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(AppUtilsTest, SignatureHashNeedsBothParts)
{
    struct Case {
        const char *signature;
        const char *timestamp;
        const char *hash;
    };
    // Signature and timestamp are joined without a separator: "ab" and "c" hash as "abc". If
    // either is empty the result is an empty string, not the hash of the remaining part.
    const Case cases[] = {
        {"ab", "c", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}, // SHA-256 of "abc"
        {"", "1700000000000", ""},
        {"SIG", "", ""},
    };
    for (const Case &c : cases) {
        AppPackageInfo::setCurrent({"p", "1", "1", "", QString::fromLatin1(c.signature)});
        EXPECT_EQ(AppUtils::buildSignatureHash(QString::fromLatin1(c.timestamp)), QString::fromLatin1(c.hash));
    }
    // Package info is process-wide and there is no fixture here to reset it for the tests that
    // follow.
    AppPackageInfo::setCurrent(AppPackageInfo::fromBuild());
}

TEST(DeviceInfoServiceTest, RecordNamesTheLinuxDesktop)
{
    struct Case {
        QString version;
        Json expected;
    };
    // An empty version is written as null, not as an empty string, and the key stays in the
    // record.
    const Case cases[] = {
        {"2.3.1", Json::parse(R"({"deviceModel":"Linux Device","appVersion":"2.3.1","platform":"linux"})")},
        {"", Json::parse(R"({"deviceModel":"Linux Device","appVersion":null,"platform":"linux"})")},
    };
    for (const Case &c : cases) {
        AppPackageInfo::setCurrent({"p", c.version, "1", "", ""});
        {
            // The inner braces end ScopedNoRoute right after the registration, before the service
            // is looked up.
            fw::Container::ScopedNoRoute processWide;
            fw::Container::instance().put<DeviceInfoService>(std::make_unique<DeviceInfoService>());
        }
        const DeviceInfo info = runTask(DeviceInfoService::to().getDeviceInfo());
        // Comparing the dumped texts makes the order of the keys count as well.
        EXPECT_EQ(info.toJson().dump(), c.expected.dump());
        // Takes the service out again, so the next row registers its own and none is left behind
        // after the test.
        fw::Container::instance().remove<DeviceInfoService>({}, true);
    }
    AppPackageInfo::setCurrent(AppPackageInfo::fromBuild());
}

TEST(NetworkUtilsTest, ErrorKindsMapToTheirMessages)
{
    struct Case {
        QString text;
        const char *message;
    };
    // The mapping has two steps: errorText turns a Qt error code into text, and
    // getNetworkErrorMessage picks the user message from that text. That is why a TimeoutException
    // and Qt's TimeoutError end in the same message. Most rows pass an empty detail, so the code
    // alone must be enough. The last row matches no known kind and gets the general message.
    const Case cases[] = {
        {NetworkUtils::errorText(QNetworkReply::ConnectionRefusedError, "refused"), "网络或者服务器连接失败，请检查网络设置或稍后重试"},
        {NetworkUtils::errorText(QNetworkReply::HostNotFoundError, ""), "网络或者服务器连接失败，请检查网络设置或稍后重试"},
        {NetworkUtils::errorText(QNetworkReply::BackgroundRequestNotAllowedError, ""), "网络权限不足，请检查应用权限设置"},
        {NetworkUtils::errorText(QNetworkReply::RemoteHostClosedError, ""), "网络连接异常，请稍后重试"},
        {NetworkUtils::errorText(QNetworkReply::TimeoutError, ""), "请求超时，请检查网络速度"},
        {NetworkUtils::errorText(QNetworkReply::SslHandshakeFailedError, ""), "SSL连接失败，请检查网络安全设置"},
        {NetworkUtils::errorText(QNetworkReply::ProtocolFailure, ""), "HTTP请求失败，请稍后重试"},
        {TimeoutException("DNS").text(), "请求超时，请检查网络速度"},
        {"FormatException: Unexpected character", "网络错误，请检查网络连接"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NetworkUtils::getNetworkErrorMessage(c.text), QString::fromUtf8(c.message)) << c.text.toStdString();
}

// A caught error reads like its text; one that is not a std::exception, or none, like an unknown one.
TEST(NetworkUtilsTest, CaughtErrorsMapLikeTheirTexts)
{
    // Throws and catches a value of whatever type is passed, to obtain an exception_ptr. The
    // pointer keeps the exception alive after the handler has ended. Passing 42 gives one that
    // does not derive from std::exception.
    const auto caught = [](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            return std::current_exception();
        }
    };
    EXPECT_EQ(NetworkUtils::getNetworkErrorMessage(caught(std::runtime_error(
                  "Can not connect to server. Reason: SocketException: Connection failed (Connection refused)"))),
        QStringLiteral("网络或者服务器连接失败，请检查网络设置或稍后重试"));
    EXPECT_EQ(NetworkUtils::getNetworkErrorMessage(caught(TimeoutException("answer"))),
        QStringLiteral("请求超时，请检查网络速度"));
    EXPECT_EQ(NetworkUtils::getNetworkErrorMessage(caught(42)), QStringLiteral("网络错误，请检查网络连接"));
    EXPECT_EQ(NetworkUtils::getNetworkErrorMessage(std::exception_ptr()), QStringLiteral("网络错误，请检查网络连接"));
}

// The check looks at the probe host first and at the API host only if that succeeds. The expected
// log lines show which step failed.
TEST_F(HttpTest, ManualCheckProbesPublicHostThenServer)
{
    struct Case {
        const char *name;
        QString probeHost;
        QString apiBase;
        bool expected;
        QStringList expectedLines;
    };
    // Names under .invalid are reserved and do not resolve, so they stand for a failed lookup.
    // "not a url" yields no host at all and is reported with its own line before the server counts
    // as unreachable.
    const Case cases[] = {
        {"both resolve", "127.0.0.1", "http://127.0.0.1:9", true, {}},
        {"no network", "zorvik-no-network.invalid", "http://127.0.0.1:9", false, {"基础网络不可用"}},
        {"server name does not resolve", "localhost", "http://zorvik-unknown-host.invalid", false,
         {"服务器检测结果: 不可达", "服务器API不可达"}},
        {"no server host", "127.0.0.1", "not a url", false, {"无效的服务器地址: not a url", "服务器API不可达"}},
    };
    NetworkMonitorService &monitor = NetworkMonitorService::to();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, a line logged for an earlier row could satisfy this one.
        log->lines.clear();
        LogUtils::resetFilters();
        setEnv("ZORVIK_PROBE_HOST", c.probeHost);
        Api::baseUrl = c.apiBase;
        EXPECT_EQ(runTask(monitor.checkNetworkManually(), 8000), c.expected);
        EXPECT_EQ(monitor.isConnected.value(), c.expected);
        EXPECT_FALSE(monitor.isChecking.value());
        const QStringList seen = log->messages("NetworkMonitorService");
        EXPECT_EQ(seen.first(), "手动检查网络状态");
        for (const QString &expected : c.expectedLines)
            EXPECT_TRUE(seen.contains(expected)) << expected.toStdString() << " in " << seen.join(" | ").toStdString();
    }
}

TEST_F(HttpTest, ProbeLookupIsBoundedByThreeSeconds)
{
    fw::ScopedManualClock manual;
    setEnv("ZORVIK_PROBE_HOST", "zorvik-slow-dns.invalid");
    NetworkMonitorService &monitor = NetworkMonitorService::to();
    std::optional<bool> result;
    // Pointers are passed as parameters because a coroutine copies those into its frame. Captures
    // would live in the temporary lambda, which is gone once this statement ends, while the
    // coroutine may still be suspended.
    auto running = [](NetworkMonitorService *m, std::optional<bool> *out) -> QCoro::Task<> {
        *out = co_await m->checkNetworkManually();
    }(&monitor, &result);
    // A QCoro task starts running when it is called, so the flag is already set here.
    EXPECT_TRUE(monitor.isChecking.value());
    // Stops one millisecond short of the limit: at 2999 there must be no result yet, and the next
    // step reaches 3000.
    manual.clock.advance(2999);
    EXPECT_FALSE(result);
    manual.clock.advance(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
    // A lookup that runs out of time counts as no network. The flag is cleared on this path too,
    // and the timeout leaves its trace in the log.
    EXPECT_FALSE(*result);
    EXPECT_FALSE(monitor.isChecking.value());
    EXPECT_FALSE(log->messages("NetworkMonitorService").filter("TimeoutException").isEmpty());
}

// Observers run in the order they were added. One added during a notification waits for the next
// round, and one that throws does not keep later ones from being called.
TEST(DataObserveManagerTest, NotifiesInOrderAndDefersListChanges)
{
    DataObserveManager manager;
    QStringList calls;
    int late = 0;
    const int first = manager.addApiObserver([&](const QString &url) {
        calls << "first:" + url;
        // The returned id also serves as the flag that "late" has been added, so the first
        // observer adds it only once.
        if (!late)
            late = manager.addApiObserver([&](const QString &u) { calls << "late:" + u; });
    });
    manager.addApiObserver([&](const QString &) { throw std::runtime_error("observer fault"); });
    manager.addApiObserver([&](const QString &url) { calls << "third:" + url; });

    manager.notifyAllApiObservers("https://dev");
    EXPECT_EQ(calls, (QStringList{"first:https://dev", "third:https://dev"}));
    calls.clear();
    manager.removeApiObserver(first);
    manager.notifyAllApiObservers("https://prod");
    // With the first observer removed, the third comes before "late", which was added last.
    EXPECT_EQ(calls, (QStringList{"third:https://prod", "late:https://prod"}));
}

TEST_F(HttpTest, ClientFollowsTheBaseUrlObserver)
{
    DataObserveManager::instance().notifyAllApiObservers(QStringLiteral("https://dev-api.zorvik.app"));
    // The notification alone changes the client's address; Api::baseUrl still names the fake
    // server, so the request below goes there and not to the notified address.
    EXPECT_EQ(http().baseUrl(), "https://dev-api.zorvik.app");
    server->on("GET", "/api/ping", Response::json("{}"));
    getJson("/api/ping"); // each call chooses again from Api::baseUrl
    EXPECT_EQ(http().baseUrl(), server->baseUrl());
    EXPECT_EQ(server->requestCount(), 1);
}

// The client is made before the first frame; its network manager only with the first request.
TEST_F(HttpTest, TheNetworkManagerIsBuiltWithTheFirstRequestOnly)
{
    const QString pointed = Api::baseUrl;
    HttpUtils::releaseInstance();
    const auto managers = [] { return http().findChildren<QNetworkAccessManager *>().size(); };
    EXPECT_EQ(managers(), 0);
    Api::baseUrl = pointed;
    http().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return true; });
    HttpUtils::abortTransfersTo(QUrl(server->baseUrl()));
    EXPECT_EQ(managers(), 0) << "nothing to abort built one";

    server->on("GET", "/api/ping", Response::json("{}"));
    EXPECT_EQ(getJson("/api/ping").statusCode, 200);
    getJson("/api/ping");
    EXPECT_EQ(managers(), 1);
    EXPECT_EQ(server->requestCount(), 2);
}
