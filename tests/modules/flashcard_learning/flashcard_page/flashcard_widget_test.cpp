/*
 * Drives a FlashcardWidget with synthetic mouse events and checks its turns, drags, tint and swipe
 * reports. makeCard builds the card inside host and wires its callbacks to the counters lefts,
 * rights and backs; drag and tap then pass events to it through send, with hand-set timestamps, so
 * that measured speed depends on the data and not on real time. A test must call makeCard before
 * drag or tap, because send works on the current card. The speed tracker, the release rule and the
 * choice of texts are also tested without a widget.
 */
#include "modules/flashcard_learning/flashcard/flashcard_session_fixture.h"

#include "framework/platform/haptics.h"
#include "modules/flashcard_learning/widgets/flashcard_widget.h"
#include "support/frozen_animation_clock.h"
#include "support/window_pointer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A step relative to the previous pointer position, dtMs after the previous event: { 50, 0, 100 }
// moves at 500 px/s.
struct Move {
    qreal dx;
    qreal dy;
    qint64 dtMs;
};

} // namespace

/// A card alone in a 1000 wide window, driven by pointer events with their own timestamps.
class FlashcardWidgetTest : public FlashcardSessionTest {
protected:
    void SetUp() override
    {
        FlashcardSessionTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(1000, 700);
    }
    void TearDown() override
    {
        // Deletes the card too, as the host's child, so card must not be used after this.
        host.reset();
        FlashcardSessionTest::TearDown();
    }

    FlashcardWidget *makeCard(bool interactive = true, int trigger = 0)
    {
        FlashcardWidget::Config config;
        config.flashcard.id = QStringLiteral("w1");
        config.flashcard.word = QStringLiteral("дом");
        config.flashcard.translation = QStringLiteral("房子");
        config.flashcard.progressLabel = QStringLiteral("1/3");
        config.onSwipeLeft = [this] { ++lefts; };
        config.onSwipeRight = [this] { ++rights; };
        config.onFlippedToBack = [this] { ++backs; };
        config.isInteractive = interactive;
        config.flipTrigger = trigger;
        config.withSections = false;
        // An old card would stay in the host under the new one. On the first call card is null and
        // the delete does nothing.
        delete card;
        card = new FlashcardWidget(config, host.get());
        card->setGeometry(100, 50, 400, 500);
        card->show();
        lefts = rights = backs = 0;
        return card;
    }
    // Goes straight to the card, past the window's hit testing, and has been handled when the call
    // returns. The position is in the card's own coordinates.
    void send(QEvent::Type type, QPointF pos, qint64 t)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, pos, card->mapToGlobal(pos), button, held, Qt::NoModifier);
        e.setTimestamp(ulong(t));
        QApplication::sendEvent(card, &e);
    }
    /// Presses at the card's centre, moves, and (unless `release` is false) lets go.
    void drag(const QList<Move> &moves, bool release = true)
    {
        QPointF pos(200, 250);
        qint64 t = 1000;
        send(QEvent::MouseButtonPress, pos, t);
        for (const Move &m : moves) {
            pos += QPointF(m.dx, m.dy);
            t += m.dtMs;
            send(QEvent::MouseMove, pos, t);
        }
        // The release repeats the last move's place and time, so it adds neither distance nor a
        // pause.
        if (release)
            send(QEvent::MouseButtonRelease, pos, t);
    }
    void tap()
    {
        send(QEvent::MouseButtonPress, QPointF(200, 250), 5000);
        send(QEvent::MouseButtonRelease, QPointF(200, 250), 5050);
    }

    std::unique_ptr<QWidget> host;
    FlashcardWidget *card = nullptr;
    int lefts = 0;
    int rights = 0;
    int backs = 0;
};

TEST(FlashcardVelocity, FromTheLastHundredMilliseconds)
{
    FlashcardVelocityTracker v;
    EXPECT_EQ(v.velocity(), 0);
    v.add(0, 0);
    v.add(500, 300);
    v.add(600, 350);
    // add takes the time first, then the position. At 600 ms the window reaches back to 500 ms,
    // and a sample exactly 100 ms old still counts: 50 px in 0.1 s is 500 px/s. From the very
    // first sample it would be about 583.
    EXPECT_DOUBLE_EQ(v.velocity(), 500) << "the slow first part is out of the window";
    // A second sample at the same time replaces the end position: (360 - 300) px in 0.1 s.
    v.add(600, 360);
    EXPECT_DOUBLE_EQ(v.velocity(), 600);
}

TEST(FlashcardRelease, ThresholdsAreStrictAndTheOffsetGivesTheDirection)
{
    using R = FlashcardWidget::Release;
    struct Case {
        qreal dragX;
        qreal velocity;
        R outcome;
    };
    // With a width of 1000, a throw needs more than 200 px of offset or more than 500 px/s in
    // either direction. The speed's sign is ignored: { 10, -900 } goes right. Only an offset above
    // zero means right, so { 0, 900 } goes left.
    const QList<Case> cases = {
        { 200, 500, R::back },
        { 200.5, 0, R::right },
        { -200.5, 0, R::left },
        { 10, 501, R::right },
        { 10, -900, R::right },
        { 0, 900, R::left },
        { -5, 2000, R::left },
        { 0, 0, R::back },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(c.dragX).arg(c.velocity).toStdString());
        EXPECT_EQ(FlashcardWidget::releaseOutcome(c.dragX, c.velocity, 1000), c.outcome);
    }
}

TEST_F(FlashcardWidgetTest, SyntheticDragsThrowOrPutBack)
{
    enum class Out { right, left, back };
    struct Case {
        const char *name;
        QList<Move> moves;
        Out out;
    };
    // "back to zero fast" ends at offset 0 after 40 px in 10 ms, so speed alone throws it, and
    // zero counts as left. "left of the start, flung right" ends at -5 while moving right at 2500
    // px/s, and still leaves to the left.
    const QList<Case> cases = {
        // 200 px (0.2 of the window) and exactly 500 px/s at the release: both strict, so back.
        { "at both thresholds", { { 50, 0, 300 }, { 50, 0, 300 }, { 50, 0, 300 }, { 50, 0, 100 } }, Out::back },
        { "past a fifth, slowly", { { 100, 0, 400 }, { 101, 0, 400 } }, Out::right },
        { "past a fifth to the left", { { -100, 0, 400 }, { -101, 0, 400 } }, Out::left },
        { "a short fast fling right", { { 10, 0, 10 }, { 20, 0, 10 } }, Out::right },
        { "back to zero fast", { { 40, 0, 200 }, { -40, 0, 10 } }, Out::left },
        { "left of the start, flung right", { { -30, 0, 200 }, { 25, 0, 10 } }, Out::left },
        { "short and slow", { { 30, 20, 500 }, { 20, 0, 500 } }, Out::back },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeCard();
        drag(c.moves);
        EXPECT_EQ(rights, c.out == Out::right ? 1 : 0);
        EXPECT_EQ(lefts, c.out == Out::left ? 1 : 0);
        EXPECT_EQ(backs, 0) << "a drag never turns the card";
        if (c.out == Out::back) {
            EXPECT_FALSE(card->isDragging());
            ASSERT_TRUE(testsupport::waitUntil([&] { return card->dragX() == 0 && card->liveFace(); }, 2000))
                << "springs home and shows its live face";
        } else {
            // The thrown position is fixed and reached at the release itself, however short the
            // gesture: the 30 px fling also ends at 800.
            EXPECT_EQ(card->dragX(), c.out == Out::right ? 800 : -800);
            EXPECT_EQ(card->dragY(), 80);
            EXPECT_DOUBLE_EQ(card->rotation(), c.out == Out::right ? 0.6 : -0.6);
            EXPECT_TRUE(card->isDragging()) << "a thrown card stays where it was thrown";
        }
    }
}

// Through the window, as a mouse drags: the press lands on the card's live face, which hides as
// soon as the card starts to move.
TEST_F(FlashcardWidgetTest, MouseDragsPastAFifthMarkTheCardAndShorterOnesSpringBackUpright)
{
    // Animations advance only through step here, so the offset at the release can be read before
    // the spring moves the card.
    testsupport::SteppedAnimationClock animations;
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    struct Case {
        const char *name;
        int dx;
        int rights;
        int lefts;
    };
    // 30 px per 100 ms is 300 px/s: only the distance decides (a fifth of 1000 px).
    for (const Case &c : { Case{ "300 px right", 300, 1, 0 }, Case{ "250 px left", -250, 0, 1 },
             Case{ "150 px right", 150, 0, 0 }, Case{ "150 px left", -150, 0, 0 } }) {
        SCOPED_TRACE(c.name);
        makeCard();
        ASSERT_TRUE(card->liveFace());
        ASSERT_NE(host->childAt(card->geometry().center()), card) << "the press lands on the face";
        testsupport::dragThroughWindow(card, QPoint(200, 250), QPoint(c.dx, 20));
        EXPECT_EQ(rights, c.rights);
        EXPECT_EQ(lefts, c.lefts);
        EXPECT_EQ(backs, 0) << "a drag never turns the card";
        // A grabber left behind would go on receiving the mouse events, those of the next case
        // included.
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "the pointer is let go at the release";
        if (c.rights + c.lefts > 0) {
            EXPECT_EQ(card->dragX(), c.dx > 0 ? 800 : -800) << "thrown off the deck";
            continue;
        }
        EXPECT_FALSE(card->isDragging());
        EXPECT_NEAR(card->dragX(), c.dx, 1) << "the card followed the whole drag";
        // The extra 20 ms put the clock past the end of the animation, so the values below can be
        // compared exactly.
        animations.step(FlashcardWidget::settleMs + 20);
        EXPECT_EQ(card->dragX(), 0);
        EXPECT_EQ(card->dragY(), 0);
        EXPECT_EQ(card->rotation(), 0) << "upright again";
        EXPECT_TRUE(card->liveFace());
    }
}

TEST_F(FlashcardWidgetTest, DragTintHintAndBorderThresholds)
{
    struct Case {
        qreal dx;
        bool hint;
        bool border;
    };
    // The hint needs more than 30 px, the border 50 px or more, on either side. Rotation is dx /
    // 200, so 50 px gives 0.25; its limit of 0.4 would be reached at 80 px.
    for (const Case &c : { Case{ 30, false, false }, Case{ 31, true, false }, Case{ 49, true, false },
             Case{ 50, true, true }, Case{ -50, true, true } }) {
        SCOPED_TRACE(c.dx);
        makeCard();
        const QColor rest = card->cardColor();
        drag({ { c.dx, 0, 500 } }, false);
        EXPECT_DOUBLE_EQ(card->dragX(), c.dx);
        EXPECT_EQ(card->showsDragHint(), c.hint);
        EXPECT_EQ(card->showsDragBorder(), c.border);
        EXPECT_NE(card->cardColor(), rest) << "the tint starts with the first pixel";
        EXPECT_DOUBLE_EQ(card->rotation(), std::clamp(c.dx / 200.0, -0.4, 0.4));
        EXPECT_FALSE(card->liveFace()) << "a moving card paints its picture";
        // Ends the gesture where and when the last move was (1000 + 500 ms), so the next makeCard
        // does not delete a card that is still pressed.
        send(QEvent::MouseButtonRelease, QPointF(200 + c.dx, 250), 1500);
    }
}

TEST_F(FlashcardWidgetTest, TapsAndTheTriggerTurnTheCardAndReportEachBackLanding)
{
    makeCard();
    tap();
    // isFlipped changes with the tap itself, while flipValue still has to run to 1.0. The next tap
    // therefore arrives in the middle of the turn.
    EXPECT_TRUE(card->isFlipped());
    tap();
    EXPECT_FALSE(card->isFlipped()) << "a quick second tap reverses";
    tap();
    // The first and third taps turn to the back and are reported before the turn has finished; the
    // second turns to the front and adds nothing.
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(rights + lefts, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return card->flipValue() == 1.0; }, 3000));
    EXPECT_EQ(card->liveFace(), card->backFace());

    makeCard(false, 4);
    tap();
    drag({ { 300, 0, 100 } });
    EXPECT_FALSE(card->isFlipped()) << "not interactive: taps do nothing";
    EXPECT_EQ(rights + lefts, 0) << "and drags do nothing";
    card->setFlipTrigger(4);
    EXPECT_FALSE(card->isFlipped()) << "the value it was made with is not a change";
    // A changed trigger turns the card even when it is not interactive: 5 to the back, 6 to the
    // front, 7 to the back.
    card->setFlipTrigger(5);
    EXPECT_TRUE(card->isFlipped());
    EXPECT_EQ(backs, 1);
    card->setFlipTrigger(6);
    EXPECT_FALSE(card->isFlipped());
    card->setFlipTrigger(7);
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(fw::Haptics::instance().requests().count(fw::Haptics::Kind::lightImpact) >= 3, true);
}

TEST(FlashcardTexts, FrontTextAndTranslationByKind)
{
    FlashcardData c;
    c.word = QStringLiteral("дом");
    c.translation = QStringLiteral("房子");
    c.sentence = QString();
    EXPECT_EQ(FlashcardWidget::frontText(c, true), QStringLiteral("дом")) << "an empty sentence shows the word";
    c.sentence = QStringLiteral("Это дом.");
    EXPECT_EQ(FlashcardWidget::frontText(c, true), QStringLiteral("Это дом."));
    EXPECT_EQ(FlashcardWidget::frontText(c, false), QStringLiteral("дом"));
    // exampleTranslation has not been assigned yet, so the word's translation is used.
    EXPECT_EQ(FlashcardWidget::frontTranslation(c, true), QStringLiteral("房子"));
    // Once assigned, even an empty example translation is returned as it is, unlike an empty
    // sentence, which gives way to the word.
    c.exampleTranslation = QString();
    EXPECT_EQ(FlashcardWidget::frontTranslation(c, true), QString()) << "present though empty";
    EXPECT_EQ(FlashcardWidget::frontTranslation(c, false), QStringLiteral("房子"));
}
