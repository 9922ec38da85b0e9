/*
 * Shows the traditional learning page in a real window and checks what the learner sees: which
 * view is up, its texts, its geometry, its pixels and its motion. The page tests open a start
 * route with the learning route above it, and the route's binding creates the controller that the
 * tests then read. Clicks go to visible widgets by object name. Two clocks are in play: step()
 * moves the session's time and SteppedAnimationClock the animations. The widget tests in the
 * middle build single widgets without a page or a server.
 */
#include "modules/traditional_learning/traditional/traditional_session_fixture.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/design_tokens.h"
#include "framework/app_window.h"
#include "framework/navigator.h"
#include "global/services/font_size_service.h"
#include "modules/learning_run/stage_scale_effect.h"
#include "modules/traditional_learning/services/traditional_learning_sentence_service.h"
#include "modules/traditional_learning/traditional_learning_page.h"
#include "modules/traditional_learning/widgets/learning_result_widget.h"
#include "modules/traditional_learning/widgets/sentence_reconstruction_widget.h"
#include "modules/traditional_learning/widgets/traditional_learning_widget.h"
#include "support/frozen_animation_clock.h"
#include "support/layout_probe.h"
#include "support/test_env.h"
#include "widgets/fade_rise.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

/// The traditional page on its route in a shown window, over the session fixture.
class TraditionalPageTest : public TraditionalSessionTest {
protected:
    void SetUp() override
    {
        TraditionalSessionTest::SetUp();
        startTheme();
    }
    // Opens the page the way the app's router does. The controller is made by the route's binding,
    // so the fixture's open() is not used here; the server's replies must be registered before the
    // call.
    void openPage(QSize size, bool review = false)
    {
        fw::RoutePage route;
        route.name = Routes::traditionalLearning;
        // Captures review by value, since the binding runs later, when the route is pushed.
        route.bindings = { [this, review](const fw::RouteContext &) {
            TraditionalLearningController::Dependencies deps;
            deps.speech = speech;
            deps.autoPlay = [] { return true; };
            deps.random = std::make_shared<EffectRandom>(1234);
            deps.confirmSlash = [this](QString word) { return answerSlash(this, word); };
            fw::Container::instance().put<TraditionalLearningController>(
                std::make_unique<TraditionalLearningController>(std::optional<QString>(kBook), review, 20, deps));
        } };
        route.page = [](const fw::RouteContext &) -> QWidget * { return new TraditionalLearningPage; };
        showWindow({ stubRoute(QStringLiteral("/start"), QStringLiteral("StartPage")), route }, size);
        // The start page lies beneath, so leaving the learning page has somewhere to go.
        push(QStringLiteral("/start"));
        push(Routes::traditionalLearning);
        ASSERT_TRUE(testsupport::waitUntil([] { return currentPage<TraditionalLearningPage>() != nullptr; }));
        // The binding put the controller into the container; this takes it from there for the
        // tests to read.
        controller = &find<TraditionalLearningController>();
        ASSERT_TRUE(testsupport::waitUntil([this] { return !controller->isLoading.value(); }));
        settle();
        step(400);
    }
    // Leaves the route while the window still exists, then destroys the window. The controller
    // pointer is cleared because the controller belonged to the route that is gone.
    void closeWindow()
    {
        replaceAll(QStringLiteral("/start"));
        step(100);
        window.reset();
        controller = nullptr;
        settle();
    }
    TraditionalLearningPage *page() const { return currentPage<TraditionalLearningPage>(); }
    // Several widgets can carry the same name, for example hidden ones, so the first visible match
    // is returned, or null when there is none.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *w : window->findChildren<T *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Settles before the search, so that a rebuild still pending does not leave the click on an
    // old widget, and again after it, so that the page has reacted. Returns false when nothing
    // visible has the name.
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
    void shoot(const QString &name, int settleMs = 450)
    {
        step(400);
        // Page transitions run on real time.
        screenshot(QStringLiteral("traditional"), name, nullptr, settleMs);
    }
    // The words of the page tests; the last has no example sentence.
    static QList<Entry> richWords()
    {
        return { { "w1", QStringLiteral("библиотека"), QStringLiteral("图书馆"),
                     QStringLiteral("Я иду в библиотеку.") },
            { "w2", QStringLiteral("кот"), QStringLiteral("猫"), QStringLiteral("Кот спит на окне.") },
            { "w3", QStringLiteral("лес"), QStringLiteral("森林"), QString() } };
    }
};

// Walks one question from choice to verdict to the next question, in a tall and a wide window and
// in both themes.
TEST_F(TraditionalPageTest, QuestionAndResultPagesInBothThemesAndSizes)
{
    struct Case {
        const char *name;
        QSize size;
        bool dark;
    };
    const QList<Case> cases = { { "phone_light", QSize(400, 820), false }, { "phone_dark", QSize(400, 820), true },
        { "large_light", QSize(1280, 720), false }, { "large_dark", QSize(1280, 720), true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setDark(c.dark);
        serveWords(richWords());
        openPage(c.size);
        ASSERT_EQ(page()->viewKind(), TraditionalLearningPage::ViewKind::question);
        auto *body = shown<TraditionalLearningWidget>(QStringLiteral("TraditionalLearningWidget"));
        ASSERT_TRUE(body);
        // The question view goes by shape: 1280x720 is large, 400x820 is not.
        EXPECT_EQ(body->isLarge(), c.size.width() > c.size.height());
        EXPECT_EQ(shown<QLabel>(QStringLiteral("confirmText"))->text(), QStringLiteral("请选择答案"));
        shoot(QStringLiteral("question_%1").arg(c.name));
        ASSERT_TRUE(click(QStringLiteral("option_2")));
        step(100);
        EXPECT_EQ(controller->selectedAnswerIndex.value(), 2);
        EXPECT_EQ(shown<QLabel>(QStringLiteral("confirmText"))->text(), QStringLiteral("确定答案"));
        shoot(QStringLiteral("question_selected_%1").arg(c.name));
        ASSERT_TRUE(click(QStringLiteral("confirmButton")));
        step(100);
        ASSERT_EQ(page()->viewKind(), TraditionalLearningPage::ViewKind::result);
        auto *result = shown<LearningResultWidget>(QStringLiteral("LearningResultWidget"));
        ASSERT_TRUE(result);
        // The result view goes by width alone, with 600 as the border, unlike the question view.
        EXPECT_EQ(result->isWide(), c.size.width() >= 600);
        // The place of the right option is not fixed by the test, so the expected verdict is
        // worked out from the controller.
        const bool right = controller->correctAnswerIndex.value() == 2;
        EXPECT_EQ(shown<QLabel>(QStringLiteral("verdict"))->text(),
            right ? QStringLiteral("回答正确") : QStringLiteral("回答错误"));
        EXPECT_EQ(shown<QLabel>(QStringLiteral("translation"))->text(), QStringLiteral("图书馆"));
        shoot(QStringLiteral("result_%1").arg(c.name));
        ASSERT_TRUE(click(QStringLiteral("nextButton")));
        step(700);
        EXPECT_EQ(controller->currentQuestionIndex.value(), 1);
        EXPECT_EQ(page()->viewKind(), TraditionalLearningPage::ViewKind::question);
        closeWindow();
    }
}

// Confirming an answer leaves a picture of the question behind, which fades and slides out while
// the result fades in.
TEST_F(TraditionalPageTest, TheOutgoingQuestionFadesOutBeneathTheIncomingResult)
{
    serveWords(richWords());
    openPage(QSize(1280, 720));
    ASSERT_TRUE(click(QStringLiteral("option_2")));
    // Taken only now, so that the clicks before it run as usual and the change of views moves by
    // hand.
    testsupport::SteppedAnimationClock clock;
    ASSERT_TRUE(click(QStringLiteral("confirmButton")));
    ASSERT_EQ(page()->viewKind(), TraditionalLearningPage::ViewKind::result);
    // A QPointer turns null once the label is deleted, which the end of the test relies on.
    QPointer<QLabel> ghost = page()->outgoingView();
    ASSERT_TRUE(ghost);
    EXPECT_FALSE(ghost->pixmap().isNull());
    const int placeX = page()->view()->x();
    // In the middle of the change both views are partly visible.
    clock.step(150);
    auto *outgoing = qobject_cast<QGraphicsOpacityEffect *>(ghost->graphicsEffect());
    auto *incoming = qobject_cast<QGraphicsOpacityEffect *>(page()->view()->graphicsEffect());
    ASSERT_TRUE(outgoing && incoming);
    EXPECT_GT(outgoing->opacity(), 0.1);
    EXPECT_LT(outgoing->opacity(), 0.9);
    // One view fades in as fast as the other fades out, so the two opacities add up to about one.
    EXPECT_NEAR(outgoing->opacity() + incoming->opacity(), 1.0, 0.05);
    EXPECT_GT(ghost->x(), placeX); // sliding out to the right
    // The picture lies over the page but must not catch clicks meant for the result.
    EXPECT_TRUE(ghost->testAttribute(Qt::WA_TransparentForMouseEvents));
    // 350 ms in all, which is past the end of the change.
    clock.step(200);
    // The picture is removed with a deferred delete; delivering those events here makes the
    // pointer null now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ghost);
    // The effect is taken off the view that stays once the fade is over.
    EXPECT_EQ(page()->view()->graphicsEffect(), nullptr);
    closeWindow();
}

TEST_F(TraditionalPageTest, BothSentenceExercises)
{
    for (bool dark : { false, true }) {
        setDark(dark);
        serveWords(richWords());
        openPage(QSize(400, 820));
        TraditionalLearningSentenceService &s = controller->sentenceService();
        for (const SentenceReconstructionType type :
            { SentenceReconstructionType::reconstruction, SentenceReconstructionType::fillInBlank }) {
            // Both kinds are built directly and put into the service, so neither depends on which
            // kind an answer would have opened.
            SentenceReconstructionData data = type == SentenceReconstructionType::reconstruction
                ? s.buildReconstruction(QStringLiteral("Я иду в библиотеку."), QStringLiteral("我去图书馆。"))
                : s.buildFillInBlank(QStringLiteral("Я иду в библиотеку."), QStringLiteral("我去图书馆。"));
            // The two exercises share one sentence; the suffix makes sure that their ids differ.
            data.id += type == SentenceReconstructionType::reconstruction ? QStringLiteral("r") : QStringLiteral("f");
            // The data goes in before the flag, so that the view finds its sentence when it opens.
            s.currentSentenceData.set(data);
            s.showSentenceReconstruction.set(true);
            step(100);
            ASSERT_EQ(page()->viewKind(), TraditionalLearningPage::ViewKind::sentence);
            auto *w = shown<SentenceReconstructionWidget>(QStringLiteral("SentenceReconstructionWidget"));
            ASSERT_TRUE(w);
            // Places one bank word, so that the picture shows a partly filled answer.
            w->selectBankWord(0);
            step(100);
            const QString kind = type == SentenceReconstructionType::reconstruction ? QStringLiteral("reconstruction")
                                                                                    : QStringLiteral("fill_blank");
            shoot(QStringLiteral("sentence_%1_%2").arg(kind, dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
        // The fill-in exercise, the last of the loop, is still open here, and skipping it goes
        // back to the question.
        ASSERT_TRUE(click(QStringLiteral("skipAction")));
        step(100);
        EXPECT_FALSE(s.showSentenceReconstruction.value());
        EXPECT_EQ(page()->viewKind(), TraditionalLearningPage::ViewKind::question) << "no answer was confirmed";
        closeWindow();
    }
}

TEST_F(TraditionalPageTest, CompletionAndEmptyStates)
{
    for (bool dark : { false, true }) {
        setDark(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        serveWords(richWords());
        openPage(QSize(400, 820));
        // Results are recorded directly and the completion page is requested, which saves
        // answering the whole run.
        controller->dataService().recordAnswerResult(QStringLiteral("w1"), true);
        controller->dataService().recordAnswerResult(QStringLiteral("w2"), false);
        controller->displayCompletionPage();
        step(200);
        ASSERT_EQ(page()->viewKind(), TraditionalLearningPage::ViewKind::completion);
        // The completion screen counts up and brings its buttons in on the clock.
        step(3000);
        shoot(QStringLiteral("completion_") + theme, 1000);
        closeWindow();

        const QList<QPair<QString, QByteArray>> empties = {
            { QStringLiteral("goal"), R"({"code":6202})" },
            { QStringLiteral("failed"), R"({"code":500})" },
        };
        for (const auto &[name, body] : empties) {
            // "failed" needs a real HTTP error status, while "goal" is an answered request whose
            // body carries the code.
            server->on("POST", kWords,
                name == QStringLiteral("failed") ? testsupport::Response::json(500, body)
                                                 : testsupport::Response::json(body));
            openPage(QSize(400, 820));
            ASSERT_EQ(page()->viewKind(), TraditionalLearningPage::ViewKind::emptyState);
            shoot(QStringLiteral("empty_%1_%2").arg(name, theme));
            closeWindow();
        }
    }
}

// Escape acts as the back action, and the answer given so far is still uploaded on the way out.
TEST_F(TraditionalPageTest, DesktopBackLeavesThroughTheSave)
{
    serveWords(richWords());
    openPage(QSize(1280, 720));
    ASSERT_TRUE(click(QStringLiteral("option_0")));
    ASSERT_TRUE(click(QStringLiteral("confirmButton")));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    settle();
    ASSERT_TRUE(testsupport::waitUntil([] { return currentPage<TraditionalLearningPage>() == nullptr; }));
    waitForRecords(1);
    ASSERT_GE(server->requestCount("POST", kRecords), 1);
    // Only the first question was answered, so only w1 is in the upload.
    EXPECT_EQ(textsOf(bodiesOf(kRecords).first()["wordIds"]), QStringList{ "w1" });
}

TEST(SentenceReconstructionWidgetTest, TheExerciseFadesInWhileItRisesIntoPlace)
{
    SentenceReconstructionData data;
    data.type = SentenceReconstructionType::reconstruction;
    data.words = SentenceReconstructionData::splitSentence(QStringLiteral("Кот спит на окне"));
    QWidget window;
    window.resize(700, 800);
    auto *w = new SentenceReconstructionWidget(data, {}, {}, nullptr, std::make_shared<EffectRandom>(3), &window);
    w->resize(700, 800);
    // Taken before the window is shown, because the entrance starts with the showing.
    testsupport::SteppedAnimationClock animations;
    window.show();
    animations.step(0);
    auto *entrance = qobject_cast<FadeRiseEffect *>(w->graphicsEffect());
    ASSERT_TRUE(entrance);
    EXPECT_DOUBLE_EQ(entrance->opacity(), 0);
    // The view starts lower by three tenths of its height: 0.3 * 800 = 240 px.
    EXPECT_NEAR(entrance->drop(), 0.3 * 800, 1);
    animations.step(150);
    // Halfway: the in-out fade is at a half, the out-cubic rise is well past it.
    EXPECT_NEAR(entrance->opacity(), 0.5, 0.05);
    // Halfway, an out-cubic curve has 0.5 cubed = 0.125 of the way left, 30 of 240 px, which is
    // under the limit of 48.
    EXPECT_LT(entrance->drop(), 0.3 * 800 * 0.2);
    animations.step(200);
    // With the entrance over, the effect is removed and the view paints directly again.
    EXPECT_EQ(w->graphicsEffect(), nullptr);
}

// While a bank word is dragged its chip stays in place at reduced opacity. A cancelled drag
// restores it; a drop on a slot moves the word there.
TEST(SentenceReconstructionWidgetTest, ADraggedChipStaysFadedBehindUntilItsDragEnds)
{
    SentenceReconstructionData data;
    data.type = SentenceReconstructionType::reconstruction;
    data.words = SentenceReconstructionData::splitSentence(QStringLiteral("Кот спит на окне"));
    QWidget window;
    window.resize(700, 800);
    auto *w = new SentenceReconstructionWidget(data, {}, {}, nullptr, std::make_shared<EffectRandom>(3), &window);
    w->resize(700, 800);
    testsupport::SteppedAnimationClock animations;
    window.show();
    animations.step(0);
    // The entrance fades the whole view, so it must have ended before colours are compared.
    animations.step(SentenceReconstructionWidget::entranceMs + 50);
    ASSERT_EQ(w->graphicsEffect(), nullptr) << "the entrance is over";

    // The chip's fill as the window shows it, effects included.
    const auto fillOf = [&window](QWidget *chip) {
        // Samples a point 6 px from the chip's left edge at half height, beside the word, so that
        // the fill is read and not a letter.
        const QPoint at = chip->mapTo(&window, QPoint(6, chip->height() / 2));
        return window.grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0);
    };
    // The cancelled drag goes first because it leaves the bank as it was, so the drop starts from
    // the same state.
    const struct {
        const char *name;
        bool drop;
    } cases[] = { { "cancelled", false }, { "dropped on the first slot", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Placing the word can delete the chip, so it is held by a pointer that turns null with
        // it.
        QPointer<QWidget> chip = w->findChild<QWidget *>(QStringLiteral("chip_0"));
        ASSERT_TRUE(chip);
        const QString word = w->bank().at(0).text;
        const qsizetype bankBefore = w->bank().size();
        const QColor plain = fillOf(chip);
        bool ran = false;
        // Replaces the platform's blocking drag, so the checks run while the drag is on. The
        // captured locals stay valid because the runner is called within the mouse move sent
        // below.
        w->setDragRunner([&](QDrag &drag) {
            ran = true;
            auto *faded = qobject_cast<QGraphicsOpacityEffect *>(chip->graphicsEffect());
            EXPECT_TRUE(faded) << "the chip itself, word and all, is faded";
            if (faded)
                EXPECT_DOUBLE_EQ(faded->opacity(), 0.4);
            const QColor during = fillOf(chip);
            // Faded over the light window, the blue fill turns paler.
            EXPECT_GT(during.lightness(), plain.lightness() + 40);
            // The drag carries the chip's place in the bank as text, not the word itself.
            EXPECT_EQ(
                QString::fromUtf8(drag.mimeData()->data(SentenceReconstructionWidget::bankMime)), QStringLiteral("0"));
            if (!c.drop) {
                testenv::savePng(window.grab(),
                    testenv::artefactDir(QStringLiteral("vocabulary")) + QStringLiteral("/sentence_chip_dragged.png"));
                return Qt::IgnoreAction;
            }
            QWidget *slot = w->findChild<QWidget *>(QStringLiteral("slot_0"));
            EXPECT_TRUE(slot);
            if (!slot)
                return Qt::IgnoreAction;
            // As the platform's drag would: the slot takes the drag in, then its drop.
            const QPoint centre = slot->rect().center();
            QDragEnterEvent enter(centre, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
            // The slot has to accept the entering drag before a drop on it means anything, the
            // order a real drag has too.
            QCoreApplication::sendEvent(slot, &enter);
            EXPECT_TRUE(enter.isAccepted()) << "a slot takes a bank word";
            QDropEvent drop(QPointF(centre), Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
            QCoreApplication::sendEvent(slot, &drop);
            return drop.isAccepted() ? Qt::MoveAction : Qt::IgnoreAction;
        });
        const QPoint at = chip->rect().center();
        // Press and move are sent straight to the chip, with the left button held during the move
        // as in a real drag.
        QMouseEvent press(QEvent::MouseButtonPress, at, chip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(chip, &press);
        // Ten pixels more than the distance below which Qt treats a move as part of a click.
        const QPoint away = at + QPoint(QApplication::startDragDistance() + 10, 0);
        QMouseEvent move(QEvent::MouseMove, away, chip->mapToGlobal(away), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(chip, &move);
        ASSERT_TRUE(ran) << "moving past the drag distance starts the drag";
        // What the end of the drag has queued runs here, before the chip and the bank are looked
        // at.
        ASSERT_TRUE(testsupport::runQueuedCalls());
        if (!c.drop) {
            ASSERT_TRUE(chip) << "nothing was placed, the bank stays";
            EXPECT_EQ(chip->graphicsEffect(), nullptr) << "the chip comes back whole";
            EXPECT_EQ(fillOf(chip), plain);
            // An answer with no entries and one whose first slot is empty both mean that nothing
            // was placed.
            EXPECT_TRUE(w->answer().isEmpty() || w->answer().at(0).text.isEmpty());
        } else {
            ASSERT_FALSE(w->answer().isEmpty());
            EXPECT_EQ(w->answer().at(0).text, word);
            // The word has left the bank, so it cannot be placed twice.
            EXPECT_EQ(w->bank().size(), bankBefore - 1);
        }
    }
}

// Two equal words are interchangeable: either may fill either place. The check freezes the answer,
// and the report reaches the caller only once.
TEST(SentenceReconstructionWidgetTest, SwappedEqualWordsAreRightAndTheReportGoesOnce)
{
    fw::ScopedManualClock clock;
    SentenceReconstructionData data;
    data.type = SentenceReconstructionType::reconstruction;
    data.words = SentenceReconstructionData::splitSentence(QStringLiteral("и он и она"));
    QList<SentenceReconstructionResult> reports;
    SentenceReconstructionWidget w(
        data, [&reports](SentenceReconstructionResult r) { reports.append(r); }, {}, nullptr,
        std::make_shared<EffectRandom>(3));
    EXPECT_FALSE(w.canCheck());
    // Build the sentence from the bank, taking the later "и" first.
    const QStringList order = { "и", "он", "и", "она" };
    for (const QString &text : order) {
        int pick = -1;
        // Searches from the end of the bank, so of the two "и" the one standing last is used
        // first.
        for (int i = int(w.bank().size()) - 1; i >= 0; --i)
            if (w.bank().at(i).text == text) {
                pick = i;
                break;
            }
        ASSERT_GE(pick, 0);
        w.selectBankWord(pick);
    }
    EXPECT_TRUE(w.canCheck());
    EXPECT_TRUE(w.isCorrect()) << "equal words are judged by text";
    w.pressAction();
    EXPECT_TRUE(w.isShowingResult());
    // The result is already shown, so taking a word away must have no effect.
    w.removeAnswerAt(0);
    EXPECT_EQ(w.answer().size(), 4) << "no change after the check";
    // A second press after the check must not lead to a second report.
    w.pressAction();
    clock.clock.advance(SentenceReconstructionWidget::reportDelayMs + 10);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first().isCorrect);
}

TEST(SentenceReconstructionWidgetTest, FillInBlankFillsTheFirstEmptySlot)
{
    fw::ScopedManualClock clock;
    SentenceReconstructionData data;
    data.type = SentenceReconstructionType::fillInBlank;
    data.words = SentenceReconstructionData::splitSentence(QStringLiteral("a b c d e"));
    // The blanks are listed out of order on purpose: slots fill by their place in the sentence, so
    // slot 1 comes before slot 3.
    data.blankIndices = { 3, 1 };
    // The flag on the word and the list of blanks describe the same places, so the test sets both.
    data.words[1].isBlank = true;
    data.words[3].isBlank = true;
    QList<SentenceReconstructionResult> reports;
    SentenceReconstructionWidget w(
        data, [&reports](SentenceReconstructionResult r) { reports.append(r); }, {}, nullptr,
        std::make_shared<EffectRandom>(5));
    EXPECT_EQ(w.bank().size(), 5) << "two blanks and three others";
    EXPECT_FALSE(w.canCheck());
    // Finds a word's present place in the bank, which changes as words are taken; -1 when it is
    // not there.
    const auto pick = [&w](const QString &text) {
        for (int i = 0; i < w.bank().size(); ++i)
            if (w.bank().at(i).text == text)
                return i;
        return -1;
    };
    w.selectBankWord(pick(QStringLiteral("d")));
    // The answer is addressed by place in the sentence, so index 1 is the first blank.
    EXPECT_EQ(w.answer().at(1).text, QStringLiteral("d")) << "the first empty slot, not the dropped-on one";
    // "a" is a distractor and lands in slot 3, the only one left, so both blanks are now filled
    // wrongly.
    w.selectBankWord(pick(QStringLiteral("a")));
    EXPECT_TRUE(w.canCheck()) << "every slot filled, distractors left in the bank";
    EXPECT_FALSE(w.isSlotCorrect(1));
    EXPECT_FALSE(w.isSlotCorrect(3));
    // Place 0 is not a blank; its word was given and counts as right.
    EXPECT_TRUE(w.isSlotCorrect(0));
    // Both words go back, after which "b" finds slot 1 empty and "d" slot 3, the right places.
    w.removeAnswerAt(1);
    w.removeAnswerAt(3);
    w.selectBankWord(pick(QStringLiteral("b")));
    w.selectBankWord(pick(QStringLiteral("d")));
    EXPECT_TRUE(w.isCorrect());
    w.pressAction();
    // The report is due at exactly the delay, not after it.
    clock.clock.advance(SentenceReconstructionWidget::reportDelayMs);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first().isCorrect);
}

TEST(TraditionalLearningWidgetTest, LettersAndLayouts)
{
    EXPECT_EQ(TraditionalLearningWidget::optionLetter(0), QStringLiteral("A"));
    EXPECT_EQ(TraditionalLearningWidget::optionLetter(4), QStringLiteral("E"));
    EXPECT_TRUE(TraditionalLearningWidget::usesLargeLayout(QSize(1300, 800)));
    EXPECT_FALSE(TraditionalLearningWidget::usesLargeLayout(QSize(800, 1300)));
    // Twelve letters still get the big size, the thirteenth shrinks the word; the wide layout
    // likewise starts at 600 exactly.
    EXPECT_EQ(LearningResultWidget::wordFontSize(QString(12, QChar(u'а'))), 42);
    EXPECT_EQ(LearningResultWidget::wordFontSize(QString(13, QChar(u'а'))), 32);
    EXPECT_TRUE(LearningResultWidget::usesWideLayout(600));
    EXPECT_FALSE(LearningResultWidget::usesWideLayout(599));
}

// The prompt's size follows the width the card leaves it: 20 from 300 px on, 16 below.
TEST(TraditionalLearningWidgetTest, ThePromptShrinksWhenTheCardLeavesItLessThan300)
{
    TraditionalLearningWidget::Params params;
    params.prompt = QStringLiteral("图书馆");
    params.language = QStringLiteral("zh");
    params.options = { LearningOption{ QStringLiteral("библиотека"), true }, LearningOption{ QStringLiteral("кот") } };
    TraditionalLearningWidget w(params);
    // The card is 280 to 600 wide with 24 on each side inside: at 380 the prompt has 292, at 400 312.
    const struct {
        int width;
        qreal size;
    } cases[] = { { 320, 16 }, { 560, 20 }, { 380, 16 }, { 400, 20 } };
    // One widget goes through all widths, shrinking and growing, so the size must also come back
    // after a narrow step.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        w.resize(c.width, 900);
        w.show();
        // The new width reaches the card only after the event loop has run the layout.
        testsupport::spinEvents(30);
        auto *card = w.findChild<QWidget *>(QStringLiteral("questionCard"));
        auto *prompt = w.findChild<QLabel *>(QStringLiteral("prompt"));
        ASSERT_TRUE(card && prompt);
        // 20 px stay free on each side of the card: a width of 380 gives 340, and 340 - 48 leaves
        // the prompt 292.
        EXPECT_NEAR(card->width(), c.width - 40, 2) << "the card takes the column's width";
        // Compares the size before the learner's text scale, so that setting cannot shift the
        // expected 16 and 20.
        EXPECT_EQ(AppFont::unscaledPixelSize(prompt), c.size);
    }
}

TEST(LearningResultWidgetTest, TheWordCardGlowsInItsVerdictAndTheWordScalesIn)
{
    for (const bool correct : { true, false }) {
        SCOPED_TRACE(correct ? "correct" : "wrong");
        LearningResultWidget::Params params;
        params.word = QStringLiteral("图书馆");
        params.language = QStringLiteral("zh");
        params.translation = QStringLiteral("library");
        params.explanation = QStringLiteral("暂无详细解释");
        params.isCorrect = correct;
        params.withSections = false;
        LearningResultWidget w(params);
        auto *word = w.findChild<QWidget *>(QStringLiteral("resultWord"));
        ASSERT_NE(word, nullptr);
        auto *effect = dynamic_cast<StageScaleEffect *>(word->graphicsEffect());
        ASSERT_NE(effect, nullptr) << "the word starts small";
        // Read before the widget is shown, while the word still has its starting scale.
        EXPECT_DOUBLE_EQ(effect->scale(), 0.8);
        w.resize(400, 900);
        w.show();
        // The effect is removed at the end of the scaling, so its absence marks the end. The extra
        // 1500 ms leave room for a slow machine.
        ASSERT_TRUE(testsupport::waitUntil(
            [word] { return word->graphicsEffect() == nullptr; }, LearningResultWidget::wordScaleInMs + 1500));
        auto *card = w.findChild<QWidget *>(QStringLiteral("wordCard"));
        ASSERT_NE(card, nullptr);
        // The lower left corner of the white card is tinted by the verdict's glow.
        const QImage shot = card->grab().toImage();
        // A point near the lower left corner, away from the text, where only the background and
        // the glow show.
        const QColor corner = shot.pixelColor(28, shot.height() - 28);
        if (correct)
            EXPECT_GT(corner.green(), corner.red()) << corner.name().toStdString();
        else
            EXPECT_GT(corner.red(), corner.green()) << corner.name().toStdString();
        // Plain white would have blue at 255; the tint has to bring it down.
        EXPECT_LT(corner.blue(), 250) << "a glow, not the bare card";
    }
}

namespace {

/// The share of `part`'s pixels that `shot` shows unchanged at `at`.
double shareShownAt(const QImage &shot, const QImage &part, QPoint at)
{
    int same = 0;
    int total = 0;
    // Every third pixel in both directions is enough for a share and compares only about a ninth
    // of them.
    for (int y = 0; y < part.height(); y += 3)
        for (int x = 0; x < part.width(); x += 3) {
            const QPoint p = at + QPoint(x, y);
            // Points outside the picture are not counted, so a card that is partly cut off is
            // judged by its visible part.
            if (!shot.rect().contains(p))
                continue;
            ++total;
            const QColor a = shot.pixelColor(p);
            const QColor b = part.pixelColor(x, y);
            // The three channel differences together must stay under 24: 7 in each channel gives
            // 21 and still counts as equal, 8 in each does not.
            if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 24)
                ++same;
        }
    // With no point to compare the share is 0, so a card wholly outside the picture fails the
    // check.
    return total ? double(same) / total : 0;
}

} // namespace

// The result page lays itself out for the window's width while the outgoing question is
// pictured for its fade; the cards built then must still reach the screen.
TEST_F(TraditionalPageTest, TheResultCardsAreOnScreenAfterEveryAnswer)
{
    for (const QSize size : { QSize(1280, 720), QSize(700, 820) }) {
        SCOPED_TRACE(size.width());
        serveWords(richWords());
        openPage(size);
        // The second question is answered on a page that has already shown a result, so the cards
        // are built anew over an older view.
        for (int question = 0; question < 2; ++question) {
            SCOPED_TRACE(question);
            ASSERT_TRUE(click(QStringLiteral("option_1")));
            testsupport::SteppedAnimationClock motion;
            ASSERT_TRUE(click(QStringLiteral("confirmButton")));
            // Two clocks have to move: step() for the session's waits, motion for the fade between
            // the views.
            step(700);
            motion.step(1000);
            settle();
            ASSERT_EQ(page()->viewKind(), TraditionalLearningPage::ViewKind::result);
            // Both pictures are brought to the same format, so their colours can be compared
            // directly.
            const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (const char *name : { "wordCard", "contentCard" }) {
                SCOPED_TRACE(name);
                QWidget *card = shown(QString::fromLatin1(name));
                ASSERT_TRUE(card);
                const QRect place(card->mapTo(window.get(), QPoint(0, 0)), card->size());
                // The comparison below ignores points outside the window, so the card's centre has
                // to be inside first.
                ASSERT_TRUE(QRect(QPoint(0, 0), window->size()).contains(place.center()));
                // The window shows the card as the card draws itself (toasts may cover a corner).
                const QImage drawn = card->grab().toImage().convertToFormat(QImage::Format_RGB32);
                EXPECT_GT(shareShownAt(shot, drawn, place.topLeft()), 0.8);
            }
            ASSERT_TRUE(click(QStringLiteral("nextButton")));
            step(700);
        }
        closeWindow();
    }
}

// The answer state is cleared a moment after "next" moves on; until then it is the previous
// question's, and the page shows the new question unanswered, never the previous verdict.
TEST_F(TraditionalPageTest, TheNextQuestionShowsUnansweredWhileThePreviousVerdictIsCleared)
{
    for (const bool pickMeanwhile : { false, true }) {
        SCOPED_TRACE(pickMeanwhile ? "a pick during the wait" : "no pick");
        serveWords(richWords());
        openPage(QSize(1280, 720));
        ASSERT_TRUE(click(QStringLiteral("option_1")));
        ASSERT_TRUE(click(QStringLiteral("confirmButton")));
        step(400);
        ASSERT_EQ(page()->viewKind(), TraditionalLearningPage::ViewKind::result);
        const QString nextPrompt = controller->questions.value().at(1).prompt;
        ASSERT_TRUE(click(QStringLiteral("nextButton")));
        // Moves in steps of 10 ms and stops right after the index changes, so the old verdict is
        // still there to be seen. The cap of 1000 ms ends the loop if the move never comes.
        for (int waited = 0; controller->currentQuestionIndex.value() == 0 && waited < 1000; waited += 10)
            step(10);
        ASSERT_EQ(controller->currentQuestionIndex.value(), 1);
        EXPECT_TRUE(controller->showResult.value()) << "the verdict is cleared after the move, not with it";
        EXPECT_EQ(page()->viewKind(), TraditionalLearningPage::ViewKind::question);
        EXPECT_FALSE(shown(QStringLiteral("LearningResultWidget")));
        ASSERT_TRUE(shown<QLabel>(QStringLiteral("prompt")));
        EXPECT_EQ(shown<QLabel>(QStringLiteral("prompt"))->text(), nextPrompt);
        EXPECT_EQ(shown<QLabel>(QStringLiteral("confirmText"))->text(), QStringLiteral("请选择答案"));
        if (pickMeanwhile) {
            // Another option than the first question's, so the new pick cannot be mistaken for the
            // old one.
            ASSERT_TRUE(click(QStringLiteral("option_3")));
            EXPECT_EQ(shown<QLabel>(QStringLiteral("confirmText"))->text(), QStringLiteral("确定答案"));
        }
        // The loop stopped at most 10 ms after the move, so this is still before the clearing, and
        // the 40 ms that follow go past it.
        step(TraditionalLearningController::answerClearMs - 30);
        EXPECT_EQ(page()->viewKind(), TraditionalLearningPage::ViewKind::question);
        // Kept to show that clearing the old state does not build the question again.
        QWidget *view = page()->view();
        step(40);
        EXPECT_FALSE(controller->showResult.value());
        EXPECT_FALSE(controller->correctAnswerIndex.value());
        // Without a pick the old choice, 1, is cleared; a pick made meanwhile survives the
        // clearing.
        EXPECT_EQ(controller->selectedAnswerIndex.value(), pickMeanwhile ? std::optional<int>(3) : std::nullopt)
            << "a pick on the new question is the learner's own";
        EXPECT_EQ(page()->view(), view) << "the question shown does not change when the old state goes";
        EXPECT_EQ(shown<QLabel>(QStringLiteral("confirmText"))->text(),
            pickMeanwhile ? QStringLiteral("确定答案") : QStringLiteral("请选择答案"));
        closeWindow();
    }
}

// Slashing moves the following word into the same place: the page shows that word.
TEST_F(TraditionalPageTest, SlashingAnUnansweredQuestionShowsTheWordThatMovesIntoItsPlace)
{
    serveWords(richWords());
    openPage(QSize(1280, 720));
    // Read before the slash, while the following word is still at index 1.
    const QString following = controller->questions.value().at(1).prompt;
    ASSERT_TRUE(click(QStringLiteral("slashAction")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kSlash) == 1; }));
    // The reply is read on a later turn; the clock moves on only once the settle wait began.
    for (int waited = 0; controller->questions.size() == 3 && waited < 2000; waited += 10)
        step(10);
    // Lets the page finish moving to the word that took the place.
    step(800);
    ASSERT_EQ(controller->questions.size(), 2);
    ASSERT_EQ(page()->viewKind(), TraditionalLearningPage::ViewKind::question);
    EXPECT_EQ(shown<QLabel>(QStringLiteral("prompt"))->text(), following);
    // The place stays the first, while the total drops from 3 to 2.
    EXPECT_EQ(shown<QLabel>(QStringLiteral("progressText"))->text(), QStringLiteral("1/2"));
    closeWindow();
}

// Every card of the result page stands inside the window, wide and narrow, at every text step.
TEST_F(TraditionalPageTest, TheResultPageFitsTheWindowWidth)
{
    // Registered before the page opens, so the page is built with the scale of each case.
    auto &fonts = fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
    struct Case {
        QSize size;
        double scale;
    };
    // The larger text is tried at both widths, because text that fits at 1.0 can push a card past
    // the edge.
    for (const Case c :
        { Case{ QSize(1280, 720), 1.0 }, Case{ QSize(700, 760), 1.0 }, Case{ QSize(700, 760), 1.05 },
            Case{ QSize(700, 760), FontSizeService::maxScale }, Case{ QSize(1280, 720), FontSizeService::maxScale } }) {
        const QSize size = c.size;
        SCOPED_TRACE(QStringLiteral("%1 px at %2").arg(size.width()).arg(c.scale).toStdString());
        testsupport::runTask(fonts.setFontSizeValue(c.scale));
        serveWords(richWords());
        // The word's analysis and the learners' recordings still loading.
        server->on("GET", QStringLiteral("/api/morph/smart-analysis"), testsupport::Response::neverAnswer());
        server->on("POST", QStringLiteral("/api/word-pronunciations/word/query"), testsupport::Response::neverAnswer());
        openPage(size);
        ASSERT_TRUE(click(QStringLiteral("option_1")));
        ASSERT_TRUE(click(QStringLiteral("confirmButton")));
        step(700);
        settle();
        ASSERT_EQ(page()->viewKind(), TraditionalLearningPage::ViewKind::result);
        // One layout pass can ask for another in a nested widget, so several rounds run before
        // anything is measured.
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            settle();
        }
        EXPECT_EQ(testsupport::widgetsCutAtTheRight(page()->view()), QStringList());
        for (QAbstractScrollArea *area : page()->view()->findChildren<QAbstractScrollArea *>()) {
            if (!area->isVisible())
                continue;
            // A range of 0 means that the content is no wider than its view.
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0)
                << "nothing to scroll sideways: " << area->objectName().toStdString() << " "
                << area->viewport()->width();
        }
        closeWindow();
    }
    testsupport::runTask(fonts.setFontSizeValue(1.0));
}

// A theme switch builds the question and the result again in the new colours: each shows where the
// learner had scrolled to, not its top.
TEST_F(TraditionalPageTest, AThemeSwitchKeepsWhereTheLearnerScrolledTo)
{
    serveWords(richWords());
    server->on("GET", QStringLiteral("/api/morph/smart-analysis"), testsupport::Response::neverAnswer());
    server->on("POST", QStringLiteral("/api/word-pronunciations/word/query"), testsupport::Response::neverAnswer());
    // A low window makes both views taller than it, so there is something to scroll.
    openPage(QSize(700, 420));
    // Finds the first visible area with more than 40 px to scroll, which leaves out areas that are
    // only slightly too tall; null when there is none.
    const auto scrolledBar = [this]() -> QScrollBar * {
        for (QAbstractScrollArea *area : page()->view()->findChildren<QAbstractScrollArea *>())
            if (area->isVisible() && area->verticalScrollBar()->maximum() > 40)
                return area->verticalScrollBar();
        return nullptr;
    };
    // The question comes first, since the result is reached by answering it.
    for (const bool result : { false, true }) {
        SCOPED_TRACE(result ? "result" : "question");
        if (result) {
            ASSERT_TRUE(click(QStringLiteral("option_1")));
            ASSERT_TRUE(click(QStringLiteral("confirmButton")));
            step(700);
            settle();
            ASSERT_EQ(page()->viewKind(), TraditionalLearningPage::ViewKind::result);
        }
        QScrollBar *bar = scrolledBar();
        ASSERT_NE(bar, nullptr) << "the view is taller than the window";
        // Halfway down differs from both the top and the end, so a bar that was reset or pushed to
        // its limit would be noticed.
        const int place = bar->maximum() / 2;
        bar->setValue(place);
        // Turns the theme round from whatever it is, so each of the two rounds is a real change.
        setDark(!DesignTokens::isDark());
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            settle();
        }
        // Looked up again because the switch replaces the view; the old pointer is only compared
        // below, never used.
        QScrollBar *after = scrolledBar();
        ASSERT_NE(after, nullptr);
        EXPECT_NE(after, bar) << "built again";
        EXPECT_EQ(after->value(), place);
    }
    closeWindow();
}
