/*
 * Tests the word pager, the page that shows it, and the wording of dates, tags and progress around
 * both. The pager's controller is built over the list's controller, so `openPager` prepares the
 * server's answers, opens the list and only then puts the pager into the shared container. The
 * first tests drive the controllers and static helpers without a window. The screen tests add a
 * window with one route, push the page after the controllers exist, and compare what it shows with
 * what the controllers hold. Time comes from a manual clock, and animations are set to a chosen
 * moment instead of being waited for.
 */
#include "learning_record_fixture.h"

#include "config/routes.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/page_transition.h"
#include "framework/toast_layer.h"
#include "modules/learning_record/learning_record_binding.h"
#include "modules/learning_record/models/learning_record_dates.h"
#include "modules/learning_record/pages/learning_record_page.h"
#include "modules/learning_record/pages/word_detail_page.h"
#include "modules/learning_record/views/learned_word_item_card.h"
#include "modules/learning_record/views/learning_record_settings_drawer.h"
#include "modules/learning_record/views/word_detail_sections.h"
#include "support/doubles/fake_speech.h"
#include "utils/sp_service.h"
#include "widgets/fade_rise.h"
#include "widgets/toasts/app_snackbar.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <QVariantAnimation>
#include <QVariantMap>

namespace {

using namespace recordtest;

constexpr qint64 hourMs = 3'600'000;

class WordDetailTest : public RecordFixture {
protected:
    /// The list's controller over `total` words, then the pager's, opened at `wordIndex`.
    WordDetailController &openPager(int total, QVariant arguments, bool autoPlay = true)
    {
        // The order matters: the pager gets only its arguments and dependencies, no words, so the
        // answers and the list must be in place before it is built.
        answerPages(total);
        open();
        WordDetailDependencies d;
        d.speech = speech;
        // Captured by value, because the controller keeps this function after `openPager` has
        // returned.
        d.autoPlay = [autoPlay] { return autoPlay; };
        return fw::Container::instance().put<WordDetailController>(
            std::make_unique<WordDetailController>(arguments, d));
    }

    // The index counts from 0 while the fixture's words count from 1: `at(7)` opens on `w8`.
    static QVariantMap at(int index) { return { { QStringLiteral("wordIndex"), index } }; }

    // Shared with every pager the test opens, so `spoken` gathers the utterances of all of them.
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
};

// Pages hold 20 words here, so 45 words take more than one request. The test walks towards the end
// of the first page and counts requests to see exactly when the second is asked for.
TEST_F(WordDetailTest, ThePagerOpensAtItsIndexSpeaksOnceAndLoadsMoreWithinTheLastFive)
{
    WordDetailController &d = openPager(45, at(7));
    EXPECT_EQ(d.currentWord()->wordId, QStringLiteral("w8"));
    // The list follows the pager's position, not only the other way round.
    EXPECT_EQ(find<LearningRecordController>().currentWordIndex(), 7);
    testsupport::spinEvents(10); // onReady
    ASSERT_EQ(speech->spoken.size(), 1);
    EXPECT_EQ(speech->spoken[0].text, QStringLiteral(u"слово8"));
    // Opening the pager costs no request of its own: it reads the words the list has already
    // loaded.
    EXPECT_EQ(requests(), 1);

    d.setCurrentIndex(14); // six from the end: nothing more
    testsupport::spinEvents(20);
    EXPECT_EQ(requests(), 1);
    // With 20 words loaded, index 15 leaves five (15 to 19), which starts the next page. Index 16
    // also lies in that range but must not start a second load while the first is running, so the
    // total stays at 2.
    d.setCurrentIndex(15);
    d.setCurrentIndex(16); // a page is already on its way
    ASSERT_TRUE(settle(find<LearningRecordController>(), 2));
    EXPECT_EQ(requests(), 2);
    // This counts the loaded words, two pages of 20, not the 45 the server has.
    EXPECT_EQ(d.totalCount(), 40);
    // Valid indices are 0 to 39, so 40 is the first one outside, and the pager stays where it was.
    d.setCurrentIndex(40); // beyond the list: ignored
    EXPECT_EQ(d.currentIndex(), 16);
}

// Covers the two edges of the starting index: no arguments at all, which means index 0, and an
// index of 3 into a list without words, which must give no current word.
TEST_F(WordDetailTest, WithoutArgumentsThePagerShowsTheFirstWordAndAnEmptyListShowsNone)
{
    WordDetailController &d = openPager(3, QVariant(), false);
    EXPECT_EQ(d.currentIndex(), 0);
    EXPECT_EQ(d.currentWord()->wordId, QStringLiteral("w1"));
    // Both controllers go before `openPager` puts new ones under the same types, the pager first
    // because it is built over the list.
    fw::Container::instance().remove<WordDetailController>({}, true);
    fw::Container::instance().remove<LearningRecordController>({}, true);
    WordDetailController &empty = openPager(0, at(3));
    testsupport::spinEvents(10);
    EXPECT_FALSE(empty.currentWord().has_value());
    // Auto-play is on for this second pager, and playback is also asked for directly. Neither may
    // speak when there is no word; the first pager had auto-play off, so `spoken` must still be
    // empty.
    runTask(empty.playWordPronunciation());
    EXPECT_TRUE(speech->spoken.isEmpty());
}

// One toggle acts on two states at once. Two calls bring the pager's own flag back to false, while
// the list's mode has moved two steps on and stands at `rerororMode`.
TEST_F(WordDetailTest, TheHideToggleHasTwoStatesWhileItMovesTheListsModeOneStep)
{
    WordDetailController &d = openPager(3, at(0), false);
    LearningRecordController &record = find<LearningRecordController>();
    runTask(d.toggleHideTranslation());
    testsupport::spinEvents(10);
    runTask(d.toggleHideTranslation());
    testsupport::spinEvents(10);
    EXPECT_FALSE(d.hideTranslation());
    EXPECT_EQ(record.hideMode(), LearningRecordController::rerororMode);
    // The default of true makes the check meaningful: false can only come from a value that was
    // really stored.
    EXPECT_FALSE(reopenPrefs().getBool(WordDetailController::hideTranslationKey, true));
}

TEST_F(WordDetailTest, FiguresAndTestsOfThePager)
{
    struct Progress {
        bool mastered;
        qint64 stage;
        double value;
    };
    // Progress is the stage divided by 5 and held between 0 and 1: stage 3 gives 0.6, stage 7 is
    // cut to 1.0 and stage -1 raised to 0.0. A mastered word is full whatever its stage, here 2.
    for (const Progress &p : { Progress{ true, 2, 1.0 }, Progress{ false, 3, 0.6 }, Progress{ false, 7, 1.0 },
             Progress{ false, -1, 0.0 }, Progress{ false, 0, 0.0 } }) {
        LearnedWordDto w;
        w.isMastered = p.mastered;
        w.memoryStage = p.stage;
        EXPECT_DOUBLE_EQ(WordDetailController::getMasteryProgress(w), p.value) << p.stage;
    }
    struct Word {
        QString text;
        bool reroror;
    };
    // Spaces and hyphens inside Cyrillic text are allowed, and so are spaces around it. Empty or
    // blank text, Latin letters and Chinese characters do not count.
    for (const Word &w : { Word{ QStringLiteral(u"добрый день"), true }, Word{ QStringLiteral(u"из-за"), true },
             Word{ QStringLiteral(u" Ёлка "), true }, Word{ QString(), false }, Word{ QStringLiteral("   "), false },
             Word{ QStringLiteral("hello"), false }, Word{ QStringLiteral("你好"), false } })
        EXPECT_EQ(WordDetailController::isRerororWord(w.text), w.reroror) << w.text.toStdString();

    struct Tags {
        QStringList in;
        QStringList out;
    };
    // Tags that only state a level or difficulty are dropped, in English and in Chinese, and the
    // rest keep their order. If nothing is left the result is an empty list.
    for (const Tags &t :
        { Tags{ { "A1", "Level 2", "hard", "日常" }, { "A1", "日常" } }, Tags{ { "easy", "二级" }, {} } })
        EXPECT_EQ(TagsRow::visibleTags(t.in), t.out);
    // Stage 5 alone does not earn the mastered badge; `isMastered` is not set here, so the word
    // still reads as being learned.
    LearnedWordDto stage5;
    stage5.memoryStage = 5;
    EXPECT_EQ(MasteryProgressBar::badgeText(stage5), QStringLiteral("学习中"));
    // A mode without a wording of its own comes back unchanged instead of as an empty label.
    EXPECT_EQ(learningModeLabel(QStringLiteral("progressive")), QStringLiteral("progressive"));
    // Known difficulties match in any letter case, while an unknown one is returned exactly as
    // written.
    EXPECT_EQ(LearningRecordPage::_getDifficultyText(QStringLiteral("EASY")), QStringLiteral("简单"));
    EXPECT_EQ(LearningRecordPage::_getDifficultyText(QStringLiteral("Tricky")), QStringLiteral("Tricky"));
}

TEST_F(WordDetailTest, TimesAreWordedByElapsedDaysInTheLearnersLocalTime)
{
    // The learner is at UTC+8; the server writes UTC.
    clock->clock.setUtcOffsetSeconds(8 * 3600);
    const qint64 now = clock->clock.nowMs(); // 2023-11-14 22:13:20 UTC, 06:13 local on the 15th
    // Counts backwards from now, so a negative argument gives a time in the future.
    const auto utc = [now](qint64 agoMs) { return QDateTime::fromMSecsSinceEpoch(now - agoMs, Qt::UTC); };
    struct Case {
        qint64 agoMs;
        QString card;
        QString pane;
        QString pager;
    };
    // Days are counted as whole 24-hour spans, not by calendar date. 23 hours ago is 07:13 on the
    // 14th, yet reads as today because no full day has passed; 30 hours ago is 00:13 on the 14th
    // and reads as yesterday. Only the clock time in the text is converted to UTC+8. The last row
    // lies three days ahead: these three wordings treat a future time as just now or today.
    const QList<Case> cases{
        { 30 * 60'000, QStringLiteral("30分钟前"), QStringLiteral("今天 05:43"), QStringLiteral("今天 05:43") },
        { 59'000, QStringLiteral("刚刚"), QStringLiteral("今天 06:12"), QStringLiteral("今天 06:12") },
        { 90 * 60'000, QStringLiteral("1小时前"), QStringLiteral("今天 04:43"), QStringLiteral("今天 04:43") },
        { 23 * hourMs, QStringLiteral("23小时前"), QStringLiteral("今天 07:13"), QStringLiteral("今天 07:13") },
        { 30 * hourMs, QStringLiteral("昨天"), QStringLiteral("昨天 00:13"), QStringLiteral("昨天") },
        { 50 * hourMs, QStringLiteral("2天前"), QStringLiteral("2天前"), QStringLiteral("2天前") },
        { 10 * 24 * hourMs, QStringLiteral("11/5"), QStringLiteral("2023-11-05"), QStringLiteral("11月5日") },
        { -3 * 24 * hourMs, QStringLiteral("刚刚"), QStringLiteral("今天 06:13"), QStringLiteral("今天 06:13") },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.agoMs);
        EXPECT_EQ(LearningRecordDates::cardText(utc(k.agoMs)), k.card);
        EXPECT_EQ(LearningRecordPage::_formatDateTime(utc(k.agoMs)), k.pane);
        EXPECT_EQ(WordDetailController::formatDateTime(utc(k.agoMs)), k.pager);
    }
    // With the second argument true, future times get a wording of their own. Three days and one
    // second ahead holds three whole days; two hours ahead holds none, so it stays today, at 06:13
    // + 2 h = 08:13.
    EXPECT_EQ(LearningRecordDates::paneText(utc(-3 * 24 * hourMs - 1000), true), QStringLiteral("3天后"));
    EXPECT_EQ(LearningRecordDates::paneText(utc(-2 * hourMs), true), QStringLiteral("今天 08:13"));
    EXPECT_EQ(LearningRecordDates::cardText(std::nullopt), QString());
    // A time written without a zone is the learner's own wall clock.
    EXPECT_EQ(WordDetailController::formatDateTime(*jsonread::parseDateTime(QStringLiteral("2023-11-15T05:00:00"))),
        QStringLiteral("今天 05:00"));
}

class WordDetailScreensTest : public WordDetailTest {
protected:
    void SetUp() override
    {
        WordDetailTest::SetUp();
        quietUi();
    }

    /// Taps "复制单词" in the open more-options sheet.
    void copyFromSheet()
    {
        // Rows are told apart by their `optionTitle` property, since they share one object name.
        // Rows that are not on screen are skipped, so the click lands in the sheet that is open
        // now.
        QWidget *copy = nullptr;
        for (QWidget *w : window->findChildren<QWidget *>(QStringLiteral("moreOption")))
            if (w->isVisible() && w->property("optionTitle") == QStringLiteral("复制单词"))
                copy = w;
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // own checks still run afterwards.
        ASSERT_NE(copy, nullptr);
        QTest::mouseClick(copy, Qt::LeftButton, {}, QPoint(5, 5));
        testsupport::spinEvents(30);
    }
};

// Runs the same scene in both themes inside one window. Everything a round opens, from sheets and
// snackbars to the page and both controllers, has to be gone at its end, or the next round would
// meet leftovers.
TEST_F(WordDetailScreensTest, ThePagerPageItsSheetAndTheSettingsSheetInBothThemes)
{
    fw::RoutePage route;
    route.name = Routes::learningRecordDetail;
    // The page is built without being handed a controller, so `openPager` has to run before the
    // route is pushed.
    route.page = [](const fw::RouteContext &) -> QWidget * { return new WordDetailPage; };
    showWindow({ route }, QSize(420, 900));
    for (const bool dark : { false, true }) {
        setDark(dark);
        const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        WordDetailController &d = openPager(3, at(1), false);
        push(Routes::learningRecordDetail);
        auto *page = currentPage<WordDetailPage>();
        ASSERT_NE(page, nullptr);
        testsupport::spinEvents(60);
        // The counter starts at 1: index 1 of three words reads 2/3.
        EXPECT_EQ(page->counterText(), QStringLiteral("2/3"));
        ASSERT_FALSE(page->showsEmptyState());
        // "слово2" carries a digit: no Reroror word, so no grammar section.
        EXPECT_EQ(page->currentPageContent()->findChild<GrammarSection *>(), nullptr);
        // The section is opened through the controller, not by a click. Its open state belongs to
        // the pager, which is why it carries over to the next word below.
        d.toggleStatsExpanded();
        testsupport::spinEvents(30);
        screenshot(QStringLiteral("learning_record"), QStringLiteral("word_detail") + theme);

        d.setCurrentIndex(2); // the stats stay open on the next word
        testsupport::spinEvents(30);
        EXPECT_EQ(page->counterText(), QStringLiteral("3/3"));
        EXPECT_TRUE(page->currentPageContent()->findChild<LearningStatsSection *>()->isExpanded());

        page->openMoreOptions();
        testsupport::spinEvents(60);
        screenshot(QStringLiteral("learning_record"), QStringLiteral("word_detail_more_sheet") + theme);
        copyFromSheet();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral(u"слово3"));
        const QList<AppSnackbar *> bars = window->toastLayer()->findChildren<AppSnackbar *>();
        // Exactly one bar is expected, which holds in the second theme only because the first
        // round dismissed its own.
        ASSERT_EQ(bars.size(), 1);
        EXPECT_EQ(bars[0]->options().title, QStringLiteral("已复制"));
        EXPECT_EQ(bars[0]->options().message, QStringLiteral(u"слово3"));
        EXPECT_EQ(bars[0]->options().durationMs, 2000);
        EXPECT_EQ(bars[0]->options().edge, fw::SnackbarEdge::Bottom);

        LearningRecordSettingsDrawer::show(&find<LearningRecordController>());
        testsupport::spinEvents(60);
        screenshot(QStringLiteral("learning_record"), QStringLiteral("record_settings_sheet") + theme);
        testsupport::spinEvents(30);
        screenshot(QStringLiteral("learning_record"), QStringLiteral("copied_snackbar") + theme);
        window->modalLayer()->dismissAll();
        for (QWidget *bar : window->toastLayer()->findChildren<AppSnackbar *>()) // its 2 s are real time
            window->toastLayer()->dismiss(bar);
        testsupport::spinEvents(30);
        nav().back();
        testsupport::spinEvents(30);
        // Done after the page has been left, and the pager goes before the list it is built over.
        // The next round then puts fresh controllers into an empty place.
        fw::Container::instance().remove<WordDetailController>({}, true);
        fw::Container::instance().remove<LearningRecordController>({}, true);
        server->clearRequests();
    }
}

// The index alone does not tell which word is shown: a reload can put another word at index 0, or
// the same word with new data. The page must follow both kinds of change without moving its
// position.
TEST_F(WordDetailScreensTest, AReloadThatChangesTheWordAtTheIndexShowsThatWord)
{
    fw::RoutePage route;
    route.name = Routes::learningRecordDetail;
    route.page = [](const fw::RouteContext &) -> QWidget * { return new WordDetailPage; };
    showWindow({ route }, QSize(420, 900));
    openPager(3, at(0), false);
    push(Routes::learningRecordDetail);
    auto *page = currentPage<WordDetailPage>();
    ASSERT_NE(page, nullptr);
    testsupport::spinEvents(60);
    // Makes sure the old word is really on the page first; otherwise its absence after the reload
    // would prove nothing.
    ASSERT_GT(labelsSaying(page->currentPageContent(), QStringLiteral(u"слово1")), 0);
    LearningRecordController &record = find<LearningRecordController>();
    // Moves the manual clock past the controller's own delay before the first completion is
    // signalled.
    clock->clock.advance(LearningRecordController::learningEventsDelayMs);

    // A finished learning run puts a new word on top (the list keeps its length), then the same
    // word comes back mastered.
    struct Step {
        const char *name;
        bool mastered;
        QString badge;
    };
    const QList<Step> steps{ { "a new word on top", false, QStringLiteral("初步认识") },
        { "the same word, now mastered", true, QStringLiteral("已掌握") } };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const bool mastered = step.mastered;
        // Replaces the answer for each step. The flag is captured by value because the handler
        // runs later, when the request arrives.
        server->onHandler("POST", path, [mastered](const Request &) {
            // The namespace is needed: the local variable `page` hides the fixture's function of
            // that name.
            Json reloaded = recordtest::page(1, 3);
            // The last word leaves and word 99 enters at the front, so w1, w2, w3 become w99, w1,
            // w2. With the length still 3, a page that watched only the count would notice
            // nothing.
            reloaded["learnedWords"].erase(reloaded["learnedWords"].end() - 1);
            reloaded["learnedWords"].insert(reloaded["learnedWords"].begin(), word(99, mastered, 1));
            return Response::json(envelope(reloaded));
        });
        const int sent = requests();
        // Going to false first gives each step its own change from false to true, even if the flag
        // is still true from the step before.
        learningCompleted().set(false);
        learningCompleted().set(true);
        ASSERT_TRUE(settle(record, sent + 1));
        testsupport::spinEvents(30);
        EXPECT_EQ(page->counterText(), QStringLiteral("1/3"));
        // Fetched again after each reload, since the content widget may have been rebuilt.
        QWidget *content = page->currentPageContent();
        ASSERT_NE(content, nullptr);
        EXPECT_GT(labelsSaying(content, QStringLiteral(u"слово99")), 0);
        EXPECT_EQ(labelsSaying(content, QStringLiteral(u"слово1")), 0);
        auto *bar = content->findChild<MasteryProgressBar *>();
        ASSERT_NE(bar, nullptr);
        // In the second step the id and position are the same as before and only the mastery
        // differs, so a refresh decided by the id alone would leave the old badge.
        EXPECT_EQ(labelsSaying(bar, step.badge), 1);

        // The sheet acts on the word the page shows.
        page->openMoreOptions();
        testsupport::spinEvents(60);
        copyFromSheet();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral(u"слово99"));
        window->modalLayer()->dismissAll();
        for (QWidget *snack : window->toastLayer()->findChildren<AppSnackbar *>())
            window->toastLayer()->dismiss(snack);
        testsupport::spinEvents(30);
    }
}

/// The visible widget of type `T` under `root` (a rebuilt one's predecessor may linger hidden).
template <typename T> T *shown(const QWidget *root)
{
    // `isVisibleTo` asks whether the widget would be visible if `root` were, so the state of the
    // windows above `root` does not matter. Without a match the result is null, which callers
    // check.
    for (T *w : root->findChildren<T *>())
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

/// `w` fades in over `ms`; run to its end, the fade leaves no effect behind.
void expectFadeIn(QWidget *w, int ms)
{
    ASSERT_NE(w, nullptr);
    // The running fade is looked up anew and its duration read before it is moved to the end,
    // because the pointer need not outlive a finished animation.
    QVariantAnimation *fade = FadeRise::running(w);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), ms);
    fade->setCurrentTime(ms);
    EXPECT_EQ(w->graphicsEffect(), nullptr);
}

// Checks which changes are animated and which are not. Each animation is started by a real action,
// looked up while it runs, and then moved by hand with `setCurrentTime`, so the result does not
// depend on the speed of the machine.
TEST_F(WordDetailScreensTest, PageTurnsSlideAndRevealsFadeIn)
{
    fw::RoutePage route;
    route.name = Routes::learningRecordDetail;
    route.page = [](const fw::RouteContext &) -> QWidget * { return new WordDetailPage; };
    showWindow({ route }, QSize(420, 900));
    WordDetailController &d = openPager(3, at(0), false);
    push(Routes::learningRecordDetail);
    auto *page = currentPage<WordDetailPage>();
    ASSERT_NE(page, nullptr);
    testsupport::spinEvents(60);
    EXPECT_EQ(page->slideAnimation(), nullptr); // the first page just shows

    // Forward and back: the old page slides while the new one is already in place beneath.
    for (const int index : { 1, 0 }) {
        page->showPage(index);
        // The turn is put into effect by a queued call, so the slide can only be looked up once
        // the queue has run.
        ASSERT_TRUE(testsupport::runQueuedCalls());
        QAbstractAnimation *slide = page->slideAnimation();
        ASSERT_NE(slide, nullptr) << index;
        EXPECT_EQ(slide->duration(), fw::PageTransition::defaultSlideMs);
        EXPECT_GT(labelsSaying(page->currentPageContent(), QStringLiteral(u"слово%1").arg(index + 1)), 0);
        // Held halfway, so the picture shows both the old page and the new one.
        slide->setCurrentTime(slide->duration() / 2);
        screenshot(QStringLiteral("learning_record"), QStringLiteral("word_detail_turn_%1").arg(index), nullptr, 0);
        // At its end the slide is given up by the page, so the next turn must ask for a new
        // pointer.
        slide->setCurrentTime(slide->duration());
        testsupport::spinEvents(10);
        EXPECT_EQ(page->slideAnimation(), nullptr) << index;
    }

    // Opening a section fades its body in; closing it simply hides it.
    d.toggleStatsExpanded();
    ASSERT_TRUE(testsupport::runQueuedCalls());
    auto *stats = page->currentPageContent()->findChild<LearningStatsSection *>();
    ASSERT_NE(stats, nullptr);
    expectFadeIn(stats->body(), ExpandableSection::bodyFadeMs);
    // Its arrow turns half a turn.
    auto *turn = stats->findChild<QVariantAnimation *>(QStringLiteral("arrowTurn"));
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->duration(), ExpandableSection::arrowTurnMs);
    EXPECT_DOUBLE_EQ(turn->endValue().toDouble(), 180.0);
    turn->setCurrentTime(ExpandableSection::arrowTurnMs);
    screenshot(QStringLiteral("learning_record"), QStringLiteral("word_detail_stats_open"), stats, 0);
    d.toggleStatsExpanded();
    ASSERT_TRUE(testsupport::runQueuedCalls());
    // The same section object is used for opening and closing. No fade may be running now: hiding
    // is immediate.
    EXPECT_TRUE(stats->body()->isHidden());
    EXPECT_EQ(FadeRise::running(stats->body()), nullptr);

    // With translations hidden: the covered translation and the example's toggle cross-fade.
    runTask(d.toggleHideTranslation());
    ASSERT_TRUE(testsupport::runQueuedCalls());
    testsupport::spinEvents(10);
    auto *hidden = shown<HiddenTranslation>(page->currentPageContent());
    ASSERT_NE(hidden, nullptr);
    // Covering the translation is not animated by itself; only the flip that follows starts a
    // fade.
    EXPECT_EQ(FadeRise::running(hidden->content()), nullptr);
    hidden->flip();
    expectFadeIn(hidden->content(), HiddenTranslation::flipFadeMs);
    auto *toggle = shown<ExampleTranslationToggle>(page->currentPageContent());
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(FadeRise::running(toggle->content()), nullptr);
    d.toggleExampleTranslation();
    ASSERT_TRUE(testsupport::runQueuedCalls());
    testsupport::spinEvents(10);
    // Looked up again because the toggle may have been rebuilt, and the earlier pointer could then
    // name the hidden predecessor.
    toggle = shown<ExampleTranslationToggle>(page->currentPageContent());
    ASSERT_NE(toggle, nullptr);
    expectFadeIn(toggle->content(), ExampleTranslationToggle::fadeMs);

    // Used alone, without a page. The first flip fades in the text; the second turns back and
    // fades in the prompt, whose parent widget fades as a whole.
    ClickableTranslationWidget line(QStringLiteral("书"));
    line.flip();
    expectFadeIn(line.textLabel(), ClickableTranslationWidget::flipFadeMs);
    line.flip();
    expectFadeIn(line.promptLabel()->parentWidget(), ClickableTranslationWidget::flipFadeMs);
}

} // namespace
