/*
 * Drives the flashcard learning page in a real window, with the server, speech and wake lock
 * replaced by test doubles. A test serves its words, calls openPage, acts through clicks, drags or
 * the controller, reads the widgets back and takes screenshots. openPage registers the services
 * and the controller while the route is being bound and returns once the words have loaded. Most
 * scenarios are repeated for several window sizes and for the light and dark theme, so each round
 * ends with closeWindow before the next one opens a new window.
 */
#include "modules/flashcard_learning/flashcard/flashcard_session_fixture.h"

#include "config/routes.h"
#include "design/design_tokens.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/platform/wake_lock.h"
#include "global/services/background_audio_service.h"
#include "modules/flashcard_learning/flashcard_learning_page.h"
#include "modules/flashcard_learning/views/brainwash_settings_dialog.h"
#include "modules/flashcard_learning/views/flashcard_learning_body.h"
#include "modules/flashcard_learning/views/flashcard_ui.h"
#include "modules/flashcard_learning/widgets/flashcard_widget.h"
#include "modules/learning_run/completion/learning_completion_widget.h"
#include "modules/learning_run/learning_empty_state.h"
#include "support/doubles/fake_wake_lock.h"
#include "support/window_pointer.h"
#include "widgets/audio_play_button.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

/// The flashcard page on its route in a shown window, over the session fixture.
class FlashcardPageTest : public FlashcardSessionTest {
protected:
    // The base SetUp runs first because the rest builds on the fixture. The background audio
    // service gets its own fake speech, separate from the one openPage hands to the page's
    // services, so a test can tell what the loop has spoken.
    void SetUp() override
    {
        FlashcardSessionTest::SetUp();
        startTheme();
        loopSpeech->itemMs = 40;
        fw::Container::instance().put<BackgroundAudioService>(
            std::make_unique<BackgroundAudioService>(loopSpeech, std::make_unique<fw::FakeWakeLock>()));
        // The container is a process-wide singleton, so the service has to be taken out again or
        // it would still be registered when the next test starts.
        atTearDown([] { fw::Container::instance().remove<BackgroundAudioService>({}, true); });
    }
    // Builds the route, shows the window at the given size and opens the page on top of a stub
    // start page. The review and sentence flags are passed on to the controller. Words must be
    // served before this call, because the page loads them while it opens.
    void openPage(QSize size, bool review = false, bool sentence = false)
    {
        fw::RoutePage route;
        route.name = Routes::flashcardLearning;
        // The bindings run when the route is opened, not here, so the flags are captured by value.
        // The controller is registered last: its constructor is handed none of the three services,
        // and they are already in the container by then.
        route.bindings = { [this, review, sentence](const fw::RouteContext &) {
            fw::Container &container = fw::Container::instance();
            auto road = speech;
            brainwash = &container.put<FlashcardBrainwashService>(std::make_unique<FlashcardBrainwashService>(road));
            // The lambda reads the fixture's autoPlay each time it is called, so a test that
            // changes the field later still affects the open page.
            audio = &container.put<FlashcardAudioService>(
                std::make_unique<FlashcardAudioService>(road, [this] { return autoPlay; }));
            stats = &container.put<FlashcardLearningStatsService>(std::make_unique<FlashcardLearningStatsService>());
            FlashcardController::Dependencies deps;
            deps.confirmSlash = [this](QString word) { return answerSlash(this, word); };
            container.put<FlashcardController>(std::make_unique<FlashcardController>(kBook, sentence, review, deps));
        } };
        route.page = [](const fw::RouteContext &) -> QWidget * { return new FlashcardLearningPage; };
        showWindow({ stubRoute(QStringLiteral("/start"), QStringLiteral("StartPage")), route }, size);
        push(QStringLiteral("/start"));
        push(Routes::flashcardLearning);
        // Two waits are needed: the page has to exist before the controller can be looked up, and
        // the controller has to finish loading before the body shows a deck or an empty state. The
        // step after them gives opening animations time to end.
        ASSERT_TRUE(testsupport::waitUntil([] { return currentPage<FlashcardLearningPage>() != nullptr; }));
        controller = &find<FlashcardController>();
        ASSERT_TRUE(testsupport::waitUntil([this] { return !controller->isLoading(); }));
        settle();
        step(400);
    }
    // The order matters: the page is left while the window still exists, the step lets that
    // navigation finish, and then the window is destroyed. The controller pointer is cleared
    // because it belongs to the page that has just been left; openPage sets it again.
    void closeWindow()
    {
        replaceAll(QStringLiteral("/start"));
        step(100);
        window.reset();
        controller = nullptr;
        settle();
    }
    FlashcardLearningPage *page() const { return currentPage<FlashcardLearningPage>(); }
    FlashcardLearningBody *body() const { return page()->body(); }
    // Returns the first visible match and skips hidden widgets that carry the same object name.
    // The result is null when nothing visible is found, so callers that dereference it directly
    // rely on the widget being on screen.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *w : window->findChildren<T *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Clicks the centre of a visible widget, settling before the lookup so that it sees the
    // current layout and afterwards so that the effect is in place. True means that the widget was
    // found and clicked, not that it reacted; false means that nothing visible has that name.
    bool click(const QString &name)
    {
        settle();
        QWidget *w = shown(name);
        if (!w)
            return false;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
        return true;
    }
    void shoot(const QString &name, int settleMs = 200)
    {
        step(100);
        screenshot(QStringLiteral("flashcard"), name, nullptr, settleMs);
    }
    // Only the first word has an example sentence and its translation; the other three leave both
    // empty. Tests that need a shorter run take the front of this list with mid().
    static QList<Entry> richWords()
    {
        return { { "w1", QStringLiteral("библиотека"), QStringLiteral("图书馆"), QStringLiteral("Я иду в библиотеку."),
                     QStringLiteral("我去图书馆。") },
            { "w2", QStringLiteral("читать"), QStringLiteral("读"), {}, {} },
            { "w3", QStringLiteral("книга"), QStringLiteral("书"), {}, {} },
            { "w4", QStringLiteral("окно"), QStringLiteral("窗户"), {}, {} } };
    }
    // Waits for the card to turn, then checks its translation starts as given and lies whole in
    // the back's scroll view.
    void expectTurnedWithTranslationInView(FlashcardWidget *front, const QString &start)
    {
        // The flip is animated, so the value has to reach exactly 1.0. The live face is fetched
        // after that, since it is the back only once the turn is over.
        ASSERT_TRUE(testsupport::waitUntil([&] { return front->flipValue() == 1.0 && front->liveFace(); }, 3000));
        settle();
        QWidget *back = front->liveFace();
        auto *translation = back->findChild<QLabel *>(QStringLiteral("flashcardBackTranslation"));
        ASSERT_TRUE(translation);
        EXPECT_TRUE(translation->text().startsWith(start)) << translation->text().toStdString();
        auto *scroll = back->findChild<QScrollArea *>();
        ASSERT_TRUE(scroll);
        // The label's rectangle in viewport coordinates, where 0 is the top of what can be seen
        // without scrolling. A label mapped to y = 10 with a height of 100 ends at 109 and needs a
        // view at least that high. The name hides the shown() helper inside this method.
        const QRect shown(translation->mapTo(scroll->viewport(), QPoint()), translation->size());
        EXPECT_GE(shown.top(), 0);
        EXPECT_LE(shown.bottom(), scroll->viewport()->height())
            << "the translation ends at " << shown.bottom() << " of a " << scroll->viewport()->height() << " px view";
    }
    QString theme(bool dark) const { return dark ? QStringLiteral("dark") : QStringLiteral("light"); }

    // Shared with the background audio service, so tests can read from here what the loop has
    // played.
    std::shared_ptr<FakeSpeech> loopSpeech = std::make_shared<FakeSpeech>();
};

TEST(FlashcardLayout, WideOnlyWhenWiderThan600AndLandscape)
{
    struct Case {
        QSize size;
        bool wide;
    };
    // The sizes sit on both sides of each limit: 600 wide is not enough even in landscape, 601x600
    // just passes both conditions, and 700x700 fails because the width must be greater than the
    // height, not equal to it.
    for (const Case &c : { Case{ { 600, 400 }, false }, Case{ { 601, 600 }, true }, Case{ { 1000, 1200 }, false },
             Case{ { 1280, 720 }, true }, Case{ { 700, 700 }, false } }) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
        EXPECT_EQ(FlashcardLearningBody::isWideLayout(c.size), c.wide);
    }
}

TEST(FlashcardSpeedText, OneDecimalWithAHalfRoundedUp)
{
    struct Case {
        double speed;
        const char *text;
    };
    // 0.75 and 1.25 are exact in binary, and rounding halves to even would turn 1.25 into 1.2.
    // 1.15 is stored slightly below its decimal value, so rounding the stored number directly
    // would give 1.1. The expected 1.3x and 1.2x rule out both shortcuts.
    for (const Case &c : { Case{ 0.75, "0.8x" }, Case{ 1.25, "1.3x" }, Case{ 1.0, "1.0x" }, Case{ 1.5, "1.5x" },
             Case{ 0.5, "0.5x" }, Case{ 1.15, "1.2x" }, Case{ 2.0, "2.0x" } })
        EXPECT_EQ(FlashcardUi::speedText(c.speed), QString::fromLatin1(c.text)) << c.speed;
    // The comparison has a tolerance: a speed 0.005 away from a preset still selects it, one 0.1
    // away does not.
    EXPECT_TRUE(BrainwashSettingsDialog::presetSelected(1.0, 1.0));
    EXPECT_FALSE(BrainwashSettingsDialog::presetSelected(1.1, 1.0));
    EXPECT_TRUE(BrainwashSettingsDialog::presetSelected(0.755, 0.75));
}

TEST_F(FlashcardPageTest, DeckFrontBackAndDragInBothThemesAndLayouts)
{
    struct Case {
        const char *name;
        QSize size;
        bool dark;
    };
    const QList<Case> cases = { { "compact_light", QSize(420, 820), false }, { "compact_dark", QSize(420, 820), true },
        { "wide_light", QSize(1280, 720), false }, { "wide_dark", QSize(1280, 720), true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setDark(c.dark);
        serveWords(richWords());
        openPage(c.size);
        ASSERT_EQ(body()->viewKind(), FlashcardLearningBody::ViewKind::deck);
        EXPECT_EQ(body()->isWide(), c.size.width() > 600 && c.size.width() > c.size.height());
        EXPECT_EQ(shown<QLabel>(QStringLiteral("progressText"))->text(), QStringLiteral("1/4"));
        // Three cards are left behind the front one, yet two are previewed.
        EXPECT_EQ(body()->previewCards().size(), 2);
        ASSERT_TRUE(body()->frontCard());
        shoot(QStringLiteral("deck_%1").arg(c.name));

        // "翻转" (or a tap on the wide layout's card) turns the front card in place.
        FlashcardWidget *front = body()->frontCard();
        controller->toggleCard();
        settle();
        // Compares pointers: a turn must not replace the widget, or the waits on front below would
        // watch a card that is no longer shown.
        EXPECT_EQ(body()->frontCard(), front) << "a turn keeps the card";
        EXPECT_TRUE(front->isFlipped());
        // isFlipped already reports the new side while the animation is still running; flipValue
        // tells when the turn is complete, which the screenshot needs.
        ASSERT_TRUE(testsupport::waitUntil([&] { return front->flipValue() == 1.0; }, 3000));
        shoot(QStringLiteral("back_%1").arg(c.name));
        controller->toggleCard();
        ASSERT_TRUE(testsupport::waitUntil([&] { return front->flipValue() == 0.0; }, 3000));

        // A drag to the right, held: green tint and "已掌握".
        const QPoint at = front->rect().center();
        // The events are sent by hand so that the button stays down for the screenshot. The moves
        // name no button as their cause but list the left one as held, which is how Qt reports a
        // drag.
        QMouseEvent press(QEvent::MouseButtonPress, at, front->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(front, &press);
        for (int dx : { 20, 40, 70, 90 }) {
            const QPointF p = at + QPointF(dx, 6);
            QMouseEvent move(QEvent::MouseMove, p, front->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(front, &move);
        }
        EXPECT_TRUE(front->showsDragHint());
        shoot(QStringLiteral("drag_%1").arg(c.name));
        // The release ends the drag where the last move left it. What becomes of the card is not
        // checked here: by the rule the swipe test goes by, 90 px is past a fifth of a 420 px
        // window (84) but short of a fifth of a 1280 px one (256).
        const QPointF end = at + QPointF(90, 6);
        QMouseEvent release(QEvent::MouseButtonRelease, end, front->mapToGlobal(end), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(front, &release);
        step(200);
        closeWindow();
    }
}

// Mouse drags through the window, as the hints under the card promise: past a fifth of the window
// the card is marked and the next one comes upright; a shorter drag puts the card back.
TEST_F(FlashcardPageTest, MouseSwipesMarkCardsAndEveryNewCardStartsUpright)
{
    for (bool dark : { false, true }) {
        SCOPED_TRACE(theme(dark).toStdString());
        setDark(dark);
        serveWords(richWords());
        openPage(QSize(1280, 720));
        struct Case {
            int dx;
            int index;
            int mastered;
            qsizetype unmastered;
        };
        // The drags act on one run, so the expected values add up. A fifth of 1280 px is 256: 300
        // to the right masters the first card, 300 to the left marks the second as not mastered,
        // and 200 falls short, so index and lists stay as they were.
        for (const Case &c : { Case{ 300, 1, 1, 0 }, Case{ -300, 2, 1, 1 }, Case{ 200, 2, 1, 1 } }) {
            SCOPED_TRACE(c.dx);
            FlashcardWidget *front = body()->frontCard();
            ASSERT_TRUE(front);
            testsupport::dragThroughWindow(front, front->rect().center(), QPoint(c.dx, 12));
            step(400);
            EXPECT_EQ(controller->currentIndex(), c.index);
            EXPECT_EQ(stats->masteredCount(), c.mastered);
            EXPECT_EQ(stats->unmasteredWordIds.size(), c.unmastered);
            FlashcardWidget *now = body()->frontCard();
            ASSERT_TRUE(now);
            // Waits for the card now in front, which is the next one after a swipe and the same
            // one after a short drag, to come to rest before its position is read.
            ASSERT_TRUE(testsupport::waitUntil([now] { return now->dragX() == 0 && now->liveFace(); }, 3000));
            EXPECT_EQ(now->rotation(), 0);
            EXPECT_EQ(now->dragY(), 0);
            EXPECT_FALSE(now->isDragging());
        }
        // The index counts from 0 and the text from 1, so index 2 reads as 3.
        EXPECT_EQ(shown<QLabel>(QStringLiteral("progressText"))->text(), QStringLiteral("3/4"));
        shoot(QStringLiteral("after_mouse_swipes_") + theme(dark));
        closeWindow();
    }
}

TEST_F(FlashcardPageTest, ButtonsDriveTheRunToItsCompletion)
{
    for (bool dark : { false, true }) {
        setDark(dark);
        serveWords(richWords().mid(0, 2));
        openPage(QSize(420, 820));
        EXPECT_FALSE(shown<QPushButton>(QStringLiteral("previousButton"))->isEnabled()) << "nothing to go back to";
        ASSERT_TRUE(click(QStringLiteral("knownButton")));
        step(400);
        EXPECT_EQ(controller->currentIndex(), 1);
        EXPECT_EQ(shown<QLabel>(QStringLiteral("progressText"))->text(), QStringLiteral("2/2"));
        EXPECT_TRUE(body()->previewCards().isEmpty()) << "the last card has none behind it";
        EXPECT_TRUE(shown<QPushButton>(QStringLiteral("previousButton"))->isEnabled());
        ASSERT_TRUE(click(QStringLiteral("knownButton")));
        step(400);
        ASSERT_EQ(body()->viewKind(), FlashcardLearningBody::ViewKind::completion);
        // The server lives as long as the test and keeps counting, so the second round, the dark
        // one, has to wait for a total of two uploads.
        waitForRecords(dark ? 2 : 1);
        shoot(QStringLiteral("completion_") + theme(dark), 800);
        closeWindow();
    }
}

TEST_F(FlashcardPageTest, TheCompletionCountsEachWordOnceAfterTheSecondPass)
{
    serveWords(richWords().mid(0, 3));
    openPage(QSize(420, 820));
    // The first word is marked unknown and the other two known, which leaves exactly one card for
    // the second pass.
    ASSERT_TRUE(click(QStringLiteral("unknownButton")));
    step(400);
    ASSERT_TRUE(click(QStringLiteral("knownButton")));
    step(400);
    ASSERT_TRUE(click(QStringLiteral("knownButton")));
    step(400);
    // The second pass does not have to be there as soon as the third click returns, so the test
    // waits for it before counting cards: 3 + 1 repeated = 4.
    ASSERT_TRUE(testsupport::waitUntil([&] { return controller->isPracticeReview(); }));
    settle();
    ASSERT_EQ(controller->flashcards.size(), 4) << "the unmastered card comes again";
    ASSERT_TRUE(click(QStringLiteral("knownButton")));
    step(400);
    ASSERT_EQ(body()->viewKind(), FlashcardLearningBody::ViewKind::completion);
    auto *done = window->findChild<LearningCompletionWidget *>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->data().totalWords, 3) << "a three-word run, one word of it seen twice";
    step(3000); // the count runs up and the buttons come in on the clock
    shoot(QStringLiteral("completion_after_second_pass_light"), 800);
    closeWindow();
}

TEST_F(FlashcardPageTest, EmptyStatesByReason)
{
    struct Case {
        const char *name;
        bool review;
        testsupport::Response response;
        QString title;
    };
    // Each row pairs an answer of the words endpoint with the title it must lead to. An empty word
    // list counts as a reason of its own although its code is the one used for success, and a 500
    // is shown as a load failure.
    const QList<Case> cases = {
        { "goal", false, testsupport::Response::json(R"({"code":6202})"), QStringLiteral("今日学习目标已完成") },
        { "no_review", true, testsupport::Response::json(R"({"code":2302})"), QStringLiteral("暂无需要复习的闪卡") },
        { "no_content", false, testsupport::Response::json(R"({"code":2000,"data":{"words":[]}})"),
            QStringLiteral("暂无可学习的闪卡内容") },
        { "failure", false, testsupport::Response::json(500, R"({})"), QStringLiteral("闪卡加载失败") },
    };
    for (bool dark : { false, true }) {
        setDark(dark);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            server->on("POST", kWords, c.response);
            openPage(QSize(420, 820), c.review);
            // All four reasons share this view kind, so the title below is what tells them apart.
            ASSERT_EQ(body()->viewKind(), FlashcardLearningBody::ViewKind::emptyReason);
            // Looks for a visible state first and falls back to any widget of that type in the
            // window.
            auto *state = shown<LearningEmptyState>(QString());
            if (!state)
                state = window->findChild<LearningEmptyState *>();
            ASSERT_TRUE(state);
            EXPECT_EQ(state->titleText(), c.title);
            shoot(QStringLiteral("empty_%1_%2").arg(QString::fromLatin1(c.name), theme(dark)));
            closeWindow();
        }
    }
}

TEST_F(FlashcardPageTest, BrainwashDialogStartsPausesResumesAndClosesAtTheEnd)
{
    for (bool dark : { false, true }) {
        setDark(dark);
        serveWords(richWords().mid(0, 2));
        openPage(QSize(1280, 720));
        page()->_showBrainwashSettings();
        step(100);
        auto *dialog = window->findChild<BrainwashSettingsDialog *>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(shown<QLabel>(QStringLiteral("brainwashValue_词条"))->text(), QStringLiteral("0/2"));
        shoot(QStringLiteral("brainwash_setup_") + theme(dark));
        // Speed presets: the chosen one filled with the primary colour, the others a grey tint
        // without an outline.
        for (const BrainwashSettingsDialog::SpeedPreset &preset : BrainwashSettingsDialog::speedPresets()) {
            SCOPED_TRACE(preset.label.toStdString());
            auto *chip = shown<QPushButton>(QStringLiteral("speedPreset_") + preset.label);
            ASSERT_TRUE(chip);
            // The chip is judged by its rendered pixels at half height: x = 1 lies on the left
            // edge, where an outline would show, and x = 8 lies in the fill.
            const QImage look = chip->grab().toImage();
            const QColor edge = look.pixelColor(1, look.height() / 2);
            const QColor fill = look.pixelColor(8, look.height() / 2);
            const QColor primary = DesignTokens::primary();
            // Sum of the absolute differences of red, green and blue, from 0 for equal colours to
            // 765 for black against white. The limits leave room for small deviations: 10 per
            // channel would make 30 and already fail the fill check.
            const auto distance = [](const QColor &a, const QColor &b) {
                return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            };
            if (chip->property("selected").toBool()) {
                EXPECT_LT(distance(fill, primary), 30);
                EXPECT_EQ(chip->font().weight(), QFont::DemiBold);
            } else {
                EXPECT_GT(distance(edge, primary), 120) << "no primary outline";
                // Grey means that the channels are nearly equal, so the check compares them with
                // each other and works for the light and the dark tint alike.
                EXPECT_LT(std::abs(fill.red() - fill.green()) + std::abs(fill.green() - fill.blue()), 24)
                    << "a grey tint";
                EXPECT_EQ(chip->font().weight(), QFont::Normal);
            }
        }
        // One repetition keeps the run short, as the test lets it play through to its own end
        // further down.
        controller->setBrainwashRepeatCount(1);
        ASSERT_TRUE(click(QStringLiteral("brainwashStart")));
        ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return !loopSpeech->spoken.isEmpty(); }));
        ASSERT_TRUE(controller->isBrainwashMode());
        settle();
        EXPECT_EQ(shown<QLabel>(QStringLiteral("brainwashTitle"))->text(), QStringLiteral("洗脑进行中"));
        EXPECT_FALSE(body()->frontCard()->config().isInteractive) << "the card ignores gestures while it plays";
        // Pausing goes through the controller and resuming through the dialog's button, so the
        // button's text also shows that the dialog follows the controller's state.
        runTask(controller->pauseBrainwash());
        settle();
        EXPECT_EQ(shown<QPushButton>(QStringLiteral("brainwashPauseToggle"))->text(), QStringLiteral("继续"));
        shoot(QStringLiteral("brainwash_running_") + theme(dark));
        ASSERT_TRUE(click(QStringLiteral("brainwashPauseToggle")));
        // Nothing stops the loop here; after resuming it has to leave the mode by itself when both
        // words are done.
        ASSERT_TRUE(testsupport::pumpUntil(
            clock->clock, [&] { return !controller->isBrainwashMode(); }, 20000));
        settle();
        EXPECT_FALSE(window->modalLayer()->hasOpen()) << "the end closes the dialog";
        closeWindow();
    }
}

// On a narrow window every control of the card stays on the card, and the floating buttons keep
// clear of it.
TEST_F(FlashcardPageTest, TheCompactCardKeepsItsControlsAndTheFloatingButtonsClearOfIt)
{
    // 700x720 and 640x660 are wider than 600 but still higher than wide, so they get the compact
    // layout with the least height for the card. The other two are ordinary portrait sizes.
    for (const QSize size : { QSize(700, 720), QSize(640, 660), QSize(700, 900), QSize(420, 820) }) {
        for (bool dark : { false, true }) {
            const QString name
                = QStringLiteral("compact_%1x%2_%3").arg(size.width()).arg(size.height()).arg(theme(dark));
            SCOPED_TRACE(name.toStdString());
            setDark(dark);
            serveWords(richWords());
            openPage(size);
            ASSERT_FALSE(body()->isWide());
            FlashcardWidget *front = body()->frontCard();
            ASSERT_TRUE(front);
            QWidget *face = front->liveFace();
            ASSERT_TRUE(face);
            // The card, the speaker button, the floating buttons and the bar have different
            // parents, so their rectangles are all mapped to the window before they are compared.
            const QRect card(face->mapTo(window.get(), QPoint()), face->size());
            auto *play = face->findChild<AudioPlayButton *>();
            ASSERT_TRUE(play);
            const QRect button(play->mapTo(window.get(), QPoint()), play->size());
            // The button is meant to be square; a layout short of height would shrink one side
            // first.
            EXPECT_EQ(play->height(), play->width()) << "the speaker button is squeezed";
            EXPECT_TRUE(card.contains(button)) << "the speaker button at " << button.y() << "+" << button.height()
                                               << " on a card ending at " << card.bottom();
            for (const char *floating : { "slashButton", "previousButton" }) {
                QWidget *b = shown(QString::fromLatin1(floating));
                ASSERT_TRUE(b) << floating;
                const QRect r(b->mapTo(window.get(), QPoint()), b->size());
                EXPECT_FALSE(r.intersects(card)) << floating << " overlaps the card";
            }
            QWidget *bar = shown(QStringLiteral("bottomBar"));
            ASSERT_TRUE(bar);
            const QRect barRect(bar->mapTo(window.get(), QPoint()), bar->size());
            EXPECT_GE(barRect.top(), card.bottom()) << "the bottom bar lies below the card";
            shoot(name);
            closeWindow();
        }
    }
}

// A turned sentence card with a long sentence still shows its translation whole, on the wide
// layout's small card at 700 px and on narrow windows.
TEST_F(FlashcardPageTest, ATurnedLongSentenceCardKeepsItsTranslationInView)
{
    // The first two sizes are wide. 700x700 is not, because its width does not exceed its height,
    // and 500x700 is too narrow as well.
    for (const QSize size : { QSize(1280, 700), QSize(1400, 700), QSize(700, 700), QSize(500, 700) }) {
        for (bool dark : { false, true }) {
            const QString name
                = QStringLiteral("turned_sentence_%1x%2_%3").arg(size.width()).arg(size.height()).arg(theme(dark));
            SCOPED_TRACE(name.toStdString());
            setDark(dark);
            // The words are written out as raw JSON because the test needs a long example sentence
            // together with a part of speech. The second word keeps the run from being a single
            // card.
            server->on("POST", kWords, testsupport::Response::json(R"({"code":2000,"success":true,"data":{"words":[
                {"wordId":"w1","word":"достопримечательность","translation":"名胜","partOfSpeech":"名词",
                 "examples":"Эта старая церковь — главная достопримечательность нашего маленького города на берегу реки.",
                 "exampleTranslation":"这座古老的教堂是我们河边小城最主要的名胜，每年都有很多游客专程来参观。"},
                {"wordId":"w2","word":"читать","translation":"读","partOfSpeech":"动词",
                 "examples":"Я люблю читать.","exampleTranslation":"我喜欢读书。"}]}})"));
            openPage(size, false, true);
            FlashcardWidget *front = body()->frontCard();
            ASSERT_TRUE(front);
            // The card is turned by a click on it here, whereas the next test turns it through the
            // controller.
            QTest::mouseClick(front, Qt::LeftButton, {}, front->rect().center());
            expectTurnedWithTranslationInView(front, QStringLiteral("这座古老的教堂"));
            // An ASSERT in the helper returns from the helper alone. Without this check the loop
            // would go on with a card that never turned.
            if (HasFatalFailure())
                return;
            shoot(name);
            closeWindow();
        }
    }
}

// A turned card shows its translation without scrolling, on the wide layout's small card and on
// a narrow window's.
TEST_F(FlashcardPageTest, ATurnedCardShowsItsTranslationAboveTheFold)
{
    // The first two sizes give the wide layout and 700x720 the compact one, as it is higher than
    // wide.
    for (const QSize size : { QSize(1400, 720), QSize(1280, 720), QSize(700, 720) }) {
        for (bool dark : { false, true }) {
            const QString name
                = QStringLiteral("turned_%1x%2_%3").arg(size.width()).arg(size.height()).arg(theme(dark));
            SCOPED_TRACE(name.toStdString());
            setDark(dark);
            // A word with its part of speech, whose chip sits on the back too.
            server->on("POST", kWords, testsupport::Response::json(R"({"code":2000,"success":true,"data":{"words":[
                {"wordId":"w1","word":"библиотека","translation":"图书馆；藏书室；（大学或研究所的）阅览室与书库","partOfSpeech":"名词",
                 "examples":"Я иду в библиотеку.","exampleTranslation":"我去图书馆。"},
                {"wordId":"w2","word":"читать","translation":"读","partOfSpeech":"动词"}]}})"));
            openPage(size);
            FlashcardWidget *front = body()->frontCard();
            ASSERT_TRUE(front);
            controller->toggleCard();
            // Comparing the start is enough to identify the text; the whole translation is long on
            // purpose of the height check, which measures the complete label.
            expectTurnedWithTranslationInView(front, QStringLiteral("图书馆；"));
            if (HasFatalFailure())
                return;
            shoot(name);
            closeWindow();
        }
    }
}
