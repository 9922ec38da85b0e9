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
        server = std::make_unique<testsupport::FakeServer>();
        HttpUtils::instance().setConnectivityProbe(&offline);
        Api::baseUrl = server->baseUrl();
    }

    void TearDown() override
    {
        HttpUtils::instance().setConnectivityProbe({});
        Api::baseUrl = Api::defaultBaseUrl();
        server.reset();
        SessionTest::TearDown();
    }

    static QCoro::Task<bool> offline() { co_return false; }

    /// A base URL where nothing listens.
    static QString deadBaseUrl() { return QStringLiteral("http://127.0.0.1:1"); }

    static Json bodyOf(const testsupport::Request &request) { return Json::parse(request.body.toStdString()); }

    std::unique_ptr<testsupport::FakeServer> server;
};
