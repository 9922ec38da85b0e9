#pragma once

#include "base/http_utils.h"
#include "config/api.h"
#include "session_fixture.h"
#include "support/fake_server.h"

#include <QCoroTask>

#include <memory>

/// SessionTest with the HTTP client pointed at a loopback fake server. Failed calls are not
/// retried (the connectivity probe says offline), so no test waits on the retry timers.
class HttpSessionTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        useFakeServer();
        useOfflineProbe();
    }

    /// A base URL where nothing listens.
    static QString deadBaseUrl() { return QStringLiteral("http://127.0.0.1:1"); }

    static Json bodyOf(const testsupport::Request &request) { return Json::parse(request.body.toStdString()); }
};
