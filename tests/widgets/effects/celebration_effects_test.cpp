// Starting and removing the three screen effects, their slots, and input passing through them.
#include "widgets/window_fixture.h"

#include "widgets/effects/fireworks_utils.h"
#include "widgets/effects/heart_rain_utils.h"
#include "widgets/effects/snow_rain_utils.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace {

// Starts the fireworks, heart and snow effects on a window and follows their views until they are
// removed. Each effect has a slot, read through current(), that holds its running view; a second
// start while the slot is taken changes nothing. The table below lets the tests that apply to all
// three run the same steps on each, while the others drive one effect or its particles directly.
// Time moves through the fixture's advance, and views are held in a QPointer where a test must see
// them deleted.
struct Effect {
    const char *name;
    std::function<void(QWidget *)> start;
    std::function<EffectView *()> current;
    qint64 durationMs;
};

// The durations are what the removal is checked against, so they must match the times the effects
// really use.
const Effect kEffects[] = {
    {"fireworks", [](QWidget *c) { FireworksUtils::showFireworks(c); }, [] { return FireworksUtils::current(); },
     20000},
    {"hearts", [](QWidget *c) { HeartRainUtils::showHeartRain(c); }, [] { return HeartRainUtils::current(); }, 10000},
    {"snow", [](QWidget *c) { SnowRainUtils::showSnowRain(c); }, [] { return SnowRainUtils::current(); }, 15000},
};

} // namespace

TEST_F(WindowFixture, AnEffectShowsOnceAndGoesAtTheTimeOfItsFirstStart)
{
    for (const Effect &e : kEffects) {
        SCOPED_TRACE(e.name);
        e.start(button);
        QPointer<EffectView> view = e.current();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->parentWidget(), window->effectsLayer());
        EXPECT_EQ(view->geometry(), window->rect());
        EXPECT_TRUE(view->isVisible());

        advance(e.durationMs / 2);
        // Passing the button shows that any widget inside the window will do. Had this start
        // renewed the time, the fireworks would leave at 30000 ms and not at 20000.
        e.start(button); // ignored, and the removal time stays
        EXPECT_EQ(e.current(), view.data());
        EXPECT_EQ(window->effectsLayer()->findChildren<EffectView *>().size(), 1);
        EXPECT_GT(view->frameCount(), 0);

        // For the fireworks this reaches 10000 + 9980 = 19980 ms, where the view must still be
        // there; the last 20 ms take it away.
        advance(e.durationMs / 2 - 20);
        EXPECT_TRUE(view);
        advance(20);
        EXPECT_FALSE(view);
        EXPECT_EQ(e.current(), nullptr);
    }
}

TEST_F(WindowFixture, HeartsAndSnowShowTogetherAndLeaveAtTheirOwnTimes)
{
    HeartRainUtils::showHeartRain(window.get());
    SnowRainUtils::showSnowRain(window.get());
    QPointer<EffectView> hearts = HeartRainUtils::current();
    QPointer<EffectView> snow = SnowRainUtils::current();
    ASSERT_TRUE(hearts && snow);
    EXPECT_EQ(window->effectsLayer()->findChildren<EffectView *>().size(), 2);
    // Both started together, so 10000 ms ends the hearts only, and 5000 more bring the snow to its
    // 15000.
    advance(10000);
    EXPECT_FALSE(hearts);
    EXPECT_TRUE(snow);
    advance(5000);
    EXPECT_FALSE(snow);
}

TEST_F(WindowFixture, AfterItsViewWentEarlyTheEffectCanStartAgain)
{
    // The view deleted with its layer, and a view taken out of the layer, both free the slot.
    const std::function<void(EffectView *)> goneEarly[] = {
        [](EffectView *v) { delete v; },
        [](EffectView *v) { v->setParent(nullptr); },
    };
    for (const auto &leave : goneEarly) {
        HeartRainUtils::showHeartRain(window.get());
        QPointer<EffectView> first = HeartRainUtils::current();
        ASSERT_TRUE(first);
        advance(3000);
        leave(first);
        EXPECT_EQ(HeartRainUtils::current(), nullptr);

        advance(2000);
        HeartRainUtils::showHeartRain(window.get());
        QPointer<EffectView> second = HeartRainUtils::current();
        ASSERT_TRUE(second);
        EXPECT_NE(second.data(), first.data());

        // The first start was at 0, its view left at 3000 and the second start came at 5000. This
        // step reaches 10000; the second view is due at 15000, which the last step reaches.
        advance(5000); // the first start's removal time: it must not take the second view
        EXPECT_TRUE(second);
        EXPECT_EQ(HeartRainUtils::current(), second.data());
        EXPECT_FALSE(first) << "a view taken out of its layer is still deleted";
        advance(5000);
        EXPECT_FALSE(second);
        EXPECT_EQ(HeartRainUtils::current(), nullptr);
    }
}

TEST_F(WindowFixture, AStartWithoutAWindowLeavesTheSlotEmpty)
{
    // A plain widget with no parent is its own window and has no effects layer to put a view in.
    QWidget detached;
    SnowRainUtils::showSnowRain(&detached);
    EXPECT_EQ(SnowRainUtils::current(), nullptr);
    // A slot wrongly taken by the failed start would make this one be ignored.
    SnowRainUtils::showSnowRain(window.get());
    EXPECT_NE(SnowRainUtils::current(), nullptr);

    // The window closing early takes the view with it; a new window gets the effect again.
    window.reset();
    EXPECT_EQ(SnowRainUtils::current(), nullptr);
    fw::AppWindow second;
    second.resize(800, 600);
    SnowRainUtils::showSnowRain(&second);
    ASSERT_NE(SnowRainUtils::current(), nullptr);
    EXPECT_EQ(SnowRainUtils::current()->parentWidget(), second.effectsLayer());
    advance(15000);
    EXPECT_EQ(SnowRainUtils::current(), nullptr);
}

TEST_F(WindowFixture, AClickUnderTheEffectsReachesTheButton)
{
    for (const Effect &e : kEffects)
        e.start(window.get());
    advance(3000);
    QSignalSpy clicked(button, &QPushButton::clicked);
    const QPoint centre = button->mapTo(window.get(), button->rect().center());
    for (const Effect &e : kEffects)
        ASSERT_TRUE(e.current()->geometry().contains(centre));
    // childAt passes over widgets that are transparent for mouse events, so it finds the button
    // although three views cover it.
    EXPECT_EQ(window->childAt(centre), button);
    // The click is sent to the native window, so Qt itself picks the widget that receives it. Sent
    // to the button directly, it would reach it whatever lay on top.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(WindowFixture, FireworksLaunchEveryTwoAndAHalfSecondsAndLiveFourSeconds)
{
    FireworksUtils::showFireworks(window.get());
    FireworksWidget *view = FireworksUtils::current();
    ASSERT_NE(view, nullptr);
    // The first rocket is due at 2500 ms, so there is none at 2490 and one at 2510.
    advance(2490);
    EXPECT_TRUE(view->fireworks().empty());
    advance(20);
    ASSERT_EQ(view->fireworks().size(), 1u);
    const Firework &first = view->fireworks().front();
    EXPECT_EQ(first.startY, 720);
    // The target height lies between 108 and 324 for a start at 720; y grows downwards.
    EXPECT_GE(first.targetY, 0.15 * 720);
    EXPECT_LT(first.targetY, 0.45 * 720);
    advance(2500);
    EXPECT_EQ(view->fireworks().size(), 2u);
    EXPECT_TRUE(view->fireworks().front().exploded);
    // This reaches 6610 ms: the rocket of 2500 is past its four seconds, and the one of 5000 is
    // still alive.
    advance(1600); // the first is 4.1 s old
    EXPECT_EQ(view->fireworks().size(), 1u);
    EXPECT_LE(view->fireworks().size(), 2u);
}

TEST(Firework, BurstsWhereItIsAfterTwoAndAHalfSecondsOfRise)
{
    EffectRandom random(7);
    // The area is 100000 high so that the rocket cannot reach its target in time, and the limit on
    // the rise has to burst it.
    Firework f = Firework::launch(100, 100000, 0, &random);
    qint64 now = 0;
    // The bound on time ends the loop if the rocket never bursts, so the test fails and does not
    // hang.
    while (!f.exploded && now < 10000) {
        now += 16;
        f.step(now);
    }
    EXPECT_TRUE(f.exploded);
    EXPECT_GT(now, Firework::maxRiseMs);
    EXPECT_LE(now, Firework::maxRiseMs + 16);
    EXPECT_GT(f.y, f.targetY) << "it bursts below its target";
    EXPECT_EQ(f.particles.size(), 155u);
    EXPECT_LE(f.trail.size(), size_t(Firework::maxTrail));
}

TEST(Firework, AParticleTakesItsChildrenWithItWhenItDies)
{
    EffectRandom random(3);
    Firework f = Firework::launch(800, 600, 0, &random);
    f.explode();
    // A reference into the list of particles, not to be used once step has removed entries from
    // it.
    Particle &p = f.particles.front();
    p.life = 0.5;
    p.burst();
    ASSERT_EQ(p.children.size(), 8u);
    EXPECT_TRUE(p.exploded);
    EXPECT_DOUBLE_EQ(p.children.front().size, p.size * 0.6);
    // So little life is left that the next step ends this particle.
    p.life = 0.005;
    const size_t before = f.particles.size();
    f.step(16);
    // The eight children are held inside the particle and not in the rocket's list, so the list
    // shrinks by one and not by nine.
    EXPECT_EQ(f.particles.size(), before - 1);
}

TEST_F(WindowFixture, HeartsRestartWithinTheWidthOfTheMoment)
{
    HeartRainUtils::showHeartRain(window.get());
    HeartRainWidget *view = HeartRainUtils::current();
    ASSERT_NE(view, nullptr);
    advance(160);
    ASSERT_EQ(view->hearts().size(), 15u);
    window->resize(400, 720);
    testsupport::spinEvents(0);
    EXPECT_EQ(view->width(), 400);
    std::vector<HeartParticle> previous = view->hearts();
    int restarts = 0;
    // Frames are advanced directly and the clock stands still, so the effect's removal time cannot
    // come up in the middle of the loop.
    for (int frame = 0; frame < 900; ++frame) {
        view->advanceFrame();
        for (size_t i = 0; i < previous.size(); ++i) {
            const HeartParticle &h = view->hearts()[i];
            // Hearts fall, so a heart higher than in the frame before has been restarted. Only
            // then is its x checked: one placed before the resize may still lie beyond 400.
            if (h.y < previous[i].y) {
                ++restarts;
                EXPECT_EQ(h.y, -50);
                EXPECT_LT(h.x, 400);
            }
        }
        previous = view->hearts();
    }
    EXPECT_GE(restarts, 15);
}

TEST_F(WindowFixture, EffectFrameOverAPage)
{
    HeartRainUtils::showHeartRain(window.get());
    SnowRainUtils::showSnowRain(window.get());
    FireworksUtils::showFireworks(window.get());
    advance(2500 + 16 * 40); // hearts and flakes are in, the first rocket has burst
    const QImage frame = window->grab().toImage();
    const QString path = QDir(testenv::artefactDir(QStringLiteral("holidays"))).filePath(QStringLiteral("effects.png"));
    // Saved before the colours are counted, so the picture is there to look at when that check
    // fails.
    ASSERT_TRUE(testenv::savePng(frame, path));
    // Something pink from the hearts is on the light page.
    int pink = 0;
    for (int y = 0; y < frame.height(); y += 4) {
        for (int x = 0; x < frame.width(); x += 4) {
            const QColor c = frame.pixelColor(x, y);
            // Low green with high red and blue picks out pink; a white page pixel fails on its
            // green. Every fourth pixel is read both ways, which is one in sixteen.
            pink += (c.red() > 200 && c.green() < 170 && c.blue() > 120) ? 1 : 0;
        }
    }
    EXPECT_GT(pink, 20);
}
