/*
 * Provides the shared ground for the statistics tests: a fixed moment in time, a fake server, a
 * signed-in user and builders for the server's JSON. A test derives from the fixture, registers an
 * answer built by the helpers, runs a service and counts the requests that arrived. Day keys count
 * back from the same fixed date the clock starts on.
 */
#pragma once

#include "support/app_harness.h"

#include "base/bean/user_info_bean.h"
#include "base/json.h"
#include "global/services/learning_statistics_service.h"
#include "global/services/learning_statistics_storage_service.h"
#include "global/user_manager.h"
#include "support/fake_server.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>
#include <QString>

#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace,
// where QString lives.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testsupport {

/// 2026-03-15 18:00 at UTC+8.
inline constexpr qint64 kStatsNowMs = 1'773'568'800'000;

// `data` is set even when it is null, so the default `Json()` gives an envelope with a null
// payload and not one without the field.
inline QByteArray statsEnvelope(const Json &data, int code = 2000, bool success = true)
{
    Json body = Json::object({ { "success", success }, { "code", code }, { "message", "ok" } });
    body["data"] = data;
    return QByteArray::fromStdString(body.dump());
}

// 999 total minutes, 12 minutes today and a streak of 7 differ from what the calendar and the user
// record supply, so a test can tell which source won. Both day lists are empty and must be filled
// by the client.
inline Json statisticsJson(qint64 learned = 120, qint64 mastered = 50, qint64 today = 30, qint64 streak = 7)
{
    return Json::object({ { "totalLearnedWords", learned }, { "totalReviewWords", 80 },
        { "totalMasteredWords", mastered }, { "todayLearnedWords", today }, { "totalLearningMinutes", 999 },
        { "todayLearningMinutes", 12 }, { "recentSevenDays", Json::array() }, { "memoryCurve", Json::array() },
        { "timeSlotDistribution",
            Json::array(
                { Json::object({ { "timeSlot", "上午" }, { "count", 3 }, { "wordCount", 40 }, { "percentage", 40.0 } }),
                    Json::object(
                        { { "timeSlot", "晚上" }, { "count", 5 }, { "wordCount", 60 }, { "percentage", 60.0 } }) }) },
        { "learningCalendar", Json::array() }, { "continuousLearningDays", streak } });
}

/// A manual clock on 15 March 2026 18:00 at UTC+8, the start-up services, the application server
/// as a loopback fake, signed in as "u1" with a 12-day streak on the user record.
class StatisticsServicesTest : public AppHarness {
protected:
    // The data root and the clock are in place before the services start, and the server before
    // the sign-in. The calendar source is static and would outlast the test, hence its removal at
    // teardown.
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock(kStatsNowMs);
        clock->clock.setUtcOffsetSeconds(8 * 3600);
        useOfflineProbe();
        startServices();
        useFakeServer();
        signInAs(QStringLiteral("u1"));
        atTearDown([] { LearningStatisticsService::setCheckInCalendarSource({}); });
    }

    void signInAs(const QString &id, qint64 streak = 12)
    {
        // Each user gets the same token, so only the user id tells two sign-ins apart.
        signIn(QStringLiteral("tok-statistics-abcdefghijklmnop"),
            UserInfoBean{ .userId = id, .continuousLearning = streak });
    }

    fw::ManualClock &manual() { return clock->clock; }
    static QDate today() { return QDate(2026, 3, 15); }
    static QString key(int daysBack) { return today().addDays(-daysBack).toString(QStringLiteral("yyyy-MM-dd")); }
    int statisticsRequests() const
    {
        return int(server->requests("GET", LearningStatisticsService::statisticsPath).size());
    }
};

} // namespace testsupport
