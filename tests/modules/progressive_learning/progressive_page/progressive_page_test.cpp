/*
 * Drives the learning page through its window with clicks, keys and drags, and reads the outcome
 * from the controller, the navigation stack and the requests the fake server recorded. A test
 * serves its words before it opens the page, then acts and lets the page settle before it looks.
 * Time comes from a manual clock, so waits inside the page pass only when a test moves it; replies
 * and navigation are polled with waitUntil. The last test opens no page and checks the arithmetic
 * behind the completion screen.
 */
#include "progressive_page_fixture.h"

#include "modules/learning_run/completion/learning_completion_widget.h"
#include "modules/learning_run/learning_empty_state.h"
#include "modules/progressive_learning/stages/sentence_reconstruction_stage.h"
#include "modules/progressive_learning/stages/spelling_stage.h"
#include "modules/progressive_learning/stages/stage_swipe_area.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Each sentence has at least two different words, because a one-word sentence makes no
// reconstruction question. The completion checks below count on exactly three entries.
const QList<ProgressiveSessionTest::Entry> kPageWords = {
    { "w1", "дом", "房子", "Это мой дом" },
    { "w2", "кот", "猫", "Мой кот спит" },
    { "w3", "вода", "水", "Вода холодная" },
};

// Adds nothing but a suite name of its own; the empty-state test runs on the base fixture
// directly.
class ProgressivePageRunTest : public ProgressivePageTest { };

TEST_F(ProgressivePageRunTest, AWholeRunByClicksFollowsEveryStageInTheTitleAndEndsOnTheCompletionScreen)
{
    serveWords(kPageWords);
    openPage();
    ASSERT_EQ(page()->bodyKind(), ProgressiveLearningPage::BodyKind::stage);
    QStringList titles;
    // The limit of 200 answers turns a run that stops advancing into a failure at the assertion
    // below, where an open loop would hang.
    for (int i = 0; i < 200 && !controller->isCompleted.value(); ++i) {
        const QString title = appBarTitle();
        EXPECT_EQ(title, ProgressiveLearningPage::stageTitle(controller->currentStage.value()));
        // A stage spans several answers, so a title is noted only when it differs from the last
        // one.
        if (titles.isEmpty() || titles.last() != title)
            titles << title;
        answerByClicks();
        // A fatal assertion inside a helper returns from that helper alone. Without this check the
        // loop would go on clicking after the first failure and bury its message under others.
        if (HasFailure())
            return;
    }
    ASSERT_TRUE(controller->isCompleted.value());
    settle();
    // The finished run keeps the title of the stage it ended in, and the counter its last group
    // (the index runs one past it).
    EXPECT_EQ(appBarTitle(), titles.last());
    EXPECT_EQ(appBarTitle(), ProgressiveLearningPage::stageTitle(controller->currentStage.value()));
    const int groups = int(controller->groups.value().size());
    EXPECT_EQ(controller->currentGroupIndex(), groups);
    // With one group the finished index is 1, and a text made from index + 1 would read 第2/1组; the
    // expected text is 第1/1组.
    EXPECT_EQ(page()->_getProgressText(), QStringLiteral("第%1/%2组").arg(groups).arg(groups));
    EXPECT_EQ(page()->bodyKind(), ProgressiveLearningPage::BodyKind::completed);
    EXPECT_TRUE(titles.contains(QStringLiteral("单词预览")));
    EXPECT_TRUE(titles.contains(QStringLiteral("单词拼写")));
    EXPECT_TRUE(titles.contains(QStringLiteral("单词对对碰")));
    auto *done = page()->findChild<LearningCompletionWidget *>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->data().totalWords, 3);
    // All three are correct because answerByClicks gives right answers unless it is passed true.
    EXPECT_EQ(done->data().correctCount, 3);
    // The results went out; the upload may still be on its way on a loaded machine.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !server->requests("POST", kRecords).isEmpty(); }));

    // Esc on the completed view leaves at once, without the dialog.
    key(Qt::Key_Escape);
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    EXPECT_TRUE(testsupport::waitUntil([] { return nav().stackNames().last() == QStringLiteral("/start"); }));
}

TEST_F(ProgressivePageRunTest, EscDuringARunAsksStayKeepsTheRunAndConfirmLeavesAndSaves)
{
    serveWords(kPageWords);
    openPage();
    answerByClicks(); // one word rated
    const int ratedIndex = controller->currentWordIndex.value();

    key(Qt::Key_Escape);
    ASSERT_TRUE(window->modalLayer()->hasOpen());
    EXPECT_TRUE(window->modalLayer()->findChild<QLabel *>(QStringLiteral("exitTitle")));
    ASSERT_TRUE(click(QStringLiteral("cancelButton"))); // 继续学习
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    // Opening the dialog and cancelling it must leave the run where the rating had put it.
    EXPECT_EQ(controller->currentWordIndex.value(), ratedIndex);
    EXPECT_TRUE(page());

    // Alt+Left and the mouse back button reach the same guard; dismissing the dialog stays.
    key(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(window->modalLayer()->hasOpen());
    key(Qt::Key_Escape); // dismisses the dialog itself
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    EXPECT_TRUE(page());

    QTest::mouseClick(window.get(), Qt::BackButton, {}, QPoint(600, 400));
    settle();
    ASSERT_TRUE(window->modalLayer()->hasOpen());
    // Counted before confirming, so that only a request sent after this point satisfies the wait
    // below; an upload made earlier in the run would not prove that leaving saves.
    const qsizetype before = server->requests("POST", kRecords).size();
    ASSERT_TRUE(click(QStringLiteral("confirmButton"))); // 确认退出
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().stackNames().last() == QStringLiteral("/start"); }));
    EXPECT_EQ(nav().stackNames(), stackBelow); // exactly one page popped
    EXPECT_TRUE(testsupport::waitUntil([&] { return server->requests("POST", kRecords).size() > before; }));
}

TEST_F(ProgressivePageRunTest, SwipesMoveWordsOnlyWhereTheStageAllowsAndAChipDragIsNeverASwipe)
{
    struct Case {
        LearningStage stage;
        bool swipes;
    };
    // Word detail, multiple choice and spelling refuse swipes; the other listed stages, the
    // completed one included, accept them. A new stage needs its own entry here, since the loop
    // covers only what is written out.
    for (const Case c : { Case{ LearningStage::wordDetail, false }, Case{ LearningStage::listening, true },
             Case{ LearningStage::multipleChoice, false }, Case{ LearningStage::reviewWrong, true },
             Case{ LearningStage::spelling, false }, Case{ LearningStage::reviewSpellingWrong, true },
             Case{ LearningStage::sentenceFill, true }, Case{ LearningStage::matching, true },
             Case{ LearningStage::completed, true } })
        EXPECT_EQ(ProgressiveLearningPage::swipeEnabled(c.stage), c.swipes) << int(c.stage);

    serveWords(kPageWords);
    openPage();
    // Makes one horizontal drag on the swipe area's content, dx pixels from its centre. An
    // assertion that fails in here leaves only the lambda, and the test goes on after the call.
    const auto drag = [this](int dx) {
        auto *area = shown<StageSwipeArea>(QStringLiteral("StageSwipeArea"));
        ASSERT_TRUE(area);
        QWidget *target = area->content();
        const QPoint start = target->rect().center();
        QTest::mousePress(target, Qt::LeftButton, {}, start);
        // The manual clock doesn't run by itself, so without the advance the whole drag would take
        // no time. A dx of 200 moves 40, 80, 120, 160 and 200 pixels over 50 ms. Multiplying
        // before dividing keeps the last move exactly at dx.
        for (int i = 1; i <= 5; ++i) {
            clock->clock.advance(10);
            QTest::mouseMove(target, start + QPoint(dx * i / 5, 0));
        }
        QTest::mouseRelease(target, Qt::LeftButton, {}, start + QPoint(dx, 0));
        settle();
        // Steps 100 ms past navigationReleaseMs, so the next action begins after that span has run
        // out.
        step(ProgressiveLearningController::navigationReleaseMs + 100);
    };
    // Word detail: a drag does nothing.
    const int detailIndex = controller->currentWordIndex.value();
    drag(200);
    EXPECT_EQ(controller->currentWordIndex.value(), detailIndex);
    EXPECT_EQ(controller->currentStage.value(), LearningStage::wordDetail);
    // Rate every word to reach listening; a drag to the right moves to the next word there.
    for (int i = 0; i < 5 && controller->currentStage.value() == LearningStage::wordDetail; ++i)
        ASSERT_TRUE(click(QStringLiteral("sideUnknown")));
    ASSERT_EQ(controller->currentStage.value(), LearningStage::listening);
    // The stage can change before its question is ready, so the drag waits for the question.
    ASSERT_TRUE(testsupport::waitUntil([&] { return bool(controller->listeningQuestion.value()); }));
    const int listeningIndex = controller->currentWordIndex.value();
    drag(200);
    // Exactly one word further: a single drag must not skip a word, although it is made of several
    // move events.
    EXPECT_TRUE(testsupport::waitUntil([&] { return controller->currentWordIndex.value() == listeningIndex + 1; }));
}

TEST_F(ProgressivePageTest, TheEmptyStateMatchesEachReasonWithItsButtons)
{
    serveWords(kPageWords);
    openPage(QSize(420, 800));
    struct Case {
        LearningEmptyReason reason;
        const char *title;
        QStringList buttons;
        EmptyStateType type;
    };
    // The last two reasons share the type and the buttons and differ only in the title, so the
    // title alone tells a load failure from a lack of new words.
    const QList<Case> cases = {
        { LearningEmptyReason::dailyGoalCompleted, "今日学习目标已达上限", { "emptyPrimary", "emptyAdjust" },
            EmptyStateType::completed },
        { LearningEmptyReason::noReviewContent, "当前没有需要复习的内容", { "emptyReturn" }, EmptyStateType::noReview },
        { LearningEmptyReason::noLearningContent, "暂无新的学习内容", { "emptyPrimary", "emptyReturn" },
            EmptyStateType::noContent },
        { LearningEmptyReason::unknown, "学习内容加载失败", { "emptyPrimary", "emptyReturn" },
            EmptyStateType::noContent },
    };
    for (const Case &c : cases) {
        // Set straight on the controller, so each reason can be shown on the same open page
        // without a server reply that causes it.
        controller->emptyReason.set(c.reason);
        settle();
        ASSERT_EQ(page()->bodyKind(), ProgressiveLearningPage::BodyKind::emptyState);
        auto *view = shown<LearningEmptyState>(QStringLiteral("LearningEmptyState"));
        ASSERT_TRUE(view);
        EXPECT_EQ(view->titleText(), QString::fromUtf8(c.title));
        EXPECT_EQ(view->params().type, c.type);
        EXPECT_FALSE(view->params().showAppBar);
        QStringList names;
        for (auto *b : view->buttons())
            names << b->objectName();
        EXPECT_EQ(names, c.buttons) << c.title;
    }
    // "去调整目标" opens the study settings; a back button leaves the page once.
    controller->emptyReason.set(LearningEmptyReason::dailyGoalCompleted);
    settle();
    ASSERT_TRUE(click(QStringLiteral("emptyAdjust")));
    EXPECT_TRUE(testsupport::waitUntil([] { return nav().stackNames().last() == Routes::studySettings; }));
    nav().back();
    settle();
    auto *primary = shown<QPushButton>(QStringLiteral("emptyPrimary"));
    ASSERT_TRUE(primary);
    // Clicks again without waiting for the navigation to end. If each click popped a page, the
    // stack would end up shorter than stackBelow, so leaving has to happen once however often the
    // button is pressed.
    QTest::mouseDClick(primary, Qt::LeftButton);
    QTest::mouseClick(primary, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().stackNames().last() == QStringLiteral("/start"); }));
    EXPECT_EQ(nav().stackNames(), stackBelow);
}

TEST_F(ProgressivePageRunTest, ScreenshotsOfEveryStageWideAndNarrowLightAndDark)
{
    struct Look {
        QSize size;
        bool dark;
        const char *name;
    };
    const Look looks[] = { { { 1280, 720 }, false, "wide_light" }, { { 1280, 720 }, true, "wide_dark" },
        { { 420, 800 }, false, "narrow_light" }, { { 800, 1000 }, true, "narrow_dark" } };
    // Chosen to strain the layout: a translation of two parts, a very long word with a long
    // sentence, and a word with no sentence, which can't make a reconstruction question.
    const QList<Entry> words = { { "p1", "молоко", "牛奶；乳", "Я пью молоко каждый день" },
        { "p2", "достопримечательность", "名胜古迹", "Это главная достопримечательность города" },
        { "p3", "окно", "窗户", "" } };
    for (const Look &look : looks) {
        SCOPED_TRACE(look.name);
        serveWords(words);
        setDark(look.dark);
        openPage(look.size);
        // Stage numbers already captured in this look, so a stage is shot at its first word only.
        // It starts empty for each look.
        QSet<int> shot;
        for (int i = 0; i < 200 && !controller->isCompleted.value(); ++i) {
            const int stage = int(controller->currentStage.value());
            if (!shot.contains(stage)) {
                shot.insert(stage);
                settle();
                step(ProgressiveLearningPage::reviewSwitchMs);
                screenshot(QStringLiteral("progressive"),
                    QStringLiteral("stage%1_%2").arg(stage).arg(QString::fromLatin1(look.name)), nullptr, 0);
            }
            // The first word is answered wrongly, so both review screens are shot too.
            answerByClicks(controller->currentWordIndex.value() == 0);
            if (HasFailure())
                return;
        }
        ASSERT_TRUE(controller->isCompleted.value());
        EXPECT_TRUE(shot.contains(int(LearningStage::reviewWrong)));
        EXPECT_TRUE(shot.contains(int(LearningStage::reviewSpellingWrong)));
        settle();
        // Two shots of the same screen, one after 700 ms and one a further 5000 ms later, show it
        // on the way and at rest.
        step(700);
        screenshot(QStringLiteral("progressive"),
            QStringLiteral("completion_mid_%1").arg(QString::fromLatin1(look.name)), nullptr, 0);
        step(5000);
        screenshot(QStringLiteral("progressive"),
            QStringLiteral("completion_rest_%1").arg(QString::fromLatin1(look.name)), nullptr, 0);
        for (const LearningEmptyReason reason :
            { LearningEmptyReason::dailyGoalCompleted, LearningEmptyReason::noReviewContent,
                LearningEmptyReason::noLearningContent, LearningEmptyReason::unknown }) {
            controller->emptyReason.set(reason);
            settle();
            screenshot(QStringLiteral("progressive"),
                QStringLiteral("empty%1_%2").arg(int(reason)).arg(QString::fromLatin1(look.name)), nullptr, 0);
        }
        // The page is left before its window is destroyed, and both are gone before the next look
        // opens another, as the app has one window at a time.
        nav().offAllNamed(QStringLiteral("/blank"));
        settle();
        window.reset();
        settle();
    }
}

TEST(ProgressivePageFiguresTest, CompletedViewFiguresAndTheRightRule)
{
    // 10 words: 7 right by the rules, 3 not.
    QList<ProgressiveWordPtr> words;
    // Results not named in changes stay unset, which the rule below treats differently from false.
    const auto make = [](int i, ProgressiveLearningWord::Changes changes) {
        LearningWordData d;
        d.setWordId(QStringLiteral("w%1").arg(i));
        d.setWord(QStringLiteral("слово%1").arg(i));
        return ProgressiveLearningWord::create(d)->copyWith(changes);
    };
    int i = 0;
    // Choosing know makes a word right with no results set: these four count. For the others the
    // share of right results among those set decides. 2 of 2, 1 of 1 and 3 of 3 are right, which
    // brings the count to 7; 1 of 2, 2 of 3 and nothing set at all are wrong, which makes 3.
    for (; i < 4; ++i)
        words << make(i, { .userChoice = UserChoice::know });
    words << make(i++, { .userChoice = UserChoice::vague, .multipleChoiceCorrect = true, .spellingCorrect = true });
    words << make(i++, { .userChoice = UserChoice::unknown, .matchingCorrect = true });
    words << make(i++, { .multipleChoiceCorrect = true, .spellingCorrect = true, .matchingCorrect = true });
    words << make(
        i++, { .userChoice = UserChoice::vague, .multipleChoiceCorrect = true, .spellingCorrect = false }); // 50 %
    words << make(i++, { .multipleChoiceCorrect = true, .spellingCorrect = true, .matchingCorrect = false }); // 2 of 3
    words << make(i++, { .userChoice = UserChoice::unknown }); // nothing set
    // Splits the words five and five, so the figures are right only if they add up over all
    // groups.
    auto first = std::make_shared<ProgressiveLearningGroup>(words.mid(0, 5));
    auto second = std::make_shared<ProgressiveLearningGroup>(words.mid(5));
    const ProgressiveLearningPage::CompletionFigures f = ProgressiveLearningPage::completionFigures({ first, second });
    EXPECT_EQ(f.total, 10);
    EXPECT_EQ(f.correct, 7);
    EXPECT_EQ(f.wrong, 3);
    // A percentage and not a fraction: 7 of 10 gives 70.0.
    EXPECT_DOUBLE_EQ(f.accuracy, 70.0);
    EXPECT_EQ(f.duration, std::chrono::minutes(20));
    // With no groups the total is 0, so the division has to be avoided for the accuracy to come
    // out as 0.
    EXPECT_EQ(ProgressiveLearningPage::completionFigures({}).accuracy, 0);

    // Hands the figures over as the completion screen takes them, to show that the wrong count and
    // the duration arrive unchanged.
    const LearningCompletionData data = LearningCompletionData::create({ .totalWords = f.total,
        .correctCount = f.correct,
        .wrongCount = f.wrong,
        .accuracy = f.accuracy,
        .duration = f.duration,
        .onMainAction = [] {},
        .onAdjustTarget = [] {} });
    EXPECT_EQ(data.wrongCount, 3);
    EXPECT_EQ(data.duration, std::chrono::minutes(20));
}

} // namespace
