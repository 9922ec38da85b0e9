/*
 * Shows the learning record list and its word pager in a real window over the fake server, and
 * checks what the widgets display and which requests a tap or scroll causes. showAt() sets the
 * window size and with it the narrow or wide layout, openList() pushes the list and waits for its
 * load, and settleViews() lets the widgets follow the controller. After a tap that reloads, the
 * order is settle() for the network first and settleViews() after it, since the views are rebuilt
 * from the answer. Small finders locate chips, dialog pills and buttons by title, because
 * rebuilding can replace the widgets themselves.
 */
#include "learning_record_fixture.h"

#include "config/routes.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "modules/learning_record/learning_record_binding.h"
#include "modules/learning_record/pages/learning_record_page.h"
#include "modules/learning_record/pages/word_detail_page.h"
#include "modules/learning_record/views/filter_bar.h"
#include "modules/learning_record/views/learned_word_item_card.h"
#include "modules/learning_record/views/learning_record_palette.h"
#include "modules/learning_record/views/word_detail_sections.h"
#include "support/doubles/fake_speech.h"
#include "support/frozen_animation_clock.h"
#include "support/http_answers.h"
#include "utils/screen_utils.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

using namespace recordtest;

/// Lets the views catch up with their controllers. A coalesced rebuild, the showing of the widgets
/// it added and the layout that gives the list its scroll range each take a further turn of the
/// event loop, which a wall-clock wait alone does not promise on a loaded machine.
void settleViews()
{
    testsupport::spinEvents(30);
    // Posted events are flushed after the queued calls in each round, because a rebuild run by a
    // queued call can post the show and layout events.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(testsupport::runQueuedCalls());
        QCoreApplication::sendPostedEvents();
    }
}

void tap(QWidget *w)
{
    // A failed ASSERT leaves only this function: the calling test goes on, with the failure
    // recorded. The finders below can therefore pass on a null.
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, 4));
    settleViews();
}

class LearningRecordScreensTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        quietUi();
    }

    fw::RoutePage listRoute() const
    {
        fw::RoutePage p;
        p.name = Routes::learningRecord;
        p.page = [](const fw::RouteContext &) -> QWidget * { return new LearningRecordPage; };
        p.bindings = { &LearningRecordBinding::dependencies };
        return p;
    }
    fw::RoutePage detailRoute() const
    {
        fw::RoutePage p;
        p.name = Routes::learningRecordDetail;
        p.page = [](const fw::RouteContext &) -> QWidget * { return new WordDetailPage; };
        // The bindings are listed with the record binding first, then one that supplies the
        // pager's controller in this test.
        p.bindings
            = { &LearningRecordBinding::dependencies, [](const fw::RouteContext &context) {
                   // The app's speech is not up in this test: the pager speaks to a fake.
                   WordDetailDependencies d;
                   d.speech = std::make_shared<FakeSpeech>();
                   // Keeps the pager from speaking a word by itself when it opens.
                   d.autoPlay = [] { return false; };
                   const QVariant arguments = context.arguments;
                   // The controller is built when it is first looked up, after this binding has
                   // returned, so the arguments and dependencies are captured by value.
                   fw::Container::instance().lazyPut<WordDetailController>(
                       [arguments, d] { return std::make_unique<WordDetailController>(arguments, d); }, {}, false);
               } };
        return p;
    }

    void showAt(QSize size)
    {
        showWindow({ listRoute(), detailRoute() }, size);
        window->resize(size);
        testsupport::spinEvents(0);
        ScreenUtils &screen = ScreenUtils::instance();
        const bool large = size.width() >= ScreenUtils::tabletMinWidth;
        // The screen class follows a resize only after a settling time that runs on the manual
        // clock, so the clock is pushed past it until the class fits the width. After 20 tries the
        // loop gives up without failing; tests that depend on the layout check isWide()
        // themselves.
        for (int i = 0; i < 20 && screen.isLargeScreen() != large; ++i) {
            screen.didChangeMetrics();
            clock->clock.advance(ScreenUtils::metricsSettleMs + 10);
            testsupport::spinEvents(0);
        }
    }

    LearningRecordPage *openList(QVariant arguments = {})
    {
        push(Routes::learningRecord, arguments);
        auto *page = currentPage<LearningRecordPage>();
        EXPECT_NE(page, nullptr);
        // The route's binding has registered the controller by now, so the lookup comes after the
        // push. The server's answers must be set before openList() is called.
        LearningRecordController &c = find<LearningRecordController>();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !c.isLoading(); }));
        settleViews();
        return page;
    }
};

TEST_F(LearningRecordScreensTest, ANarrowListPagesByTwentyAndATapOpensTheSharedPager)
{
    answerPages(45);
    showAt(QSize(420, 760));
    LearningRecordPage *page = openList();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isWide());
    EXPECT_EQ(page->cards().size(), 20);
    EXPECT_EQ(page->filterBar()->countText(), QStringLiteral("共 45 个单词"));
    EXPECT_EQ(labelsSaying(page, QStringLiteral("加载更多...")), 1);

    // Scrolling near the end asks for the next page once, however often it moves there.
    QScrollBar *bar = page->listArea()->verticalScrollBar();
    // The list must be taller than the trigger distance, or it would count as near its end before
    // any scrolling.
    ASSERT_GT(bar->maximum(), LearningRecordPage::loadMoreDistance);
    bar->setValue(bar->maximum());
    // Still within the trigger distance, so this second move would ask for page 2 again if a load
    // already under way did not block it.
    bar->setValue(bar->maximum() - 10);
    ASSERT_TRUE(settle(find<LearningRecordController>(), 2));
    settleViews();
    EXPECT_EQ(requests(), 2);
    EXPECT_EQ(page->cards().size(), 40);

    LearningRecordController &record = find<LearningRecordController>();
    // The index counts from 0: 2 is the third word, which the pager shows as "3/40" and слово3.
    page->_onWordTap(2);
    settleViews();
    EXPECT_EQ(record.currentWordIndex(), 2);
    auto *pager = currentPage<WordDetailPage>();
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->counterText(), QStringLiteral("3/40"));
    // Compares addresses, not contents: the pager reads the very list the record controller holds,
    // so pages loaded later appear in both.
    EXPECT_EQ(&find<WordDetailController>().recordController()->learnedWords, &record.learnedWords);
    EXPECT_GT(labelsSaying(pager->currentPageContent(), QStringLiteral(u"слово3")), 0);
}

TEST_F(LearningRecordScreensTest, ChipsFilterTheListAndTheEmptyAndErrorViewsShow)
{
    server->onHandler("POST", path, [](const Request &r) {
        const Json body = bodyOf(r);
        // The mastered branch is tested first. The later tap on the review chip gets the 500 only
        // because it also turns the mastered filter off; otherwise the empty list would come back.
        if (body["masteredOnly"] == true)
            return Response::json(envelope(page(1, 0)));
        if (body["reviewOnly"] == true)
            return Response::json(500, "{}");
        return Response::json(envelope(page(1, 3)));
    });
    showAt(QSize(420, 760));
    LearningRecordPage *page = openList();
    EXPECT_EQ(page->filterBar()->selectedChips(), QStringList{ QStringLiteral("全部") });
    tap(page->filterBar()->chip(QStringLiteral("已掌握")));
    LearningRecordController &c = find<LearningRecordController>();
    ASSERT_TRUE(settle(c, 2));
    settleViews();
    EXPECT_EQ(page->filterBar()->selectedChips(), QStringList{ QStringLiteral("已掌握") });
    EXPECT_EQ(labelsSaying(page, QStringLiteral("暂无学习记录")), 1);
    EXPECT_EQ(page->filterBar()->countText(), QStringLiteral("共 0 个单词"));

    tap(page->filterBar()->chip(QStringLiteral("需复习")));
    ASSERT_TRUE(settle(c, 3));
    settleViews();
    EXPECT_EQ(labelsSaying(page, LearningRecordController::failedText), 1);
    screenshot(QStringLiteral("learning_record"), QStringLiteral("record_error_light"));
}

/// How far the colour at the top middle of `chip` has gone from `plain` to `selected` (0 to 1).
double chipShown(const QWidget *chip, const QColor &plain, const QColor &selected)
{
    // grab() is not const in Qt, which is the reason for the cast.
    const QColor now = const_cast<QWidget *>(chip)->grab().toImage().pixelColor(chip->width() / 2, 3);
    const auto sum = [](const QColor &a, const QColor &b) {
        return a.redF() - b.redF() + a.greenF() - b.greenF() + a.blueF() - b.blueF();
    };
    // Both sums are signed, so the ratio works for a darker and for a lighter selection: if plain
    // to selected is -1.6 and plain to now is -0.8, the result is 0.5. The two colours need
    // different channel sums, or the divisor is 0.
    return sum(now, plain) / sum(selected, plain);
}

// A change of filter blends the chips over 200 ms: the chosen one fills with its colour while the
// one left empties, and a chip built again on the way runs on from where it was.
TEST_F(LearningRecordScreensTest, FilterChipsBlendTheirSelectionOverTwoHundredMilliseconds)
{
    server->on("POST", path, Response::json(envelope(page(1, 3))));
    showAt(QSize(420, 760));
    LearningRecordPage *list = openList();
    FilterBar *bar = list->filterBar();
    LearningRecordController &c = find<LearningRecordController>();
    // With no filter set the "全部" chip is the selected one and "已掌握" is at rest, so the two
    // reference colours are taken from the screen before any blend starts.
    const QColor primary = bar->chip(QStringLiteral("全部"))
                               ->grab()
                               .toImage()
                               .pixelColor(bar->chip(QStringLiteral("全部"))->width() / 2, 3);
    const QColor plain = bar->chip(QStringLiteral("已掌握"))
                             ->grab()
                             .toImage()
                             .pixelColor(bar->chip(QStringLiteral("已掌握"))->width() / 2, 3);
    ASSERT_NE(primary, plain);

    // Created once the page has settled. From here animations advance by the steps given, not by
    // real time.
    testsupport::SteppedAnimationClock animations;
    c.setMasteredOnly(true);
    testsupport::spinEvents(5);
    // A step of 0 processes the start of the blend without moving it, so the chip being left still
    // shows its full colour.
    animations.step(0);
    EXPECT_NEAR(chipShown(bar->chip(QStringLiteral("全部")), plain, primary), 1.0, 0.02);
    animations.step(100);
    const double leaving = chipShown(bar->chip(QStringLiteral("全部")), plain, primary);
    // 100 ms is half of the blend. The wide bounds check that it is under way without fixing the
    // shape of its curve.
    EXPECT_GT(leaving, 0.2);
    EXPECT_LT(leaving, 0.8);
    const QColor green = LearningRecordPalette::masteredGreen();
    // Measured against green, as the mastered chip fills with a colour of its own and not with the
    // primary one.
    const double coming = chipShown(bar->chip(QStringLiteral("已掌握")), plain, green);
    EXPECT_GT(coming, 0.2);
    EXPECT_LT(coming, 0.8);
    // The count arrives and the bar is built again: the blend goes on from where it was.
    ASSERT_TRUE(settle(c, 2));
    // No animation time has passed since the last step, so a blend restarted by the rebuild would
    // show near 0 here and not the value measured before. The chip is looked up again because the
    // rebuild may have replaced it.
    animations.step(0);
    EXPECT_NEAR(chipShown(bar->chip(QStringLiteral("已掌握")), plain, green), coming, 0.1);
    // 100 + 150 = 250 ms, past the 200 ms of the blend, so both chips have reached their final
    // colours.
    animations.step(150);
    EXPECT_NEAR(chipShown(bar->chip(QStringLiteral("已掌握")), plain, green), 1.0, 0.02);
    EXPECT_NEAR(chipShown(bar->chip(QStringLiteral("全部")), plain, primary), 0.0, 0.02);
    EXPECT_EQ(bar->selectedChips(), QStringList{ QStringLiteral("已掌握") });
}

TEST_F(LearningRecordScreensTest, CardsCoverTheSideTheHideModeNamesWithOneSharedFlag)
{
    answerPages(3);
    showAt(QSize(420, 760));
    LearningRecordPage *page = openList();
    LearningRecordController &c = find<LearningRecordController>();
    runTask(c.setHideMode(LearningRecordController::chineseMode));
    settleViews();
    LearnedWordItemCard *first = page->cards().first();
    EXPECT_TRUE(first->shownTranslation().isEmpty());
    EXPECT_EQ(first->shownWord(), QStringLiteral(u"слово1"));
    // Lifts the cover from the translation, and with it sets the card's one reveal flag.
    tap(first->coverTarget());
    EXPECT_EQ(first->shownTranslation(), QStringLiteral("释义1"));
    EXPECT_EQ(c.currentWordIndex(), 0); // a reveal is no word tap
    EXPECT_EQ(currentPage<LearningRecordPage>(), page);

    runTask(c.setHideMode(LearningRecordController::rerororMode));
    settleViews();
    // The card object has to outlive the change of mode, since the reveal flag checked next
    // belongs to it.
    EXPECT_EQ(page->cards().first(), first);
    EXPECT_EQ(first->shownWord(), QStringLiteral(u"слово1")); // the flag is shared
    // The second card was never tapped, so its word is covered.
    EXPECT_TRUE(page->cards().at(1)->shownWord().isEmpty());
    // Worked out from the lastLearnedAt of word() and the manual clock, so it does not depend on
    // the day the test runs.
    EXPECT_EQ(first->dateText(), QStringLiteral("2小时前"));

    for (const bool dark : { false, true }) {
        setDark(dark);
        const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        nav().back();
        settleViews();
        // The page pointer is taken again after each reopening, as the earlier page may be gone.
        page = openList();
        screenshot(QStringLiteral("learning_record"), QStringLiteral("record_narrow_reroror") + theme);
    }
}

/// The open filter dialog, else null.
QWidget *filterDialog(const fw::AppWindow &window)
{
    QWidget *top = window.modalLayer()->hasOpen() ? window.modalLayer()->topContent() : nullptr;
    // The object name is checked so that another open modal is not mistaken for the filter dialog.
    return top && top->objectName() == QStringLiteral("filterDialog") ? top : nullptr;
}

/// The dialog's pill `title`; "全部" is taken from section `section` (0: mode, 1: mastered, 2: review).
QWidget *filterOption(const QWidget *dialog, const QString &title, int section = 0)
{
    int seen = 0;
    for (QWidget *w : dialog->findChildren<QWidget *>())
        if (w->isVisibleTo(dialog) && w->property("optionTitle") == title && seen++ == section)
            return w;
    return nullptr;
}

/// Titles of the selected pills, in section order.
QStringList selectedOptions(const QWidget *dialog)
{
    QStringList out;
    // Selection is read from the object name and the title from a property. Hidden widgets are
    // skipped, so pills no longer shown do not add titles.
    for (QWidget *w : dialog->findChildren<QWidget *>(QStringLiteral("filterOptionSelected")))
        if (w->isVisibleTo(dialog))
            out << w->property("optionTitle").toString();
    return out;
}

QPushButton *dialogButton(const QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

TEST_F(LearningRecordScreensTest, TheFilterDialogsButtonsCancelApplyAndClear)
{
    answerPages(3);
    showAt(QSize(420, 760));
    // The list sits above another page, so going back leaves it and its controller.
    replaceAll(QStringLiteral("/blank"));
    LearningRecordPage *page = openList();
    LearningRecordController &c = find<LearningRecordController>();
    // One entry per section: mode, mastered, review.
    const QStringList none{ QStringLiteral("全部"), QStringLiteral("全部"), QStringLiteral("全部") };
    // Captures page by reference, so after the list is reopened below the dialog is opened on the
    // new page.
    const auto openDialog = [&]() -> QWidget * {
        page->_showFilterOptions();
        settleViews();
        return filterDialog(*window);
    };

    // A tapped option reloads at once; "取消" only closes, the choice stays in effect.
    QWidget *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(selectedOptions(dialog), none);
    tap(filterOption(dialog, QStringLiteral("已掌握")));
    ASSERT_TRUE(settle(c, 2));
    settleViews();
    EXPECT_EQ(selectedOptions(dialog),
        (QStringList{ QStringLiteral("全部"), QStringLiteral("已掌握"), QStringLiteral("全部") }));
    // Choosing review sets the mastered section back to "全部": the two filters exclude each other
    // in the dialog as they do in the controller.
    tap(filterOption(dialog, QStringLiteral("需要复习")));
    ASSERT_TRUE(settle(c, 3));
    settleViews();
    EXPECT_EQ(selectedOptions(dialog),
        (QStringList{ QStringLiteral("全部"), QStringLiteral("全部"), QStringLiteral("需要复习") }));
    tap(filterOption(dialog, QStringLiteral("已掌握")));
    ASSERT_TRUE(settle(c, 4));
    tap(dialogButton(dialog, QStringLiteral("取消")));
    EXPECT_TRUE(testsupport::waitUntil([&] { return filterDialog(*window) == nullptr; }));
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    // The first load and three option taps make 4. Waiting for an idle network first shows that
    // closing with "取消" added none.
    EXPECT_EQ(requests(), 4);
    EXPECT_TRUE(c.masteredOnly());
    EXPECT_FALSE(c.reviewOnly());
    EXPECT_EQ(page->filterBar()->selectedChips(), QStringList{ QStringLiteral("已掌握") });

    // "应用筛选" closes, then reloads page 1 once more under the chosen filters.
    for (const bool dark : { false, true }) {
        setDark(dark);
        nav().back();
        settleViews();
        page = openList();
        dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        screenshot(QStringLiteral("learning_record"),
            QStringLiteral("record_narrow_filter_dialog")
                + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
        // Closed through the modal layer and not with a button, so that neither "应用筛选" nor "清除全部"
        // runs and the filters stay unset.
        window->modalLayer()->close(dialog);
        settleViews();
    }
    // Leaving the list removed the controller that c refers to, so c must not be used from here
    // on.
    LearningRecordController &reopened = find<LearningRecordController>();
    // The count starts again at 0, so the settle() calls below wait for 1, 2 and 3, not for totals
    // since the start of the test.
    server->clearRequests();
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    tap(filterOption(dialog, QStringLiteral("卡片模式")));
    ASSERT_TRUE(settle(reopened, 1));
    tap(dialogButton(dialog, QStringLiteral("应用筛选")));
    EXPECT_EQ(filterDialog(*window), nullptr);
    ASSERT_TRUE(settle(reopened, 2));
    ASSERT_EQ(requests(), 2);
    // Checks both requests, the one from the tapped option and the one from "应用筛选": they carry the
    // same filters, and applying does not move on to page 2.
    for (const Request &r : server->requests("POST", path)) {
        const Json body = bodyOf(r);
        EXPECT_EQ(body.value("learningMode", ""), "flashcard");
        EXPECT_EQ(body["masteredOnly"], false) << "the list was left, so its filters went with it";
        EXPECT_EQ(body["page"], 1);
    }

    // "清除全部" drops every filter and reloads.
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // none.mid(1) drops the first "全部", which gives "卡片模式", "全部", "全部".
    EXPECT_EQ(selectedOptions(dialog), QStringList{ QStringLiteral("卡片模式") } + none.mid(1));
    tap(dialogButton(dialog, QStringLiteral("清除全部")));
    EXPECT_EQ(filterDialog(*window), nullptr);
    ASSERT_TRUE(settle(reopened, 3));
    EXPECT_EQ(requests(), 3);
    const Json cleared = bodyOf(server->lastRequest());
    EXPECT_FALSE(cleared.contains("learningMode"));
    EXPECT_EQ(cleared["masteredOnly"], false);
    EXPECT_EQ(cleared["reviewOnly"], false);
    EXPECT_FALSE(reopened.learningModeFilter().has_value());
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(selectedOptions(dialog), none);
    window->modalLayer()->close(dialog);
    settleViews();
}

TEST_F(LearningRecordScreensTest, AWideWindowShowsTheTappedWordInThePane)
{
    answerPages(3);
    showAt(QSize(1280, 760));
    LearningRecordPage *page = openList();
    ASSERT_TRUE(page->isWide());
    LearningRecordController &c = find<LearningRecordController>();
    // Before any tap the pane shows the word at index 0.
    EXPECT_EQ(labelsSaying(page->detailPane(), QStringLiteral(u"слово1")), 1);
    page->_onWordTap(2);
    settleViews();
    // In a wide window a tap fills the pane and opens no pager, so the list is still the current
    // page.
    EXPECT_EQ(currentPage<LearningRecordPage>(), page);
    EXPECT_EQ(labelsSaying(page->detailPane(), QStringLiteral(u"слово3")), 1);
    EXPECT_EQ(labelsSaying(page->detailPane(), QStringLiteral("简单")), 1);
    // page() gives word 3 the stage 3 % 6 = 3. The label above it is the displayed form of the
    // difficulty "easy".
    EXPECT_EQ(labelsSaying(page->detailPane(), QStringLiteral("第 3 阶段")), 1);
    runTask(c.setHideMode(LearningRecordController::chineseMode));
    settleViews();
    // The widget's name contains the word id, so finding it also shows that the pane holds the
    // third word and not the first.
    auto *hidden = page->detailPane()->findChild<ClickableTranslationWidget *>(QStringLiteral("word_translation_w3"));
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isTextVisible());
    for (const bool dark : { false, true }) {
        setDark(dark);
        nav().back();
        settleViews();
        page = openList();
        const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        screenshot(QStringLiteral("learning_record"), QStringLiteral("record_wide") + theme);
        page->_showFilterOptions();
        // Gives the dialog time to appear before the picture is taken.
        testsupport::spinEvents(60);
        screenshot(QStringLiteral("learning_record"), QStringLiteral("record_wide_filter_dialog") + theme);
        window->modalLayer()->close(window->modalLayer()->findChild<QWidget *>(QStringLiteral("filterDialog")));
        testsupport::spinEvents(60);
    }
}

} // namespace
