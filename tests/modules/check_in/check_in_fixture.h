/*
 * Sets up the shared ground of the check-in tests: builders for the server's JSON, and a fixture
 * with a fake server, a manual clock and a recorder for messages. A test usually registers answers
 * first, then opens the page, because opening starts the loads that use them. The builders return
 * bare data, which `envelope` wraps into the body the server would send. The fixture undoes its
 * message observer at teardown and waits for shared requests to end, since both outlive a single
 * test.
 */
#pragma once

#include "support/app_harness.h"

#include "base/http_utils.h"
#include "config/routes.h"
#include "framework/app_window.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "modules/check_in/check_in_api.h"
#include "modules/check_in/check_in_binding.h"
#include "modules/check_in/check_in_controller.h"
#include "modules/check_in/check_in_messages.h"
#include "modules/check_in/check_in_page.h"
#include "support/clock_pump.h"
#include "support/fake_server.h"
#include "support/run_task.h"
#include "utils/api_throttle_utils.h"
#include "widgets/toasts/app_snackbar.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <ostream>

// Makes GoogleTest print a QString as readable text when a check fails. It stands outside
// `testsupport` because GoogleTest finds it through the namespace of QString, which is the global
// one.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testsupport {

/// 2026-03-15 18:00 at UTC+8: the local "today" of every check-in test.
inline constexpr qint64 kMarch15Ms = 1'773'568'800'000;

// The defaults describe a success. A failure can be built with the data still in it, which lets a
// test show that the data is ignored.
inline QByteArray envelope(const Json &data, int code = 2000, bool success = true, const char *message = "ok")
{
    Json body = Json::object({ { "success", success }, { "code", code }, { "message", message } });
    body["data"] = data;
    return QByteArray::fromStdString(body.dump());
}

inline Json day(const char *date, const char *status, bool canMakeUp = false, std::optional<int> words = std::nullopt,
    std::optional<int> minutes = std::nullopt, bool isMakeUp = false)
{
    Json d = Json::object(
        { { "date", date }, { "status", status }, { "canMakeUp", canMakeUp }, { "isMakeUp", isMakeUp } });
    // A missing figure leaves its key out instead of writing 0, so tests can tell "not recorded"
    // from "nothing learned".
    if (words)
        d["learnedWords"] = *words;
    if (minutes)
        d["learningMinutes"] = *minutes;
    return d;
}

inline Json activity(const char *partStatus, int words = 20, int minutes = 15, const char *challengeId = "c1")
{
    Json a = Json::object({ { "partStatus", partStatus }, { "activityId", "a1" }, { "activityName", "三月打卡挑战" },
        { "description", "坚持学习三十天" }, { "rulesLink", "https://rules.test/r" }, { "dailyWordsRequired", words },
        { "dailyTimesRequired", minutes }, { "activityStartTime", "2026-03-01T00:00:00" },
        { "activityEndTime", "2026-03-31T23:59:59" } });
    // Null stands for someone who has not joined: the key is left out. The check is also needed
    // because a null text pointer must not be handed to the JSON value.
    if (challengeId)
        a["challengeId"] = challengeId;
    return a;
}

// The defaults add up to a 30-day challenge, 7 done and 23 remaining. The list of recent check-ins
// is empty, so day figures have to come from the calendar.
inline Json challenge(int done = 7, int remaining = 23, int streak = 3)
{
    return Json::object({ { "challengeId", "c1" }, { "status", "IN_PROGRESS" }, { "totalCheckInDays", done },
        { "continuousDays", streak }, { "remainingDays", remaining }, { "recentCheckIns", Json::array() } });
}

/// The application server as a loopback fake (no retries), a manual clock on 15 March 2026 at
/// UTC+8, the start-up services, and a window whose navigator knows "/check-in".
class CheckInTest : public AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        // Each test in the process starts one minute after the one before it, the first at 18:01.
        // The date holds for 359 tests; the 360th would start at midnight on 16 March.
        useManualClock(kMarch15Ms + (++s_shift) * 60'000);
        clock->clock.setUtcOffsetSeconds(8 * 3600);
        useOfflineProbe();
        startServices();
        quietUi();
        useFakeServer();
        // The observer captures this fixture, so it has to be removed at teardown, before the
        // object is gone.
        CheckInMessages::setObserver(
            [this](const QString &title, const QString &message, const CheckInMessages::Look &look) {
                shown.append({ title, message, look });
            });
        atTearDown([] { CheckInMessages::setObserver({}); });
        // A calendar load a test left running would be joined by the next test's identical one.
        atTearDown([this] {
            EXPECT_TRUE(testsupport::pumpUntil(manual(), [] { return ApiThrottleUtils::runningDeduplicatedCalls() == 0; }))
                << "a de-duplicated request never ended";
        });
    }

    struct Shown {
        QString title;
        QString message;
        CheckInMessages::Look look;
    };
    QList<Shown> shown;
    /// "title: message" of every message shown since the test began (or the last `clearShown`).
    QStringList messages() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out << s.title + QStringLiteral(": ") + s.message;
        return out;
    }
    // Returns a pointer into `shown`: use it before the list is cleared or another message
    // arrives. It is null when no message has this text, and the first match wins.
    const Shown *shownSaying(const QString &message) const
    {
        for (const Shown &s : shown)
            if (s.message == message)
                return &s;
        return nullptr;
    }

    fw::ManualClock &manual() { return clock->clock; }

    /// The routes a check-in test needs besides "/blank".
    static QList<fw::RoutePage> routes()
    {
        fw::RoutePage page;
        page.name = Routes::checkIn;
        page.page = [](const fw::RouteContext &) -> QWidget * { return new CheckInPage; };
        page.bindings = { &CheckInBinding::dependencies };
        return { page, stubRoute(QStringLiteral("/web-view"), QStringLiteral("WebStub")) };
    }

    /// Answers of an entered participant: activity, challenge, March's records.
    void participantAnswers(const Json &records, int words = 20, int minutes = 15)
    {
        // Call this before opening the page. A test can later register one path again, as the
        // button test does with the calendar, and leave the other answers in place.
        server->on(
            "POST", CheckInApi::activityInfoPath, Response::json(envelope(activity("JOIN_COMPLETED", words, minutes))));
        server->on("POST", CheckInApi::challengeDetailPath, Response::json(envelope(challenge())));
        server->on("POST", CheckInApi::calendarPath, Response::json(envelope(records)));
    }

    /// The window on "/check-in" (with `arguments`), once its first load has ended.
    CheckInController *openCheckIn(QSize size = QSize(420, 760), QVariant arguments = {})
    {
        showWindow(routes(), size);
        push(Routes::checkIn, std::move(arguments));
        auto *page = currentPage<CheckInPage>();
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one. The result may therefore be null, and callers check it.
        EXPECT_NE(page, nullptr);
        CheckInController *c = page ? page->controller() : nullptr;
        if (c)
            EXPECT_TRUE(pumpUntil(manual(), [c] { return !c->isLoading() && !c->todayMonthDays().isEmpty(); }));
        // Lets the page catch up with its controller, so callers can look up the content widgets
        // right away.
        spinEvents(5);
        return c;
    }

    /// The snackbars on screen now.
    QList<AppSnackbar *> snackbarsOnScreen() const
    {
        return window ? window->findChildren<AppSnackbar *>() : QList<AppSnackbar *>{};
    }
    QWidget *topDialog() const { return window ? window->modalLayer()->topContent() : nullptr; }

    static inline int s_shift = 0;
};

} // namespace testsupport
