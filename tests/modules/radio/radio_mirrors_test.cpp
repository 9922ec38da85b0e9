#include "radio_fixture.h"

#include "modules/radio/services/radio_mirror_discovery.h"
#include "modules/radio/services/radio_settings.h"

#include <gtest/gtest.h>

namespace {

class RadioMirrorsTest : public RadioFixture {
protected:
    void SetUp() override
    {
        RadioFixture::SetUp();
        RadioMirrorDiscovery::forget();
        // The test programs point the radio at a loopback mirror; these tests find their own.
        setVariable("ZORVIK_RADIO_MIRRORS", "");
        atTearDown([] {
            RadioMirrorDiscovery::setLookup({});
            RadioMirrorDiscovery::setNameserver(QHostAddress());
            RadioMirrorDiscovery::forget();
        });
    }

    /// A lookup that answers `names` and counts its calls.
    void answer(QStringList names)
    {
        RadioMirrorDiscovery::setLookup([this, names]() -> QCoro::Task<QStringList> {
            ++lookups;
            return [](QStringList found) -> QCoro::Task<QStringList> { co_return found; }(names);
        });
    }

    QStringList found() { return runTask(RadioMirrorDiscovery::mirrors()); }

    /// Starts finding the mirrors without waiting: `done` and `mirrors` tell the outcome.
    void startLookup()
    {
        fw::fireAndForget(
            [](bool *finished, QStringList *out) -> QCoro::Task<> {
                *out = co_await RadioMirrorDiscovery::mirrors();
                *finished = true;
            }(&done, &mirrors),
            QStringLiteral("test.mirrors"));
    }

    int lookups = 0;
    bool done = false;
    QStringList mirrors;
};

// The SRV targets fill the six slots sorted, whatever order DNS gave them in; slots left over
// come from the built-in list; what is not a plain host name is dropped.
TEST_F(RadioMirrorsTest, SrvTargetsSortedFillTheSlots)
{
    struct Case {
        QStringList names;
        QStringList mirrors;
    };
    const QString at1 = QStringLiteral("https://at1.api.radio-browser.info");
    const QString de1 = QStringLiteral("https://de1.api.radio-browser.info");
    const QString de2 = QStringLiteral("https://de2.api.radio-browser.info");
    const QString fi1 = QStringLiteral("https://fi1.api.radio-browser.info");
    const QString fr1 = QStringLiteral("https://fr1.api.radio-browser.info");
    const QString nl1 = QStringLiteral("https://nl1.api.radio-browser.info");
    const Case cases[] = {
        { { QStringLiteral("fi1.api.radio-browser.info."), QStringLiteral("DE2.api.radio-browser.info"),
              QStringLiteral("de1.api.radio-browser.info") },
            { de1, de2, fi1, at1, fr1, nl1 } },
        { { QStringLiteral("zz9.api.radio-browser.info"), QStringLiteral("aa1.api.radio-browser.info"),
              QStringLiteral("de1.api.radio-browser.info"), QStringLiteral("de1.api.radio-browser.info") },
            { QStringLiteral("https://aa1.api.radio-browser.info"), de1,
                QStringLiteral("https://zz9.api.radio-browser.info"), at1, de2, fi1 } },
        { { QStringLiteral("evil.example/path?x"), QStringLiteral("a b.example"), QStringLiteral("") },
            RadioSettings::builtInMirrors() },
        { {}, RadioSettings::builtInMirrors() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.names.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(RadioMirrorDiscovery::fromHostNames(c.names), c.mirrors);
    }
    const QStringList many = { QStringLiteral("g.example"), QStringLiteral("f.example"), QStringLiteral("e.example"),
        QStringLiteral("d.example"), QStringLiteral("c.example"), QStringLiteral("b.example"),
        QStringLiteral("a.example") };
    EXPECT_EQ(RadioMirrorDiscovery::fromHostNames(many).size(), RadioMirrorDiscovery::slotCount);
    EXPECT_EQ(RadioMirrorDiscovery::fromHostNames(many).first(), QStringLiteral("https://a.example"));
}

// The first answer is kept for the run: the lookup runs once, and the directory client searches
// the mirrors it found, starting at the first.
TEST_F(RadioMirrorsTest, FoundMirrorsAreKeptAndUsedByTheDirectoryClient)
{
    answer({ QStringLiteral("nl1.api.radio-browser.info"), QStringLiteral("de2.api.radio-browser.info") });
    const QStringList first = found();
    EXPECT_EQ(first.value(0), QStringLiteral("https://de2.api.radio-browser.info"));
    EXPECT_EQ(first.value(1), QStringLiteral("https://nl1.api.radio-browser.info"));
    EXPECT_EQ(lookups, 1);
    lookups = 0;
    answer({ QStringLiteral("other.api.radio-browser.info") });
    EXPECT_EQ(found(), first);
    EXPECT_EQ(lookups, 0) << "the second call does not look up again";

    RadioBrowserApiService service;
    EXPECT_TRUE(service.mirrorList().isEmpty());
    runTask(service.ensureMirrors());
    EXPECT_EQ(service.mirrorList(), first);
    EXPECT_EQ(service.currentServer(), first.first());
}

// The setting wins over the lookup; a lookup that fails or never answers ends in the built-in
// list within its limit.
TEST_F(RadioMirrorsTest, SettingOverridesAndFailuresFallBack)
{
    answer({ QStringLiteral("de1.api.radio-browser.info") });
    setVariable("ZORVIK_RADIO_MIRRORS", "http://127.0.0.1:1, http://127.0.0.1:2");
    EXPECT_EQ(found(), (QStringList{ QStringLiteral("http://127.0.0.1:1"), QStringLiteral("http://127.0.0.1:2") }));
    EXPECT_EQ(lookups, 0);
    setVariable("ZORVIK_RADIO_MIRRORS", "");

    answer({});
    EXPECT_EQ(found(), RadioSettings::builtInMirrors());
    RadioMirrorDiscovery::forget();

    RadioMirrorDiscovery::setLookup([]() -> QCoro::Task<QStringList> {
        fw::Completion<QStringList> never;
        return fw::Completion<QStringList>::wait(never);
    });
    startLookup();
    advance(RadioMirrorDiscovery::lookupLimitMs - 100);
    EXPECT_FALSE(done);
    advance(200);
    ASSERT_TRUE(done);
    EXPECT_EQ(mirrors, RadioSettings::builtInMirrors());
}

// The real lookup, asked of a loopback name server nobody runs, fails at once and the built-in
// list serves (as on a machine without network).
TEST_F(RadioMirrorsTest, RealLookupWithoutAnswerGivesTheBuiltInList)
{
    RadioMirrorDiscovery::setNameserver(QHostAddress(QStringLiteral("127.0.0.1")));
    startLookup();
    ASSERT_TRUE(pumpUntil([&] { return done; }, 10000, 50));
    EXPECT_EQ(mirrors, RadioSettings::builtInMirrors());
}

} // namespace
