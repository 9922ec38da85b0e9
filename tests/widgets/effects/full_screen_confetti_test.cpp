// The full-screen confetti of the completion screen: its pieces, their fall and the end of its ticking.
#include "widgets/window_fixture.h"

#include "widgets/effects/effect_random.h"
#include "widgets/effects/full_screen_confetti_widget.h"

#include <QPointer>

#include <algorithm>

namespace {

class FullScreenConfettiTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        EffectRandom::setTestSeed(77);
        atTearDown([] { EffectRandom::setTestSeed(std::nullopt); });
    }
};

TEST_F(FullScreenConfettiTest, FiftyPiecesStartAboveTheViewWithinTheirRanges)
{
    FullScreenConfettiWidget view(window->effectsLayer());
    view.show();
    const auto &pieces = view.particles();
    ASSERT_EQ(pieces.size(), size_t(FullScreenConfettiWidget::count));
    const auto &colours = FullScreenConfettiWidget::celebrationColours();
    for (const auto &p : pieces) {
        EXPECT_GE(p.x, 0);
        EXPECT_LT(p.x, 1);
        EXPECT_GE(p.y, -1);
        EXPECT_LE(p.y, 0);
        EXPECT_GE(p.size, 6);
        EXPECT_LE(p.size, 14);
        EXPECT_GE(p.speed, 0.005);
        EXPECT_LE(p.speed, 0.02);
        EXPECT_GE(p.rotationSpeed, -0.1);
        EXPECT_LE(p.rotationSpeed, 0.1);
        EXPECT_TRUE(p.shape >= 0 && p.shape <= 2);
        EXPECT_NE(std::find(colours.begin(), colours.end(), p.color), colours.end());
    }
}

TEST_F(FullScreenConfettiTest, PiecesAreThrownInAgainWhileGeneratingThenFallOutAndTheTickingStops)
{
    QPointer<FullScreenConfettiWidget> view = new FullScreenConfettiWidget(window->effectsLayer());
    view->show();
    const auto before = view->particles();
    advance(EffectView::frameMs);
    ASSERT_EQ(view->particles().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // One frame: the fall is the piece's own speed, the spin its own rotation speed.
        EXPECT_NEAR(view->particles()[i].y, before[i].y + before[i].speed, 1e-9);
        EXPECT_NEAR(view->particles()[i].rotation, before[i].rotation + before[i].rotationSpeed, 1e-9);
        EXPECT_NEAR(view->particles()[i].x, before[i].x, 0.0021);
    }

    // While generating every piece that leaves comes back above the top, so the count holds.
    for (int i = 0; i < 120; ++i)
        advance(EffectView::frameMs);
    EXPECT_TRUE(view->isGenerating());
    EXPECT_EQ(view->particles().size(), size_t(FullScreenConfettiWidget::count));
    for (const auto &p : view->particles())
        EXPECT_LE(p.y, 1.2 + 0.02);

    advance(FullScreenConfettiWidget::emitMs);
    EXPECT_FALSE(view->isGenerating());
    // Slowest fall: 1.2 + 1 of height at 0.005 a frame.
    for (int i = 0; i < 500 && view->isRunning(); ++i)
        advance(EffectView::frameMs);
    EXPECT_TRUE(view->particles().empty());
    EXPECT_FALSE(view->isRunning());
    const int frames = view->frameCount();
    advance(500);
    EXPECT_EQ(view->frameCount(), frames); // no ticking once the last piece is gone
    delete view.data();
}

TEST_F(FullScreenConfettiTest, TheOverlayOfTheDeveloperPageStillLiesOverTheWindowAndLeaves)
{
    QPointer<FullScreenConfettiWidget> view = FullScreenConfettiWidget::showOverlay(1000);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->parentWidget(), window->effectsLayer());
    EXPECT_EQ(view->geometry(), window->rect());
    EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));
    advance(1000);
    EXPECT_TRUE(view.isNull());
}

} // namespace
