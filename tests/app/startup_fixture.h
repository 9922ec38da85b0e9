#pragma once

#include "base/http_utils.h"
#include "config/api.h"
#include "config/app_package_info.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/platform/crash_reporter.h"
#include "global/global.h"
#include "global/secure_token_store.h"
#include "global/user_manager.h"
#include "support/app_harness.h"
#include "support/fake_server.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

/// Crash records (the crash service writes them to the log) among `log`'s lines whose text holds `text`.
inline int crashRecords(const LogCapture &log, const QString &text)
{
    return log.countWhere([&](const LogCapture::Line &l) {
        return l.secTag == QLatin1String("CrashReporter") && l.message.contains(text);
    });
}

/// A fresh data folder, no services, the HTTP client pointed at a loopback fake server that
/// answers the error report. Tears down everything start-up leaves behind.
class StartupTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        Global::resetForTests();
        fw::CrashReporter::instance().resetForTests();
        useFakeServer();
        server->on("POST", reportPath, testsupport::Response::json(R"({"code":2000})"));
        useOfflineProbe();
        atTearDown([this] {
            if (!Global::steps().isEmpty())
                testsupport::waitUntil([] { return Global::nonCriticalDone(); }, 2000);
            stopServices();
            fw::setErrorSink({});
            Global::resetForTests();
            AppPackageInfo::setCurrent(AppPackageInfo::fromBuild());
            fw::CrashReporter::instance().setRecordWriter({});
            fw::CrashReporter::instance().resetForTests();
        });
    }

    /// Runs Global::init and its microtask.
    static void initServices()
    {
        runTask(Global::init());
        ASSERT_TRUE(testsupport::waitUntil([] { return Global::nonCriticalDone(); }));
    }

    static const Global::Step *stepNamed(const QString &name, Global::Stage stage)
    {
        for (const Global::Step &s : Global::steps()) {
            if (s.name == name && s.stage == stage)
                return &s;
        }
        return nullptr;
    }

    int reports() const { return server->requestCount("POST", reportPath); }

    static inline const QString reportPath = QStringLiteral("/api/monitoring/frontend-errors/report");
};
