/*
 * Gives the book resource tests their common ground: a fake server, a controlled clock, a recorded
 * file opener, and builders for the JSON the catalogue endpoint returns. entryJson() makes one
 * record, records() a run of them, and pageBody() wraps them in the answer envelope that
 * serveQuery() registers; queryBodies() reads back what was asked. Settings changed on
 * process-wide objects are undone at teardown.
 */
#pragma once

#include "base/http_utils.h"
#include "base/json.h"
#include "modules/book_resources/book_resources_api.h"
#include "support/app_harness.h"
#include "support/fake_server.h"
#include "support/run_task.h"
#include "utils/app_file_open_service.h"
#include "utils/toast_utils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

inline constexpr qint64 kMb = 1048576;

/// A loopback application server (no retries: the probe says offline), a manual clock, fresh
/// data folders and a recording stand-in for the desktop's file opener.
class BookResourcesFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useOfflineProbe();
        useFakeServer();
        // The last toast is remembered outside the fixture, so one from an earlier test could
        // otherwise affect the first one here.
        ToastUtils::forgetLastToast();
        // The opener lives in a process-wide object but captures this fixture, so it must be taken
        // out again before the fixture is destroyed.
        AppFileOpenService::instance().setOpener([this](const QString &path, const QString &) {
            opened << path;
            return openResult;
        });
        atTearDown([] {
            AppFileOpenService::instance().setOpener({});
            HttpUtils::instance().setTimeoutMs(HttpUtils::defaultTimeoutMs);
            HttpUtils::instance().setBodyLimits(HttpUtils::BodyLimits{});
        });
    }

public:
    /// One catalogue entry; `drop` names a key left out.
    static Json entryJson(const QString &id, const QString &category = QStringLiteral("grammar"),
        const QString &fileUrl = {}, const char *drop = nullptr)
    {
        // The values form a complete record. Tests of broken input start from it and spoil a
        // single key, so a refusal can be traced to that key.
        Json e = Json::object();
        e["objectId"] = toStdString(id);
        e["title"] = toStdString(QStringLiteral("俄语语法 ") + id);
        e["description"] = "A description";
        e["category"] = toStdString(category);
        e["fileUrl"] = toStdString(
            fileUrl.isEmpty() ? QStringLiteral("https://files.example/b/") + id + QStringLiteral(".pdf") : fileUrl);
        e["fileType"] = "pdf";
        e["status"] = "approved";
        e["uploaderId"] = "u1";
        e["uploaderName"] = "Анна";
        e["createdAt"] = "2024-05-01T10:00:00Z";
        e["updatedAt"] = "2024-05-02T10:00:00Z";
        if (drop)
            e.erase(drop);
        return e;
    }

    /// An envelope holding a page of `records` with `pages`.
    static QByteArray pageBody(const Json &records, qint64 pages, qint64 current = 1)
    {
        Json data = Json::object();
        data["records"] = records;
        // Treats all pages as equally full: 20 records and 3 pages give 60. An empty page gives 0,
        // whatever number of pages is claimed.
        data["total"] = qint64(records.size()) * pages;
        data["size"] = 20;
        data["current"] = current;
        data["orders"] = Json::array();
        data["pages"] = pages;
        Json body = Json::object();
        body["success"] = true;
        body["code"] = 2000;
        body["message"] = "ok";
        body["data"] = data;
        return QByteArray::fromStdString(body.dump());
    }

    /// `count` entries named `prefix`0… in `category`.
    static Json records(
        int count, const QString &prefix = QStringLiteral("r"), const QString &category = QStringLiteral("grammar"))
    {
        Json out = Json::array();
        for (int i = 0; i < count; ++i)
            out.push_back(entryJson(prefix + QString::number(i), category));
        return out;
    }

protected:
    void serveQuery(const QByteArray &body)
    {
        server->on("POST", BookResourcesApi::queryPath, testsupport::Response::json(body));
    }

    // Returns the bodies in the order the server holds them, so last() is the newest query. A body
    // that is not valid JSON makes parse() throw and fails the test.
    QList<Json> queryBodies() const
    {
        QList<Json> out;
        for (const testsupport::Request &r : server->requests("POST", BookResourcesApi::queryPath))
            out << Json::parse(r.body.toStdString());
        return out;
    }

    // Grows over the whole test and is not cleared by the helpers, so an exact comparison covers
    // everything opened so far.
    QStringList opened;
    bool openResult = true;
};
