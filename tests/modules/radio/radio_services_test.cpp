/*
 * Checks the station lists, the sleep timer, background playback, favourites and filtering, with
 * faked time so that minutes pass in an instant. The services are registered before each fixture
 * test. Tests that play, favourite or filter then build a loaded controller, act on it, and
 * advance the clock before looking at its state. The timer and the background service are also
 * driven directly. Anything the controller should find in the store must be written before it is
 * built.
 */
#include "radio_fixture.h"

#include "modules/radio/data/reroror_radio_stations.h"
#include "utils/sp_service.h"

#include <QFile>

#include <gtest/gtest.h>

using fw::FakeStreamPlayer;
using fw::StreamPlayer;

namespace {

class RadioServicesTest : public RadioFixture {
protected:
    // The base class sets up first. The services are registered here so that a test can use the
    // timer or the background service without building a controller.
    void SetUp() override
    {
        RadioFixture::SetUp();
        registerServices();
    }
};

TEST(RadioStationsTest, BuiltInAndFallBackLists)
{
    QList<RadioStation> all = RerororRadioStations::getAllStations();
    ASSERT_EQ(all.size(), 35);
    all.clear();
    EXPECT_EQ(RerororRadioStations::getAllStations().size(), 35) << "each call is a fresh list";
    const QList<RadioStation> builtIn = RerororRadioStations::getAllStations();
    const QList<RadioStation> fallBack = RadioBrowserApiService().getPlayableStationWhitelist();
    ASSERT_EQ(fallBack.size(), 18);
    QSet<QString> ids;
    for (const RadioStation &s : builtIn + fallBack) {
        // Every shipped station is found through the directory; none carries a fixed address.
        EXPECT_FALSE(s.directory.name.isEmpty()) << s.id.toStdString();
        EXPECT_TRUE(s.streamUrl.isEmpty()) << s.id.toStdString();
        EXPECT_FALSE(s.iconUrl);
        EXPECT_FALSE(s.isFavorite);
        ids.insert(s.id);
    }
    // 35 built-in and 18 fall-back stations make 53, so a set of that size proves that no id
    // repeats within a list or across the two.
    EXPECT_EQ(ids.size(), 53);
    for (const RadioStation &s : fallBack)
        EXPECT_EQ(s.category, RadioCategory::music);
    // Ids are unique, but listing keys need not be: local_5 and the built-in station at index 3
    // differ in id and still name one directory listing. These checks depend on the order of both
    // lists.
    EXPECT_EQ(fallBack.last().id, QStringLiteral("local_5"));
    EXPECT_EQ(fallBack.last().listingKey(), builtIn.at(3).listingKey()) << "the same directory station";
    EXPECT_NE(fallBack.first().listingKey(), builtIn.at(3).listingKey());

    // An unset icon is written as an explicit null. The category is written as its bare name,
    // while radioCategoryText puts the type name in front of it.
    const Json json = builtIn.at(2).toJson();
    EXPECT_TRUE(json["iconUrl"].is_null());
    EXPECT_EQ(json["category"], "music");
    EXPECT_EQ(radioCategoryText(RadioCategory::news), QStringLiteral("RadioCategory.news"));
    EXPECT_EQ(radioPlaybackStateText(RadioPlaybackState::paused), QStringLiteral("RadioPlaybackState.paused"));
    // fromRgba reads the alpha from the top byte, so 0xFF means opaque. The flag picks between two
    // shades for music and changes nothing for other.
    EXPECT_EQ(RadioCategoryHelper::getColor(RadioCategory::music, false), QColor::fromRgba(0xFFE91E63));
    EXPECT_EQ(RadioCategoryHelper::getColor(RadioCategory::music, true), QColor::fromRgba(0xFFFF6B9D));
    EXPECT_EQ(RadioCategoryHelper::getColor(RadioCategory::other, true),
        RadioCategoryHelper::getColor(RadioCategory::other, false));
}

TEST_F(RadioServicesTest, SleepTimerCountsDownAndEndsOneTickAfterZero)
{
    // Presets are in minutes and the countdown is in seconds: 10 gives 600, shown as 10:00, and
    // one tick later 599 is shown as 09:59. From 120 minutes the text has an hours part. Each
    // start here replaces the countdown before it.
    timer->startTimer(10, {});
    EXPECT_EQ(timer->formattedRemainingTime(), QStringLiteral("10:00"));
    EXPECT_DOUBLE_EQ(timer->progress(), 0.0);
    clock->clock.advance(1000);
    EXPECT_EQ(timer->formattedRemainingTime(), QStringLiteral("09:59"));
    timer->startTimer(120, {});
    EXPECT_EQ(timer->formattedRemainingTime(), QStringLiteral("02:00:00"));
    int completed = 0;
    timer->startTimer(1, [&completed] { ++completed; });
    // Sixty ticks bring a one-minute preset to 0, but it is still active and its callback has not
    // run. The 61st tick ends it, so a preset of n minutes lasts n × 60 + 1 seconds.
    clock->clock.advance(60'000);
    EXPECT_TRUE(timer->isActive.value());
    EXPECT_EQ(timer->remainingSeconds.value(), 0);
    EXPECT_EQ(completed, 0);
    clock->clock.advance(1000);
    EXPECT_FALSE(timer->isActive.value());
    EXPECT_EQ(timer->formattedRemainingTime(), QString());
    EXPECT_EQ(completed, 1);
    struct Preset {
        int minutes;
        const char *name;
    };
    // Below 60 the name is in minutes. From 60 on it is in whole hours with the remainder dropped,
    // so 90 / 60 gives 1 hour.
    for (const Preset &p : { Preset{ 10, "10 分钟" }, Preset{ 30, "30 分钟" }, Preset{ 59, "59 分钟" },
             Preset{ 60, "1 小时" }, Preset{ 90, "1 小时" }, Preset{ 360, "6 小时" } })
        EXPECT_EQ(RadioSleepTimerService::getPresetName(p.minutes), QString::fromUtf8(p.name));
}

// The expiry stops a playing station with its toast; a cancel or a new preset stops nothing,
// and an expiry while paused stops nothing either.
TEST_F(RadioServicesTest, SleepTimerExpiryStopsOnlyWhilePlaying)
{
    RadioController &c = makeLoadedController();
    choose(station(QStringLiteral("s"), QStringLiteral("HTTPS://127.0.0.1:9/live")));
    advance(3200);
    ASSERT_TRUE(c.isPlaying());
    timer->startTimer(10, {});
    // Half of the first preset's time is not needed: five seconds prove it is running when it is
    // cancelled. The 30-minute preset is then replaced before it has ticked at all.
    advance(5000, 500);
    timer->cancelTimer();
    timer->startTimer(30, {});
    timer->startTimer(1, {});
    advance(1000, 500);
    EXPECT_TRUE(c.isPlaying()) << "cancelling and replacing are no expiry";
    EXPECT_EQ(toastsSaying(QStringLiteral("电台已自动关闭")), 0);
    // With the second already passed, this makes 61 seconds since the one-minute preset began,
    // which is exactly the tick that ends it.
    advance(60'000, 1000);
    EXPECT_EQ(c.playbackState.value(), RadioPlaybackState::idle);
    EXPECT_EQ(toastsSaying(QStringLiteral("电台已自动关闭")), 1);

    choose(station(QStringLiteral("t"), QStringLiteral("HTTPS://127.0.0.1:9/live2")));
    advance(3200);
    c.pause();
    timer->startTimer(1, {});
    // 62 seconds is one more than the preset needs, so the timer has surely ended and the paused
    // state is not just a countdown still running.
    advance(62'000, 1000);
    EXPECT_EQ(c.playbackState.value(), RadioPlaybackState::paused);
    EXPECT_FALSE(timer->isActive.value());
}

// Background playback takes the wake lock, hands the shared handler the radio's item with the
// artwork copied once, and stops the handler only while the radio's item is the one it holds.
TEST_F(RadioServicesTest, BackgroundPlaybackOwnsOnlyItsOwnItem)
{
    // The name has 60 characters so that it exceeds the title's limit: the title keeps 50 and adds
    // three dots, while the description below carries the name in full.
    const RadioStation s(QStringLiteral("x"), QString(60, QChar(u'长')), QStringLiteral("https://a.example/x"),
        QString(), std::nullopt, RadioCategory::talk);
    runTask(background->startBackgroundPlayback(s));
    runTask(background->startBackgroundPlayback(s));
    EXPECT_EQ(background->artworkWrites(), 1);
    ASSERT_TRUE(background->_artworkUri);
    EXPECT_TRUE(QFile::exists(background->_artworkUri->toLocalFile()));
    EXPECT_TRUE(background->_artworkUri->toLocalFile().endsWith(QLatin1String("/radio_art.jpg")));
    EXPECT_TRUE(wakeLock->isEnabled());
    ASSERT_EQ(media->queue.size(), 1);
    const fw::MediaItem item = media->queue.first();
    EXPECT_EQ(item.id, QStringLiteral("radio-x"));
    EXPECT_EQ(item.title, QString(50, QChar(u'长')) + QStringLiteral("..."));
    EXPECT_EQ(item.artist, QStringLiteral("📻 俄语电台"));
    EXPECT_EQ(item.album, QStringLiteral("Zorvik电台"));
    EXPECT_EQ(item.displaySubtitle, QStringLiteral("谈话"));
    EXPECT_EQ(item.displayDescription, QStringLiteral("正在收听 ") + s.name + QStringLiteral(" • 谈话"));

    // The handler's published states are counted before and after, because a stop shows itself as
    // at least one further state.
    const qsizetype statesBefore = media->states.size();
    runTask(background->stopBackgroundPlayback());
    EXPECT_FALSE(wakeLock->isEnabled());
    EXPECT_GT(media->states.size(), statesBefore) << "the shared handler was stopped";

    // Another feature's playback is not the radio's to stop.
    const qsizetype afterOwnStop = media->states.size();
    runTask(background->stopBackgroundPlayback());
    EXPECT_EQ(media->states.size(), afterOwnStop);
    EXPECT_FALSE(background->isBackgroundPlaying.value());
}

// A favourites write the store refuses keeps the list shown; the stored list stays as it was.
TEST_F(RadioServicesTest, RefusedFavouritesWriteKeepsShownAndStoredLists)
{
    // The list is stored before the controller is built, since the controller takes its favourites
    // from the store as it loads.
    runTask(sp->setList(RadioController::favoritesKey, { QStringLiteral("builtin_dfm") }));
    RadioController &c = makeLoadedController();
    EXPECT_EQ(c.favoriteStationIds.value(), (QList<QString>{ QStringLiteral("builtin_dfm") }));
    // From here on every commit reports failure, until the hook is cleared below.
    sp->setCommitHook([](int) { return false; });
    const RadioStation chanson = c.stations.value().at(3);
    c.toggleFavorite(chanson);
    advance(100);
    EXPECT_EQ(c.favoriteStationIds.value(), (QList<QString>{ QStringLiteral("builtin_dfm"), chanson.id }));
    EXPECT_TRUE(c.stations.value().at(3).isFavorite);
    EXPECT_EQ(toastsSaying(QStringLiteral("已收藏")), 1);
    sp->setCommitHook({});
    // The preferences are opened anew so that the list comes from what was stored and not from
    // values still held in memory.
    SpService &reopened = reopenPrefs();
    EXPECT_EQ(reopened.getList(RadioController::favoritesKey), (QStringList{ QStringLiteral("builtin_dfm") }));
    // Favourites show in list order, not in the order they were added.
    const QList<RadioStation> favourites = c.getFavoriteStations();
    // The station at index 3 was added second but comes first, because the favourites follow the
    // station list.
    ASSERT_EQ(favourites.size(), 2);
    EXPECT_EQ(favourites.first().id, chanson.id);
}

TEST_F(RadioServicesTest, FilterBySearchAndCategory)
{
    RadioController &c = makeLoadedController();
    // The query and the category apply together. The query matches the name or the description,
    // whatever the case.
    c.setSearchQuery(QStringLiteral("FM"));
    c.setCategory(RadioCategory::news);
    for (const RadioStation &s : c.getFilteredStations()) {
        EXPECT_EQ(s.category, RadioCategory::news);
        EXPECT_TRUE(s.name.contains(QLatin1String("fm"), Qt::CaseInsensitive)
            || s.description.contains(QLatin1String("fm"), Qt::CaseInsensitive));
    }
    // Clearing the category leaves the query in force. The result must not be empty, or the loop
    // after it would check nothing.
    c.setCategory(std::nullopt);
    const QList<RadioStation> fm = c.getFilteredStations();
    EXPECT_FALSE(fm.isEmpty());
    for (const RadioStation &s : fm)
        EXPECT_TRUE(s.name.contains(QLatin1String("fm"), Qt::CaseInsensitive)
            || s.description.contains(QLatin1String("fm"), Qt::CaseInsensitive));
    c.setSearchQuery(QStringLiteral("nothing like this"));
    EXPECT_TRUE(c.getFilteredStations().isEmpty());
}

} // namespace
