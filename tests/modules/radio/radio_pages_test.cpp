/*
 * Drives the radio list page, the detail page and the sleep timer and disclaimer dialogs in a test
 * window, and checks what they show and what a click does to the controller and the stream player.
 * The fixture puts fakes for the player, the media notification, the wake lock and the station
 * directory into the shared container, so they must be in place before a page is opened. Opening
 * the list route brings the controller into being; tests then either set its observable values
 * directly or act on widgets, spin the event loop, and read the widgets back. Time comes from a
 * manual clock, which is why waits pump that clock.
 */
#include "radio_fixture.h"

#include "config/routes.h"
#include "design/icons.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/radio/radio_binding.h"
#include "modules/radio/radio_detail_page.h"
#include "modules/radio/radio_page.h"
#include "modules/radio/views/radio_legal_disclaimer_dialog.h"
#include "modules/radio/views/radio_search_filter.h"
#include "modules/radio/views/radio_sleep_timer_dialog.h"
#include "modules/radio/views/radio_state_views.h"
#include "modules/radio/views/radio_station_card.h"
#include "modules/radio/views/radio_style.h"
#include "support/frozen_animation_clock.h"
#include "support/toasts.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/progress_spinner.h"
#include "widgets/unified_app_bar_button.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Collects the text of the labels under root in child order. isVisibleTo(root) asks whether a
// label would show if root did, so the result does not depend on root itself being on screen;
// labels hidden by a parent below root are left out, as are empty ones.
QStringList visibleTexts(QWidget *root)
{
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            out << label->text();
    return out;
}

// Fixture for the radio pages. A test calls openRadio, or showRadio when the directory must stay
// unanswered, before it uses controller or select; closeWindow ends that session, after which the
// list can be opened again within the same test, for instance under another theme or at another
// hour.
class RadioPagesTest : public testsupport::AppHarness {
protected:
    // Builds the surroundings before any page exists, because pages and controller take their
    // services from the container. The clock starts at night with a UTC offset of zero, so the
    // hour the region check sees does not depend on the machine; at that hour the check is skipped
    // and the station list appears.
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock(RadioFixture::nightMs);
        clock->clock.setUtcOffsetSeconds(0);
        startServices();
        useOfflineProbe();
        useFakeServer();
        quietUi();
        fw::FakeStreamPlayer::install();
        RadioStreamGuard::allowLoopbackForTests(true);
        AppAudioService::resetHandler();
        media = std::make_shared<fw::FakeMediaNotification>();
        // The notification fake is shared between the service and the fixture, so a test can look
        // at what was published while the service keeps using it.
        fw::Container::instance().put<AppAudioService>(
            std::make_unique<AppAudioService>(std::make_shared<FakeSpeech>(), media));
        // Built-in stations find their streams on this mirror; its station search is down, so the
        // list ends with the fall-back stations as without a directory.
        directory = std::make_unique<testsupport::FakeServer>();
        answerEveryName(*directory, QStringLiteral("https://localhost:%1").arg(refusedPort()));
        auto &c = fw::Container::instance();
        c.put<RadioBrowserApiService>(
            std::make_unique<RadioBrowserApiService>(QStringList{ directory->baseUrl() }), {}, true);
        c.put<RadioBackgroundService>(
            std::make_unique<RadioBackgroundService>(std::make_unique<fw::FakeWakeLock>()), {}, true);
        timer = &c.put<RadioSleepTimerService>(std::make_unique<RadioSleepTimerService>(), {}, true);
        // The controller is removed before the services registered above. The handler, the fake
        // player and the loopback permission are static state that would otherwise reach into the
        // next test, so they are put back here too.
        atTearDown([] {
            auto &c = fw::Container::instance();
            c.remove<RadioController>(QString(), true);
            c.remove<RadioBrowserApiService>(QString(), true);
            c.remove<RadioBackgroundService>(QString(), true);
            c.remove<RadioSleepTimerService>(QString(), true);
            c.remove<AppAudioService>(QString(), true);
            AppAudioService::resetHandler();
            fw::FakeStreamPlayer::uninstall();
            RadioStreamGuard::allowLoopbackForTests(false);
        });
    }

    /// The list page in a window, its directory load under way.
    RadioPage *showRadio(QSize size)
    {
        // Only the list route carries the binding that supplies the controller. The detail route
        // has none, so tests push it on top of an open list and both pages work on the same
        // controller.
        fw::RoutePage list;
        list.name = Routes::radio;
        list.page = [](const fw::RouteContext &) -> QWidget * { return new RadioPage; };
        list.bindings = { &RadioBinding::dependencies };
        fw::RoutePage detail;
        detail.name = Routes::radioDetail;
        detail.page = [](const fw::RouteContext &) -> QWidget * { return new RadioDetailPage; };
        showWindow({ list, detail }, size);
        push(Routes::radio);
        // Read after the push, since the binding belongs to the pushed route. The check below is
        // an EXPECT because gtest's ASSERT macros return without a value and do not compile in a
        // function that returns a pointer.
        controller = RadioController::to();
        EXPECT_NE(controller, nullptr);
        testsupport::spinEvents(30);
        // The cards of the list shown before the directory answered go with their deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return currentPage<RadioPage>();
    }

    // Goes on from showRadio until the controller reports its station load as finished, whether
    // the directory answered or failed, so tests start from the complete list. The wait tests the
    // controller pointer first, because a QPointer turns null if its object is destroyed.
    RadioPage *openRadio(QSize size)
    {
        showRadio(size);
        EXPECT_TRUE(
            testsupport::pumpUntil(clock->clock, [&] { return controller && controller->apiStationsLoaded.value(); }));
        testsupport::spinEvents(30);
        // The cards of the list shown before the directory answered go with their deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return currentPage<RadioPage>();
    }

    // Starts the selection without awaiting it and returns as soon as the station is the current
    // one, which is earlier than the moment it plays. Tests that need sound pump on isPlaying
    // afterwards; tests of the connecting state rely on this early return.
    void select(const RadioStation &s)
    {
        fw::fireAndForget(controller->selectStation(s), QStringLiteral("test.selectStation"));
        testsupport::pumpUntil(clock->clock, [this, id = s.id] {
            return controller->currentStation.value() && controller->currentStation.value()->id == id;
        });
    }

    // Replaces the whole route stack while the window still exists, so the radio pages leave by
    // navigation and do not simply vanish with their window. Leaving the list this way also stops
    // playback, which one test checks.
    void closeWindow()
    {
        replaceAll(QStringLiteral("/blank"));
        window.reset();
        testsupport::spinEvents(0);
    }

    // Toasts are taken off the window first; one left from an earlier step could otherwise lie
    // over the page in the picture.
    QString shot(const QString &name)
    {
        testsupport::takeToasts(window.get(), false);
        return screenshot(QStringLiteral("radio"), name, nullptr, 60);
    }

    std::unique_ptr<testsupport::FakeServer> directory;
    std::shared_ptr<fw::FakeMediaNotification> media;
    // Not owned: the container holds the service, and the pointer is valid only until the
    // tear-down removes it.
    RadioSleepTimerService *timer = nullptr;
    // A QPointer, because the controller belongs to the container and can go away between two
    // openings of the list; each showRadio fetches it anew.
    QPointer<RadioController> controller;
};

// A directory that never answers leaves the built-in stations on the page from the first frame,
// not a loading view for as long as the directory takes.
TEST_F(RadioPagesTest, BuiltInStationsShowWhileTheDirectoryIsSilent)
{
    // Must live for the whole test, since the service put in below keeps its connection open
    // against this port. The fixture's directory service is exchanged before the list opens, so
    // that the first load already goes to the silent server.
    SilentServer silent;
    auto &c = fw::Container::instance();
    c.remove<RadioBrowserApiService>(QString(), true);
    c.put<RadioBrowserApiService>(std::make_unique<RadioBrowserApiService>(
                                      QStringList{ QStringLiteral("http://127.0.0.1:%1").arg(silent.port()) }),
        {}, true);
    RadioPage *page = showRadio(QSize(700, 900));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(controller->isLoadingFromApi.value());
    EXPECT_EQ(page->content(), RadioPage::Content::stations);
    // Only the built-in stations are there yet. Once a directory load has failed, the fall-back
    // stations join them and the other tests count 52, so 17 cards are still to come at this
    // point.
    EXPECT_EQ(page->findChildren<RadioStationCard *>().size(), 35);
    closeWindow();
}

// A list of thousands of stations builds its cards a screenful ahead of the scrolling, never all
// at once; a search still starts from the top of the whole list.
TEST_F(RadioPagesTest, LongListBuildsItsCardsAsItIsScrolled)
{
    RadioPage *page = openRadio(QSize(700, 900));
    ASSERT_NE(page, nullptr);
    // The generated stations go behind those already listed, so the cards at the top stay as they
    // were and the added ones are reached only by scrolling or searching.
    QList<RadioStation> many = controller->stations.value();
    for (int i = 0; i < 5000; ++i)
        many << RadioStation(QStringLiteral("rb_many_%1").arg(i), QStringLiteral("Станция %1").arg(i),
            QStringLiteral("https://stream.example.org/%1").arg(i), QString(), std::nullopt, RadioCategory::music);
    controller->stations.set(many);
    testsupport::spinEvents(30);
    // A card dropped with deleteLater stays a child of the page until its deletion event is
    // delivered. Without this step findChildren would count the replaced cards together with the
    // new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto cards = [page] { return int(page->findChildren<RadioStationCard *>().size()); };
    EXPECT_EQ(page->builtCards(), RadioPage::revealStep);
    EXPECT_EQ(cards(), RadioPage::revealStep);

    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    // Reaching the end builds exactly one more step, not the rest of the list: the new cards
    // lengthen the content, so the old maximum is no longer the bottom and the page waits for
    // further scrolling.
    bar->setValue(bar->maximum());
    testsupport::spinEvents(30);
    EXPECT_EQ(page->builtCards(), 2 * RadioPage::revealStep);
    // The newest card is the last child found. With two steps built, its station is the one at
    // zero-based index 2 * revealStep - 1, which shows that the second step continues where the
    // first ended, with nothing skipped or repeated.
    EXPECT_EQ(page->findChildren<RadioStationCard *>().last()->station.id, many.at(2 * RadioPage::revealStep - 1).id);

    // The query is in lower case while the names begin with a capital, so the match must ignore
    // case. Numbers run from 0 to 4999, so just one name contains 4999, and its station lies far
    // beyond the cards built so far: the search has to go through the stations, not the cards.
    controller->setSearchQuery(QStringLiteral("станция 4999"));
    testsupport::spinEvents(30);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(cards(), 1);
    EXPECT_EQ(page->findChildren<RadioStationCard *>().first()->station.id, QStringLiteral("rb_many_4999"));
    closeWindow();
}

// Walks one page through its content states by setting the controller's flags directly, which
// avoids depending on a real location check. After each change the event loop must run before
// content() is read, as the page follows the values through events.
TEST_F(RadioPagesTest, ListShowsItsStatesInOrder)
{
    RadioPage *page = openRadio(QSize(700, 900));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->content(), RadioPage::Content::stations);
    EXPECT_EQ(page->findChildren<RadioStationCard *>().size(), 52);
    EXPECT_FALSE(page->miniPlayer()->isVisible());

    controller->isCheckingLocation.set(true);
    testsupport::spinEvents(10);
    EXPECT_EQ(page->content(), RadioPage::Content::locating);
    EXPECT_TRUE(visibleTexts(page->contentArea()).contains(QStringLiteral("正在定位")));
    EXPECT_TRUE(page->searchFilter()->isVisible()) << "the search stays above every state";
    controller->isCheckingLocation.set(false);
    controller->isRegionRestricted.set(true);
    testsupport::spinEvents(10);
    EXPECT_EQ(page->content(), RadioPage::Content::restricted);
    auto *restriction = page->findChild<RadioChinaMainlandRestrictionState *>();
    ASSERT_NE(restriction, nullptr);
    // Two taps, a pause of 2.5 s, one tap: still restricted; two more quick taps lift it.
    restriction->_handleTap();
    restriction->_handleTap();
    // The pause breaks the run, so the next tap counts as the first of a new one and the two after
    // it as second and third, which lifts the restriction. If the count had simply gone on, that
    // first tap would have been the third and the flag would already be off at the check that
    // follows it.
    clock->clock.advance(2500);
    restriction->_handleTap();
    EXPECT_TRUE(controller->isRegionRestricted.value());
    restriction->_handleTap();
    restriction->_handleTap();
    EXPECT_FALSE(controller->isRegionRestricted.value());
    testsupport::spinEvents(10);
    EXPECT_EQ(page->content(), RadioPage::Content::stations);

    // Typing goes through the field itself, so this also covers the way from the filter to the
    // controller. The clear button must undo both ends: the controller's query becomes empty and
    // the station cards come back.
    page->searchFilter()->field()->setText(QStringLiteral("nothing matches this"));
    testsupport::spinEvents(10);
    EXPECT_EQ(page->content(), RadioPage::Content::empty);
    EXPECT_TRUE(page->searchFilter()->clearButton()->isVisibleTo(page));
    QTest::mouseClick(page->searchFilter()->clearButton(), Qt::LeftButton);
    testsupport::spinEvents(10);
    EXPECT_EQ(controller->searchQuery.value(), QString());
    EXPECT_FALSE(page->searchFilter()->clearButton()->isVisibleTo(page));
    EXPECT_EQ(page->content(), RadioPage::Content::stations);

    // The music chip selects music; a second tap returns to all stations.
    _RadioCategoryChip *music = page->searchFilter()->chips().at(2);
    music->click();
    EXPECT_EQ(controller->selectedCategory.value(), RadioCategory::music);
    music->click();
    EXPECT_EQ(controller->selectedCategory.value(), std::nullopt);
    closeWindow();
}

// Checks that the heart glyphs, the favourites sheet and the mini-player take their state from the
// controller, first with no favourites and then with one.
TEST_F(RadioPagesTest, FavouritesAndMiniPlayerFollowTheController)
{
    RadioPage *page = openRadio(QSize(700, 900));
    ASSERT_NE(page, nullptr);
    page->showFavoritesOnly();
    testsupport::spinEvents(10);
    EXPECT_FALSE(window->modalLayer()->hasOpen()) << "no favourites: a snackbar, no sheet";
    EXPECT_EQ(page->favoritesButton()->glyph(), Icons::favorite_border);
    auto *card = page->findChildren<RadioStationCard *>().at(1);
    QTest::mouseClick(card->heartButton(), Qt::LeftButton);
    testsupport::spinEvents(10);
    EXPECT_EQ(page->favoritesButton()->glyph(), Icons::favorite);
    EXPECT_EQ(page->findChildren<RadioStationCard *>().at(3)->frequencyLabel(), QStringLiteral("90.1 MHz"));

    const RadioStation first = controller->stations.value().first();
    select(first);
    testsupport::spinEvents(10);
    EXPECT_TRUE(page->miniPlayer()->isVisible());
    // Still connecting, because select returns once the station is current and does not wait for
    // the player. The next pump carries it on to playing, and the text changes with it.
    EXPECT_EQ(page->miniPlayer()->statusText(), QStringLiteral("正在连接服务器..."));
    testsupport::pumpUntil(clock->clock, [&] { return controller->isPlaying(); });
    EXPECT_EQ(page->miniPlayer()->statusText(), QStringLiteral("正在收听"));
    page->showFavoritesOnly();
    testsupport::spinEvents(20);
    EXPECT_TRUE(window->modalLayer()->hasOpen());
    window->modalLayer()->dismissAll();
    testsupport::spinEvents(10);
    closeWindow();
    // The player may already be gone or may merely have stopped, and both count as silence. The
    // null test has to come first, since the second half dereferences the pointer.
    EXPECT_TRUE(fw::FakeStreamPlayer::latest(fw::StreamPlayer::Role::primary) == nullptr
        || !fw::FakeStreamPlayer::latest(fw::StreamPlayer::Role::primary)->playing())
        << "leaving the list stops playback";
}

// The mini-player spins 48 px while connecting; the signal pills carry their icons; the sleep
// tiles put the icon above the label; a category chip blends into its selected look over 200 ms.
TEST_F(RadioPagesTest, SpinnerPillsTilesAndChipsLookAsLaidOut)
{
    // Created before the page so that the chips' blends run on stepped time; on real time the
    // halfway values below could not be caught reliably.
    testsupport::SteppedAnimationClock animations;
    RadioPage *page = openRadio(QSize(700, 900));
    ASSERT_NE(page, nullptr);
    _RadioCategoryChip *all = page->searchFilter()->chips().at(0);
    _RadioCategoryChip *music = page->searchFilter()->chips().at(2);
    EXPECT_EQ(all->selectionProgress(), 1.0);
    EXPECT_EQ(music->selectionProgress(), 0.0);
    music->click();
    testsupport::spinEvents(2);
    // 100 of the blend's 200 ms, so both chips are between their two looks. The later step adds a
    // full blendMs, 300 ms in total, and the values must then be exactly 1.0 and 0.0, showing that
    // the progress stops at its ends.
    animations.step(100);
    EXPECT_GT(music->selectionProgress(), 0.0);
    EXPECT_LT(music->selectionProgress(), 1.0) << "halfway through the blend";
    EXPECT_LT(all->selectionProgress(), 1.0);
    animations.step(_RadioCategoryChip::blendMs);
    EXPECT_EQ(music->selectionProgress(), 1.0);
    EXPECT_EQ(all->selectionProgress(), 0.0);

    // A start that hangs neither plays nor fails, on either player, so the controller stays in its
    // loading state while the spinner and then the detail page are examined.
    fw::FakeStreamPlayer::scriptFor = [](fw::StreamPlayer::Role, const QUrl &) {
        fw::FakeStreamPlayer::Script s;
        s.start = fw::FakeStreamPlayer::Start::hangs;
        return s;
    };
    select(controller->stations.value().first());
    testsupport::spinEvents(10);
    ASSERT_TRUE(controller->isRadioLoading());
    auto *spinner = page->miniPlayer()->findChild<ProgressSpinner *>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisibleTo(page->miniPlayer()));
    EXPECT_EQ(spinner->size(), QSize(48, 48));

    // Started before the detail page is pushed, so the page has a running timer to show from the
    // start. Ten minutes of which none have passed read 10:00, because the manual clock has not
    // been advanced by a whole second.
    timer->startTimer(10, [] {});
    push(Routes::radioDetail);
    auto *detail = currentPage<RadioDetailPage>();
    ASSERT_NE(detail, nullptr);
    testsupport::spinEvents(10);
    QList<IconName> pillIcons;
    for (QFrame *pill : detail->findChildren<QFrame *>(QStringLiteral("radioSignalPill")))
        for (GlyphIcon *icon : pill->findChildren<GlyphIcon *>())
            pillIcons << icon->glyph();
    // The order counts as well as the content: signal first, timer second. A further pill, such as
    // one for stereo, would add an icon and fail the comparison.
    EXPECT_EQ(pillIcons, (QList<IconName>{ RadioIcons::sensors, Icons::timer }));
    EXPECT_FALSE(detail->stereoShown()) << "nothing is heard while connecting";
    EXPECT_EQ(detail->signalBarTimerText(), QStringLiteral("10:00"));

    RadioSleepTimerDialog *sheet = RadioSleepTimerDialog::show();
    ASSERT_NE(sheet, nullptr);
    testsupport::spinEvents(10);
    for (QToolButton *tile : sheet->presetTiles()) {
        EXPECT_EQ(tile->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << tile->text().toStdString();
        EXPECT_FALSE(tile->icon().isNull());
    }
    window->modalLayer()->dismissAll();
    testsupport::spinEvents(10);
    timer->cancelTimer();
    closeWindow();
}

// As a learner starts it with nothing set and no network, every lookup failing at once: at night
// the region check is skipped and every built-in and fall-back station is listed, and a play says
// why it cannot start; by day the failed probes count as blocked and the restriction view shows.
TEST_F(RadioPagesTest, WithoutNetworkTheListShowsWhatTheRegionCheckDecides)
{
    auto &c = fw::Container::instance();
    c.remove<RadioBrowserApiService>(QString(), true);
    QStringList refused;
    // A refused port answers with a failure at once, where a silent one would keep each lookup
    // waiting for its time limit.
    for (int i = 0; i < 6; ++i)
        refused << QStringLiteral("http://127.0.0.1:%1").arg(refusedPort());
    c.put<RadioBrowserApiService>(std::make_unique<RadioBrowserApiService>(refused), {}, true);

    RadioPage *page = openRadio(QSize(700, 900));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->content(), RadioPage::Content::stations);
    EXPECT_EQ(page->findChildren<RadioStationCard *>().size(), 52);
    QTest::mouseClick(page->findChildren<RadioStationCard *>().at(2), Qt::LeftButton);
    EXPECT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return controller->playbackState.value() == RadioPlaybackState::error; }));
    testsupport::spinEvents(10);
    EXPECT_TRUE(testsupport::toastMessages(window.get())
                    .contains(QStringLiteral("无法连接电台目录，暂时无法播放该电台，请检查网络后重试")));
    // A failed connection is no pause: both players say why nothing plays, and nothing claims stereo.
    const QString failure = QStringLiteral("无法连接电台目录，暂时无法播放该电台，请检查网络后重试");
    EXPECT_EQ(page->miniPlayer()->statusText(), failure);
    // The failure comes while the stream address is being looked up, before the primary player is
    // given anything, so no start may be recorded there.
    EXPECT_TRUE(fw::FakeStreamPlayer::startedOn(fw::StreamPlayer::Role::primary).isEmpty());
    push(Routes::radioDetail);
    auto *detail = currentPage<RadioDetailPage>();
    ASSERT_NE(detail, nullptr);
    testsupport::spinEvents(10);
    EXPECT_EQ(detail->failureText(), failure);
    EXPECT_FALSE(detail->stereoShown());
    shot(QStringLiteral("detail_failed_700_light"));
    fw::Navigator::instance().back();
    testsupport::spinEvents(20);
    shot(QStringLiteral("list_failed_700_light"));
    closeWindow();

    // The hour is changed between two openings, because the region check belongs to the opening of
    // the list. With the window closed first, the second opening makes its decision by day.
    clock->clock.setNowMs(RadioFixture::noonMs);
    page = openRadio(QSize(700, 900));
    ASSERT_NE(page, nullptr);
    // openRadio waits for the stations, not for the location check, which may still be running;
    // while it is, the page shows the locating view and not the restriction.
    EXPECT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return !controller->isCheckingLocation.value(); }));
    testsupport::spinEvents(10);
    EXPECT_EQ(page->content(), RadioPage::Content::restricted);
    closeWindow();
}

// A search shows its cards right under the heading, which sits right under the filter.
TEST_F(RadioPagesTest, SearchResultsSitAtTheTop)
{
    RadioPage *page = openRadio(QSize(700, 900));
    ASSERT_NE(page, nullptr);
    // A copy that must outlive dfm, which is a reference into it. The name is asserted before use,
    // so a change in the order of the built-in stations fails there and not later as a puzzling
    // search result.
    const QList<RadioStation> all = controller->stations.value();
    const RadioStation &dfm = all.at(5);
    ASSERT_EQ(dfm.name, QStringLiteral("DFM电台"));
    page->searchFilter()->field()->setText(QStringLiteral("DFM"));
    testsupport::spinEvents(30);
    ASSERT_EQ(page->content(), RadioPage::Content::stations);
    QList<RadioStationCard *> found;
    // Cards of the list before the search may still be children awaiting deletion, so only those
    // visible on the page count as results.
    for (RadioStationCard *card : page->findChildren<RadioStationCard *>())
        if (card->isVisibleTo(page))
            found << card;
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.first()->station.id, dfm.id);

    auto *heading = page->findChild<QWidget *>(QStringLiteral("radioHeadingRow"));
    ASSERT_NE(heading, nullptr);
    // Filter, heading and cards sit in different parents, so their own y values cannot be
    // compared; mapping each to the page puts them on one scale.
    const auto top = [page](const QWidget *w) { return w->mapTo(page, QPoint(0, 0)).y(); };
    const int filterBottom = top(page->searchFilter()) + page->searchFilter()->height();
    EXPECT_LE(top(heading) - filterBottom, 4) << "no gap above the heading";
    EXPECT_LE(top(found.first()) - (top(heading) + heading->height()), 4) << "no gap above the first card";
    // Closes a loophole in the two gap checks: a heading stretched to take up spare height would
    // touch both neighbours and pass them, yet still push the cards down.
    EXPECT_LE(heading->height(), heading->sizeHint().height() + 4);
    shot(QStringLiteral("list_search_dfm_700_light"));
    closeWindow();
}

// The pager and the controller follow each other, and the test keeps the two directions apart: a
// station change moves the pager without selecting anything, while a swipe selects. The pager
// opens on the current station, here the last.
TEST_F(RadioPagesTest, DetailPagerSelectsOnlyOnTheUsersSwipes)
{
    openRadio(QSize(700, 900));
    const QList<RadioStation> all = controller->stations.value();
    select(all.last());
    testsupport::pumpUntil(clock->clock, [&] { return controller->isPlaying(); });
    push(Routes::radioDetail);
    auto *detail = currentPage<RadioDetailPage>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->pager()->currentPage(), all.size() - 1);
    // Next on the last station starts the first only; the follow animation selects nothing.
    const int startsBefore = int(fw::FakeStreamPlayer::startedOn(fw::StreamPlayer::Role::primary).size());
    detail->_switchToNextStation();
    testsupport::pumpUntil(clock->clock, [&] { return controller->currentStation.value()->id == all.first().id; });
    // This wait takes no test clock but a limit of 3000 ms, and it asks for both the target page
    // and the end of the animation, so that pages passed on the way from last to first have had
    // their chance to select something by mistake.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return detail->pager()->currentPage() == 0 && !detail->pager()->isAnimating(); }, 3000));
    EXPECT_EQ(detail->pager()->currentPage(), 0);
    testsupport::pumpUntil(clock->clock, [&] { return controller->isPlaying(); });
    EXPECT_EQ(controller->currentStation.value()->id, all.first().id);
    // Counted as a difference, since the opening selection has already started the player. If the
    // follow animation selected the pages it passes, there would be more than one new start.
    EXPECT_EQ(int(fw::FakeStreamPlayer::startedOn(fw::StreamPlayer::Role::primary).size()) - startsBefore, 1);
    // A swipe of the user selects the page's station.
    detail->pager()->swipeTo(1);
    testsupport::pumpUntil(clock->clock, [&] { return controller->currentStation.value()->id == all.at(1).id; });
    EXPECT_EQ(controller->currentStation.value()->id, all.at(1).id);
    // The previous button on the first station selects the last.
    select(all.first());
    detail->_switchToPreviousStation();
    testsupport::pumpUntil(clock->clock, [&] { return controller->currentStation.value()->id == all.last().id; });
    EXPECT_EQ(controller->currentStation.value()->id, all.last().id);

    testsupport::pumpUntil(clock->clock, [&] { return controller->isPlaying(); });
    testsupport::spinEvents(5);
    EXPECT_TRUE(detail->stereoShown());
    EXPECT_EQ(detail->failureText(), QString());
    timer->startTimer(30, {});
    testsupport::spinEvents(10);
    EXPECT_TRUE(detail->sleepDotShown());
    EXPECT_EQ(detail->signalBarTimerText(), QStringLiteral("30:00"));
    timer->cancelTimer();
    testsupport::spinEvents(10);
    EXPECT_FALSE(detail->sleepDotShown());
    EXPECT_EQ(detail->signalBarTimerText(), QString());
    // Going back to the list does not stop playback.
    testsupport::pumpUntil(clock->clock, [&] { return controller->isPlaying(); });
    // Unlike leaving the list, which stops playback, going back from the detail page keeps the
    // controller and its stream running.
    fw::Navigator::instance().back();
    testsupport::spinEvents(20);
    EXPECT_TRUE(controller->isPlaying());
    closeWindow();
}

// Takes the sleep sheet through its two forms, presets without a timer and a countdown with one,
// and then opens the disclaimer. Each choice made here closes its dialog by itself, so dismissAll
// is not needed.
TEST_F(RadioPagesTest, SleepSheetAndDisclaimer)
{
    openRadio(QSize(700, 900));
    RadioSleepTimerDialog *sheet = RadioSleepTimerDialog::show();
    ASSERT_NE(sheet, nullptr);
    testsupport::spinEvents(10);
    EXPECT_FALSE(sheet->runningPanel()->isVisibleTo(sheet));
    QStringList labels;
    for (QToolButton *tile : sheet->presetTiles())
        labels << tile->text();
    EXPECT_EQ(labels, (QStringList{ "10 分钟", "30 分钟", "1 小时", "2 小时", "3 小时", "6 小时" }));
    sheet->presetTiles().at(1)->click();
    testsupport::spinEvents(10);
    EXPECT_TRUE(timer->isActive.value());
    EXPECT_EQ(timer->totalSeconds, 30 * 60);
    EXPECT_FALSE(window->modalLayer()->hasOpen());

    // A fresh pointer, because the click on the preset closed the first sheet.
    sheet = RadioSleepTimerDialog::show();
    testsupport::spinEvents(10);
    EXPECT_TRUE(sheet->runningPanel()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->remainingLabel()->text(), QStringLiteral("30:00"));
    // One second of the manual clock takes 1800 s to 1799 s, so the open sheet must change from
    // 30:00 to 29:59 without being reopened.
    clock->clock.advance(1000);
    testsupport::spinEvents(10);
    EXPECT_EQ(sheet->remainingLabel()->text(), QStringLiteral("29:59"));
    sheet->cancelButton()->click();
    testsupport::spinEvents(10);
    EXPECT_FALSE(timer->isActive.value());
    EXPECT_FALSE(window->modalLayer()->hasOpen());

    RadioLegalDisclaimerDialog *dialog = RadioLegalDisclaimerDialog::show();
    ASSERT_NE(dialog, nullptr);
    testsupport::spinEvents(10);
    const QStringList texts = visibleTexts(dialog);
    for (const auto &section : RadioLegalDisclaimerDialog::sections())
        EXPECT_TRUE(texts.contains(section.title)) << section.title.toStdString();
    EXPECT_EQ(RadioLegalDisclaimerDialog::sections().size(), 7);
    dialog->confirmButton()->click();
    testsupport::spinEvents(10);
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    closeWindow();
}

// A card's frame and cover are shared pictures: a card shows the same after a theme switch as one
// first painted in that theme, and a selection shows on its card alone and goes with it.
TEST_F(RadioPagesTest, CardsShowTheLookOfTheMomentFromTheirSharedPictures)
{
    // The cards are compared by their painted pixels. glass samples the middle of the card near
    // its top and bar a point at its left edge, so both positions depend on the card's layout and
    // must move with it if it changes.
    auto picture = [](RadioStationCard *card) { return card->grab().toImage(); };
    auto glass = [](const QImage &card) { return card.pixelColor(card.width() / 2, 5); };
    auto bar = [](const QImage &card) { return card.pixelColor(2, 38); }; // the selected card's mark
    setDark(false);
    RadioPage *page = openRadio(QSize(700, 900));
    ASSERT_NE(page, nullptr);
    QList<RadioStationCard *> cards = page->findChildren<RadioStationCard *>();
    ASSERT_GE(cards.size(), 3);
    const QImage lightFirst = picture(cards.at(0)), lightSecond = picture(cards.at(1));
    EXPECT_EQ(glass(lightFirst), glass(lightSecond));

    // The stations are copied out of the cards before the selection changes, and the card list is
    // fetched again after each change, since the page may have replaced its cards and left the old
    // pointers dangling.
    const RadioStation second = cards.at(1)->station, third = cards.at(2)->station;
    select(second);
    testsupport::spinEvents(10);
    cards = page->findChildren<RadioStationCard *>();
    const QImage selected = picture(cards.at(1));
    EXPECT_NE(bar(selected), bar(lightSecond)) << "the selected card is marked";
    EXPECT_EQ(bar(picture(cards.at(0))), bar(lightFirst)) << "and only it";
    select(third);
    testsupport::spinEvents(10);
    cards = page->findChildren<RadioStationCard *>();
    EXPECT_EQ(bar(picture(cards.at(1))), bar(lightSecond)) << "the mark goes with the selection";

    setDark(true);
    testsupport::spinEvents(10);
    cards = page->findChildren<RadioStationCard *>();
    const QImage switched = picture(cards.at(0));
    EXPECT_NE(glass(switched), glass(lightFirst));
    closeWindow();
    page = openRadio(QSize(700, 900));
    ASSERT_NE(page, nullptr);
    cards = page->findChildren<RadioStationCard *>();
    ASSERT_FALSE(cards.isEmpty());
    // The whole picture is compared, not one pixel: the left side was repainted by a theme switch,
    // the right one belongs to a window opened in the dark theme. A shared picture kept from the
    // light theme would make them differ.
    EXPECT_EQ(picture(cards.at(0)), switched) << "the same as a card first painted in the dark theme";
    closeWindow();
    // The theme outlives the window, so it is put back to light.
    setDark(false);
}

// Runs four rounds, two themes by two widths, each with its own window and a tag such as 700_light
// in its file names. The assertions before the pictures make sure that each one shows the state it
// is named after.
TEST_F(RadioPagesTest, ScreenshotsInBothThemesAndWidths)
{
    for (bool dark : { false, true }) {
        setDark(dark);
        for (int width : { 700, 1400 }) {
            const QString tag = QStringLiteral("%1_%2").arg(width).arg(dark ? "dark" : "light");
            RadioPage *page = openRadio(QSize(width, 900));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->content(), RadioPage::Content::stations);
            shot(QStringLiteral("list_stations_") + tag);

            controller->isCheckingLocation.set(true);
            testsupport::spinEvents(10);
            shot(QStringLiteral("list_locating_") + tag);
            controller->isCheckingLocation.set(false);
            controller->isRegionRestricted.set(true);
            testsupport::spinEvents(10);
            ASSERT_EQ(page->content(), RadioPage::Content::restricted);
            shot(QStringLiteral("list_restricted_") + tag);
            controller->isRegionRestricted.set(false);
            // The loading view only holds the place of a list that has nothing yet.
            const QList<RadioStation> listed = controller->stations.value();
            // The loading view needs all three together: no stations, a load not finished and a
            // load under way. The list was saved just before, and it is put back after the picture
            // because the following steps index into it.
            controller->stations.set({});
            controller->apiStationsLoaded.set(false);
            controller->isLoadingFromApi.set(true);
            testsupport::spinEvents(10);
            ASSERT_EQ(page->content(), RadioPage::Content::loading);
            shot(QStringLiteral("list_loading_") + tag);
            controller->isLoadingFromApi.set(false);
            controller->apiStationsLoaded.set(true);
            controller->stations.set(listed);
            controller->setSearchQuery(QStringLiteral("找不到的电台"));
            testsupport::spinEvents(10);
            ASSERT_EQ(page->content(), RadioPage::Content::empty);
            shot(QStringLiteral("list_empty_") + tag);
            controller->setSearchQuery(QString());

            for (int i : { 0, 4 })
                if (!controller->isFavorite(controller->stations.value().at(i)))
                    controller->toggleFavorite(controller->stations.value().at(i));
            select(controller->stations.value().at(4));
            testsupport::pumpUntil(clock->clock, [&] { return controller->isPlaying(); });
            testsupport::spinEvents(20);
            ASSERT_TRUE(page->miniPlayer()->isVisible());
            EXPECT_EQ(page->content(), RadioPage::Content::stations);
            EXPECT_EQ(page->miniPlayer()->statusText(), QStringLiteral("正在收听"));
            shot(QStringLiteral("list_mini_player_") + tag);
            page->showFavoritesOnly();
            testsupport::spinEvents(30);
            ASSERT_TRUE(window->modalLayer()->hasOpen());
            shot(QStringLiteral("favorites_sheet_") + tag);
            window->modalLayer()->dismissAll();

            // Kept running through the detail page and the sleep sheet so that both pictures show
            // the countdown, and cancelled before the disclaimer so that the next round starts
            // without a timer.
            timer->startTimer(60, {});
            push(Routes::radioDetail);
            testsupport::spinEvents(30);
            ASSERT_NE(currentPage<RadioDetailPage>(), nullptr);
            shot(QStringLiteral("detail_") + tag);
            RadioSleepTimerDialog::show();
            testsupport::spinEvents(30);
            shot(QStringLiteral("sleep_sheet_") + tag);
            window->modalLayer()->dismissAll();
            timer->cancelTimer();
            RadioLegalDisclaimerDialog::show();
            testsupport::spinEvents(30);
            shot(QStringLiteral("disclaimer_") + tag);
            window->modalLayer()->dismissAll();
            closeWindow();
        }
    }
}

} // namespace
