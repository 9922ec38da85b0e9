#pragma once

#include "base/bean/article_api_models.h"
#include "modules/reading/services/article_service.h"
#include "support/app_harness.h"
#include "support/fake_server.h"
#include "support/run_task.h"
#include "widgets/effects/effect_random.h"

#include <QByteArray>
#include <QString>

/// What the reading tests' connectivity probe answers.
inline bool &readingProbeOnline()
{
    static bool online = true;
    return online;
}

/// A loopback application server, a manual clock, seeded randomness and the article probe on a
/// switch (tests never resolve a public name).
class ReadingFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useOfflineProbe();
        useFakeServer();
        EffectRandom::setTestSeed(7);
        readingProbeOnline() = true;
        ArticleService::setConnectivityProbe([]() -> QCoro::Task<bool> { co_return readingProbeOnline(); });
        atTearDown([] {
            ArticleService::setConnectivityProbe({});
            EffectRandom::setTestSeed(std::nullopt);
        });
    }

    /// One server article as JSON.
    static Json articleJson(const QString &id, const QString &category = QStringLiteral("culture"))
    {
        Json a = Json::object();
        a["articleId"] = toStdString(id);
        a["title"] = toStdString(QStringLiteral("Статья ") + id);
        a["content"] = "Мы читаем.\n\nЭто второй абзац.";
        a["category"] = toStdString(category);
        a["level"] = "beginner";
        a["createdAt"] = "2023-11-10T08:00:00Z";
        return a;
    }

    /// A page reply of `count` articles named `prefix`0…, with the server's `total`.
    static QByteArray pageBody(int count, qint64 total, const QString &prefix = QStringLiteral("s"))
    {
        Json records = Json::array();
        for (int i = 0; i < count; ++i)
            records.push_back(articleJson(prefix + QString::number(i)));
        Json data = Json::object();
        data["records"] = records;
        data["total"] = total;
        data["current"] = 1;
        data["size"] = 30;
        data["pages"] = (total + 29) / 30;
        Json body = Json::object();
        body["success"] = true;
        body["code"] = 2000;
        body["message"] = "ok";
        body["data"] = data;
        return QByteArray::fromStdString(body.dump());
    }

    void servePage(int count, qint64 total, const QString &prefix = QStringLiteral("s"))
    {
        server->on(
            "POST", QStringLiteral("/api/articles/page"), testsupport::Response::json(pageBody(count, total, prefix)));
    }

    /// The JSON bodies of the page requests so far.
    QList<Json> pageRequests() const
    {
        QList<Json> out;
        for (const testsupport::Request &r : server->requests("POST", QStringLiteral("/api/articles/page")))
            out << Json::parse(r.body.toStdString());
        return out;
    }
};
