/*
 * Pins down when the radio treats its region as restricted. The plain tests feed tables to the
 * static vote and time functions; the fixture tests run a whole controller against stored entries,
 * local probe servers and a settable clock. A check passes through three stages: night hours allow
 * at once, then a stored result up to a day old decides, and otherwise probe outcomes become votes
 * whose verdict is stored. Each fixture test that builds a controller sets clock, store and probes
 * before checked(), and takes the old controller out of the shared container before wanting a new
 * one.
 */
#include "radio_fixture.h"

#include "modules/radio/services/google_access_service.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

using testsupport::FakeServer;
using testsupport::Response;
using Vote = GoogleAccessService::Vote;

namespace {

class RadioRegionTest : public RadioFixture {
protected:
    void SetUp() override
    {
        RadioFixture::SetUp();
        registerServices();
    }

    // Counts nightMs as 22:00, so subtracting 22 hours gives that day's midnight: setLocal(12, 0)
    // lands ten hours before nightMs. Set the time before storeCheck(), which dates its entry back
    // from the current clock.
    void setLocal(int hour, int minute)
    {
        clock->clock.setNowMs(nightMs - 22 * 3600'000LL + hour * 3600'000LL + minute * 60'000LL);
    }

    void storeCheck(bool restricted, qint64 ageHours)
    {
        const QDateTime at = clock->clock.now().addSecs(-ageHours * 3600);
        runTask(sp->setBool(RadioController::checkResultKey, restricted));
        // The text carries no zone offset. At 12:00, an age of 23 hours is written as 13:00 of the
        // day before.
        runTask(sp->setString(RadioController::checkTimeKey, at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))));
    }

    /// Probe addresses: `answering` of them on the fake server (status 403), the rest refused.
    void useProbes(int answering)
    {
        // The addresses go to the controller as one comma-separated variable, so set them before
        // checked(). With answering = 1, /p0 is on the fake server and the other two addresses
        // point at refused ports.
        probeHost.on("GET", QStringLiteral("/*"), Response::text(403, "forbidden"));
        QStringList urls;
        for (int i = 0; i < 3; ++i)
            urls << (i < answering ? probeHost.baseUrl() + QStringLiteral("/p%1").arg(i)
                                   : QStringLiteral("http://127.0.0.1:%1/").arg(refusedPort()));
        setVariable("ZORVIK_REGION_PROBE_URLS", urls.join(QLatin1Char(',')).toUtf8());
    }

    // Returns only once the location check is over, so callers can read its result directly. The
    // reference is not to be used after the controller is removed from the container. The wait
    // uses EXPECT because gtest's ASSERT macros need a function returning void.
    RadioController &checked()
    {
        RadioController &c = makeController();
        EXPECT_TRUE(pumpUntil([&] { return !c.isCheckingLocation.value(); }, 20000, 50));
        return c;
    }

    FakeServer probeHost;
};

TEST(RadioRegionVotesTest, FewerThanHalfReachableIsRestricted)
{
    struct Case {
        QList<Vote> votes;
        bool restricted;
    };
    // Exactly half is enough: one reachable of two is allowed, one of three is restricted. No
    // votes at all means allowed, which is what lets probes that all fail without a vote end
    // unrestricted.
    const Case cases[] = {
        { {}, false },
        { { Vote::reachable, Vote::blocked, Vote::blocked }, true },
        { { Vote::reachable, Vote::reachable, Vote::blocked }, false },
        { { Vote::blocked, Vote::blocked }, true },
        { { Vote::reachable, Vote::blocked }, false },
        { { Vote::blocked }, true },
        { { Vote::reachable }, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(GoogleAccessService::decide(c.votes), c.restricted) << c.votes.size();
}

// An error outside the named kinds still counts against reachability when its text speaks of a
// time-out, the connection or the network; other such errors give no vote.
TEST(RadioRegionVotesTest, ErrorTextsOfTimeOutsAndConnectionsVoteBlocked)
{
    using Outcome = PlainProbe::Outcome;
    struct Case {
        Outcome outcome;
        const char *error;
        std::optional<Vote> vote;
    };
    // A protocol error gives no vote even though its text says "Connection", while a certificate
    // error is judged by its text. "TIMED OUT" shows that letter case does not matter.
    const Case cases[] = {
        { Outcome::answered, "", Vote::reachable },
        { Outcome::socket, "Connection refused", Vote::blocked },
        { Outcome::timeout, "TimeoutException: no answer in time", Vote::blocked },
        { Outcome::protocol, "Connection closed mid-header", std::nullopt },
        { Outcome::other, "Operation TIMED OUT", Vote::blocked },
        { Outcome::other, "Socket operation timeout", Vote::blocked },
        { Outcome::other, "Network unreachable", Vote::blocked },
        { Outcome::other, "Connection to proxy closed prematurely", Vote::blocked },
        { Outcome::certificate, "SSL handshake failed: the connection was reset", Vote::blocked },
        { Outcome::certificate, "The certificate has expired", std::nullopt },
        { Outcome::other, "Unknown error", std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(GoogleAccessService::voteFor(c.outcome, QString::fromLatin1(c.error)), c.vote) << c.error;
}

TEST(RadioRegionVotesTest, NightWindowIsNineInTheEveningToNineInTheMorning)
{
    struct Case {
        int hour;
        int minute;
        bool night;
    };
    // The window crosses midnight, includes 21:00 and excludes 9:00, hence the pairs one minute
    // apart at both edges.
    const Case cases[] = { { 20, 59, false }, { 21, 0, true }, { 23, 59, true }, { 0, 0, true }, { 8, 59, true },
        { 9, 0, false }, { 12, 0, false } };
    for (const Case &c : cases)
        EXPECT_EQ(RadioController::_isInNightTimeWindow(QDateTime(QDate(2026, 3, 2), QTime(c.hour, c.minute))), c.night)
            << c.hour << ":" << c.minute;
}

// The cache decides for 24 hours; older or unreadable entries lead to new probes.
TEST_F(RadioRegionTest, CachedResultLivesTwentyFourHours)
{
    struct Case {
        const char *name;
        qint64 ageHours;
        bool cachedRestricted;
        bool probed;
    };
    // An age of exactly 24 hours still counts as fresh. The last row stores "restricted" while all
    // three probes answer, so an allowed result there can only come from the new probes.
    const Case cases[] = {
        { "23 hours old, restricted", 23, true, false },
        { "24 hours old, allowed", 24, false, false },
        { "25 hours old", 25, true, true },
    };
    useProbes(3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setLocal(12, 0);
        storeCheck(c.cachedRestricted, c.ageHours);
        // Without this, requests of an earlier case would count as probes of the current one.
        probeHost.clearRequests();
        RadioController &ctl = checked();
        EXPECT_EQ(probeHost.requestCount() > 0, c.probed);
        EXPECT_EQ(ctl.isRegionRestricted.value(), c.probed ? false : c.cachedRestricted);
        fw::Container::instance().remove<RadioController>(QString(), true);
    }
    // A stored time that is no date is ignored.
    runTask(sp->setString(RadioController::checkTimeKey, QStringLiteral("gestern")));
    // The clock still stands in the daytime, so the unreadable time leads to one request for each
    // of the three addresses, and a new time replaces the text.
    probeHost.clearRequests();
    checked();
    EXPECT_EQ(probeHost.requestCount(), 3);
    EXPECT_NE(sp->getString(RadioController::checkTimeKey), QStringLiteral("gestern"));
}

// Probes vote with their outcomes: an answer of any status reaches, a refused connection is
// blocked; the result is stored with the time. The night skips all of it.
TEST_F(RadioRegionTest, ProbesDecideAndTheNightSkipsThem)
{
    struct Case {
        int answering;
        bool restricted;
    };
    for (const Case &c : { Case{ 1, true }, Case{ 2, false }, Case{ 0, true } }) {
        SCOPED_TRACE(c.answering);
        setLocal(10, 0);
        useProbes(c.answering);
        RadioController &ctl = checked();
        EXPECT_EQ(ctl.isRegionRestricted.value(), c.restricted);
        // The default is the opposite of the expected value, so a result that was never stored
        // fails here too.
        EXPECT_EQ(sp->getBool(RadioController::checkResultKey, !c.restricted), c.restricted);
        // Without a stored time the next case has to probe again; otherwise the result just saved
        // would still be fresh and would decide it.
        runTask(sp->remove(RadioController::checkTimeKey));
        fw::Container::instance().remove<RadioController>(QString(), true);
    }
    // Everything else now says restricted: the entry is about twelve hours old at 21:00, and the
    // last useProbes(0) left no address answering. Only the night rule can produce the allowed
    // result.
    storeCheck(true, 1);
    setLocal(21, 0);
    probeHost.clearRequests();
    EXPECT_FALSE(checked().isRegionRestricted.value());
    EXPECT_EQ(probeHost.requestCount(), 0);
}

// Silent probe hosts count as blocked after their 5 s limits; garbage answers give no vote.
TEST_F(RadioRegionTest, SilentAndBrokenProbesAreBounded)
{
    SilentServer silent;
    probeHost.on("GET", QStringLiteral("/*"), Response::raw("\x01\x02\x03 garbage"));
    const QStringList silentUrls = { QStringLiteral("http://127.0.0.1:%1/a").arg(silent.port()),
        QStringLiteral("http://127.0.0.1:%1/b").arg(silent.port()), probeHost.baseUrl() + QStringLiteral("/ok") };
    probeHost.on("GET", QStringLiteral("/ok"), Response::text(204, ""));
    const qint64 start = clock->clock.nowMs();
    bool done = false;
    bool restricted = false;
    // The coroutine lambda takes its data as parameters, which are copied into the coroutine
    // frame; captures would live in a temporary closure that is gone after this statement. The
    // pointers refer to locals of the test, so it waits for the flag, which is set after the
    // result.
    fw::fireAndForget(
        [](QStringList urls, bool *out, bool *flag) -> QCoro::Task<> {
            auto probing = GoogleAccessService::isChinaMainland(urls);
            *out = co_await std::move(probing);
            *flag = true;
        }(silentUrls, &restricted, &done),
        QStringLiteral("test"));
    ASSERT_TRUE(pumpUntil([&] { return done; }, 20000, 50));
    EXPECT_TRUE(restricted) << "two silent hosts against one answer";
    EXPECT_LE(clock->clock.nowMs() - start, 2 * 10'000 + 1000);

    // Addresses the HTTP client cannot speak: protocol errors.
    const QStringList broken = { QStringLiteral("gopherx://127.0.0.1/1"), QStringLiteral("gopherx://127.0.0.1/2"),
        QStringLiteral("gopherx://127.0.0.1/3") };
    // Left at true, the flag would end the second wait at once. The result still holds true from
    // the first run, so reading false proves that the second run wrote it.
    done = false;
    fw::fireAndForget(
        [](QStringList urls, bool *out, bool *flag) -> QCoro::Task<> {
            auto probing = GoogleAccessService::isChinaMainland(urls);
            *out = co_await std::move(probing);
            *flag = true;
        }(broken, &restricted, &done),
        QStringLiteral("test"));
    ASSERT_TRUE(pumpUntil([&] { return done; }, 20000, 50));
    EXPECT_FALSE(restricted) << "protocol errors give no vote: allowed";
}

// Three quick taps lift the restriction for this controller only.
TEST_F(RadioRegionTest, AdvancedModeLastsForTheControllerOnly)
{
    setLocal(12, 0);
    // A two-hour-old entry decides without probes, so none are set up here.
    storeCheck(true, 2);
    RadioController &first = checked();
    ASSERT_TRUE(first.isRegionRestricted.value());
    first.enableAdvancedMode();
    EXPECT_FALSE(first.isRegionRestricted.value());
    EXPECT_TRUE(sp->getBool(RadioController::checkResultKey, false)) << "nothing stored";
    // A new controller reads the untouched entry and is restricted again.
    fw::Container::instance().remove<RadioController>(QString(), true);
    EXPECT_TRUE(checked().isRegionRestricted.value());
}

} // namespace
