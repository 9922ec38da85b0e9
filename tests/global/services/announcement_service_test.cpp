/*
 * Exercises the unread check of AnnouncementService against a fake HTTP server, stored preferences
 * and a manually driven clock. A test serves a page of records, runs the check to its end, then
 * compares the ids held in memory with the list and the check time kept in preferences. The time
 * of the previous check moves the cutoff for the next one, so the order of checks and clock steps
 * within a test matters. The last test needs no server: it feeds texts straight to the date parser
 * under its own clock.
 */
#include "reminders_fixture.h"

#include "base/http_utils.h"
#include "base/json.h"
#include "config/api.h"
#include "global/secure_token_store.h"
#include "global/services/announcement_service.h"
#include "support/fake_server.h"

#include <QSignalSpy>

using testsupport::FakeServer;
using testsupport::Response;

namespace {

const QString kPage = QStringLiteral("/api/announcements/page");
const QString kUnread = QStringLiteral("unread_announcements");
const QString kChecked = QStringLiteral("last_announcement_check_time");

class AnnouncementTest : public RemindersTest {
protected:
    FakeServer server;
    AnnouncementService service;

    void SetUp() override
    {
        RemindersTest::SetUp();
        // The variable is set before the reset, so a store instance created afterwards finds it in
        // place.
        qputenv("ZORVIK_TOKEN_STORE", "file");
        SecureTokenStore::resetInstance();
        // No retries: a refused answer is final at once.
        HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
        // The base URL is static state shared by the whole process. TearDown puts the default
        // back, or later tests would still point at this fixture's server.
        Api::baseUrl = server.baseUrl();
    }

    void TearDown() override
    {
        Api::baseUrl = Api::defaultBaseUrl();
        HttpUtils::instance().setConnectivityProbe({});
        SecureTokenStore::resetInstance();
        qunsetenv("ZORVIK_TOKEN_STORE");
        // The base fixture goes down last, mirroring SetUp, where it comes up first.
        RemindersTest::TearDown();
    }

    /// Serves one page holding (modelId, createdAt) records in this order.
    void servePage(const QList<std::pair<Json, QString>> &records)
    {
        Json list = Json::array();
        for (const auto &[id, createdAt] : records) {
            Json record = Json::object();
            // The id is passed as Json and not as text, so a test can send a number such as 42 as
            // well as a string.
            record["modelId"] = id;
            record["title"] = "公告";
            // The text goes out unchanged, so empty and unreadable dates reach the service too.
            record["createdAt"] = toStdString(createdAt);
            list.push_back(record);
        }
        Json page = Json::object();
        page["records"] = list;
        page["total"] = records.size();
        server.on("POST", kPage, Response::json(QByteArray::fromStdString(page.dump())));
    }

    void checkNow() { testsupport::runTask(service.checkUnreadAnnouncements()); }
    // Keeps the service's order, so comparisons check the sequence as well as the content.
    QStringList unread() const { return QStringList(service.unreadIds.value().begin(), service.unreadIds.value().end()); }
};

// With no stored check time the cutoff is 24 hours before now, 2025-03-06 01:00 UTC. a5 has no
// zone and is read at UTC+8, giving 23:30 UTC on the 6th, which is inside. a6 becomes 00:30 UTC on
// the 6th, which is half an hour too old. The unreadable a4 and the empty a7 are left out without
// failing the others.
TEST_F(AnnouncementTest, FirstCheckCountsOnlyTheLastDay)
{
    // Now: 2025-03-07 09:00 at UTC+8 (01:00 UTC).
    servePage({
        {"a1", QStringLiteral("2025-03-07T08:00:00+08:00")}, // an hour ago
        {"a2", QStringLiteral("2025-03-06T02:00:00Z")},      // 23 hours ago
        {"a3", QStringLiteral("2025-03-06T00:00:00Z")},      // 25 hours ago
        {"a4", QStringLiteral("not a date")},
        {"a5", QStringLiteral("2025-03-07 07:30:00")},       // local wall-clock time, 90 minutes ago
        {"a6", QStringLiteral("2025-03-06T08:30:00")},       // local, 24.5 hours ago
        {42, QStringLiteral("2025-03-07T00:30:00.123456Z")}, // a numeric id, 30 minutes ago
        {"a7", QString()},
    });
    service.onInit();
    checkNow();

    // The numeric id 42 comes back as the text "42".
    EXPECT_EQ(unread(), (QStringList{"a1", "a2", "a5", "42"}));
    EXPECT_EQ(service.getUnreadCount(), 4);
    EXPECT_TRUE(service.isUnread(QStringLiteral("a5")));
    EXPECT_FALSE(service.isUnread(QStringLiteral("a3")));
    EXPECT_EQ(prefs->getList(kUnread), (QStringList{"a1", "a2", "a5", "42"}));
    // The check time is stored as local time with milliseconds and its offset, which lets a later
    // start in another zone read the same instant.
    EXPECT_EQ(prefs->getString(kChecked), QStringLiteral("2025-03-07T09:00:00.000+08:00"));

    ASSERT_EQ(server.requestCount("POST", kPage), 1);
    const Json sent = Json::parse(server.lastRequest().body.toStdString());
    // One request for the first 50 published entries is all that a check sends.
    EXPECT_EQ(sent.dump(), R"({"current":1,"size":50,"status":"published"})");
}

// The second check runs at 11:00 and stores that time. The third runs at 12:00 with 11:00 as its
// cutoff: b1 from 11:30 is added, b0 from 10:00 is not, and a1 stays in the list once from the
// first check.
TEST_F(AnnouncementTest, LaterChecksLookBackToTheLastCheckAndNeverCountTwice)
{
    servePage({{"a1", QStringLiteral("2025-03-07T08:00:00+08:00")}});
    checkNow();
    ASSERT_EQ(service.getUnreadCount(), 1);

    clock->clock.advance(2 * 3600 * 1000);
    checkNow();
    EXPECT_EQ(service.getUnreadCount(), 1);
    EXPECT_EQ(prefs->getString(kChecked), QStringLiteral("2025-03-07T11:00:00.000+08:00"));

    // a1 again, a new one, and one created between the two earlier checks (already looked at).
    servePage({{"a1", QStringLiteral("2025-03-07T08:00:00+08:00")},
               {"b1", QStringLiteral("2025-03-07T11:30:00+08:00")},
               {"b0", QStringLiteral("2025-03-07T10:00:00+08:00")}});
    clock->clock.advance(3600 * 1000);
    checkNow();
    EXPECT_EQ(unread(), (QStringList{"a1", "b1"}));
    EXPECT_EQ(service.getUnreadCount(), 2);
}

TEST_F(AnnouncementTest, RefusedPageChangesNothing)
{
    // The stored time differs from the clock's 09:00, so a check that wrongly recorded itself
    // would show up as a changed value.
    testsupport::runTask(prefs->setString(kChecked, QStringLiteral("2025-03-07T05:00:00.000+08:00")));
    const struct {
        const char *name;
        Response response;
    } cases[] = {
        {"server error", Response::json(500, R"({"error":"boom"})")},
        {"not a page", Response::text("maintenance")},
        {"empty body", Response::json(204, "")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.on("POST", kPage, c.response);
        // Cleared in each round, so the expected count of one belongs to the current case alone.
        log->clear();
        checkNow();
        EXPECT_EQ(service.getUnreadCount(), 0);
        EXPECT_EQ(prefs->getString(kChecked), QStringLiteral("2025-03-07T05:00:00.000+08:00"));
        EXPECT_EQ(log->countStartingWith(QStringLiteral("获取公告列表失败: ")), 1);
    }
}

// A createdAt of the wrong JSON type is an error for the whole check, unlike an unreadable date
// text, which costs only its own record. The check time stays unwritten, so the next check covers
// the same period again.
TEST_F(AnnouncementTest, MalformedRecordFailsTheWholeCheck)
{
    server.on("POST", kPage, Response::json(R"({"records":[{"modelId":"x","createdAt":12}]})"));
    checkNow();
    EXPECT_EQ(service.getUnreadCount(), 0);
    EXPECT_FALSE(prefs->containsKey(kChecked));
    EXPECT_EQ(log->countContaining(QStringLiteral("检查未读公告异常: ")), 1);
}

TEST_F(AnnouncementTest, StoredCheckTimeKeepsItsOffsetAndOlderZonelessValuesAreLocal)
{
    struct Case {
        const char *name;
        const char *stored;
        QStringList unread;
    };
    // Now is 01:00 UTC; n1 was created 00:30 UTC, n2 23:30 UTC the day before.
    const Case cases[] = {
        {"offset of another zone", "2025-03-06T20:00:00.000-04:00", {"n1"}}, // 00:00 UTC
        {"an earlier offset time", "2025-03-06T18:00:00.000-04:00", {"n1", "n2"}}, // 22:00 UTC
        {"UTC", "2025-03-07T00:00:00Z", {"n1"}},
        {"zoneless, read as UTC+8", "2025-03-07T08:00:00", {"n1"}},               // 00:00 UTC
        {"unreadable: as on a first check", "yesterday", {"n1", "n2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setNow(QStringLiteral("2025-03-07T01:00:00Z"));
        testsupport::runTask(prefs->setString(kChecked, QString::fromUtf8(c.stored)));
        // Ids saved by the previous round would otherwise be loaded by onInit and mix with this
        // case's result.
        testsupport::runTask(prefs->remove(kUnread));
        AnnouncementService fresh;
        fresh.onInit();
        servePage({{"n1", QStringLiteral("2025-03-07T00:30:00Z")}, {"n2", QStringLiteral("2025-03-06T23:30:00Z")}});
        testsupport::runTask(fresh.checkUnreadAnnouncements());
        EXPECT_EQ(QStringList(fresh.unreadIds.value().begin(), fresh.unreadIds.value().end()), c.unread);
        EXPECT_EQ(prefs->getString(kChecked), QStringLiteral("2025-03-07T09:00:00.000+08:00"));
    }
    // Checked after the loop on a log that is not cleared between rounds, so it also proves that
    // the four readable values gave no such message.
    EXPECT_EQ(log->countStartingWith(QStringLiteral("上次公告检查时间无效，按首次检查处理: yesterday")), 1);
}

TEST_F(AnnouncementTest, MarkAsReadRemovesOnlyKnownIds)
{
    servePage({{"a1", QStringLiteral("2025-03-07T08:00:00+08:00")}, {"a2", QStringLiteral("2025-03-07T08:10:00+08:00")}});
    checkNow();
    ASSERT_EQ(service.getUnreadCount(), 2);

    // The spy is attached after the check, so the check's own writes are not counted.
    QSignalSpy writes(prefs, &SpService::changed);
    testsupport::runTask(service.markAsRead(QStringLiteral("zz")));
    // An unknown id must not cause even a write of the unchanged list.
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(service.getUnreadCount(), 2);

    testsupport::runTask(service.markAsRead(QStringLiteral("a1")));
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(unread(), QStringList{"a2"});
    EXPECT_EQ(service.getUnreadCount(), 1);
    EXPECT_EQ(prefs->getList(kUnread), QStringList{"a2"});
    EXPECT_FALSE(service.isUnread(QStringLiteral("a1")));
}

TEST_F(AnnouncementTest, UnreadStateIsLoadedAtStart)
{
    // The repeated x1 must collapse to one entry, or the count would be too high.
    const QStringList stored{"x1", "x2", "x1"};
    testsupport::runTask(prefs->setList(kUnread, stored));
    service.onInit();
    EXPECT_EQ(unread(), (QStringList{"x1", "x2"}));
    EXPECT_EQ(service.getUnreadCount(), 2);

    // A single text under a key that should hold a list makes loading fail; the service logs it
    // and starts with nothing unread.
    testsupport::runTask(prefs->setString(kUnread, QStringLiteral("x9")));
    AnnouncementService other;
    other.onInit();
    EXPECT_EQ(other.getUnreadCount(), 0);
    EXPECT_EQ(log->countStartingWith(QStringLiteral("加载未读状态失败: ")), 1);
}

TEST(AnnouncementDates, ParsesIsoFormsAndReadsZonelessTextsAsLocal)
{
    // An offset of three hours shows that zoneless texts follow the clock: 09:00 becomes 06:00
    // UTC.
    fw::ScopedManualClock clock(0);
    clock.clock.setUtcOffsetSeconds(3 * 3600);
    const struct {
        const char *text;
        const char *utc; // empty: does not parse
    } cases[] = {
        {"2025-03-07T09:00:00Z", "2025-03-07T09:00:00.000Z"},
        {"2025-03-07T09:00:00+08:00", "2025-03-07T01:00:00.000Z"},
        {"2025-03-07T09:00:00.250-02:00", "2025-03-07T11:00:00.250Z"},
        {"2025-03-07T09:00:00", "2025-03-07T06:00:00.000Z"},
        {"2025-03-07 09:00:00", "2025-03-07T06:00:00.000Z"},
        {" 2025-03-07T09:00:00Z ", "2025-03-07T09:00:00.000Z"},
        {"", ""},
        {"07.03.2025", ""},
        {"2025-13-01T00:00:00Z", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime parsed = AnnouncementService::parseDateTime(QString::fromUtf8(c.text));
        // An empty expectation means that the text must be refused, so there is no UTC form to
        // compare.
        if (!*c.utc) {
            EXPECT_FALSE(parsed.isValid());
            continue;
        }
        ASSERT_TRUE(parsed.isValid());
        EXPECT_EQ(parsed.toUTC().toString(Qt::ISODateWithMs), QString::fromUtf8(c.utc));
    }
}

} // namespace
