#pragma once

#include "base/http_utils.h"
#include "config/api.h"
#include "config/app_package_info.h"
#include "framework/clock.h"
#include "global/secure_token_store.h"
#include "global/user_manager.h"
#include "support/fake_server.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/device_info_utils.h"
#include "utils/log_utils.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

using testsupport::FakeServer;
using testsupport::Request;
using testsupport::Response;

/// A fresh home and session, the client pointed at a loopback fake, a probe that always finds the
/// network, and a record of every log line.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::freshZorvikHome();
        qputenv("ZORVIK_TOKEN_STORE", "file");
        SecureTokenStore::resetInstance();
        UserManager::resetInstance();
        AppPackageInfo::setCurrent(AppPackageInfo::fromBuild());
        DeviceInfoUtils::instance().setFactsReader({});
        http().setTimeoutMs(HttpUtils::defaultTimeoutMs);
        http().setUtcOffsetProvider({});
        http().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return true; });
        Api::baseUrl = server.baseUrl();
        log.emplace();
    }

    void TearDown() override
    {
        log.reset();
        LogUtils::resetFilters();
        http().setConnectivityProbe({});
        http().setUtcOffsetProvider({});
        http().setTimeoutMs(HttpUtils::defaultTimeoutMs);
        DeviceInfoUtils::instance().setFactsReader({});
        AppPackageInfo::setCurrent(AppPackageInfo::fromBuild());
        for (const QByteArray &name : setVariables)
            qunsetenv(name.constData());
        UserManager::resetInstance();
        SecureTokenStore::resetInstance();
        Api::baseUrl = Api::defaultBaseUrl();
    }

    static HttpUtils &http() { return HttpUtils::instance(); }

    /// Sets an environment variable for this test only.
    void setEnv(const QByteArray &name, const QString &value)
    {
        qputenv(name.constData(), value.toUtf8());
        setVariables << name;
    }

    const LogCapture::Line *responseLine() const { return log->firstTagged(QStringLiteral("addResponseModifier")); }

    /// A GET whose answer is decoded as raw JSON, with no retries.
    HttpResponse<Json> getJson(const QString &path, GetArgs<Json> args = {})
    {
        args.retryCount = std::max(args.retryCount, 2);
        return runTask(http().get<Json>(path, args));
    }

    FakeServer server;
    /// Every log line from the end of SetUp on.
    std::optional<LogCapture> log;
    QList<QByteArray> setVariables;
};
