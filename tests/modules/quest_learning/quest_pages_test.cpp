/*
 * Drives the quest map and level pages in a real window, by clicks and controller calls, and
 * checks widgets, icons, texts and navigation; many tests also save screenshots. A test picks a
 * catalogue, opens a page through a helper that first closes the previous window, lets events
 * settle and then looks widgets up by object name. Catalogue, random seed and progress service are
 * shared global state, so the tests replace or reset them between cases. Timers follow the manual
 * clock and animations a separate stepped clock, and each must be moved on explicitly. The icon
 * table, the layout rule and the extraction of spoken text are checked directly, without a page.
 */
#include "app_pages.h"
#include "config/routes.h"
#include "design/app_icon.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/quest_learning/quest_learning_controller.h"
#include "modules/quest_learning/quest_learning_page.h"
#include "modules/quest_learning/quest_map_controller.h"
#include "modules/quest_learning/quest_map_page.h"
#include "modules/quest_learning/services/quest_data_manager.h"
#include "modules/quest_learning/services/quest_progress_service.h"
#include "modules/quest_learning/views/knowledge_view.h"
#include "modules/quest_learning/views/quest_icon_mapper.h"
#include "modules/quest_learning/views/quest_level_node.h"
#include "modules/quest_learning/views/quest_widgets.h"
#include "modules/quest_learning/views/result_view.h"
#include "modules/quest_learning/views/test_view.h"
#include "support/app_harness.h"
#include "support/frozen_animation_clock.h"
#include "support/run_task.h"
#include "widgets/effects/effect_random.h"
#include "widgets/elided_text.h"
#include "widgets/unified_app_bar.h"

#include "quest_content_fixture.h"
#include "quest_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Unlike the setup steps, the catalogue isn't chosen in SetUp: each test that shows a page sets
// one, directly or through openLevel(), before the page is opened.
class QuestPagesTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        startServices();
        quietUi();
        // Set before any catalogue exists, so random draws from this source repeat from run to
        // run; the tear-down step below undoes both the seed and whichever catalogue the test
        // installed.
        EffectRandom::setTestSeed(7u);
        atTearDown([] {
            EffectRandom::setTestSeed(std::nullopt);
            QuestDataManager::setInstance(nullptr);
        });
        fw::Navigator::instance().setAnimationsEnabled(false);
    }

    // Replaces the global catalogue, and with it the level records, so changes a test made to
    // records of the earlier one are left behind.
    void useCatalogue(QuestDataManager::ProviderFactory factory)
    {
        QuestDataManager::setInstance(std::make_unique<QuestDataManager>(std::move(factory)));
    }

    // One round of events can queue another, for instance for navigation or layout, so three are
    // run before widgets are read.
    void settle()
    {
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
    }

    // Needs a catalogue to be in place already, since useCatalogue() is not called here. A helper
    // that returned the wrong page type would show as a null result, which tests assert on.
    QuestMapPage *openMap(QSize size)
    {
        closeWindow();
        showWindow(AppPages::pages(), size);
        push(Routes::questMap);
        settle();
        return currentPage<QuestMapPage>();
    }

    /// Closes the window of an earlier step, pages first.
    void closeWindow()
    {
        // Nothing to do before the first opening, so the helpers can call this unconditionally.
        if (!window)
            return;
        // Going to a blank route first lets the page be taken down while its window still exists;
        // only after the events have run is the window itself destroyed.
        replaceAll(QStringLiteral("/blank"));
        settle();
        window.reset();
    }

    // Opens the level with this id from a newly built content catalogue, so each call starts with
    // untouched records. If several records share the id the last one wins, and an unknown id
    // passes a null level to the page.
    QuestLearningPage *openLevel(QSize size, const QString &id)
    {
        closeWindow();
        useCatalogue(questfixture::contentProviders);
        showWindow(AppPages::pages(), size);
        QuestLevelPtr level;
        for (const QuestLevelPtr &l : QuestDataManager::instance().getAllLevels())
            if (l->levelId == id)
                level = l;
        push(Routes::questLearning, QVariantMap{{QStringLiteral("level"), QVariant::fromValue(level)}});
        settle();
        return currentPage<QuestLearningPage>();
    }

    // Accepts a null root and then returns null, so a lookup below a missing widget ends in a
    // failed expectation rather than a crash.
    template <typename T> static T *child(QWidget *root, const QString &name)
    {
        return root ? root->findChild<T *>(name) : nullptr;
    }
    static void click(QWidget *w)
    {
        // A failed ASSERT leaves just this helper; the calling test goes on, so a pointer it needs
        // later has to be asserted there as well.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
    }
    /// Whether every letter of `text` has a glyph in `label`'s font.
    static bool rendersAll(const QLabel *label)
    {
        const QFontMetrics fm(label->font());
        for (const QChar ch : label->text())
            if (!ch.isSpace() && !fm.inFont(ch))
                return false;
        return true;
    }
    static int distinctColours(const QImage &image)
    {
        // Samples one pixel in seven in each direction, which is enough to tell a drawn page from
        // a blank one and keeps large images quick.
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                seen.insert(image.pixel(x, y));
        return int(seen.size());
    }
};

TEST_F(QuestPagesTest, TheMapInItsThreeLayoutsScrollsToTheCurrentNode)
{
    struct Case {
        QSize size;
        const char *name;
        double node;
        double pitch;
    };
    const Case cases[] = {{{500, 800}, "map_phone", 80, 110},
                          {{800, 1000}, "map_tablet", 100, 140},
                          {{1400, 900}, "map_wide", 110, 145}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useCatalogue(questfixture::tableProviders);
        // Progress survives the closing of the window, so the passes of the previous size are
        // cleared. ensureRegistered() is used because on the first round no page has needed the
        // service yet.
        QuestProgressService::ensureRegistered().resetAllProgress();
        for (const char *id : {"level_0", "level_1", "level_2", "level_3", "level_4", "level_6"})
            QuestProgressService::to().completeLevel(QString::fromLatin1(id), 100, 1, 1);
        // Created before the page, so the animations the page starts already run on this clock and
        // move only with step().
        testsupport::SteppedAnimationClock animations;
        QuestMapPage *page = openMap(c.size);
        ASSERT_TRUE(page);
        QuestMapController *m = page->controller();
        ASSERT_TRUE(m);
        EXPECT_EQ(page->mapLayout().nodeSize, c.node);
        EXPECT_EQ(page->mapLayout().itemHeight, c.pitch);
        const QList<QuestLevelNode *> nodes = page->canvas()->findChildren<QuestLevelNode *>();
        ASSERT_EQ(nodes.size(), 48);
        // Node 0: the check of a passed level; node 7 (level_7, never passed): its own icon.
        QuestLevelNode *first = child<QuestLevelNode>(page->canvas(), "levelNode0");
        ASSERT_TRUE(first);
        EXPECT_EQ(first->centreIcon(), Icons::check);
        QuestLevelNode *seventh = child<QuestLevelNode>(page->canvas(), "levelNode7");
        ASSERT_TRUE(seventh);
        EXPECT_EQ(seventh->centreIcon(), QuestIconMapper::getIcon(seventh->level()->iconCode));
        EXPECT_EQ(m->getCurrentLevelIndex(), 6) << "level_5 at position 6 was never passed";

        // Two clocks are involved: the manual one fires the delayed start of the scroll, then the
        // stepped one carries the animation forward.
        clock->clock.advance(QuestMapController::scrollDelayMs);
        for (int t = 0; t < QuestMapController::scrollAnimationMs; t += 50)
            animations.step(50);
        // One step beyond the loop, so the animation is past its end even when its length is a
        // multiple of 50 ms.
        animations.step(50);
        settle();
        // Node 6 lies six pitches down: 660 px on the phone, 840 on the tablet and 870 in the wide
        // layout, or the end of the scroll range if that comes first.
        const int expected = std::min(int(6 * c.pitch), page->scrollArea()->verticalScrollBar()->maximum());
        EXPECT_EQ(page->scrollArea()->verticalScrollBar()->value(), expected) << "the scroll uses the row pitch";
        const QString shot = screenshot(QStringLiteral("quest"), QString::fromLatin1(c.name));
        const QImage image(shot);
        ASSERT_FALSE(image.isNull());
        // Guards against a shot that was saved but shows little more than a background.
        EXPECT_GT(distinctColours(image), 20);
        closeWindow();
    }
}

TEST_F(QuestPagesTest, TheIconTableMapsItsRowsAndFallsBackToHelp)
{
    EXPECT_EQ(QuestIconMapper::rowCount(), 48);
    struct Case {
        int code;
        const char *name;
    };
    // The last two codes, 0x1234 and 0, have no row in the table and must give the fallback icon
    // instead of failing.
    const Case cases[] = {{0xE649, "text_fields"}, {0xF04B6, "abc"},     {0xE532, "restaurant"},
                          {0xE28D, "fitness_center"}, {0xE3D8, "medical_services"}, {0x1234, "help_outline"},
                          {0, "help_outline"}};
    for (const Case &c : cases) {
        EXPECT_EQ(QuestIconMapper::iconName(c.code), QString::fromLatin1(c.name));
        EXPECT_EQ(QuestIconMapper::getIcon(c.code).toString(), QString::fromLatin1(c.name));
    }
    // Every row names an icon of the app's table, and the font has its glyph.
    for (int code : {0xE649, 0xF04B6, 0xE0EF, 0xE559, 0xE153, 0xE532, 0xE318, 0xE6F2, 0xE59C, 0xE1D1, 0xE25B, 0xE5F9,
                     0xE149, 0xE5F2, 0xE415, 0xE40D, 0xE4A2, 0xE185, 0xE297, 0xE322, 0xE533, 0xE38D, 0xE1D7, 0xE675,
                     0xE491, 0xE486, 0xE257, 0xE4EF, 0xE55A, 0xE3DD, 0xE67B, 0xE366, 0xE3AE, 0xE3B0, 0xE159, 0xE22C,
                     0xE4A1, 0xE41A, 0xE478, 0xE0D6, 0xE037, 0xE6D9, 0xE42E, 0xE16F, 0xE3D8, 0xE304, 0xE5E3, 0xE28D}) {
        const IconName icon = QuestIconMapper::getIcon(code);
        // The fallback would hide a missing row, so it counts as a failure here; the outline check
        // that follows then makes sure the font can draw the icon.
        EXPECT_NE(icon.toString(), QStringLiteral("help_outline")) << std::hex << code;
        EXPECT_FALSE(AppIcon::outline(icon, 24).isEmpty()) << icon.name();
    }
}

TEST_F(QuestPagesTest, TheLayoutRuleOfTheLevelViews)
{
    struct Case {
        QSize window;
        bool large;
        bool larger;
    };
    // The two flags are independent. 800x1000 has the larger metrics without the large layout, a
    // square window is not wide enough for its height to be large, and 1400x1500 has neither
    // although it is as wide as 1400x900.
    const Case cases[] = {{{800, 600}, true, true},    {{800, 1000}, false, true}, {{900, 900}, false, true},
                          {{1400, 1500}, false, false}, {{500, 300}, false, false}, {{1400, 900}, true, true},
                          {{599, 300}, false, false}};
    for (const Case &c : cases) {
        const QuestLayout l = QuestLayout::forWindow(c.window);
        EXPECT_EQ(l.large, c.large) << c.window.width() << "x" << c.window.height();
        EXPECT_EQ(l.largerMetrics, c.larger) << c.window.width() << "x" << c.window.height();
    }
}

TEST_F(QuestPagesTest, TheSpokenPartOfAQuestion)
{
    struct Case {
        const char *text;
        const char *spoken;
        bool reroror;
    };
    // Quoted Russian is preferred, and the first quotation wins if there are two. Quoted Chinese
    // is passed over in favour of Russian elsewhere, and "Как дела?" is cut before the question
    // mark. A text without Russian comes back whole, while "请 读 Да" gives an empty string even
    // though it does contain Russian, so the two functions have to be checked separately.
    const Case cases[] = {
        {"\"Привет\"的中文意思是？", "Привет", true},
        {"请 读 Да", "", true},
        {"Как дела? 是什么意思", "Как дела", true},
        {"\"你好\"用俄语怎么说？Здравствуйте", "Здравствуйте", true},
        {"字母 \"Ё\" 怎么读", "Ё", true},
        {"没有俄语", "没有俄语", false},
        {"第一 \"Да\" 第二 \"Нет\"", "Да", true},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(TestViewText::extractRerororText(text), QString::fromUtf8(c.spoken)) << c.text;
        EXPECT_EQ(TestViewText::containsReroror(text), c.reroror) << c.text;
    }
}

TEST_F(QuestPagesTest, AKnowledgeRunTestAndResultInBothLayoutsAndThemes)
{
    struct Case {
        QSize size;
        bool dark;
        const char *suffix;
        bool large;
    };
    const Case cases[] = {{{700, 1000}, false, "compact_light", false},
                          {{700, 1000}, true, "compact_dark", false},
                          {{1400, 900}, false, "large_light", true},
                          {{1400, 900}, true, "large_dark", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.suffix);
        setDark(c.dark);
        // Has to exist before the page, so that the scale-in of the result view is driven by
        // step() further down.
        testsupport::SteppedAnimationClock animations;
        QuestLearningPage *page = openLevel(c.size, "level_0");
        ASSERT_TRUE(page);
        QuestLearningController *run = page->controller();
        ASSERT_TRUE(run);
        auto *knowledge = qobject_cast<KnowledgeView *>(page->currentView());
        ASSERT_TRUE(knowledge);
        EXPECT_EQ(knowledge->layoutRule().large, c.large);
        // The side list of points belongs to the large layout; the comparison makes its presence
        // in the compact one a failure too.
        EXPECT_EQ(child<QWidget>(page, "knowledgeList") != nullptr, c.large);
        // The first point has nothing before it, so the button must be absent, not merely
        // disabled.
        EXPECT_FALSE(child<QWidget>(page, "previousButton"));
        auto *next = child<QuestButton>(page, "nextButton");
        ASSERT_TRUE(next);
        EXPECT_EQ(next->text(), QStringLiteral("下一步"));
        QLabel *example = child<QLabel>(page, "exampleReroror");
        ASSERT_TRUE(example);
        EXPECT_EQ(example->text(), QStringLiteral("Привет!"));
        EXPECT_TRUE(rendersAll(example));
        screenshot(QStringLiteral("quest"), QStringLiteral("knowledge_") + QString::fromLatin1(c.suffix));

        click(next);
        EXPECT_EQ(run->currentKnowledgeIndex(), 1);
        ASSERT_TRUE(child<QWidget>(page, "previousButton"));
        // Looked up again, because moving to another point may rebuild the view and leave the
        // earlier pointer invalid.
        next = child<QuestButton>(page, "nextButton");
        ASSERT_TRUE(next);
        // The level has two points, so the second is the last one and its button starts the test
        // instead of moving on.
        EXPECT_EQ(next->text(), QStringLiteral("开始测试"));
        EXPECT_EQ(next->trailingIcon(), Icons::play_arrow);
        click(next);
        auto *test = qobject_cast<TestView *>(page->currentView());
        ASSERT_TRUE(test);
        auto *confirm = child<QuestButton>(page, "testButton");
        ASSERT_TRUE(confirm);
        EXPECT_EQ(confirm->text(), QStringLiteral("确认"));
        // There is nothing to confirm until an option has been chosen.
        EXPECT_FALSE(confirm->isEnabled());
        // A wrong answer: the chosen row turns red, the right one is outlined green.
        const QuestionModel q = *run->currentQuestion();
        // The loop writes each option's index into one of the two variables, so rightIndex is the
        // correct option and wrongIndex the last of the others: with four options and the correct
        // one at 3, wrongIndex ends as 2.
        int wrongIndex = -1, rightIndex = -1;
        for (int i = 0; i < q.options.size(); ++i)
            (q.options[i] == q.correctAnswer ? rightIndex : wrongIndex) = i;
        click(child<QWidget>(page, QStringLiteral("option%1").arg(wrongIndex)));
        EXPECT_EQ(child<QWidget>(page, QStringLiteral("option%1").arg(wrongIndex))->property("optionState").toString(),
                  "chosenWrong");
        EXPECT_EQ(child<QWidget>(page, QStringLiteral("option%1").arg(rightIndex))->property("optionState").toString(),
                  "missedCorrect");
        // A second click, now on the right option, must be ignored: the stored answer stays the
        // wrong one chosen first.
        click(child<QWidget>(page, QStringLiteral("option%1").arg(rightIndex)));
        EXPECT_EQ(run->userAnswers()[0], std::optional<QString>(q.options[wrongIndex])) << "one answer per question";
        EXPECT_EQ(child<QuestButton>(page, "testButton")->text(), QStringLiteral("继续"));
        QLabel *questionText = child<QLabel>(page, "questionText");
        ASSERT_TRUE(questionText);
        EXPECT_TRUE(questionText->text().contains(QString::fromUtf8("的中文意思是")));
        EXPECT_TRUE(child<QWidget>(page, "questionSpeaker"));
        screenshot(QStringLiteral("quest"), QStringLiteral("test_") + QString::fromLatin1(c.suffix));

        // The rest right: 7 of 8 = 88 %, a pass at 75 %.
        click(child<QWidget>(page, "testButton"));
        // Ends when nextQuestion() after the last question switches the mode away from "test".
        // Within the loop there is always a current question, so it can be dereferenced.
        while (run->currentMode() == QStringLiteral("test")) {
            const QuestionModel cur = *run->currentQuestion();
            run->selectAnswer(cur.correctAnswer);
            run->nextQuestion();
        }
        settle();
        auto *result = qobject_cast<ResultView *>(page->currentView());
        ASSERT_TRUE(result);
        // Runs up to and including the animation's length in steps of 100 ms; the header scale
        // must then have come to rest close to 1.
        for (int t = 0; t <= ResultView::scaleInMs; t += 100)
            animations.step(100);
        settle();
        EXPECT_NEAR(result->headerScale(), 1.0, 0.05);
        EXPECT_EQ(child<QLabel>(page, "resultTitle")->text(), QStringLiteral("恭喜通过！"));
        // 7 / 8 is 87.5 %, shown rounded up as 88 in both the score and the accuracy.
        EXPECT_EQ(child<QLabel>(page, "statScore")->text(), QStringLiteral("88"));
        EXPECT_EQ(child<QLabel>(page, "statAccuracy")->text(), QStringLiteral("88%"));
        EXPECT_EQ(child<QLabel>(page, "statCorrect")->text(), QStringLiteral("7/8"));
        EXPECT_TRUE(child<QWidget>(page, "backToMapFilled"));
        // Retry is offered after a failed run, as the next test shows; a passed one leads back to
        // the map instead.
        EXPECT_FALSE(child<QWidget>(page, "retryButton"));
        // The same answers appear in one of two forms, details in the large layout and a list in
        // the compact one, and never in both.
        EXPECT_EQ(child<QWidget>(page, "answerDetails") != nullptr, c.large);
        EXPECT_EQ(child<QWidget>(page, "answerList") != nullptr, !c.large);
        screenshot(QStringLiteral("quest"), QStringLiteral("result_") + QString::fromLatin1(c.suffix));

        click(child<QWidget>(page, "relearnButton"));
        // Learning again starts over at the first point rather than at the one shown before the
        // test.
        EXPECT_TRUE(qobject_cast<KnowledgeView *>(page->currentView()));
        EXPECT_EQ(run->currentKnowledgeIndex(), 0);
        closeWindow();
        // Removed after the window has gone, so no open page is still using the service; the next
        // size and theme then starts without this run's pass.
        fw::Container::instance().remove<QuestProgressService>({}, true);
    }
}

TEST_F(QuestPagesTest, AFailedRunOffersRetryAndARouteWithoutALevelStillLeaves)
{
    QuestLearningPage *page = openLevel(QSize(700, 1000), "level_1");
    ASSERT_TRUE(page);
    QuestLearningController *run = page->controller();
    // Starts the test through the controller, without clicking through the knowledge points.
    run->startTest();
    while (run->currentMode() == QStringLiteral("test")) {
        const QuestionModel cur = *run->currentQuestion();
        // "x" is none of the options, so it counts as wrong. The first two answers are right and
        // the other 13 wrong, which gives 2/15 and one correct-answer line for each of the 13.
        run->selectAnswer(run->currentQuestionIndex() < 2 ? cur.correctAnswer : QStringLiteral("x"));
        run->nextQuestion();
    }
    settle();
    EXPECT_EQ(toastMessages(), (QStringList{QStringLiteral("再接再厉，继续加油！")}));
    EXPECT_EQ(child<QLabel>(page, "resultTitle")->text(), QStringLiteral("再接再厉！"));
    EXPECT_EQ(child<QLabel>(page, "statCorrect")->text(), QStringLiteral("2/15"));
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("correctAnswerLine")).size(), 13);
    click(child<QWidget>(page, "retryButton"));
    EXPECT_TRUE(qobject_cast<TestView *>(page->currentView()));
    // The button is disabled again, so the retry begins with an unanswered question and keeps
    // nothing of the failed run.
    EXPECT_FALSE(child<QuestButton>(page, "testButton")->isEnabled());

    // No level: "暂无知识点", and the back control goes straight back.
    replaceAll(QStringLiteral("/blank"));
    settle();
    // Pushed without arguments, so the page finds no level at all; it still has to open and show
    // its empty state.
    push(Routes::questLearning);
    settle();
    QuestLearningPage *bare = currentPage<QuestLearningPage>();
    ASSERT_TRUE(bare);
    EXPECT_TRUE(child<QLabel>(bare, "emptyKnowledge"));
    auto *bar = bare->findChild<UnifiedAppBar *>();
    ASSERT_TRUE(bar);
    bar->triggerLeading();
    settle();
    // One press is enough here: with no level there is no confirmation to answer, unlike in a
    // level that has been opened.
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/blank"));

    // A level without points or questions.
    QuestLearningPage *empty = openLevel(QSize(700, 1000), "level_2");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(child<QLabel>(empty, "emptyKnowledge"));
    // The empty knowledge view can still be skipped, and the test view then shows its own empty
    // state for the missing questions.
    click(child<QWidget>(empty, "skipLearningButton"));
    EXPECT_TRUE(child<QLabel>(empty, "emptyQuestions"));
}

TEST_F(QuestPagesTest, TheQuestionListShowsTheVerdictOfTheCurrentAnswerAndATickForEveryPastOne)
{
    QuestLearningPage *page = openLevel(QSize(1400, 900), "level_1");
    ASSERT_TRUE(page);
    QuestLearningController *run = page->controller();
    run->startTest();
    settle();
    // Searches afresh on each call, since the list may be rebuilt when the state changes. A row
    // that doesn't exist gives null.
    const auto circleOf = [page](int row) {
        QWidget *box = child<QWidget>(page, QStringLiteral("questionRow%1").arg(row));
        return box ? box->findChild<QuestCircle *>(QStringLiteral("questionCircle")) : nullptr;
    };
    // Compares two channels instead of exact colours, so the check tells the green fill from the
    // red one without repeating the palette.
    const auto isGreen = [](const QColor &fill) { return fill.green() > fill.red(); };
    // Right, wrong, wrong: the current row tells the verdict, and once the next question shows,
    // the row is a green tick whatever the answer was.
    const bool rightAnswers[] = {true, false, false};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QuestionModel cur = *run->currentQuestion();
        run->selectAnswer(rightAnswers[row] ? cur.correctAnswer : QStringLiteral("x"));
        settle();
        QuestCircle *current = circleOf(row);
        ASSERT_TRUE(current);
        // While its question is still shown, the row reveals the verdict: a check for the right
        // answer, a cross for a wrong one.
        EXPECT_EQ(current->icon(), rightAnswers[row] ? Icons::check : Icons::close);
        EXPECT_EQ(isGreen(current->fill()), rightAnswers[row]);
        run->nextQuestion();
        settle();
        QuestCircle *past = circleOf(row);
        ASSERT_TRUE(past);
        // In the second and third rounds the answer was wrong, so this is where the change from a
        // red cross to a green check is proved; the fill is also drawn at 70 % opacity.
        EXPECT_EQ(past->icon(), Icons::check);
        EXPECT_TRUE(isGreen(past->fill()));
        EXPECT_EQ(past->fill().alpha(), qRound(0.7 * 255));
    }
    ASSERT_EQ(run->currentQuestionIndex(), 3);
    // Rows count from 0 and the current one is 3, so row 4 lies still ahead and shows its number,
    // 5, instead of an icon.
    QuestCircle *unanswered = circleOf(4);
    ASSERT_TRUE(unanswered);
    EXPECT_EQ(unanswered->text(), QStringLiteral("5"));
}

TEST_F(QuestPagesTest, LeavingALevelThroughTheExitConfirmationPutsNoCheckOnTheMap)
{
    useCatalogue(questfixture::contentProviders);
    QuestMapPage *page = openMap(QSize(500, 800));
    ASSERT_TRUE(page);
    QuestLevelNode *node = child<QuestLevelNode>(page->canvas(), "levelNode0");
    ASSERT_TRUE(node);
    const QString id = node->level()->levelId;
    const IconName own = node->centreIcon();
    // The comparison at the end would prove nothing if the level's own icon were already a check.
    ASSERT_NE(own, Icons::check);
    click(node);
    settle();
    QuestLearningPage *level = currentPage<QuestLearningPage>();
    ASSERT_TRUE(level);
    auto *bar = level->findChild<UnifiedAppBar *>();
    ASSERT_TRUE(bar);
    // The app bar receives the click itself at the place of its leading control, so the whole path
    // of a user's press is covered, including the question it raises.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->leadingRect().center());
    settle();
    fw::ModalLayer *layer = window->modalLayer();
    ASSERT_EQ(layer->openCount(), 1) << "leaving asks first";
    QAbstractButton *confirm = nullptr;
    // The confirm button is found by its caption within the topmost dialog, so a button with the
    // same text on the page below isn't picked up.
    for (QAbstractButton *b : layer->topContent()->findChildren<QAbstractButton *>())
        if (b->text() == QStringLiteral("确定"))
            confirm = b;
    ASSERT_TRUE(confirm);
    click(confirm);
    settle();
    // The dialog closes first and the route after it, so the events are given a second chance to
    // settle.
    settle();
    // Compares pointers: the map page stayed alive under the level and is the one returned to, so
    // its controller has to refresh by itself.
    ASSERT_EQ(currentPage<QuestMapPage>(), page);
    // Opening a level leaves a record behind, and this record must not be mistaken for a pass,
    // neither in the completed set nor on the map's level.
    const LevelProgressData *record = QuestProgressService::to().levelProgress().value(id);
    ASSERT_TRUE(record) << "the visit is recorded";
    EXPECT_FALSE(record->isCompleted);
    EXPECT_FALSE(QuestProgressService::to().completedLevels().contains(id));
    EXPECT_FALSE(page->controller()->levels()[0]->isCompleted);
    // Looked up again, because the refresh on return may have replaced the nodes.
    node = child<QuestLevelNode>(page->canvas(), "levelNode0");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->centreIcon(), own) << "no check on a level that was only opened";
    EXPECT_EQ(page->controller()->getCurrentLevelIndex(), 0);
}

TEST_F(QuestPagesTest, ClippedPointTitlesEndInAnEllipsisAndTheChosenOptionIsSemiBold)
{
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark);
        // The opening is spelled out here instead of using openLevel(), because the record has to
        // be changed between building the catalogue and pushing the route.
        closeWindow();
        setDark(dark);
        useCatalogue(questfixture::contentProviders);
        showWindow(AppPages::pages(), QSize(1400, 900));
        QuestLevelPtr level;
        for (const QuestLevelPtr &l : QuestDataManager::instance().getAllLevels())
            if (l->levelId == QStringLiteral("level_0"))
                level = l;
        ASSERT_TRUE(level);
        const QString longTitle
            = QStringLiteral("告别时的各种说法：正式场合与熟人之间的区别，以及在电话里、信里和网上聊天时怎样说再见");
        // Changes the catalogue's own record, which the page then receives. The catalogue is
        // rebuilt for the next theme, so the long title doesn't stay.
        level->knowledgePoints[1].title = longTitle;
        push(Routes::questLearning, QVariantMap{ { QStringLiteral("level"), QVariant::fromValue(level) } });
        settle();
        QuestLearningPage *page = currentPage<QuestLearningPage>();
        ASSERT_TRUE(page);
        QWidget *list = child<QWidget>(page, "knowledgeList");
        ASSERT_TRUE(list);
        const QList<ElidedText *> titles = list->findChildren<ElidedText *>(QStringLiteral("pointTitle"));
        ASSERT_EQ(titles.size(), 2);
        // The untouched short title is the counter-check: a widget that always reported an
        // ellipsis would fail here.
        EXPECT_FALSE(titles[0]->isElided());
        ASSERT_TRUE(titles[1]->isElided());
        // Asks for the lines at the current width, the width for which the title was actually laid
        // out; two lines are the limit, and the second must end in the character U+2026.
        const QStringList lines = titles[1]->linesAt(titles[1]->width());
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
        // The title must not take more height than its clipped text needs.
        EXPECT_LE(titles[1]->height(), titles[1]->heightForWidth(titles[1]->width()));
        screenshot(QStringLiteral("quest"), QStringLiteral("knowledge_long_title_") + (dark ? "dark" : "light"));

        click(child<QWidget>(page, "skipLearningButton"));
        ASSERT_TRUE(qobject_cast<TestView *>(page->currentView()));
        QWidget *chosen = child<QWidget>(page, "option1");
        ASSERT_TRUE(chosen);
        click(chosen);
        settle();
        for (int i = 0; i < 4; ++i) {
            QWidget *row = child<QWidget>(page, QStringLiteral("option%1").arg(i));
            ASSERT_TRUE(row);
            QLabel *label = child<QLabel>(row, "optionLabel");
            ASSERT_TRUE(label);
            // Exactly one of the four rows is semi-bold: option 1, the one clicked. This holds
            // whether that answer was right or wrong.
            EXPECT_EQ(label->font().weight(), i == 1 ? QFont::DemiBold : QFont::Normal) << i;
        }
        screenshot(QStringLiteral("quest"), QStringLiteral("test_chosen_option_") + (dark ? "dark" : "light"));
    }
}

TEST_F(QuestPagesTest, TheMenuUnlocksAllAndTheResetAsksFirst)
{
    useCatalogue(questfixture::tableProviders);
    // Done before the map opens, so the map already shows level_0 as passed and the reset has
    // something to take away. ensureRegistered() is needed because no page has been opened yet.
    QuestProgressService::ensureRegistered().completeLevel("level_0", 100, 1, 1);
    QuestMapPage *page = openMap(QSize(500, 800));
    ASSERT_TRUE(page);
    page->_showMenuDialog();
    settle();
    fw::ModalLayer *layer = window->modalLayer();
    ASSERT_EQ(layer->openCount(), 1);
    screenshot(QStringLiteral("quest"), QStringLiteral("map_menu"));
    click(layer->topContent()->findChild<QWidget *>(QStringLiteral("menuUnlockAll")));
    settle();
    // Choosing an entry must close the menu by itself; unlocking asks no question.
    EXPECT_EQ(layer->openCount(), 0);
    EXPECT_EQ(QuestProgressService::to().unlockedLevels.size(), 30);

    page->_showMenuDialog();
    settle();
    click(layer->topContent()->findChild<QWidget *>(QStringLiteral("menuReset")));
    settle();
    // One open layer again, but now it is the confirmation that has taken the menu's place.
    ASSERT_EQ(layer->openCount(), 1) << "the reset asks first";
    // While the question is open nothing may have been reset, so the level is still passed.
    EXPECT_TRUE(page->controller()->levels()[0]->isCompleted);
    const QList<QAbstractButton *> buttons = layer->topContent()->findChildren<QAbstractButton *>();
    QAbstractButton *confirm = nullptr;
    for (QAbstractButton *b : buttons)
        if (b->text() == QStringLiteral("确定"))
            confirm = b;
    ASSERT_TRUE(confirm);
    click(confirm);
    settle();
    // Both sides are checked after confirming: the record shown on the map and the set kept by the
    // progress service.
    EXPECT_FALSE(page->controller()->levels()[0]->isCompleted);
    EXPECT_TRUE(QuestProgressService::to().completedLevels.isEmpty());
}

} // namespace
