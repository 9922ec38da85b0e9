/*
 * Checks which stream addresses are accepted, chosen and remembered. One set of address rules is
 * tested at three points: asked directly, applied to a directory's by-name answer, and applied to
 * the saved addresses both when they are read and when one is added. The saved addresses are one
 * JSON object under a single key, mapping a station id to its url and time. Damage to the whole
 * text discards it all, while a bad entry costs only itself. The loopback switch is static, so a
 * test that turns it on must turn it off again.
 */
#include "radio_fixture.h"

#include "modules/radio/services/radio_stream_cache.h"
#include "modules/radio/services/radio_stream_guard.h"
#include "support/log_capture.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

namespace {

// Directory streams reach a player only on public http(s) hosts, in every spelling of a local
// address; tests let loopback through and nothing else.
TEST(RadioStreamGuardTest, LocalLinkLocalAndPrivateHostsAreRefused)
{
    // The two verdicts are for the switch being off and on. They differ only in the rows that mean
    // this machine; private, link-local and malformed addresses stay refused either way.
    struct Case {
        QString address;
        bool refused;
        bool refusedWithLoopback;
    };
    // The host is a public one, so only the length, 27 + 2100 = 2127 characters, can be the reason
    // for refusing it.
    const QString longPath = QStringLiteral("https://stream.example.org/") + QString(2100, QLatin1Char('a'));
    const Case cases[] = {
        { QStringLiteral("https://stream.example.org/live.mp3"), false, false },
        { QStringLiteral("http://8.8.8.8/live"), false, false },
        { QStringLiteral("http://[2001:4860::8888]/live"), false, false },
        { QStringLiteral("http://127.0.0.1:631/"), true, false },
        { QStringLiteral("http://127.8.9.10/"), true, false },
        { QStringLiteral("http://localhost:8080/"), true, false },
        { QStringLiteral("http://LOCALHOST./x"), true, false },
        { QStringLiteral("http://admin.localhost/"), true, false },
        { QStringLiteral("http://[::1]/"), true, false },
        { QStringLiteral("http://2130706433/"), true, false },
        { QStringLiteral("http://0x7f000001/"), true, false },
        { QStringLiteral("http://169.254.169.254/latest/meta-data/"), true, true },
        { QStringLiteral("http://10.1.2.3/"), true, true },
        { QStringLiteral("http://172.16.0.9/"), true, true },
        { QStringLiteral("http://192.168.1.1/"), true, true },
        { QStringLiteral("http://100.64.0.1/"), true, true },
        { QStringLiteral("http://0.0.0.0/"), true, true },
        { QStringLiteral("http://[fe80::1]/"), true, true },
        { QStringLiteral("http://[fd00::1]/"), true, true },
        { QStringLiteral("http://[::ffff:192.168.0.1]/"), true, true },
        { QStringLiteral("http://printer.local/"), true, true },
        { QStringLiteral("file:///etc/passwd"), true, true },
        { QStringLiteral("https:///no-host"), true, true },
        { longPath, true, true },
    };
    for (const bool loopback : { false, true }) {
        RadioStreamGuard::allowLoopbackForTests(loopback);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.address.left(80).toStdString() + (loopback ? " (loopback allowed)" : ""));
            // refusal returns the reason as text, and an empty text means the address is accepted.
            EXPECT_EQ(!RadioStreamGuard::refusal(c.address).isEmpty(), loopback ? c.refusedWithLoopback : c.refused);
        }
    }
    // The switch outlives this test, so leaving it on would change the verdicts in later tests of
    // the same process.
    RadioStreamGuard::allowLoopbackForTests(false);
}

// Both roads to a stream share the filter: a by-name answer whose best-named entries point at this
// machine, the cloud's metadata host, an odd port, a non-http scheme or a huge address plays none
// of them; the country of the key is no reason to refuse.
TEST(RadioStreamGuardTest, ByNameAnswerGoesThroughTheFilter)
{
    const RadioDirectoryKey key{ QStringLiteral("Радио Шансон"), QStringLiteral("RU"), QStringLiteral("russian") };
    // Each entry matches the key in name, country and language and passed its last check, so only
    // the address and the clicks can tell entries apart.
    const auto entry = [](const std::string &url, int clicks) {
        return Json{ { "name", "Радио Шансон" }, { "url_resolved", url }, { "countrycode", "RU" },
            { "language", "russian" }, { "lastcheckok", 1 }, { "clickcount", clicks } };
    };
    const std::string hostile[] = { "http://127.0.0.1:631/", "http://169.254.169.254/latest/meta-data/",
        "https://stream.example.org:8000/live", "http://192.168.0.1/", "file:///dev/zero", "http://localhost/",
        "https://cdn.vgtrk.example/live", "https://stream.example.org/" + std::string(20 * 1024 * 1024, 'x') };
    Json answer = Json::array();
    // The refused entries have 9999 clicks against 1 for the good one, which also comes last. It
    // can win only if the filter runs before popularity is compared.
    for (const std::string &url : hostile)
        answer.push_back(entry(url, 9999));
    answer.push_back(entry("https://stream.example.org/chanson.mp3", 1));
    QStringList log;
    EXPECT_EQ(RadioBrowserApiService::bestMatch(QByteArray::fromStdString(answer.dump()), key, &log),
        QStringLiteral("https://stream.example.org/chanson.mp3"));
    // One log line is expected for each of the eight refused entries. The failure message is cut
    // to 2000 characters because one of the addresses is 20 MiB long.
    EXPECT_EQ(log.size(), int(std::size(hostile))) << log.join(QLatin1Char('\n')).left(2000).toStdString();
    for (const QString &line : log)
        EXPECT_LT(line.size(), 400) << "a refused address is cut in the log";

    // Past the entries a lookup examines, nothing more is read.
    Json many = Json::array();
    // These fillers use up the whole allowance, so the perfect match after them sits one place too
    // late and the lookup finds nothing.
    for (int i = 0; i < RadioBrowserApiService::maxByNameEntries; ++i)
        many.push_back(Json{ { "name", "Other" }, { "url_resolved", "https://stream.example.org/o" } });
    many.push_back(entry("https://stream.example.org/late.mp3", 1));
    EXPECT_EQ(RadioBrowserApiService::bestMatch(QByteArray::fromStdString(many.dump()), key), std::nullopt);
}

class RadioStoredStreamsTest : public RadioFixture {
protected:
    // Writes the text as it stands, past the cache's own encoder, so that a test can plant damaged
    // content. It returns void because the ASSERT macros need that.
    void storeText(const QString &text)
    {
        SpService *store = SpService::ready();
        ASSERT_NE(store, nullptr);
        runTask(store->setString(RadioStreamCache::key, text));
    }
    QString storedText() const { return SpService::ready()->getString(RadioStreamCache::key); }
    // Builds one member without the outer braces. Callers join the members with commas and add the
    // braces themselves.
    QString entryText(const QString &id, const QString &url, qint64 time) const
    {
        return QStringLiteral(R"("%1":{"url":"%2","time":%3})").arg(id, url).arg(time);
    }
};

// A store that cannot be read whole (too large, nested without end, not an object, not JSON) is
// dropped with a log line, and the list is built without it.
TEST_F(RadioStoredStreamsTest, DamagedStoreIsDroppedWithALogLine)
{
    const qint64 now = clock->clock.nowMs();
    QString huge = QStringLiteral("{");
    for (int i = 0; i < 60'000; ++i)
        huge += entryText(QStringLiteral("s%1").arg(i), QStringLiteral("https://stream.example.org/%1").arg(i), now)
            + QLatin1Char(',');
    // This last entry is valid on its own. If any part of the oversized text were used, the
    // station would get an address and the check on it below would fail.
    huge += entryText(QStringLiteral("builtin_dfm"), QStringLiteral("https://stream.example.org/dfm"), now)
        + QLatin1Char('}');
    // The good entry comes before the nested one, so a reader that kept what it had parsed up to
    // the trouble would be caught too.
    const QString deep
        = QStringLiteral(R"({"builtin_dfm":{"url":"https://stream.example.org/dfm","time":%1},"x":)").arg(now)
        + QString(100'000, QLatin1Char('[')) + QString(100'000, QLatin1Char(']')) + QLatin1Char('}');
    struct Case {
        const char *what;
        QString text;
    };
    const Case cases[] = {
        { "60,000 entries", huge },
        { "a member nested 100,000 deep", deep },
        { "a list", QStringLiteral(R"([{"url":"https://stream.example.org/dfm","time":1}])") },
        { "not JSON", QStringLiteral("{\"builtin_dfm\": {\"url\": ") },
    };
    registerServices();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        storeText(c.text);
        // The capture starts after the text is planted and before the controller is built, so the
        // single line counted comes from this round's load.
        LogCapture log;
        // The controller of the round before must go first, so that a new one is built and reads
        // the text just planted.
        fw::Container::instance().remove<RadioController>(QString(), true);
        makeController();
        EXPECT_EQ(log.countStartingWith(QStringLiteral("电台地址缓存已损坏，已清除: ")), 1);
        EXPECT_TRUE(controller->stations.value().at(5).streamUrl.isEmpty());
        // The store is cleared some time after the load, so the event loop has to run until that
        // is done. Stopping on failure keeps one round's leftovers out of the next.
        ASSERT_TRUE(pumpUntil([&] { return storedText().isEmpty(); }));
    }
}

// What the store keeps is capped: the newest entries up to the cap, and no entry whose address the
// directory's checks would refuse.
TEST_F(RadioStoredStreamsTest, EntriesAndAddressesAreCapped)
{
    const qint64 now = clock->clock.nowMs();
    QStringList members;
    // The index serves as the time, so s0 is the oldest. With a cap of 256 there are 296 entries,
    // s0 to s295, and the first 40 must go.
    for (int i = 0; i < RadioStreamCache::maxEntries + 40; ++i)
        members << entryText(QStringLiteral("s%1").arg(i), QStringLiteral("https://stream.example.org/%1").arg(i), i);
    // The prefix alone puts this address 27 characters over the limit. This entry and the next two
    // carry the current time, so they would outlast the others if age alone decided.
    members << entryText(QStringLiteral("long"),
        QStringLiteral("https://stream.example.org/") + QString(RadioStreamGuard::maxAddressChars, QLatin1Char('a')),
        now);
    members << entryText(QStringLiteral("meta"), QStringLiteral("http://169.254.169.254/latest/"), now);
    members << entryText(QStringLiteral("file"), QStringLiteral("file:///etc/passwd"), now);
    // Both fields have the wrong type here: a number for the url and a text for the time.
    members << QStringLiteral(R"("odd":{"url":1,"time":"x"})");
    const RadioStreamCache::Decoded decoded
        = RadioStreamCache::decode((QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}')).toUtf8());
    // Entries that are refused or malformed are left out one by one and do not count as damage, so
    // the good ones beside them survive.
    EXPECT_FALSE(decoded.damage);
    EXPECT_EQ(decoded.entries.size(), RadioStreamCache::maxEntries);
    EXPECT_FALSE(decoded.entries.contains(QStringLiteral("s0"))) << "the oldest went first";
    EXPECT_TRUE(decoded.entries.contains(QStringLiteral("s295")));
    for (const char *refused : { "long", "meta", "file", "odd" })
        EXPECT_FALSE(decoded.entries.contains(QString::fromLatin1(refused))) << refused;

    // A new address past the cap pushes out the oldest; the text written back reads the same.
    RadioStreamCache cache;
    for (int i = 0; i < RadioStreamCache::maxEntries + 1; ++i) {
        // remember is given no time, so the clock moves 1 ms before each call. Every entry then
        // has its own age, and s0 is clearly the one to drop.
        clock->clock.advance(1);
        cache.remember(QStringLiteral("s%1").arg(i), QStringLiteral("https://stream.example.org/%1").arg(i));
    }
    // The address rules hold on the way in as well: a private host is not kept, even though its
    // entry would be the newest.
    cache.remember(QStringLiteral("private"), QStringLiteral("http://10.0.0.1/"));
    EXPECT_EQ(cache.entries().size(), RadioStreamCache::maxEntries);
    EXPECT_FALSE(cache.lookup(QStringLiteral("s0")));
    EXPECT_FALSE(cache.lookup(QStringLiteral("private")));
    const RadioStreamCache::Decoded back = RadioStreamCache::decode(RadioStreamCache::encode(cache.entries()).toUtf8());
    EXPECT_EQ(back.entries.size(), RadioStreamCache::maxEntries);
    // The newest entry, s256 at a cap of 256, must come through encoding and decoding with its
    // address unchanged.
    EXPECT_EQ(back.entries.value(QStringLiteral("s256")).streamUrl, QStringLiteral("https://stream.example.org/256"));
}

} // namespace
