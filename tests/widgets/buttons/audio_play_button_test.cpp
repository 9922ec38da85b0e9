// The audio play button: tick, pulse, then the action; and a button dropped mid-pulse.
#include "widgets/widgets_b_fixture.h"
#include "design/app_icon.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/platform/haptics.h"
#include "widgets/audio_play_button.h"
#include "widgets/gradient_circle.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Taps real button widgets and moves a hand-driven clock forward to see when the pulse ends and
// the tap's action starts. A test builds its button through make or from its own Params, clicks it
// with tap, then advances the clock by exact amounts, so nothing here waits in real time. The
// haptics recorder and the error sink are shared by the whole process; SetUp and TearDown reset
// them so that no test sees another's leftovers. Deleting the button at chosen moments shows which
// work ends with it and which goes on.
class PlayButton : public widgetsb::WidgetsFixture {
protected:
    void SetUp() override
    {
        WidgetsFixture::SetUp();
        fw::Haptics::instance().clearRequests();
        fw::Haptics::instance().setFailure({});
    }
    void TearDown() override
    {
        fw::Haptics::instance().setFailure({});
        // A test here installs a sink that captures one of its locals by reference, so the sink
        // must not stay installed once that test has ended.
        fw::setErrorSink({});
        WidgetsFixture::TearDown();
    }

    /// A button whose action counts its runs.
    AudioPlayButton *make(int *runs, std::optional<QString> label = std::nullopt)
    {
        AudioPlayButton::Params params;
        params.size = 48;
        params.label = label;
        if (runs) {
            // The action holds the bare pointer, so the caller's counter must outlive every run of
            // it.
            params.onTap = [runs]() -> QCoro::Task<> {
                ++*runs;
                co_return;
            };
        }
        // The button has no parent, so the caller must delete it.
        return new AudioPlayButton(params);
    }

    // A default QPoint is (0, 0), which isNull() reports as null, so leaving out the position
    // clicks the centre. For the same reason the top-left pixel cannot be asked for.
    static void tap(QWidget *button, QPoint at = {})
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, at.isNull() ? button->rect().center() : at);
    }

    // A member is built before SetUp and destroyed after TearDown, so the manual clock covers
    // both.
    fw::ScopedManualClock time;
};

} // namespace

TEST_F(PlayButton, TheActionStartsAfterThePulseOutAndBack)
{
    int runs = 0;
    std::unique_ptr<AudioPlayButton> button(make(&runs));
    tap(button.get());
    EXPECT_TRUE(button->isPulsing());
    struct Step {
        qint64 advance;
        int runs;
    };
    // The steps reach 219, 220, 439, 440 and 1440 ms. The action has not run at the turn of the
    // pulse at 220, runs at 440 when the pulse is back, and does not run a second time later.
    for (const Step &s : {Step{219, 0}, Step{1, 0}, Step{219, 0}, Step{1, 1}, Step{1000, 1}}) {
        time.clock.advance(s.advance);
        EXPECT_EQ(runs, s.runs) << "at " << time.clock.nowMs() - 1'700'000'000'000;
    }
    EXPECT_FALSE(button->isPulsing());
}

TEST_F(PlayButton, HapticTickIsGivenAndItsFailureIgnored)
{
    struct Case {
        const char *name;
        bool service;
        QString failure;
        int ticks;
    };
    const QList<Case> cases = {
        {"service", true, {}, 1},
        {"failing haptics", true, QStringLiteral("no motor"), 0},
        {"no service", false, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &container = fw::Container::instance();
        // Taking out the service of the previous round first is what makes the last case run with
        // none registered.
        container.remove<HapticFeedbackService>({}, true);
        if (c.service)
            container.put<HapticFeedbackService>(std::make_unique<HapticFeedbackService>());
        fw::Haptics::instance().clearRequests();
        fw::Haptics::instance().setFailure(c.failure);

        int runs = 0;
        std::unique_ptr<AudioPlayButton> button(make(&runs));
        tap(button.get());
        time.clock.advance(2 * AudioPlayButton::pulseMs);
        // The action runs in all three cases, though only the first one records a tick.
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(fw::Haptics::instance().requests().count(fw::Haptics::Kind::lightImpact), c.ticks);
    }
}

TEST_F(PlayButton, WithoutAnActionTheTapStillPulses)
{
    fw::Container::instance().put<HapticFeedbackService>(std::make_unique<HapticFeedbackService>());
    std::unique_ptr<AudioPlayButton> button(make(nullptr));
    QSignalSpy pulsed(button.get(), &AudioPlayButton::pulseFinished);
    tap(button.get());
    // Comparing the whole list also catches a second tick or one of another kind.
    EXPECT_EQ(fw::Haptics::instance().requests(), QList<fw::Haptics::Kind>{fw::Haptics::Kind::lightImpact});
    time.clock.advance(2 * AudioPlayButton::pulseMs);
    EXPECT_EQ(pulsed.count(), 1);
    EXPECT_FALSE(button->isPulsing());
}

TEST_F(PlayButton, AButtonDroppedDuringItsPulseRunsNothing)
{
    // The button is dropped before any time has passed, on the way out, and 50 ms into the way
    // back.
    for (qint64 dropAt : {qint64(0), qint64(100), qint64(AudioPlayButton::pulseMs + 50)}) {
        SCOPED_TRACE(dropAt);
        int runs = 0;
        QPointer<AudioPlayButton> button = make(&runs);
        tap(button);
        time.clock.advance(dropAt);
        delete button;
        time.clock.advance(1000);
        EXPECT_EQ(runs, 0);
        // A timer still pending here would mean that the pulse left something waiting for a button
        // that is gone.
        EXPECT_EQ(time.clock.pendingTimers(), 0);
    }
}

TEST_F(PlayButton, TheActionOutlivesAButtonClosedWhileItRuns)
{
    auto state = std::make_shared<int>(0);
    AudioPlayButton::Params params;
    // The captures of a coroutine lambda live in the lambda object and not in the coroutine's
    // frame. Whoever runs the action must therefore keep the lambda itself until the coroutine
    // ends, even when the button is deleted first.
    params.onTap = [state]() -> QCoro::Task<> {
        // The captured state is used after a suspension: it must still be alive.
        co_await fw::Clock::instance().sleep(100);
        *state += 1;
    };
    QPointer<AudioPlayButton> button = new AudioPlayButton(params);
    tap(button);
    time.clock.advance(2 * AudioPlayButton::pulseMs);
    // The action has started and is asleep at this point; the next 100 ms wake it with the button
    // gone.
    delete button;
    time.clock.advance(100);
    EXPECT_EQ(*state, 1);
}

TEST_F(PlayButton, AFailingActionIsReportedNotThrown)
{
    QStringList reported;
    fw::setErrorSink([&](const QString &where, const QString &what) { reported << where + ": " + what; });
    AudioPlayButton::Params params;
    params.onTap = []() -> QCoro::Task<> {
        // The co_return below is never reached, but it makes the lambda a coroutine, so the
        // exception ends up in the task and does not leave the call itself.
        throw std::runtime_error("speech failed");
        co_return;
    };
    std::unique_ptr<AudioPlayButton> button(new AudioPlayButton(params));
    tap(button.get());
    time.clock.advance(2 * AudioPlayButton::pulseMs);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains("speech failed")) << reported[0].toStdString();
}

TEST_F(PlayButton, PlayingFlagShowsStopAndMayGoFirst)
{
    auto playing = std::make_unique<fw::Observable<bool>>(false);
    AudioPlayButton::Params params;
    params.playing = playing.get();
    std::unique_ptr<AudioPlayButton> button(new AudioPlayButton(params));
    EXPECT_EQ(button->shownIcon(), Icons::volume_up);
    playing->set(true);
    EXPECT_EQ(button->shownIcon(), Icons::stop);
    EXPECT_EQ(button->findChild<GradientCircle *>()->glyph(), Icons::stop);
    playing->set(false);
    EXPECT_EQ(button->shownIcon(), Icons::volume_up);
    // The flag is destroyed while the button still lives, and setting an icon afterwards must work
    // without it.
    playing.reset();
    button->setIcon(Icons::stop);
    EXPECT_EQ(button->shownIcon(), Icons::stop);
}

TEST_F(PlayButton, CaptionSitsSixBelowInTwelveMediumAndIsPartOfTheTapArea)
{
    int runs = 0;
    std::unique_ptr<AudioPlayButton> button(make(&runs, QStringLiteral("播放发音")));
    button->show();
    // The positions checked below are read after the events of showing the button have been
    // handled.
    testsupport::spinEvents(0);
    QLabel *label = button->labelWidget();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("播放发音"));
    EXPECT_EQ(label->font().pixelSize(), 12);
    EXPECT_EQ(label->font().weight(), QFont::Medium);
    auto *circle = button->findChild<GradientCircle *>();
    EXPECT_EQ(label->y() - (circle->y() + circle->height()), AudioPlayButton::labelGap);
    EXPECT_EQ(button->height(), circle->height() + AudioPlayButton::labelGap + label->height());

    // The click goes to the button at a point inside the caption, so it shows that the button
    // accepts taps outside the circle.
    tap(button.get(), label->geometry().center());
    time.clock.advance(2 * AudioPlayButton::pulseMs);
    EXPECT_EQ(runs, 1);
}
