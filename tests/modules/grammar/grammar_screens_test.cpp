/*
 * Opens the grammar list, detail and test pages by their routes in a real window and checks what
 * they show, along with the span, language and score functions behind them. The fixture gives each
 * test a fresh data root, a small course and a fake speech service. A test calls open() first,
 * registers a controller with generated questions if it depends on their answers, and only then
 * goes to a route, because the pages share the controller held by the container. Widgets are found
 * by object name, and by accessible name where several share one; the outcome is read from labels,
 * the app bar title or the controller. Pages update in later event loop turns, so the helpers spin
 * events after a push or a tap.
 */
#include "app_pages.h"
#include "framework/app_window.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/grammar_detail_page.h"
#include "modules/grammar/grammar_page.h"
#include "modules/grammar/grammar_palette.h"
#include "modules/grammar/grammar_test_page.h"
#include "modules/grammar/services/grammar_bank_repository.h"
#include "modules/grammar/services/grammar_course_repository.h"
#include "support/app_harness.h"
#include "support/doubles/fake_speech.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "utils/sp_service.h"
#include "widgets/unified_app_bar.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Span = GrammarDetailPage::Span;

// The ":/" makes this a path into Qt's built-in resources. The tests rely on its five topics in
// this order: noun_cases, noun_declension_types, tenses, and two that share the id
// impersonal_sentences.
const QString kScreensFixture = QStringLiteral(":/grammar_golden/course_fixture");

// An absent label and an empty one both give an empty string. A test that must tell them apart has
// to look for the label itself.
QString screensLabelText(QWidget *root, const QString &objectName)
{
    auto *l = root->findChild<QLabel *>(objectName);
    return l ? l->text() : QString();
}

// Options, categories and cards each share one object name and differ by accessible name: the
// letter, the category or the topic id. With no accessible name given, the first match is
// returned; with no match, null, which tap() reports as a failure.
QWidget *screensNamed(QWidget *root, const QString &objectName, const QString &accessibleName = {})
{
    for (QWidget *w : root->findChildren<QWidget *>(objectName)) {
        if (accessibleName.isEmpty() || w->accessibleName() == accessibleName)
            return w;
    }
    return nullptr;
}

/// Whether a shown label, button or app bar title of `root` reads `text`.
bool screensShows(QWidget *root, const QString &text)
{
    if (!root)
        return false;
    // isVisibleTo() leaves aside whether `root` itself is on screen but skips what is hidden
    // inside it. The match is by substring, so a title such as "1/5 名词格变" counts for "名词格变".
    for (UnifiedAppBar *bar : root->findChildren<UnifiedAppBar *>())
        if (bar->isVisibleTo(root) && bar->title().contains(text))
            return true;
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->isVisibleTo(root) && l->text().contains(text))
            return true;
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(root) && b->text().contains(text))
            return true;
    return false;
}

QString screensTopicTitle(const GrammarController &c, const QString &id)
{
    // When two topics share the id, the title of the first is returned.
    for (const GrammarTopic &t : c.topics.value())
        if (t.id == id)
            return t.title;
    return {};
}

/// Every link: 40 questions of the asked topic, right answer 1 (two options for "two").
QList<GrammarController::Link> screensChain()
{
    // The chain has a single link, and it answers whatever topic id it is given, so the questions
    // do not depend on the real banks.
    return { [](const QString &topicId) {
        GrammarQuestionList out;
        for (int n = 1; n <= 40; ++n) {
            QStringList options{ QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                QStringLiteral("丁") };
            // Cutting to two options keeps index 1, the right answer, in range.
            if (topicId == QStringLiteral("two"))
                options = options.mid(0, 2);
            // Index 1 is the option lettered B, which answerAll() relies on. Question 2 alone has
            // an empty explanation, so that a run also meets a question without one.
            out.append(GrammarQuestion(QStringLiteral("q_%1").arg(n), topicId, QStringLiteral("第%1题").arg(n), options,
                1, n == 2 ? QString() : QStringLiteral("因为第二个对。")));
        }
        return out;
    } };
}

class GrammarScreensTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        // The data root, services and course are all in place before a test creates a controller,
        // because a controller reads its topics and stored progress when it starts.
        useFreshDataRoot();
        startServices();
        quietUi();
        GrammarBankRepository::useRootForTests({});
        useCourse(kScreensFixture);
        // The page code and the test share this one object, so the test can read what was spoken.
        speech = std::make_shared<FakeSpeech>();
        GrammarDetailPage::setSpeechForTests(speech);
        // Both overrides are static and would outlive the test, so they are taken back even though
        // the next fixture sets its own.
        atTearDown([] {
            GrammarDetailPage::setSpeechForTests(nullptr);
            GrammarCourseRepository::useRootForTests({});
        });
    }

    void useCourse(const QString &root) { GrammarCourseRepository::useRootForTests(root); }
    /// The built-in course when all of it is there, else the small fixture.
    bool useRealCourseIfComplete()
    {
        GrammarCourseRepository::useRootForTests({});
        // One topic file that is not loaded is enough to go back to the fixture, so a test never
        // runs on part of the real course. The result tells the caller which of the two is in use.
        for (const QString &f : GrammarCourseRepository::topicFiles()) {
            if (GrammarCourseRepository::instance().report(f).state != GrammarCourseRepository::FileState::loaded) {
                useCourse(kScreensFixture);
                return false;
            }
        }
        return true;
    }

    void open(QSize size = QSize(1280, 800))
    {
        // Animations are switched off before the window exists, so that page changes do not wait
        // for a transition.
        fw::Navigator::instance().setAnimationsEnabled(false);
        showWindow(AppPages::pages(), size);
    }

    /// A controller with the fake chain, registered before a route looks for one.
    GrammarController &registerController()
    {
        // The container takes ownership. The reference stays valid only as long as the controller
        // remains registered.
        return fw::Container::instance().put<GrammarController>(
            std::make_unique<GrammarController>(GrammarController::CatalogueSource{}, screensChain()));
    }

    void go(const QString &location)
    {
        // The first turn handles what the push queued, the second what was queued in the meantime,
        // such as a notification put off to the next turn.
        push(location);
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
    }

    static void tap(QWidget *w)
    {
        // The assertion leaves only this helper: the test is marked as failed but carries on with
        // its next line.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
    }

    QWidget *top() { return nav().currentPage(); }
    QString title()
    {
        auto *bar = top() ? top()->findChild<UnifiedAppBar *>() : nullptr;
        return bar ? bar->title() : QString();
    }

    /// Answers every question of the run: the first `right` ones right, then "查看结果".
    void answerAll(int right)
    {
        // The count is taken before the first tap, since the taps act on the very run that is
        // being counted.
        GrammarController &c = find<GrammarController>();
        const int n = int(c.testQuestions.size());
        for (int i = 0; i < n; ++i) {
            // B is the right option of each screensChain() question and A a wrong one. With 40
            // questions, answerAll(23) taps B 23 times and then A 17 times.
            const QString letter = QString(QChar(i < right ? 'B' : 'A'));
            tap(screensNamed(top(), QStringLiteral("grammarOption"), letter));
            tap(screensNamed(top(), QStringLiteral("grammarNext")));
        }
    }

    std::shared_ptr<FakeSpeech> speech;
};

} // namespace

// --- highlight spans ------------------------------------------------------------------------------

TEST(GrammarSpans, TheWalkMarksWordsAndHighlightsAsTheDetailCardShowsThem)
{
    struct Case {
        const char *name;
        QString sentence;
        QStringList highlights;
        // The values of a span are text, highlighted and word, in that order; flags left out are
        // false, so { " " } is plain text that cannot be looked up.
        QList<Span> spans;
    };
    // Cyrillic runs become words, and a highlight marks a run only if it equals the whole run.
    // That is why "если бы" marks neither word, and "молоко́" does not match the run "молоко",
    // which ends at the accent. Text between runs is searched for highlights too: in "Ты
    // студе́nt?" the accent ends "студе", "nt" is found in the remaining text and marked, and "?"
    // stays plain.
    const QList<Case> cases{
        { "a highlight occurring twice is marked at both places", QStringLiteral("дом и дом"),
            { QStringLiteral("дом") },
            { { "дом", true, true }, { " " }, { "и", false, true }, { " " }, { "дом", true, true } } },
        { "a capital Я does not mark a small я", QStringLiteral("я тут"), { QStringLiteral("Я") },
            { { "я", false, true }, { " " }, { "тут", false, true } } },
        { "a hyphenated word gives two words", QStringLiteral("кто-то"), {},
            { { "кто", false, true }, { "-" }, { "то", false, true } } },
        { "a two-word entry marks nothing", QStringLiteral("если бы"), { QStringLiteral("если бы") },
            { { "если", false, true }, { " " }, { "бы", false, true } } },
        { "two one-word entries mark both", QStringLiteral("если бы"), { QStringLiteral("если"), QStringLiteral("бы") },
            { { "если", true, true }, { " " }, { "бы", true, true } } },
        { "a Chinese remark stays plain", QStringLiteral("стол (阳性)"), { QStringLiteral("стол") },
            { { "стол", true, true }, { " (阳性)" } } },
        { "a stress mark ends the run", QStringLiteral("молоко́"), { QStringLiteral("молоко́") },
            { { "молоко", false, true }, { "́" } } },
        { "no Reroror letter: highlight marks only", QStringLiteral("现在时只用未完成体"), { QStringLiteral("现在时") },
            { { "现在时", true }, { "只用未完成体" } } },
        { "a Latin highlight between runs is marked", QStringLiteral("Ты студе́nt?"), { QStringLiteral("nt") },
            { { "Ты", false, true }, { " " }, { "студе", false, true }, { "́" }, { "nt", true }, { "?" } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Span> got = GrammarDetailPage::_buildClickableHighlightedText(c.sentence, c.highlights);
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(got.size(), c.spans.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.spans[i].text) << i;
            EXPECT_EQ(got[i].highlighted, c.spans[i].highlighted) << i;
            EXPECT_EQ(got[i].word, c.spans[i].word) << i;
        }
    }
}

TEST(GrammarSpans, HighlightSpansMarkEachWordOnceAndOnlyAfterThePreviousMark)
{
    using S = QList<Span>;
    EXPECT_EQ(GrammarDetailPage::_buildHighlightedSpans(QStringLiteral("a b"), {}), (S{ { "a b" } }));
    // Each entry marks one place only: the first "x" is marked, and the second stays in the plain
    // rest " y x".
    EXPECT_EQ(GrammarDetailPage::_buildHighlightedSpans(QStringLiteral("x y x"), { QStringLiteral("x") }),
        (S{ { "x", true }, { " y x" } }));
    EXPECT_EQ(
        GrammarDetailPage::_buildHighlightedSpans(QStringLiteral("b a"), { QStringLiteral("a"), QStringLiteral("b") }),
        (S{ { "b " }, { "a", true } }))
        << "b stands only before the mark of a";
    // An entry that is not found does not move the search position: "zz" fails, and "ab" is still
    // found at index 0.
    EXPECT_EQ(
        GrammarDetailPage::_buildHighlightedSpans(QStringLiteral("ab"), { QStringLiteral("zz"), QStringLiteral("ab") }),
        (S{ { "ab", true } }));
}

TEST(GrammarSpans, TheReadAloudLanguageFollowsTheLetters)
{
    // One Cyrillic letter is enough for "ru", even next to a Chinese remark. Text without any,
    // Latin letters and digits included, is read as "zh".
    const QList<std::pair<QString, QString>> cases{
        { QStringLiteral("Дом учителя большой."), QStringLiteral("ru") },
        { QStringLiteral("ДОМ"), QStringLiteral("ru") },
        { QStringLiteral("стол (阳性)"), QStringLiteral("ru") },
        { QStringLiteral("Ёлка"), QStringLiteral("ru") },
        { QStringLiteral("学生在读书。"), QStringLiteral("zh") },
        { QStringLiteral("abc 123"), QStringLiteral("zh") },
    };
    for (const auto &[text, language] : cases)
        EXPECT_EQ(GrammarDetailPage::exampleLanguage(text), language) << text.toStdString();
}

TEST(GrammarSpans, ResultBandsFollowTheScore)
{
    struct Case {
        int right;
        const char *label;
        QColor colour;
    };
    // The first four scores sit exactly on the lower edge of their band: 36 of 40 is 0.9, then
    // 0.8, 0.7 and 0.6. An edge belongs to the higher band, and 23 of 40, 0.575, falls into the
    // lowest.
    const QList<Case> cases{ { 36, "优秀！", GrammarPalette::green() }, { 32, "很好！", GrammarPalette::green() },
        { 28, "良好", GrammarPalette::orange() }, { 24, "及格", GrammarPalette::orange() },
        { 23, "需要加强", GrammarPalette::red() } };
    for (const Case &c : cases) {
        // The divisor has to be a double; 36 / 40 in integers would be 0.
        const GrammarTestPage::Band band = GrammarTestPage::bandFor(c.right / 40.0);
        EXPECT_EQ(band.label, QString::fromUtf8(c.label)) << c.right;
        EXPECT_EQ(band.colour, c.colour) << c.right;
    }
}

// --- controller share -----------------------------------------------------------------------------

TEST_F(GrammarScreensTest, CompletionIsRestoredFromTheStoredListAloneAndCountsBothTopicsOfAnId)
{
    auto spinPrefs = [] { testsupport::spinEvents(20); };
    // The list is stored before the controller exists, because onInit() reads it. The unknown id
    // must neither disturb the others nor be counted.
    runTask(sp->setList(GrammarController::completedTopicsKey,
        { QStringLiteral("noun_cases"), QStringLiteral("impersonal_sentences"), QStringLiteral("no_such_topic") }));
    spinPrefs();
    GrammarController c;
    // This controller is not in the container, so the test itself has to start it.
    c.onInit();
    const QList<GrammarTopic> &t = c.topics.value();
    ASSERT_EQ(t.size(), 5);
    EXPECT_TRUE(t[0].isCompleted);
    EXPECT_EQ(t[0].progress, 1.0);
    EXPECT_FALSE(t[2].isCompleted);
    EXPECT_TRUE(t[3].isCompleted);
    EXPECT_TRUE(t[4].isCompleted) << "both topics of the id";
    EXPECT_EQ(t[3].rules.size(), 1) << "rules survive the restore";
    const GrammarStatistics s = c.statistics();
    // Two of the stored ids are known, but impersonal_sentences stands for two topics, which makes
    // three of five completed, or 0.6.
    EXPECT_EQ(s.completed, 3);
    EXPECT_EQ(s.total, 5);
    EXPECT_DOUBLE_EQ(s.progress, 3.0 / 5);
    EXPECT_DOUBLE_EQ(s.completionRate, 3.0 / 5);
}

TEST_F(GrammarScreensTest, StoredCompletionOfTheWrongKindIsLoggedAndIgnored)
{
    // Stores a plain string under the key that should hold a list, so the controller meets a value
    // of the wrong type when it loads.
    runTask(sp->setString(GrammarController::completedTopicsKey, QStringLiteral("noun_cases")));
    testsupport::spinEvents(20);
    // The capture has to be in place before onInit(), which is where the line is logged.
    LogCapture log;
    GrammarController c;
    c.onInit();
    ASSERT_EQ(c.topics.size(), 5);
    for (const GrammarTopic &t : c.topics.value())
        EXPECT_FALSE(t.isCompleted);
    const LogCapture::Line *line = log.firstTagged(QStringLiteral("ErrorStack"));
    // `line` is null if nothing was logged under that tag, so this stops the test before it is
    // dereferenced.
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->secTag, QStringLiteral("GrammarController _loadProgress"));
}

TEST_F(GrammarScreensTest, ResetTestRestoresTheStartValuesAndNotifiesAfterTheTurn)
{
    GrammarController c({}, screensChain());
    c.onInit();
    c.startTest(QStringLiteral("noun_cases"));
    // Leaves a run under way with one answer given, so that the reset has something to clear.
    c.submitAnswer(2);
    // The spy starts only now and does not record signals sent earlier by startTest() and
    // submitAnswer().
    QSignalSpy changed(&c, &GrammarController::changed);
    c.resetTest();
    // The second call finds everything already reset and still queues its own notification. The
    // values change at once, but both signals come in the next turn, hence 0 and then 2.
    c.resetTest();
    EXPECT_FALSE(c.isTestMode.value());
    EXPECT_EQ(c.currentQuestionIndex.value(), 0);
    EXPECT_TRUE(c.userAnswers.value().isEmpty());
    EXPECT_TRUE(c.testQuestions.value().isEmpty());
    EXPECT_TRUE(c.currentTestTopicId.value().isEmpty());
    EXPECT_FALSE(c.showAnswerFeedback.value());
    EXPECT_EQ(c.selectedAnswerIndex.value(), -1);
    EXPECT_FALSE(c.isLastAnswerCorrect.value());
    EXPECT_EQ(changed.count(), 0) << "the notification waits for the next turn";
    testsupport::spinEvents(0);
    EXPECT_EQ(changed.count(), 2);
}

// --- routes ---------------------------------------------------------------------------------------

TEST_F(GrammarScreensTest, TheThreeRoutesShareOneControllerAndTheDetailStartsAtTheRouteId)
{
    open();
    go(QStringLiteral("/grammar"));
    ASSERT_NE(currentPage<GrammarPage>(), nullptr);
    // The address is kept so that the check after the next route can tell a shared controller from
    // a new one with equal contents.
    GrammarController *first = &find<GrammarController>();
    go(QStringLiteral("/grammarDetail/impersonal_sentences"));
    auto *detail = currentPage<GrammarDetailPage>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(&find<GrammarController>(), first) << "one shared controller";
    // Topics 3 and 4 both have this id, and the first one wins. The index counts from 0 but the
    // title from 1, so index 3 reads "4/5".
    EXPECT_EQ(detail->currentIndex(), 3) << "the first topic of the id";
    EXPECT_EQ(title(), QStringLiteral("4/5 无人称句"));
    nav().back();
    testsupport::spinEvents(0);
    go(QStringLiteral("/grammarDetail/nothing_like_it"));
    // An id that no topic has opens the first topic instead of an empty page.
    EXPECT_EQ(title(), QStringLiteral("1/5 名词格变"));
    {
        GrammarDetailPage withoutId{ QString() };
        EXPECT_EQ(withoutId.currentIndex(), 0) << "a route without the parameter";
    }
    // A drag to the left turns to the next page; the app-bar test button follows it.
    QWidget *pager = screensNamed(top(), QStringLiteral("grammarDetailPager"));
    ASSERT_NE(pager, nullptr);
    const QPoint from = pager->rect().center();
    QTest::mousePress(pager, Qt::LeftButton, {}, from);
    // Moves 150 pixels left of the press point before the release, so that the pager sees a drag
    // and not a click.
    QTest::mouseMove(pager, from - QPoint(150, 0));
    QTest::mouseRelease(pager, Qt::LeftButton, {}, from - QPoint(150, 0));
    testsupport::spinEvents(0);
    testsupport::spinEvents(0);
    EXPECT_EQ(title(), QStringLiteral("2/5 名词变格类型"));
    tap(screensNamed(top(), QStringLiteral("grammarDetailTestButton")));
    auto *test = currentPage<GrammarTestPage>();
    ASSERT_NE(test, nullptr);
    // The route was opened with an unknown id, so this id can only come from the page that the
    // drag turned to.
    EXPECT_EQ(test->topicId(), QStringLiteral("noun_declension_types"));
}

TEST_F(GrammarScreensTest, WithoutCourseDataTheScreensSayThereIsNothing)
{
    QTemporaryDir empty;
    // The empty directory becomes the course root before any page opens, so the controller that
    // the route creates finds no topics.
    useCourse(empty.path());
    open();
    go(QStringLiteral("/grammarDetail/noun_cases"));
    EXPECT_EQ(title(), QStringLiteral("语法详情"));
    EXPECT_EQ(screensLabelText(top(), QStringLiteral("grammarDetailEmpty")), QStringLiteral("暂无语法知识点"));
    go(QStringLiteral("/grammar"));
    EXPECT_NE(screensNamed(top(), QStringLiteral("grammarEmptyState")), nullptr);
}

// --- test page ------------------------------------------------------------------------------------

TEST_F(GrammarScreensTest, TheEntryCheckKeepsARunOfItsOwnTopicAndDropsAnother)
{
    open();
    GrammarController &c = registerController();
    // The run is started on the controller directly, before any test page exists, so the page
    // finds it already under way when it opens.
    c.startTest(QStringLiteral("noun_cases"));
    c.submitAnswer(1);
    // The list goes beneath the test page to give the later back() somewhere to return to.
    go(QStringLiteral("/grammar"));
    go(QStringLiteral("/grammarTest/noun_cases"));
    EXPECT_TRUE(c.isTestMode.value());
    EXPECT_EQ(c.userAnswers.size(), 1) << "its own run is taken over";
    EXPECT_NE(screensNamed(top(), QStringLiteral("grammarTestRunning")), nullptr);
    nav().back();
    // The reset is not immediate after back(), so the test waits for it, for up to two seconds.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !c.isTestMode.value(); }, 2000)) << "leaving mid-run resets it";

    // Now a run of another topic is under way when the noun_cases page opens. The page must drop
    // it and show its start view, not the questions of tenses.
    c.startTest(QStringLiteral("tenses"));
    go(QStringLiteral("/grammarTest/noun_cases"));
    EXPECT_FALSE(c.isTestMode.value());
    EXPECT_NE(screensNamed(top(), QStringLiteral("grammarTestStart")), nullptr);
}

TEST_F(GrammarScreensTest, ARunShowsFeedbackAndEndsInItsBand)
{
    open();
    GrammarController &c = registerController();
    go(QStringLiteral("/grammarTest/noun_cases"));
    tap(screensNamed(top(), QStringLiteral("grammarBeginTest")));
    EXPECT_EQ(screensLabelText(top(), QStringLiteral("grammarQuestionCount")), QStringLiteral("问题 1 / 40"));
    // C is wrong, as B is right, so the page has to mark two options: the one chosen and the right
    // one.
    tap(screensNamed(top(), QStringLiteral("grammarOption"), QStringLiteral("C")));
    EXPECT_EQ(screensLabelText(top(), QStringLiteral("grammarVerdict")), QStringLiteral("回答错误"));
    EXPECT_EQ(screensLabelText(top(), QStringLiteral("grammarRightAnswer")), QStringLiteral("正确答案：B. 乙"));
    EXPECT_EQ(screensNamed(top(), QStringLiteral("grammarOption"), QStringLiteral("C"))->property("state"),
        QStringLiteral("chosenWrong"));
    EXPECT_EQ(screensNamed(top(), QStringLiteral("grammarOption"), QStringLiteral("B"))->property("state"),
        QStringLiteral("right"));
    EXPECT_NE(top()->findChild<QLabel *>(QStringLiteral("grammarExplanationHeading")), nullptr);
    tap(screensNamed(top(), QStringLiteral("grammarNext")));
    // This is question 2, the one with an empty explanation, so the heading must be absent and not
    // merely blank.
    tap(screensNamed(top(), QStringLiteral("grammarOption"), QStringLiteral("B")));
    EXPECT_EQ(screensLabelText(top(), QStringLiteral("grammarVerdict")), QStringLiteral("回答正确！"));
    EXPECT_EQ(screensLabelText(top(), QStringLiteral("grammarRightAnswer")), QString());
    EXPECT_EQ(top()->findChild<QLabel *>(QStringLiteral("grammarExplanationHeading")), nullptr)
        << "question 2 has no explanation";
    tap(screensNamed(top(), QStringLiteral("grammarNext")));

    struct Case {
        int right;
        const char *percent;
        const char *label;
        QColor colour;
    };
    // The percentage is cut, not rounded: 23 of 40 is 57.5 and shows as "57%". The scores are
    // those of ResultBandsFollowTheScore, here read from the page itself.
    const QList<Case> cases{ { 36, "90%", "优秀！", GrammarPalette::green() },
        { 32, "80%", "很好！", GrammarPalette::green() }, { 28, "70%", "良好", GrammarPalette::orange() },
        { 24, "60%", "及格", GrammarPalette::orange() }, { 23, "57%", "需要加强", GrammarPalette::red() } };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.right);
        // Restarts through the controller while the page stays open: the first time in the middle
        // of the run above, later over a finished result. The page must follow each time.
        c.startTest(QStringLiteral("noun_cases"));
        testsupport::spinEvents(0);
        answerAll(k.right);
        ASSERT_NE(screensNamed(top(), QStringLiteral("grammarTestResult")), nullptr);
        EXPECT_EQ(screensLabelText(top(), QStringLiteral("grammarResultPercent")), QString::fromUtf8(k.percent));
        // The page puts the name of the band's colour into a property, which can be compared
        // directly, unlike the painted text.
        EXPECT_EQ(top()->findChild<QLabel *>(QStringLiteral("grammarResultPercent"))->property("band").toString(),
            k.colour.name());
        EXPECT_EQ(screensLabelText(top(), QStringLiteral("grammarResultLabel")), QString::fromUtf8(k.label));
        EXPECT_EQ(screensLabelText(top(), QStringLiteral("grammarResultLine")),
            QStringLiteral("答对 %1 题，共 40 题").arg(k.right));
    }
}

TEST_F(GrammarScreensTest, TwoOptionsShowTwoBadgesAndTheExitDialogResetsAndLeaves)
{
    open();
    GrammarController &c = registerController();
    // Leaving the test page returns to the page beneath it, and the last wait expects the list
    // there.
    go(QStringLiteral("/grammar"));
    go(QStringLiteral("/grammarTest/two"));
    tap(screensNamed(top(), QStringLiteral("grammarBeginTest")));
    EXPECT_EQ(top()->findChildren<QWidget *>(QStringLiteral("grammarOption")).size(), 2);
    tap(top()->findChild<QWidget *>(QStringLiteral("grammarExitTest")));
    // The dialog lives in the window's modal layer and not inside the page, so a search from top()
    // would not find it.
    fw::ModalLayer *layer = window->modalLayer();
    ASSERT_TRUE(layer->hasOpen());
    QWidget *dialog = layer->topContent();
    bool confirmed = false;
    for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
        if (b->text() == QStringLiteral("确定")) {
            b->click();
            confirmed = true;
            // Stops at once, because the click may close the dialog to which the remaining buttons
            // belong.
            break;
        }
    }
    ASSERT_TRUE(confirmed);
    ASSERT_TRUE(testsupport::waitUntil([&] { return currentPage<GrammarPage>() != nullptr; }));
    EXPECT_FALSE(c.isTestMode.value());
}

TEST_F(GrammarScreensTest, TestingAllGrammarRunsTheFiveQuestionSetWithOrWithoutAPreviousRunAndCreditsNothing)
{
    open();
    GrammarController &c = registerController();
    go(QStringLiteral("/grammar"));
    // Round 0 starts with no earlier run, round 1 after a finished one. Both must begin at
    // question 1 of 5.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tap(screensNamed(top(), QStringLiteral("grammarTestAllButton")));
        ASSERT_NE(currentPage<GrammarTestPage>(), nullptr);
        EXPECT_EQ(screensLabelText(top(), QStringLiteral("grammarQuestionCount")), QStringLiteral("问题 1 / 5"));
        answerAll(5);
        EXPECT_NE(screensNamed(top(), QStringLiteral("grammarTestResult")), nullptr);
        // The run was answered to its end, yet no topic may gain progress from it.
        for (const GrammarTopic &t : c.topics.value())
            EXPECT_EQ(t.progress, 0.0) << t.id.toStdString();
        // The button for the next round is on the list, so the test page has to be left first.
        nav().back();
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
    }
}

// --- the whole way through ------------------------------------------------------------------------

// The list is built once, at the size it is shown at, and before its first frame: that frame shows
// every card at the window's width, and no build at the constructor's size is thrown away.
TEST_F(GrammarScreensTest, TheListsFirstFrameShowsItsCardsBuiltOnceAtTheShownWidth)
{
    open();
    registerController();
    // Notes the state of the list at its first paint event and nothing after that: -1 means not
    // yet seen, and once `cards` is set the filter records no more.
    struct FirstPaint : QObject {
        GrammarView *page = nullptr;
        int cards = -1;
        int builds = -1;
        int width = -1;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // `page` is null until the push has returned, so earlier paints are passed over.
            // Children count too, as the first paint may reach a card before the page. The widget
            // check has to come before the cast.
            if (cards < 0 && event->type() == QEvent::Paint && page && watched->isWidgetType()
                && (watched == page || page->isAncestorOf(static_cast<QWidget *>(watched)))) {
                cards = int(page->findChildren<QWidget *>(QStringLiteral("grammarTopicCard")).size());
                builds = page->builds();
                width = page->width();
            }
            // False lets the event go on to its receiver; true would suppress the painting itself.
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    // Uses push() and not go(), which spins events: the first frame could then be painted before
    // `page` is set and go unnoticed.
    push(QStringLiteral("/grammar"));
    watch.page = qobject_cast<GrammarView *>(top());
    ASSERT_NE(watch.page, nullptr);
    // The result needs no check here: if no paint arrives in time, `cards` stays -1 and the next
    // expectation fails.
    testsupport::waitUntil([&] { return watch.cards >= 0; }, 3000);
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(watch.cards, 5) << "the first frame shows every card";
    EXPECT_EQ(watch.builds, 1);
    EXPECT_EQ(watch.width, window->width());
    testsupport::spinEvents(0);
    EXPECT_EQ(watch.page->builds(), 1) << "and nothing builds it again after";
}

TEST_F(GrammarScreensTest, FromTheListThroughFilterAndSearchToTheDetailAndATest)
{
    open();
    GrammarController &c = registerController();
    go(QStringLiteral("/grammar"));
    // Asks top() afresh on each call, so it gives the cards shown after the latest filter or
    // search.
    auto cards = [&] {
        QStringList ids;
        for (QWidget *w : top()->findChildren<QWidget *>(QStringLiteral("grammarTopicCard")))
            ids << w->accessibleName();
        return ids;
    };
    EXPECT_EQ(cards().size(), 5);
    tap(screensNamed(top(), QStringLiteral("grammarCategory"), QStringLiteral("句法")));
    // Both topics with the shared id have a card of their own, so the id appears twice.
    EXPECT_EQ(cards(), (QStringList{ "impersonal_sentences", "impersonal_sentences" }));
    // Lifts the category filter again so that the search starts from all topics.
    tap(screensNamed(top(), QStringLiteral("grammarCategory"), QStringLiteral("all")));

    tap(screensNamed(top(), QStringLiteral("grammarSearchButton")));
    // The field is looked for in the whole window, not in the page only.
    auto *field = window->findChild<QLineEdit *>(QStringLiteral("grammarSearchField"));
    ASSERT_NE(field, nullptr);
    QInputMethodEvent typed; // Chinese input arrives as an input-method commit
    typed.setCommitString(QStringLiteral("时态"));
    QApplication::sendEvent(field, &typed);
    tap(window->findChild<QWidget *>(QStringLiteral("grammarSearchGo")));
    EXPECT_EQ(c.searchKeyword.value(), QStringLiteral("时态"));
    EXPECT_EQ(cards(), QStringList{ "tenses" });

    tap(screensNamed(top(), QStringLiteral("grammarTopicCard"), QStringLiteral("tenses")));
    // The filtered list has tenses at position 0, but the detail page pages through all topics, so
    // the index has to be the one in the full list.
    EXPECT_EQ(c.currentTopicIndex.value(), 2) << "the position in the full list";
    ASSERT_NE(currentPage<GrammarDetailPage>(), nullptr);
    EXPECT_EQ(title(), QStringLiteral("3/5 俄语时态"));
    tap(screensNamed(top(), QStringLiteral("grammarReadAloud"), QStringLiteral("Я читаю книгу. (现在时)")));
    // Speaking begins some time after the tap, so the test waits before it reads the first entry.
    // The sentence ends in a Chinese remark and must still be spoken as Russian.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !speech->spoken.isEmpty(); }));
    EXPECT_EQ(speech->spoken.first().language, QStringLiteral("ru"));
    tap(screensNamed(top(), QStringLiteral("grammarMarkDone")));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("已标记为完成！")));
    EXPECT_EQ(screensNamed(top(), QStringLiteral("grammarMarkDone")), nullptr);
    EXPECT_EQ(screensLabelText(top(), QStringLiteral("grammarTopicStatus")), QStringLiteral("已完成"));
    nav().back();
    testsupport::spinEvents(0);
    testsupport::spinEvents(0);
    QWidget *card = screensNamed(top(), QStringLiteral("grammarTopicCard"), QStringLiteral("tenses"));
    ASSERT_NE(card, nullptr);
    // The list page was open beneath the detail page all along, so the mark can appear only if the
    // list follows changes in the controller.
    EXPECT_NE(card->findChild<QWidget *>(QStringLiteral("grammarTopicDone")), nullptr) << "seen at once on the list";

    tap(card);
    tap(screensNamed(top(), QStringLiteral("grammarStartTest")));
    tap(screensNamed(top(), QStringLiteral("grammarBeginTest")));
    answerAll(40);
    EXPECT_EQ(screensLabelText(top(), QStringLiteral("grammarResultPercent")), QStringLiteral("100%"));
    tap(screensNamed(top(), QStringLiteral("grammarBackToDetail")));
    EXPECT_NE(currentPage<GrammarDetailPage>(), nullptr);
}

// --- screenshots ----------------------------------------------------------------------------------

TEST_F(GrammarScreensTest, Screenshots)
{
    // The course is chosen before the controller is registered, because the controller takes its
    // topics from the root in force at that time.
    const bool real = useRealCourseIfComplete();
    open(QSize(1200, 800));
    GrammarController &c = registerController();
    // Marks one topic as done and gives another 75% progress, so that the pictures show these
    // states beside untouched cards.
    if (c.topics.size() > 2)
        c.markTopicCompleted(c.topics.value()[1].id);
    if (c.topics.size() > 3)
        c.updateTopicProgress(c.topics.value()[3].id, 0.75);
    // Gives pictures of the fixture names of their own, so they do not replace those of the real
    // course.
    const QString suffix = real ? QString() : QStringLiteral("_fixture");
    for (const bool dark : { false, true }) {
        setDark(dark);
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Each shot also shows what it must: its size, a text of its screen, the theme's background.
        auto shot = [&](const QString &name, QSize size, const QString &text) {
            // The new size needs its layout handled before the picture is taken, hence the two
            // turns.
            window->resize(size);
            testsupport::spinEvents(0);
            testsupport::spinEvents(0);
            const QString path = screenshot(QStringLiteral("grammar"), name + QStringLiteral("_") + mode + suffix);
            SCOPED_TRACE((name + QStringLiteral("_") + mode).toStdString());
            EXPECT_TRUE(screensShows(top(), text)) << text.toStdString();
            const QImage image(path);
            ASSERT_FALSE(image.isNull());
            // The image is measured in device pixels. At a ratio of 2, a window of 1280 by 800
            // gives 2560 by 1600, so it is divided before the comparison.
            EXPECT_EQ(image.size() / image.devicePixelRatio(), size);
            // The sample lies in the middle of the width, three rows from the bottom, where the
            // background of the page is expected.
            const QColor corner = image.pixelColor(image.width() / 2, image.height() - 3);
            // Lightness runs from 0 to 255. The gap between 90 and 180 leaves room for the exact
            // shades but catches a page that kept the other theme.
            if (dark)
                EXPECT_LT(corner.lightness(), 90) << corner.name().toStdString();
            else
                EXPECT_GT(corner.lightness(), 180) << corner.name().toStdString();
        };
        go(QStringLiteral("/grammar"));
        shot(QStringLiteral("topics_599"), QSize(599, 900), QStringLiteral("语法学习"));
        shot(QStringLiteral("topics_600"), QSize(600, 900), QStringLiteral("语法学习"));
        shot(QStringLiteral("topics_1200"), QSize(1200, 800), QStringLiteral("语法学习"));
        go(QStringLiteral("/grammarDetail/noun_cases"));
        const QString title = screensTopicTitle(c, QStringLiteral("noun_cases"));
        ASSERT_FALSE(title.isEmpty());
        shot(QStringLiteral("detail_narrow"), QSize(420, 900), title);
        shot(QStringLiteral("detail_wide"), QSize(1280, 800), title);
        go(QStringLiteral("/grammarTest/noun_cases"));
        shot(QStringLiteral("test_start"), QSize(1280, 800), QStringLiteral("准备开始语法测试"));
        tap(screensNamed(top(), QStringLiteral("grammarBeginTest")));
        tap(screensNamed(top(), QStringLiteral("grammarOption"), QStringLiteral("C")));
        shot(QStringLiteral("test_running"), QSize(1280, 800), QStringLiteral("回答错误"));
        tap(screensNamed(top(), QStringLiteral("grammarNext")));
        // Question 1 was answered wrongly above, so the loop covers questions 2 to 40: B for `i`
        // from 1 to 29, then A ten times. With 29 of 40 right, or 72.5%, the result falls into the
        // band that starts at 70%.
        for (int i = 1; i < 40; ++i) {
            tap(screensNamed(
                top(), QStringLiteral("grammarOption"), i < 30 ? QStringLiteral("B") : QStringLiteral("A")));
            tap(screensNamed(top(), QStringLiteral("grammarNext")));
        }
        shot(QStringLiteral("test_result"), QSize(1280, 800), QStringLiteral("重新测试"));
        // Clears the pages of this theme, so that the next round opens its own and does not stack
        // them on the old ones.
        replaceAll(QStringLiteral("/blank"));
        testsupport::spinEvents(0);
        // If the controller went away with the pages, it is registered again, as B is sure to be
        // right only with the generated questions.
        if (!fw::Container::instance().isRegistered<GrammarController>())
            registerController();
    }
}

// A topic's progress bar runs along the bottom of its card and keeps inside the card's rounded
// corners and outline, at every width and in both looks.
TEST_F(GrammarScreensTest, ATopicsProgressBarStaysInsideItsCard)
{
    open(QSize(1280, 800));
    GrammarController &c = registerController();
    ASSERT_GT(c.topics.size(), 1);
    const QString id = c.topics.value()[0].id;
    // Half progress gives the bar both a filled and an unfilled part.
    c.updateTopicProgress(id, 0.5);
    for (const bool dark : { false, true }) {
        setDark(dark);
        for (const int width : { 700, 1400 }) {
            const QString name = QStringLiteral("topic_bar_%1_%2").arg(width).arg(dark ? "dark" : "light");
            SCOPED_TRACE(name.toStdString());
            window->resize(width, 800);
            go(QStringLiteral("/grammar"));
            QWidget *card = screensNamed(top(), QStringLiteral("grammarTopicCard"), id);
            ASSERT_NE(card, nullptr);
            QWidget *bar = card->findChild<QWidget *>(QStringLiteral("grammarProgressBar"));
            ASSERT_NE(bar, nullptr);
            // Allows up to two pixels between the bottom of the bar and that of the card, enough
            // for an outline.
            EXPECT_GE(bar->y() + bar->height(), card->height() - 2) << "along the bottom edge";
            // The card alone on a transparent sheet: nothing may show outside its rounded shape.
            QImage sheet(card->size(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, so the alpha checks mean something only after
            // this fill.
            sheet.fill(Qt::transparent);
            // DrawChildren alone leaves out the window background, which would otherwise fill the
            // corners and hide what the check is looking for.
            card->render(&sheet, QPoint(), QRegion(), QWidget::DrawChildren);
            // The two lowest corner pixels, and one pixel further in diagonally from each; all
            // four must lie outside the rounded shape.
            for (const QPoint corner : { QPoint(0, card->height() - 1), QPoint(card->width() - 1, card->height() - 1),
                     QPoint(1, card->height() - 2), QPoint(card->width() - 2, card->height() - 2) })
                EXPECT_EQ(qAlpha(sheet.pixel(corner)), 0) << corner.x() << "," << corner.y();
            // The bar's fill shows in the middle of the bottom edge.
            const QColor middle = sheet.pixelColor(card->width() / 4, bar->y() + bar->height() / 2);
            // The sample is at a quarter of the card's width. With progress 0.5 the fill reaches
            // about half of it, so this point lies well inside the fill.
            EXPECT_GT(middle.alpha(), 200);
            screenshot(QStringLiteral("grammar"), name, top());
            // Goes back before the next size, so that each round opens a new list and takes its
            // card from that one.
            nav().back();
            testsupport::spinEvents(0);
        }
    }
}
