/*
 * Opens the walkman page in a window and checks what the page, its record player and its bottom
 * sheets show and do, with fakes in place of the server, speech, wake lock and audio. The fixture
 * starts the services and registers a default word reply; openWalkman() then pushes the route and
 * waits until the controller holds those words. Tests work from both ends: clicks, drags and
 * slider moves go in at the widgets and are read back from the controller, while controller values
 * are set directly and read back from the widgets. A test that needs other data registers a new
 * reply for the same path before the request goes out. Tests that open the page several times go
 * to "/blank" in between, so that each round starts with a new page.
 */
#include "support/doubles/fake_asset_audio.h"
#include "support/doubles/fake_media_notification.h"
#include "support/doubles/fake_speech.h"
#include "support/doubles/fake_wake_lock.h"
#include "support/frozen_animation_clock.h"

#include "framework/container.h"
#include "framework/modal_layer.h"
#include "global/services/app_audio_service.h"
#include "modules/walkman/services/walkman_data_loader.h"
#include "modules/walkman/views/record_player.h"
#include "modules/walkman/views/walkman_cards.h"
#include "modules/walkman/views/walkman_settings_bottom_sheet.h"
#include "modules/walkman/views/walkman_word_picker_bottom_sheet.h"
#include "modules/walkman/walkman_controller.h"
#include "modules/walkman/walkman_page.h"
#include "modules/word_actions/word_query_bottom_sheet.h"
#include "support/app_harness.h"
#include "support/clock_pump.h"
#include "support/toasts.h"
#include "widgets/loading_animation.h"
#include "widgets/selection_blend.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QRawFont>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

using testsupport::Response;

// Four words under a totalCount of 24, so the controller has reason to ask for more. The order and
// the gaps matter to the tests: index 0 has a pronunciation and an example, index 1 has neither,
// and index 2 has an example but no pronunciation.
QByteArray pageWords()
{
    return R"({"code":2000,"data":{"totalCount":24,"words":[
        {"wordId":"w1","word":"здравствуйте","translation":"您好","pronunciation":"zdrastvuyte",
         "examples":"Здравствуйте, друзья!","exampleTranslation":"朋友们，你们好！"},
        {"wordId":"w2","word":"спасибо","translation":"谢谢"},
        {"wordId":"w3","word":"Москва","translation":"莫斯科","examples":"Я живу в Москве."},
        {"wordId":"w4","word":"книга","translation":"书"}]}})";
}

class WalkmanPageTest : public testsupport::AppHarness {
protected:
    // Runs before each test. The services, the offline probe and the fake server are in place
    // before anything opens a page, as loading words starts with the page.
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        startServices();
        useOfflineProbe();
        useFakeServer();
        quietUi();
        // The handler is reset through the class, not through an object, so it is done both here
        // and at tear-down to keep one test's playback from reaching the next.
        AppAudioService::resetHandler();
        atTearDown([] { AppAudioService::resetHandler(); });
        // One FakeSpeech is shared: the audio service gets it here, and openWalkman() hands the
        // same object to the controller it builds.
        speech = std::make_shared<FakeSpeech>();
        fw::Container::instance().put<AppAudioService>(
            std::make_unique<AppAudioService>(speech, std::make_shared<fw::FakeMediaNotification>()));
        // The default reply for word requests. A test changes it by registering the same method
        // and path again.
        server->on("POST", QStringLiteral("/api/learning/words"), Response::json(pageWords()));
    }

    /// "/walkman" on book "b1" in a `size` window, words loaded.
    WalkmanPage *openWalkman(QSize size, bool withBook = true)
    {
        fw::RoutePage walkman;
        walkman.name = QStringLiteral("/walkman");
        walkman.page = [](const fw::RouteContext &) -> QWidget * { return new WalkmanPage; };
        // The binding registers a factory for the controller, not a finished object. The factory
        // captures the fixture to reach `speech`, and gives each controller a wake lock of its
        // own.
        walkman.bindings = { [this](const fw::RouteContext &) {
            fw::Container::instance().lazyPut<WalkmanController>(
                [this] { return std::make_unique<WalkmanController>(speech, std::make_unique<fw::FakeWakeLock>()); },
                {}, false);
        } };
        showWindow({ walkman }, size);
        // Without a book the arguments stay empty, and the page has to treat the visit as one
        // where nothing was chosen yet.
        QVariantMap args;
        if (withBook)
            args = { { QStringLiteral("bookId"), QStringLiteral("b1") },
                { QStringLiteral("bookName"), QStringLiteral("基础俄语") } };
        push(QStringLiteral("/walkman"), args);
        auto *page = currentPage<WalkmanPage>();
        // The container owns the controller; the fixture only keeps a pointer to it. It is looked
        // up again on every call, as a pointer from an earlier page must not be used for the new
        // one.
        controller = fw::Container::instance().tryFind<WalkmanController>();
        // Waits for exactly the four words of pageWords(). A test whose first reply has another
        // number of words can't use this helper and has to push the route itself.
        if (withBook)
            testsupport::waitUntil([&] { return controller && controller->words.size() == 4; });
        testsupport::spinEvents(20);
        return page;
    }

    // Gives null when the top sheet is of another type, so callers check the result before using
    // it.
    template <typename T> T *sheetOnTop() const { return qobject_cast<T *>(window->modalLayer()->topContent()); }
    /// Opens a sheet of the page through `open` and answers it once it is on top.
    template <typename T> T *openSheet(const std::function<void()> &open) const
    {
        open();
        testsupport::spinEvents(20);
        return sheetOnTop<T>();
    }

    // Drags from the middle of `area` at a set speed in px/s; a negative velocity drags upwards.
    // The time stamps are written by hand, so the speed doesn't depend on how fast the test runs.
    // For example, -600 gives a move of -30 px between the stamps 1000 and 1050.
    void fling(QWidget *area, qreal velocity)
    {
        const QPoint start = area->rect().center();
        const int dy = int(velocity * 0.05); // 50 ms of drag
        QMouseEvent press(
            QEvent::MouseButtonPress, start, area->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, {});
        press.setTimestamp(1000);
        // sendEvent() delivers at once instead of queueing, so the caller can check the effect
        // right after fling() returns.
        QCoreApplication::sendEvent(area, &press);
        const QPoint end = start + QPoint(0, dy);
        // As Qt has it for moves, no button caused the event, while the left one is listed as
        // still held. Without the held button this would be a hover, not a drag.
        QMouseEvent move(QEvent::MouseMove, end, area->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, {});
        move.setTimestamp(1050);
        QCoreApplication::sendEvent(area, &move);
        // The release has the place and the time stamp of the move, so it adds neither distance
        // nor time to the measured speed.
        QMouseEvent release(QEvent::MouseButtonRelease, end, area->mapToGlobal(end), Qt::LeftButton, {}, {});
        release.setTimestamp(1050);
        QCoreApplication::sendEvent(area, &release);
    }

    std::shared_ptr<FakeSpeech> speech;
    // Null until openWalkman() or a test looks it up; owned by the container.
    WalkmanController *controller = nullptr;
    FakeAssetAudio audio;
};

} // namespace

// Neither width nor orientation decides alone. 1280x720 is wide and landscape and gets the large
// body; 1300x1400 is wider still but upright and gets the small one, as does 500x300, which is
// landscape but narrow. The 800 px window keeps the large disc inside the small body, because
// tablet sizes apply there.
TEST_F(WalkmanPageTest, LayoutFollowsTheWindowSizeAndOrientation)
{
    struct Case {
        QSize size;
        WalkmanPage::Body body;
        bool tablet;
        int disc;
    } cases[] = {
        { QSize(1280, 720), WalkmanPage::Body::large, false, RecordPlayer::largeSize },
        { QSize(800, 1000), WalkmanPage::Body::small, true, RecordPlayer::largeSize },
        { QSize(1300, 1400), WalkmanPage::Body::small, false, RecordPlayer::smallSize },
        { QSize(500, 300), WalkmanPage::Body::small, false, RecordPlayer::smallSize },
    };
    for (const Case &c : cases) {
        WalkmanPage *page = openWalkman(c.size);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->body(), c.body) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(page->tabletSizes(), c.tablet) << c.size.width();
        auto *player = page->findChild<RecordPlayer *>();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->discSize(), c.disc) << c.size.width();
        // The page is left while its window still exists, then the window goes, and one turn of
        // the event loop handles what both steps have queued. The next case then starts with a new
        // window.
        replaceAll(QStringLiteral("/blank"));
        window.reset();
        testsupport::spinEvents(0);
    }
}

// Takes one shot at rest and one while playing for each pair of theme and size, and checks the
// playing state just before the second shot.
TEST_F(WalkmanPageTest, ScreenshotsInBothThemesAndSizes)
{
    for (bool dark : { false, true }) {
        setDark(dark);
        for (QSize size : { QSize(1280, 720), QSize(800, 1000) }) {
            WalkmanPage *page = openWalkman(size);
            ASSERT_NE(page, nullptr);
            // With three repetitions the progress card also shows its repetition row, which is
            // absent at one repetition.
            controller->updateConfig(controller->config().copyWith({ .repeatCount = 3 }));
            testsupport::spinEvents(20);
            // Gives names such as "walkman_1280x720_dark"; the second shot adds "_playing".
            const QString name
                = QStringLiteral("walkman_%1x%2_%3").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
            // The load and save toasts pass; the shots show the page alone.
            testsupport::takeToasts(window.get(), false);
            screenshot(QStringLiteral("walkman"), name, nullptr, 80);

            // The third word, which has an example but no pronunciation, so the second shot shows
            // another form of the card than the first.
            controller->currentIndex.set(2);
            runTask(controller->startPlayback());
            // Playback runs on the manual clock, so it has to be pumped. Waiting for a rotation of
            // 60 makes sure that the disc has visibly turned.
            ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return controller->recordRotation.value() >= 60; }));
            auto *record = page->findChild<RecordPlayer *>();
            ASSERT_NE(record, nullptr);
            // The arm needs time to swing in after playback has begun; a shot taken earlier would
            // catch it on its way.
            testsupport::waitUntil([&] { return record->armAngle() == RecordPlayer::playingArmAngle; }, 2000);
            testsupport::spinEvents(400);
            EXPECT_EQ(controller->playbackState.value(), PlaybackState::playing);
            EXPECT_TRUE(record->wavesRunning());
            testsupport::takeToasts(window.get(), false);
            screenshot(QStringLiteral("walkman"), name + QStringLiteral("_playing"), nullptr, 40);
            // Playback is stopped before the page is left, so no running task goes on into the
            // next round.
            controller->stopPlayback();
            replaceAll(QStringLiteral("/blank"));
            window.reset();
            testsupport::spinEvents(0);
        }
    }
}

// Checks the geometry on a RecordPlayer alone, without page or window, in both sizes. An arm that
// reached past the widget's box would be cut off when painted.
TEST_F(WalkmanPageTest, TheArmStaysInsideThePlayerAtEveryAngle)
{
    for (bool large : { true, false }) {
        RecordPlayer player(large);
        const int s = player.discSize();
        const QRect platter = player.platterRect();
        EXPECT_EQ(platter.size(), QSize(s, s));
        // The extra 100 px are split evenly, 50 on each side, as the platter's centre is checked
        // below to be the player's centre.
        EXPECT_EQ(player.width(), s + 100) << "the turntable's box keeps its width";
        // QRect::bottom() is the last row inside the rectangle, so height() - 1 means that the
        // platter touches the lower edge and all spare height lies above it.
        EXPECT_EQ(platter.bottom(), player.height() - 1) << "the room for the arm is above the turntable";
        EXPECT_EQ(platter.center().x(), player.rect().center().x());
        // The playing angle is the smaller of the two, so the loop goes from the record outwards
        // in steps of 3 degrees.
        for (qreal a = RecordPlayer::playingArmAngle; a <= RecordPlayer::idleArmAngle; a += 3) {
            const QRectF arm = player.armRect(a);
            // The rectangle is turned into a QRectF first, so that the arm's fractional edges are
            // compared without rounding.
            EXPECT_TRUE(QRectF(player.rect()).contains(arm)) << s << " px at " << a << "°: " << arm.top() << ","
                                                             << arm.left() << " " << arm.width() << "x" << arm.height();
        }
        EXPECT_LT(player.armRect(RecordPlayer::idleArmAngle).top(), platter.top())
            << "swung off, the arm rises above the record";
        EXPECT_GT(player.armRect(RecordPlayer::playingArmAngle).bottom(), platter.top() + s / 4)
            << "playing, its head lies on the record";
    }
}

// Checks the way into the lookup twice: first by a click on the card, then by calling the handler
// itself, whose task can be watched for its end.
TEST_F(WalkmanPageTest, AWordTapWaitsForTheLookupSheetToClose)
{
    WalkmanPage *page = openWalkman(QSize(800, 1000));
    ASSERT_NE(page, nullptr);
    auto *info = page->findChild<WordInfo *>();
    ASSERT_NE(info, nullptr);
    QTest::mouseClick(info, Qt::LeftButton, {}, info->rect().center());
    testsupport::spinEvents(20);
    EXPECT_EQ(WordQueryBottomSheetManager::instance().lastWord(), QStringLiteral("здравствуйте"))
        << "the card looks up the word shown";
    ASSERT_NE(WordQueryBottomSheetManager::instance().openSheet(), nullptr);
    // The first sheet has to go before the second lookup, or the later check for an open sheet
    // could be met by the old one.
    window->modalLayer()->dismissTop();
    testsupport::spinEvents(20);

    bool done = false;
    // The lambda takes its values as parameters, not as captures. Parameters are kept in the
    // coroutine's frame, while captures live in the lambda object, which is gone after this
    // statement although the coroutine is still suspended.
    QCoro::Task<> tap = [](WalkmanPage *p, bool *finished) -> QCoro::Task<> {
        QCoro::Task<> looked = p->_handleWordTap(QStringLiteral("спасибо"));
        co_await std::move(looked);
        *finished = true;
    }(page, &done);
    // Gives the task ample chance to finish too early, so that the check of `done` below means
    // something.
    testsupport::spinEvents(50);
    ASSERT_NE(WordQueryBottomSheetManager::instance().openSheet(), nullptr);
    EXPECT_EQ(WordQueryBottomSheetManager::instance().lastWord(), QStringLiteral("спасибо"));
    EXPECT_FALSE(done) << "an open sheet holds the tap";
    window->modalLayer()->dismissTop();
    EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 2000)) << "closing the sheet ends it";
}

TEST_F(WalkmanPageTest, CardsShowTheCurrentWordAndThePosition)
{
    WalkmanPage *page = openWalkman(QSize(800, 1000));
    ASSERT_NE(page, nullptr);
    auto *info = page->findChild<WordInfo *>();
    auto *progress = page->findChild<WalkmanProgress *>();
    ASSERT_TRUE(info && progress);
    EXPECT_EQ(info->shownWord(), QStringLiteral("здравствуйте"));
    EXPECT_TRUE(info->hasPronunciation());
    EXPECT_TRUE(info->hasExample());
    // The position is the index plus one, and the total is the server's totalCount of 24, not the
    // four words loaded so far.
    EXPECT_EQ(progress->positionText(), QStringLiteral("1 / 24"));
    EXPECT_EQ(progress->repeatText(), QString()) << "one repetition: no repetition row";

    // The second word has neither pronunciation nor example, so both parts must vanish when the
    // card is filled again, not keep the first word's text.
    controller->currentIndex.set(1);
    testsupport::spinEvents(10);
    EXPECT_EQ(info->shownWord(), QStringLiteral("спасибо"));
    EXPECT_FALSE(info->hasPronunciation());
    EXPECT_FALSE(info->hasExample());
    EXPECT_EQ(progress->positionText(), QStringLiteral("2 / 24"));

    controller->updateConfig(controller->config().copyWith({ .repeatCount = 3 }));
    testsupport::spinEvents(10);
    // The count starts at 1, so the row reads "1 / 3" before anything has been played.
    EXPECT_EQ(progress->repeatText(), QStringLiteral("1 / 3"));

    // Measured with the repetition row showing. The new config keeps repeatCount at 3, so hiding
    // the word card is the change whose effect on the layout is tested.
    const QRect before = progress->geometry();
    WalkmanConfig hidden = WalkmanConfig::fromJson(Json::parse(R"({"showWordInfo":false,"repeatCount":3})"));
    controller->updateConfig(hidden);
    // The target changes at once, while the opacity on screen follows in a fade. The two are
    // therefore checked apart, the second one with a wait.
    EXPECT_EQ(info->targetOpacity(), 0.0);
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(info->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return fade->opacity() == 0.0; })) << "the card fades out";
    EXPECT_EQ(progress->geometry(), before) << "the hidden card keeps its place";
}

TEST_F(WalkmanPageTest, TheCentreButtonStartsPausesAndResumesAndFlingsSwitchWords)
{
    WalkmanPage *page = openWalkman(QSize(800, 1000));
    ASSERT_NE(page, nullptr);
    // Without autoPlayNext a switch of words ends playback, which the last checks of this test
    // build on.
    controller->updateConfig(controller->config().copyWith({ .autoPlayNext = false, .spellLettersEnabled = true }));
    auto *centre = page->findChild<QAbstractButton *>(QStringLiteral("centreButton"));
    ASSERT_NE(centre, nullptr);
    QTest::mouseClick(centre, Qt::LeftButton);
    // The start takes some turns of the event loop and is waited for; pausing and resuming below
    // must show directly after the click.
    testsupport::waitUntil([&] { return controller->playbackState.value() == PlaybackState::playing; });
    EXPECT_EQ(controller->playbackState.value(), PlaybackState::playing);
    QTest::mouseClick(centre, Qt::LeftButton);
    EXPECT_EQ(controller->playbackState.value(), PlaybackState::paused);
    QTest::mouseClick(centre, Qt::LeftButton);
    EXPECT_EQ(controller->playbackState.value(), PlaybackState::playing);
    auto *record = page->findChild<RecordPlayer *>();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(testsupport::waitUntil([&] { return record->armAngle() == RecordPlayer::playingArmAngle; }))
        << "the arm lies on the record while playing";
    EXPECT_TRUE(record->wavesRunning());

    // At 800x1000 the page uses its small body, and that widget is the one that takes the drags.
    QWidget *area = page->findChild<QWidget *>(QStringLiteral("walkmanSmall"));
    ASSERT_NE(area, nullptr);
    const int index = controller->currentIndex.value();
    // 20 px in 50 ms. The slowest speed that counts as a fling lies above this 400 and no higher
    // than the 600 of the next call.
    fling(area, -400);
    EXPECT_EQ(controller->currentIndex.value(), index) << "400 px/s is no fling";
    // An upward fling goes to the next word, and the downward one below returns to the word
    // before.
    fling(area, -600);
    EXPECT_EQ(controller->currentIndex.value(), index + 1);
    fling(area, 600);
    EXPECT_EQ(controller->currentIndex.value(), index);
    EXPECT_TRUE(testsupport::waitUntil([&] { return record->armAngle() == RecordPlayer::idleArmAngle; }))
        << "a switch without autoPlayNext stops: the arm swings off";
    EXPECT_FALSE(record->wavesRunning());
    EXPECT_EQ(record->wavePhase(), 0);
}

// Counts paints to keep the turning record cheap: the disc may repaint on every tick, but the arm
// must not be drawn again while it rests.
TEST_F(WalkmanPageTest, OnlyTheDiscRepaintsAsTheRecordTurns)
{
    WalkmanPage *page = openWalkman(QSize(800, 1000));
    ASSERT_NE(page, nullptr);
    auto *record = page->findChild<RecordPlayer *>();
    ASSERT_NE(record, nullptr);
    // Lets the paints of the opening page pass, so they are not counted as caused by the rotation.
    testsupport::spinEvents(30);
    const int paints = record->discPaints();
    controller->recordRotation.set(90);
    testsupport::spinEvents(30);
    EXPECT_GT(record->discPaints(), paints);

    // The arm's widget covers only the box it sweeps, all of the arm at both of its angles.
    const QRect arm = record->armWidgetRect();
    for (qreal angle : { RecordPlayer::playingArmAngle, RecordPlayer::idleArmAngle })
        EXPECT_TRUE(QRectF(arm).contains(record->armRect(angle))) << angle;
    // A widget as large as the player would also contain the arm, so its area is held below half
    // of the player's.
    EXPECT_LT(arm.width() * arm.height(), record->width() * record->height() / 2);
    // Turning, with the arm at rest: each tick repaints the disc, and the arm is not drawn again.
    for (PlaybackState state : { PlaybackState::idle, PlaybackState::playing }) {
        const qreal angle
            = state == PlaybackState::playing ? RecordPlayer::playingArmAngle : RecordPlayer::idleArmAngle;
        // Set directly, without starting playback: the arm moves, while the rotation changes only
        // where the test sets it.
        controller->playbackState.set(state);
        // The counts below are taken only once the arm is at rest, as its swing would add renders
        // of its own.
        ASSERT_TRUE(testsupport::waitUntil([&] { return record->armAngle() == angle; }, 2000));
        testsupport::spinEvents(30);
        const int discBefore = record->discPaints();
        const int armRenders = record->armRenders();
        for (int tick = 1; tick <= 5; ++tick) {
            // Each tick sets a new value and then lets the event loop run. Qt merges pending
            // updates of a widget, so five changes in a row could end in a single paint and the
            // count would fall short.
            controller->recordRotation.set(90 + tick * WalkmanController::rotationStep);
            testsupport::spinEvents(WalkmanController::rotationMs);
        }
        EXPECT_GE(record->discPaints(), discBefore + 5) << "the disc follows every tick";
        EXPECT_EQ(record->armRenders(), armRenders) << "the arm is only composited, never redrawn";
    }
    controller->playbackState.set(PlaybackState::idle);
    // Grooves start at 0.35 of the radius and lie 2 px apart. For a radius of 126 the first is at
    // 44.1 and the 38th at 44.1 + 2 * 37 = 118.1; for 144 they run from 50.4 to 134.4.
    const std::pair<qreal, int> grooves[] = { { 126, 38 }, { 144, 43 } };
    for (const auto &[radius, count] : grooves) {
        const QList<qreal> radii = RecordPlayer::grooveRadii(radius);
        EXPECT_EQ(radii.size(), count);
        EXPECT_NEAR(radii.first(), 0.35 * radius, 1e-9);
        EXPECT_NEAR(radii.last(), 0.35 * radius + 2 * (count - 1), 1e-9);
    }
}

// Follows each control to the config and back to the shown text, then the reset to defaults, and
// last the sheet in the dark theme.
TEST_F(WalkmanPageTest, TheSettingsSheetHandsEveryStepOver)
{
    WalkmanPage *page = openWalkman(QSize(800, 1000));
    ASSERT_NE(page, nullptr);
    auto *sheet = openSheet<WalkmanSettingsBottomSheet>([page] { page->_showSettingsDialog(); });
    ASSERT_NE(sheet, nullptr);
    // The texts come in the order repetitions, speed, interval.
    EXPECT_EQ(sheet->shownValues(), QStringList({ "1 次", "1.0x", "1 秒" }));
    // Clears toasts shown so far, both for the screenshot and so that the save toast awaited below
    // comes from the slider changes.
    testsupport::takeToasts(window.get(), false);
    screenshot(QStringLiteral("walkman"), QStringLiteral("walkman_settings_sheet"), nullptr, 40);
    for (int v = 2; v <= 4; ++v)
        sheet->repeatSlider()->setValue(v);
    EXPECT_EQ(controller->config().repeatCount, 4);
    // The config changes with the slider at once, but the toast about saving follows later and has
    // to be waited for.
    testsupport::waitUntil(
        [&] { return testsupport::toastMessages(window.get()).contains(QStringLiteral("设置已保存")); });
    EXPECT_TRUE(testsupport::toastMessages(window.get()).contains(QStringLiteral("设置已保存")));
    // The slider counts steps, not speeds: position 1 stands for 0.75.
    sheet->speedSlider()->setValue(1);
    EXPECT_DOUBLE_EQ(controller->config().playbackSpeed, 0.75);
    sheet->intervalSlider()->setValue(0);
    // Only the text is rounded. The config still holds 0.75 while the sheet shows "0.8x".
    EXPECT_EQ(sheet->shownValues(), QStringList({ "4 次", "0.8x", "0 秒" }));
    QTest::mouseClick(sheet->switches()[2], Qt::LeftButton);
    EXPECT_TRUE(controller->config().skipExamples);
    EXPECT_TRUE(sheet->switches()[2]->isOn());

    // Word details are switched off from outside the sheet, so the reset has to restore the whole
    // config and not only the values moved on the sliders above.
    controller->updateConfig(WalkmanConfig::fromJson(Json::parse(R"({"showWordInfo":false})")));
    sheet->restoreDefaults();
    EXPECT_EQ(controller->config(), WalkmanConfig()) << "the defaults turn word details back on too";
    EXPECT_EQ(sheet->shownValues(), QStringList({ "1 次", "1.0x", "1 秒" }));

    // One decimal, with halves rounded up. 1.25 is the telling case: it is exact in binary, so
    // rounding halves to the even digit would give "1.2x" instead of "1.3x".
    const std::pair<double, const char *> speeds[]
        = { { 0.5, "0.5x" }, { 0.75, "0.8x" }, { 1.25, "1.3x" }, { 1.75, "1.8x" }, { 2.0, "2.0x" } };
    for (const auto &[speed, text] : speeds)
        EXPECT_EQ(WalkmanSettingsBottomSheet::speedText(speed), QString::fromLatin1(text));

    window->modalLayer()->dismissTop();
    // The theme changes while the sheet is closed, so the second one is opened in the dark theme
    // from the start.
    setDark(true);
    testsupport::spinEvents(20);
    ASSERT_NE(openSheet<WalkmanSettingsBottomSheet>([page] { page->_showSettingsDialog(); }), nullptr);
    testsupport::takeToasts(window.get(), false);
    screenshot(QStringLiteral("walkman"), QStringLiteral("walkman_settings_sheet_dark"), nullptr, 40);
    window->modalLayer()->dismissTop();
}

// Covers the picker's header, its search and the jump. Search results are given as indexes into
// the whole word list, which is what lets a choice under a query land on the right word.
TEST_F(WalkmanPageTest, TheWordPickerSearchesAndJumps)
{
    setDark(true);
    WalkmanPage *page = openWalkman(QSize(800, 1000));
    ASSERT_NE(page, nullptr);
    // The further page is on its way while the sheet is looked at.
    server->on("POST", QStringLiteral("/api/learning/words"), Response::json(pageWords()).withDelay(400));
    auto *picker = openSheet<WalkmanWordPickerBottomSheet>([page] { page->chooseWords(); });
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->headerTitle(), QStringLiteral("基础俄语"));
    const QStringList badges = picker->badgeValues();
    ASSERT_EQ(badges.size(), 3);
    // The loaded words come first, then the book's total. The third badge is the current word and
    // is checked by its ends, as where it is cut depends on the font.
    EXPECT_EQ(badges.mid(0, 2), QStringList({ "4", "24" }));
    EXPECT_TRUE(badges[2].startsWith(QStringLiteral("здрав")) && badges[2].endsWith(QChar(0x2026)))
        << "the current word's badge is narrow: the word is cut with an ellipsis";
    EXPECT_TRUE(picker->isCurrentRow(0));
    ASSERT_TRUE(picker->showsLoadingRow()) << "more words are to come";
    auto *more = picker->list()->findChild<QWidget *>(QStringLiteral("loadingMoreRow"));
    ASSERT_NE(more, nullptr);
    ASSERT_NE(more->findChild<LoadingAnimation *>(), nullptr) << "the row below the words is an animated loader";
    EXPECT_EQ(more->findChild<LoadingAnimation *>()->type(), LoadingType::gif);
    testsupport::takeToasts(window.get(), false);
    screenshot(QStringLiteral("walkman"), QStringLiteral("walkman_word_picker_dark"), nullptr, 40);

    // Blanks alone count as no query: all rows stay and no clear button appears. "МОСК" finds
    // "Москва" in spite of the case, "谢" matches a translation instead of a word, and "зз" matches
    // nothing.
    struct Case {
        QString query;
        QList<int> rows;
        bool clear;
    } cases[] = {
        { QStringLiteral("   "), { 0, 1, 2, 3 }, false },
        { QStringLiteral("МОСК"), { 2 }, true },
        { QStringLiteral("谢"), { 1 }, true },
        { QStringLiteral("зз"), {}, true },
    };
    for (const Case &c : cases) {
        picker->searchField()->setText(c.query);
        testsupport::spinEvents(5);
        EXPECT_EQ(picker->rows(), c.rows) << c.query.toStdString();
        EXPECT_EQ(picker->clearButton()->isVisibleTo(picker), c.clear) << c.query.toStdString();
    }
    // Relies on the loop having left its last query, "зз", in the field; the text for no results
    // quotes it.
    EXPECT_EQ(picker->areaState(), QStringLiteral("empty"));
    EXPECT_EQ(picker->emptyText(), QStringLiteral("没有找到“зз”相关的单词"));
    picker->searchField()->setText(QStringLiteral("книг"));
    testsupport::spinEvents(5);
    EXPECT_FALSE(picker->showsLoadingRow()) << "no loading row under a query";
    // Row 0 of the filtered list is "книга", which has index 3 in the whole list. Passing the row
    // on unchanged would have selected the first word.
    picker->chooseRow(0);
    testsupport::spinEvents(20);
    EXPECT_EQ(controller->currentIndex.value(), 3) << "the match's place in the whole list";
    EXPECT_FALSE(window->modalLayer()->hasOpen());
}

// A further page can bring nothing new in two ways. If it repeats known words, more data is still
// reported; if it is empty, the end is reached. The loading row must go in both cases, so it can't
// depend on hasMoreData() alone.
TEST_F(WalkmanPageTest, TheWordPickerLoadingRowEndsWithTheLoading)
{
    const struct Case {
        const char *what;
        QByteArray further;
        bool moreReported;
    } cases[] = {
        { "a page that repeats the words", pageWords(), true },
        { "an empty last page", QByteArray(R"({"code":2000,"data":{"totalCount":24,"words":[]}})"), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WalkmanPage *page = openWalkman(QSize(800, 1000));
        ASSERT_NE(page, nullptr);
        // Registered after the page has loaded its first words, so only the further page gets this
        // reply. The delay keeps the request under way long enough for the loading row to be seen.
        server->on("POST", QStringLiteral("/api/learning/words"), Response::json(c.further).withDelay(200));
        // Taken before the sheet opens. Without it the wait below could end before the further
        // request had even started, as nothing is loading then either.
        const int requests = server->requestCount("POST", QStringLiteral("/api/learning/words"));
        auto *picker = openSheet<WalkmanWordPickerBottomSheet>([page] { page->chooseWords(); });
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(picker->showsLoadingRow()) << "a further page is on its way";
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return server->requestCount("POST", QStringLiteral("/api/learning/words")) > requests
                && !controller->isLoadingMoreWords();
        }));
        testsupport::spinEvents(20);
        EXPECT_EQ(controller->hasMoreData(), c.moreReported);
        EXPECT_EQ(controller->words.size(), 4) << "the words stayed as they were";
        EXPECT_FALSE(picker->showsLoadingRow()) << "nothing is loading any more";
        EXPECT_EQ(picker->rows(), QList<int>({ 0, 1, 2, 3 }));
        window->modalLayer()->dismissTop();
        testsupport::spinEvents(20);
        // The next round's openWalkman() waits for four words, so it needs the full reply back
        // before the page opens again.
        server->on("POST", QStringLiteral("/api/learning/words"), Response::json(pageWords()));
        replaceAll(QStringLiteral("/blank"));
        testsupport::spinEvents(20);
    }
}

// Appending a page must leave the scroll position, the keyboard's row and the loading widget
// alone. Resetting the model would lose the current row, which is why that is checked along with
// the scroll position.
TEST_F(WalkmanPageTest, TheWordPickerKeepsItsPlaceAsBatchesArrive)
{
    WalkmanPage *page = openWalkman(QSize(800, 1000));
    ASSERT_NE(page, nullptr);
    // Every further page brings 20 new words of a large book.
    int batch = 0;
    server->onHandler("POST", QStringLiteral("/api/learning/words"), [&batch](const testsupport::Request &) {
        Json list = Json::array();
        for (int i = 0; i < 20; ++i) {
            // The counter goes up with every word, not once for each reply: the first page runs
            // 100, 201, 302 and so on to 2019, and the second starts at 2100. No number comes
            // twice, so no word is taken for one already held.
            const std::string n = std::to_string(100 * ++batch + i);
            list.push_back({ { "wordId", "n" + n }, { "word", "слово" + n }, { "translation", "词" + n } });
        }
        // The total of 500 stays far above what is loaded here, so there is always a further page
        // to ask for.
        const Json body{ { "code", 2000 }, { "data", { { "totalCount", 500 }, { "words", list } } } };
        return Response::json(QByteArray::fromStdString(body.dump()));
    });
    const auto wordRequests = [this] { return server->requestCount("POST", QStringLiteral("/api/learning/words")); };
    auto *picker = openSheet<WalkmanWordPickerBottomSheet>([page] { page->chooseWords(); });
    ASSERT_NE(picker, nullptr);
    // The background load's first page comes at once; the next waits for its pause on the clock.
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker->rows().size() == 24; }));
    QScrollBar *bar = picker->list()->verticalScrollBar();
    testsupport::spinEvents(20);
    // The place at 600 has to be further from the end than loadMoreMargin. Otherwise scrolling
    // there would ask for a page by itself and upset the request count.
    ASSERT_GT(bar->maximum(), 600 + WalkmanWordPickerBottomSheet::loadMoreMargin);
    bar->setValue(600);
    // The reader's place: the scroll position, the row the keyboard is on, the loading row.
    picker->list()->setCurrentIndex(picker->list()->model()->index(10, 0));
    auto *loadingRow = picker->list()->findChild<QWidget *>(QStringLiteral("loadingMoreRow"));
    ASSERT_NE(loadingRow, nullptr);
    testsupport::spinEvents(20);
    // Counted after the scrolling has settled; the checks below are relative to this number.
    const int requests = wordRequests();

    // Ends the loader's pause on the manual clock. One page of 20 joins the 24 rows, which gives
    // the 44 waited for.
    clock->clock.advance(20);
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker->rows().size() == 44; }));
    testsupport::spinEvents(20);
    EXPECT_EQ(wordRequests(), requests + 1);
    EXPECT_EQ(bar->value(), 600) << "the list did not jump back to the top";
    EXPECT_EQ(picker->list()->currentIndex().row(), 10) << "the rows shown were kept, not rebuilt";
    // The same widget as before, compared by pointer, so the loader's animation isn't started
    // afresh with each page.
    EXPECT_EQ(picker->list()->findChild<QWidget *>(QStringLiteral("loadingMoreRow")), loadingRow);
    EXPECT_EQ(picker->rows().last(), 43) << "the new words are listed below";
    EXPECT_TRUE(picker->showsLoadingRow());
    // 44 words and the loading row.
    EXPECT_EQ(picker->list()->model()->rowCount(), 45) << "one loading row, still the last";
    // The number shown is one more than the row, so row 43 carries "44".
    EXPECT_EQ(picker->list()->model()->index(43, 0).data(Qt::UserRole + 4).toString(), QStringLiteral("44"))
        << "numbering goes on";

    // Under a query, reaching the end loads nothing more.
    picker->searchField()->setText(QStringLiteral("слово"));
    testsupport::spinEvents(5);
    ASSERT_EQ(picker->rows().size(), 40) << "the loaded words, not the first four";
    testsupport::spinEvents(20);
    // Scrolls to where the list would ask for more if there were no query; the events that follow
    // give a wrong request time to show up.
    bar->setValue(bar->maximum());
    testsupport::spinEvents(50);
    EXPECT_EQ(wordRequests(), requests + 1) << "no page is asked for while searching";
    picker->searchField()->clear();
    testsupport::spinEvents(20);
    // Clearing the field counts as a new query too, so the place is not kept here, unlike when a
    // page is appended.
    EXPECT_EQ(bar->value(), 0) << "a new query shows its list from the top";
    bar->setValue(bar->maximum());
    ASSERT_TRUE(testsupport::waitUntil([&] { return wordRequests() == requests + 2; }))
        << "without a query, the end of the list asks for more";
    window->modalLayer()->dismissTop();
    testsupport::spinEvents(20);
}

// rowSelection() goes from 0.0 for a plain row to 1.0 for the current one. It has to move in steps
// when the word changes, but be set at once when the sheet opens or the rows are filtered.
TEST_F(WalkmanPageTest, WordTilesBlendIntoAndOutOfTheCurrentLook)
{
    WalkmanPage *page = openWalkman(QSize(800, 1000));
    ASSERT_NE(page, nullptr);
    auto *picker = openSheet<WalkmanWordPickerBottomSheet>([page] { page->chooseWords(); });
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->rowSelection(0), 1.0) << "the sheet opens with the current row in place";
    EXPECT_EQ(picker->rowSelection(1), 0.0);

    // The word playing moves on while the sheet is open.
    {
        // Hides the fixture's `clock` inside this block. The blend moves only when stepped, so its
        // half-way point can be checked without a race against real time.
        testsupport::SteppedAnimationClock clock;
        controller->currentIndex.set(1);
        EXPECT_TRUE(picker->isCurrentRow(1));
        EXPECT_FALSE(picker->isCurrentRow(0));
        clock.step(SelectionBlend::durationMs / 2);
        // Both rows are under way at the half: the old one is fading out while the new one fades
        // in.
        for (const int row : { 0, 1 }) {
            EXPECT_GT(picker->rowSelection(row), 0.0) << "the looks change over the blend, not at once";
            EXPECT_LT(picker->rowSelection(row), 1.0) << row;
        }
        clock.step(SelectionBlend::durationMs / 2);
        EXPECT_EQ(picker->rowSelection(1), 1.0);
        EXPECT_EQ(picker->rowSelection(0), 0.0);
    }
    testsupport::takeToasts(window.get(), false);
    screenshot(QStringLiteral("walkman"), QStringLiteral("walkman_word_picker_light"), nullptr, 40);

    picker->searchField()->setText(QStringLiteral("спас"));
    testsupport::spinEvents(5);
    EXPECT_EQ(picker->rows(), QList<int>({ 1 }));
    // The argument is the row shown, not the word's index: row 0 is now the word with index 1,
    // which is the current one.
    EXPECT_EQ(picker->rowSelection(0), 1.0) << "a query keeps the current look without a blend";
    window->modalLayer()->dismissTop();
    testsupport::spinEvents(20);
}

TEST_F(WalkmanPageTest, WithoutWordsTheListActionOpensTheSelector)
{
    // The book list for the selector. It has to be registered first, as the page opens the
    // selector by itself on entry.
    server->on("POST", QStringLiteral("/api/wordbooks/userWordbooks"),
        Response::json(R"({"code":2000,"data":[{"wordbookId":"b1","title":"基础俄语","category":"基础俄语"}]})"));
    // Passing false leaves out the book and the wait for words, which would never arrive.
    WalkmanPage *page = openWalkman(QSize(1280, 720), false);
    ASSERT_NE(page, nullptr);
    testsupport::waitUntil([&] { return window->modalLayer()->hasOpen(); });
    ASSERT_TRUE(window->modalLayer()->hasOpen()) << "first entry without a book shows the selector";
    window->modalLayer()->dismissTop();
    testsupport::spinEvents(20);
    // Closing the selector without a choice leaves the page empty, with a toast asking for a book
    // first.
    EXPECT_EQ(page->body(), WalkmanPage::Body::empty);
    EXPECT_TRUE(testsupport::toastMessages(window.get()).contains(QStringLiteral("请先选择词书")));
    screenshot(QStringLiteral("walkman"), QStringLiteral("walkman_empty_1280x720_light"), nullptr, 40);
    setDark(true);
    testsupport::spinEvents(20);
    testsupport::takeToasts(window.get(), false);
    EXPECT_EQ(page->body(), WalkmanPage::Body::empty);
    screenshot(QStringLiteral("walkman"), QStringLiteral("walkman_empty_1280x720_dark"), nullptr, 40);
    // The same call opens the word picker when there are words. With none it has to lead back to
    // the selector, which is told apart by its object name.
    page->chooseWords();
    testsupport::waitUntil([&] { return window->modalLayer()->hasOpen(); });
    EXPECT_EQ(window->modalLayer()->topContent()->objectName(), QStringLiteral("wordbookSelectorSheet"))
        << "the selector, not the word picker";
    window->modalLayer()->dismissTop();
    testsupport::spinEvents(20);
}

// A transcription in IPA letters is drawn in a face that has every one of them; one the
// handwriting face covers keeps the handwriting face.
TEST_F(WalkmanPageTest, APronunciationIsDrawnInAFaceThatHasAllItsLetters)
{
    // Replaces the default reply with one IPA transcription and one in plain Latin letters, in
    // that order, as the cases below go by index.
    server->on(
        "POST", QStringLiteral("/api/learning/words"), Response::json(R"({"code":2000,"data":{"totalCount":2,"words":[
        {"wordId":"w1","word":"книги","translation":"书（复数）","pronunciation":"ˈknʲiɡʲɪ"},
        {"wordId":"w2","word":"здравствуйте","translation":"您好","pronunciation":"zdrastvuyte"}]}})"));
    struct Case {
        int index;
        QString pronunciation;
        bool handwriting;
    };
    const Case cases[] = { { 0, QStringLiteral("ˈknʲiɡʲɪ"), false }, { 1, QStringLiteral("zdrastvuyte"), true } };
    for (const bool dark : { false, true }) {
        setDark(dark);
        for (const QSize size : { QSize(700, 1000), QSize(1400, 800) }) {
            // The route is set up here because openWalkman() waits for four words, while this
            // reply has two.
            fw::RoutePage walkman;
            walkman.name = QStringLiteral("/walkman");
            walkman.page = [](const fw::RouteContext &) -> QWidget * { return new WalkmanPage; };
            walkman.bindings = { [this](const fw::RouteContext &) {
                fw::Container::instance().lazyPut<WalkmanController>(
                    [this] {
                        return std::make_unique<WalkmanController>(speech, std::make_unique<fw::FakeWakeLock>());
                    },
                    {}, false);
            } };
            showWindow({ walkman }, size);
            push(QStringLiteral("/walkman"),
                QVariantMap{ { QStringLiteral("bookId"), QStringLiteral("b1") },
                    { QStringLiteral("bookName"), QStringLiteral("基础俄语") } });
            controller = fw::Container::instance().tryFind<WalkmanController>();
            ASSERT_TRUE(testsupport::waitUntil([&] { return controller && controller->words.size() == 2; }));
            for (const Case &c : cases) {
                const QString name = QStringLiteral("pronunciation_%1_%2_%3")
                                         .arg(c.index)
                                         .arg(size.width())
                                         .arg(dark ? "dark" : "light");
                SCOPED_TRACE(name.toStdString());
                controller->currentIndex.set(c.index);
                testsupport::spinEvents(20);
                // Searched from the window by object name, so the same lookup serves the narrow
                // and the wide layout.
                auto *label = window->findChild<QLabel *>(QStringLiteral("pronunciationText"));
                ASSERT_NE(label, nullptr);
                // The card adds the square brackets; the data has none.
                EXPECT_EQ(label->text(), QStringLiteral("[") + c.pronunciation + QStringLiteral("]"));
                // QRawFont stands for one physical font. QFont would fill in missing letters from
                // other fonts, so asking it would not show whether this face has them itself.
                const QRawFont face = QRawFont::fromFont(label->font());
                ASSERT_TRUE(face.isValid());
                // Goes by code points, as supportsCharacter() takes a whole UCS-4 value.
                for (const uint ch : c.pronunciation.toUcs4())
                    EXPECT_TRUE(face.supportsCharacter(ch)) << "U+" << QString::number(ch, 16).toStdString();
                // The family actually resolved, not the one asked for. It must be the handwriting
                // face for the plain transcription and another one for the IPA letters.
                EXPECT_EQ(face.familyName() == QStringLiteral("Marck Script"), c.handwriting)
                    << face.familyName().toStdString();
                // The other face may be wider, so the text with its brackets must still fit the
                // label without being cut.
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
                testsupport::takeToasts(window.get(), false);
                screenshot(QStringLiteral("walkman"), name, nullptr, 40);
            }
            // The page and its window go before the next size or theme, so the lookups by name
            // can't find a label of the old page.
            replaceAll(QStringLiteral("/blank"));
            window.reset();
            testsupport::spinEvents(0);
        }
    }
}
