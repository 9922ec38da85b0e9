/*
 * Opens the real vocabulary page in a window over a fake server and a manual clock, then taps its
 * widgets and reads back labels, toasts, routes and geometry. The fixture starts the services, and
 * open() registers the page's dependencies before it shows the page. From there a test usually
 * signs in, loads books and lets the events settle before it looks at cards. Animations run on a
 * clock of their own that is stepped separately. The tests without the fixture check static layout
 * and guide rules at their size limits and need no window.
 */
#include "support/app_harness.h"

#include "config/routes.h"
#include "design/icons.h"
#include "framework/modal_layer.h"
#include "framework/platform/haptics.h"
#include "global/auth_service.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"
#include "modules/vocabulary/my_vocabulary_page.h"
#include "modules/vocabulary/vocabulary_binding.h"
#include "modules/vocabulary/vocabulary_page.h"
#include "modules/vocabulary/widgets/daily_learning_preview_page.h"
#include "modules/vocabulary/widgets/learning_mode_tabs.h"
#include "modules/vocabulary/widgets/vocabulary_book_card.h"
#include "modules/vocabulary/widgets/vocabulary_book_card_builders.h"
#include "modules/vocabulary/widgets/vocabulary_guide_overlay.h"
#include "support/app_services.h"
#include "support/frozen_animation_clock.h"
#include "support/outside_text.h"
#include "utils/sp_service.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"

#include <QLabel>
#include <QTemporaryDir>

namespace {

using testsupport::Response;

// The total is used for both the record's totalCount and the wordbook's wordCount. The category
// can be set so that two books may differ in it.
Json pageRecord(
    const QString &id, const QString &title, int learned, int total, int due, const char *category = "基础俄语")
{
    return Json{ { "wordbookId", toStdString(id) }, { "totalCount", total }, { "learnedWordCount", learned },
        { "todayReviewCount", due },
        { "wordbook",
            Json{ { "wordbookId", toStdString(id) }, { "title", toStdString(title) }, { "category", category },
                { "wordCount", total }, { "authorName", "Zorvik" }, { "reviewStatus", "approved" } } } };
}

// Passing Json() as data sends null, which together with a code other than 2000 makes a refused
// answer.
QByteArray pageEnvelope(const Json &data, int code = 2000, const char *message = "ok")
{
    return QByteArray::fromStdString(
        Json{ { "success", code == 2000 }, { "code", code }, { "message", message }, { "data", data } }.dump());
}

QStringList labelTexts(const QWidget *root)
{
    QStringList out;
    // isVisibleTo asks whether a label would show if its window did, so labels hidden by
    // themselves or by a parent are skipped even when the window is not on screen.
    for (const QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root->window()))
            out << label->text();
    return out;
}

QString childText(const QWidget *root, const char *name)
{
    // A missing label gives an empty string, so a comparison with expected text fails cleanly
    // where reading through a null pointer would crash.
    const auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// The controller is not a member here: it lives in the container and is looked up on each use, as
// the page's binding registers it in open(). Calling controller() before open() is therefore too
// early.
class VocabularyPageTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        // Data root, clock, server and offline probe are put in place before the services start,
        // so that the services come up on them.
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
        quietUi();
        // The haptics object is shared by the whole process. Clearing it here lets a test compare
        // the full list of requests and not just the last one.
        fw::Haptics::instance().clearRequests();
        // An empty plan is the default, so a load that the page starts by itself gets an answer
        // before a test has set its own.
        server->on("POST", QStringLiteral("/api/learning/records"), Response::json(pageEnvelope(Json::array())));
        // The container outlives the fixture. Removing the controller keeps its books and caches
        // from reaching the next test.
        atTearDown([] { fw::Container::instance().remove<VocabularyController>({}, true); });
    }

    // With guideSeen true the preference is stored before the page is built, so the guide stays
    // out of tests that are not about it.
    void open(QSize size, bool guideSeen = true)
    {
        if (guideSeen)
            runTask(sp->setBool(VocabularyPage::guideCompletedKey, true));
        // Must come before the page is created, since the page and controller() rely on what is
        // registered here.
        VocabularyBinding::dependencies({});
        fw::RoutePage route;
        route.name = QStringLiteral("/vocab");
        route.page = [](const fw::RouteContext &) -> QWidget * { return new VocabularyPage; };
        // The stub routes are the places that taps on the page can lead to, so navigation can be
        // checked by name without building the real pages.
        showWindow({ route, stubRoute(Routes::login), stubRoute(Routes::vocabularyStore),
                       stubRoute(Routes::traditionalLearning) },
            size);
        replaceAll(QStringLiteral("/vocab"));
        // An ASSERT inside a helper leaves just the helper; the test that called open() carries on
        // after a failure here.
        ASSERT_TRUE(testsupport::waitUntil([] { return currentPage<VocabularyPage>() != nullptr; }));
    }
    void signInAs(const char *id)
    {
        signIn(QStringLiteral("tok-vocabulary-abcdefghijklmnop"), UserInfoBean{ .userId = QString::fromLatin1(id) });
        testsupport::spinEvents(0);
    }
    VocabularyPage *page() { return currentPage<VocabularyPage>(); }
    VocabularyController &controller() { return find<VocabularyController>(); }
    // Runs pending events so that the page can rebuild. It does not move the manual clock, so
    // anything that waits for a delay also needs clock->clock.advance.
    void settle() { testsupport::spinEvents(30); }
    // Replaces the plan for all later requests, not for one alone, then loads it and lets the
    // cards be built. An empty list is sent as [] because the array is created explicitly.
    void loadBooks(std::initializer_list<Json> records)
    {
        Json list = Json::array();
        for (const Json &r : records)
            list.push_back(r);
        server->on("POST", QStringLiteral("/api/learning/records"), Response::json(pageEnvelope(list)));
        runTask(controller().refreshData());
        settle();
    }
    // Searches the page anew on every call, so the result shows the cards that exist now.
    QList<VocabularyBookCard *> cards() { return page()->findChildren<VocabularyBookCard *>(); }
};

} // namespace

// Takes one page through its four states in turn: signed out, no books, failed load, books. The
// error has to come before the books, because a refused load shows an error just while no books
// are held.
TEST_F(VocabularyPageTest, TheContentAreaFollowsSignInErrorsAndBooks)
{
    open(QSize(700, 900));
    EXPECT_EQ(page()->contentState(), QStringLiteral("unlogin"));
    EXPECT_TRUE(labelTexts(page()).contains(QStringLiteral("开启学习之旅")));
    page()->findChild<VocabularyPanel *>(QStringLiteral("loginButton"))->tap();
    EXPECT_TRUE(testsupport::waitUntil([] { return nav().currentName() == Routes::login; }));
    // Returns to the vocabulary page, since page() gives the current page and the checks that
    // follow need it to be this one.
    nav().back();

    signInAs("u1");
    runTask(controller().refreshData());
    settle();
    EXPECT_EQ(page()->contentState(), QStringLiteral("empty"));
    EXPECT_TRUE(labelTexts(page()).contains(QStringLiteral("还没有添加词书")));

    server->on(
        "POST", QStringLiteral("/api/learning/records"), Response::json(pageEnvelope(Json(), 5000, "服务器维护中")));
    runTask(controller().refreshData());
    settle();
    EXPECT_EQ(page()->contentState(), QStringLiteral("networkError"));
    EXPECT_EQ(childText(page(), "networkErrorMessage"), QStringLiteral("服务器维护中"));

    // Three records go in and the middle one has no wordbook, so two cards come out. The last book
    // has no words at all and must still get its card.
    loadBooks({ pageRecord("b1", "俄语入门词汇", 120, 300, 15), Json{ { "learningId", 1 } },
        pageRecord("b2", "商务俄语", 0, 0, 0, "商务") });
    EXPECT_EQ(page()->contentState(), QStringLiteral("books"));
    ASSERT_EQ(cards().size(), 2) << "a record without wordbook gets no card";
    EXPECT_EQ(page()->bookCardKey(), cards().first()) << "the first card shown is the guide's anchor";
}

TEST_F(VocabularyPageTest, ACardReadsItsProgressAndItsButtonsStartOrExplain)
{
    open(QSize(700, 900));
    signInAs("u1");
    loadBooks({ pageRecord("b1", "俄语入门词汇", 120, 300, 15) });
    // With no words to preview the run opens its route directly, so the tap can be checked by the
    // route's name.
    server->on("POST", QStringLiteral("/api/learning/words"),
        Response::json(pageEnvelope(Json{ { "words", Json::array() } })));
    // value(0) gives null for an empty list, and the ASSERT after it ends the test before the card
    // is used.
    VocabularyBookCard *card = cards().value(0);
    ASSERT_NE(card, nullptr);
    // The labels follow from 120 learned of 300 with 15 due: 120 / 300 is 40.0%, 300 - 120 leaves
    // 180 to start, and the 15 goes on the review button.
    EXPECT_EQ(childText(card, "progressCounts"), QStringLiteral("120/300 单词"));
    EXPECT_EQ(childText(card, "progressBadge"), QStringLiteral("40.0%"));
    auto *start = card->findChild<VocabularyPanel *>(QStringLiteral("startButton"));
    auto *review = card->findChild<VocabularyPanel *>(QStringLiteral("reviewButton"));
    EXPECT_EQ(start->findChild<QLabel *>(QStringLiteral("caption"))->text(), QStringLiteral("开始学习(180)"));
    EXPECT_EQ(review->findChild<QLabel *>(QStringLiteral("caption"))->text(), QStringLiteral("复习模式(15)"));
    start->tap();
    EXPECT_TRUE(testsupport::waitUntil([] { return nav().currentName() == Routes::traditionalLearning; }))
        << "no preview words: the run opens directly";
    EXPECT_EQ(nav().arguments().toMap().value(QStringLiteral("isReviewMode")), false);
}

TEST_F(VocabularyPageTest, StartAndReviewToastsWhenThereIsNothingToStart)
{
    // Each row pairs a state of progress with the two labels and the two toasts it should give. An
    // empty toast means that the button really starts a run and has nothing to explain.
    struct Case {
        qint64 learned, total, due;
        const char *startLabel;
        const char *startToast; // empty: the tap starts
        const char *reviewLabel;
        const char *reviewToast;
    };
    // The rows are a book without words, a finished book, one with words left but none due, one
    // with more learned than it holds, and an ordinary one. In the fourth, 330 of 300 counts as
    // finished and does not show -30 words left, while its 2 due words can still be reviewed.
    const Case cases[] = {
        { 0, 0, 0, "已完成学习", "词书中还没有单词，请先添加单词哦~", "暂无复习内容",
            "还没有开始学习，点击\"开始学习\"开始你的俄语之旅吧！" },
        { 300, 300, 0, "已完成学习", "🎉 恭喜！你已完成《基础》的学习，可以进行复习巩固记忆", "暂无复习内容",
            "太棒了！所有单词都已掌握，继续保持！" },
        { 50, 300, 0, "开始学习(250)", "", "暂无复习内容",
            "当前无需复习，继续学习新单词吧！我们会智能分析你的学习过程，在最佳时间提醒你复习" },
        { 330, 300, 2, "已完成学习", "🎉 恭喜！你已完成《基础》的学习，可以进行复习巩固记忆", "复习模式(2)", "" },
        { 120, 300, 15, "开始学习(180)", "", "复习模式(15)", "" },
    };
    Wordbook book;
    book.title = QStringLiteral("基础");
    for (const Case &c : cases) {
        LearningProgress p;
        p.learnedWords = c.learned;
        p.totalWords = c.total;
        // A book without words gets 0.0 here, which avoids dividing by zero.
        p.progressPercentage = c.total < 1 ? 0.0 : double(c.learned) / c.total;
        p.wordReviewCount = c.due;
        // The learned count differs in every row, so printing it is enough to tell which row
        // failed.
        EXPECT_EQ(VocabularyBookCardBuilders::startLabel(p), QString::fromUtf8(c.startLabel)) << c.learned;
        EXPECT_EQ(VocabularyBookCardBuilders::startToast(book, p), QString::fromUtf8(c.startToast)) << c.learned;
        EXPECT_EQ(VocabularyBookCardBuilders::reviewLabel(p), QString::fromUtf8(c.reviewLabel)) << c.learned;
        EXPECT_EQ(VocabularyBookCardBuilders::reviewToast(p), QString::fromUtf8(c.reviewToast)) << c.learned;
    }
    LearningProgress third;
    third.learnedWords = 1;
    third.totalWords = 3;
    third.progressPercentage = 1.0 / 3;
    // One third is rounded to one decimal. The value of 1.1 below has to come out as 110.0%.
    EXPECT_EQ(VocabularyBookCardBuilders::percentText(third), QStringLiteral("33.3%"));
    third.progressPercentage = 1.1;
    EXPECT_EQ(VocabularyBookCardBuilders::percentText(third), QStringLiteral("110.0%")) << "the badge is not clamped";

    // A real tap on an explaining button shows its info toast and starts nothing.
    open(QSize(700, 900));
    signInAs("u1");
    // 300 of 300 with nothing due is the second row of the table, so the tap should give that
    // row's review toast.
    loadBooks({ pageRecord("done", "基础", 300, 300, 0) });
    cards().value(0)->findChild<VocabularyPanel *>(QStringLiteral("reviewButton"))->tap();
    EXPECT_TRUE(testsupport::waitUntil(
        [this] { return toastMessages().contains(QStringLiteral("太棒了！所有单词都已掌握，继续保持！")); }));
    // The route has not changed, which shows that the tap explained and did not start a run.
    EXPECT_EQ(nav().currentName(), QStringLiteral("/vocab"));
}

TEST_F(VocabularyPageTest, TheDeleteDialogRemovesTheBook)
{
    open(QSize(700, 900));
    signInAs("u1");
    loadBooks({ pageRecord("b1", "甲书", 1, 10, 0), pageRecord("b2", "乙书", 1, 10, 0) });
    cards().value(0)->findChild<VocabularyPanel *>(QStringLiteral("removeButton"))->tap();
    settle();
    QWidget *dialog = window->modalLayer()->topContent();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(childText(dialog, "deleteMessage"), QStringLiteral("确定要删除词书\"甲书\"吗？"));
    // Both answers are set before the tap on confirm: the deletion succeeds, and the plan loaded
    // after it holds just the second book.
    server->on("POST", QStringLiteral("/api/wordbooks/delete"), Response::json(pageEnvelope(Json())));
    Json remaining = Json::array();
    remaining.push_back(pageRecord("b2", "乙书", 1, 10, 0));
    server->on("POST", QStringLiteral("/api/learning/records"), Response::json(pageEnvelope(remaining)));
    dialog->findChild<VocabularyPanel *>(QStringLiteral("deleteConfirm"))->tap();
    EXPECT_TRUE(testsupport::waitUntil([this] { return !window->modalLayer()->hasOpen(); }));
    // The dialog closing and the card going away are awaited one by one, since either may still be
    // pending when the other is done.
    EXPECT_TRUE(testsupport::waitUntil([this] { return cards().size() == 1; }));
    EXPECT_EQ(cards().value(0)->wordbook().title, QStringLiteral("乙书"));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("词书删除成功")));
}

TEST_F(VocabularyPageTest, AWordbookTitleWithMarkupIsShownAsTypedOnItsCardAndInTheDeleteDialog)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const testsupport::OutsideMarkup markup(folder.path());
    open(QSize(700, 900));
    signInAs("u1");
    // Both titles go through the same window, so each round has to leave it as it found it, with
    // no dialog open.
    for (const QString &title : markup.both()) {
        SCOPED_TRACE(title.toStdString());
        loadBooks({ pageRecord("evil", title, 1, 10, 0) });
        ASSERT_EQ(cards().size(), 1);
        // The card may cut a long title with an ellipsis; its tool tip keeps the whole.
        QLabel *shown = nullptr;
        // The label is found by its text or by its tool tip, because a shortened title no longer
        // contains the whole one.
        for (QLabel *label : cards().value(0)->findChildren<QLabel *>())
            if (label->text().contains(title) || label->toolTip() == title)
                shown = label;
        ASSERT_NE(shown, nullptr) << "the card";
        // Compared with the label's own text and not with the title, as the card may show a cut
        // version.
        EXPECT_TRUE(testsupport::showsAsTyped(shown, shown->text())) << "the card";
        cards().value(0)->findChild<VocabularyPanel *>(QStringLiteral("removeButton"))->tap();
        settle();
        QWidget *dialog = window->modalLayer()->topContent();
        ASSERT_NE(dialog, nullptr);
        // The dialog is held to the whole title between its quotes, with no allowance for a
        // shortened one.
        EXPECT_TRUE(testsupport::showsAsTyped(dialog->findChild<QLabel *>(QStringLiteral("deleteMessage")),
            QStringLiteral("确定要删除词书\"") + title + QStringLiteral("\"吗？")))
            << "the delete dialog";
        // Cancelling and waiting for the layer to empty makes sure that topContent() in the next
        // round is the new dialog and that the book was not removed.
        dialog->findChild<VocabularyPanel *>(QStringLiteral("deleteCancel"))->tap();
        EXPECT_TRUE(testsupport::waitUntil([this] { return !window->modalLayer()->hasOpen(); }));
    }
}

TEST_F(VocabularyPageTest, ModeTabsGiveTheirHapticAndSwitchTheMode)
{
    open(QSize(700, 900));
    signInAs("u1");
    LearningModeTabs *tabs = page()->modeTabs();
    // Traditional is already the current mode, so this tap gives a light impact. The tap on
    // another tab gives a selection click instead.
    tabs->tapTab(LearningMode::traditional);
    EXPECT_EQ(fw::Haptics::instance().requests(), QList<fw::Haptics::Kind>{ fw::Haptics::Kind::lightImpact });
    page()->modeTabs()->tapTab(LearningMode::progressive);
    EXPECT_EQ(fw::Haptics::instance().requests().last(), fw::Haptics::Kind::selectionClick);
    // The controller has the new mode at once, with no clock movement. The tabs are checked after
    // settle(), when the page has taken the change over.
    EXPECT_EQ(controller().currentMode.value(), LearningMode::progressive);
    settle();
    EXPECT_EQ(page()->modeTabs()->currentMode(), LearningMode::progressive);
    EXPECT_EQ(childText(page()->modeTabs(), "modeChip"), QStringLiteral("渐进"));
}

/// How far the colour near the top middle of `tab` has gone from `plain` to `selected` (0 to 1).
double tabShown(QWidget *tab, const QColor &plain, const QColor &selected)
{
    const QColor now = tab->grab().toImage().pixelColor(tab->width() / 2, 6);
    // Adds up the signed differences of the three channels. If plain sums to 3.0, selected to 1.8
    // and the pixel to 2.4, the result is -0.6 / -1.2 = 0.5. The sums of plain and selected must
    // differ, or the division has no meaning.
    const auto sum = [](const QColor &a, const QColor &b) {
        return a.redF() - b.redF() + a.greenF() - b.greenF() + a.blueF() - b.blueF();
    };
    return sum(now, plain) / sum(selected, plain);
}

// A switch of mode moves the fill, the icon's size and the text over 200 ms on the switch shown,
// not on one built anew.
TEST_F(VocabularyPageTest, ModeTabsBlendTheSelectionOverTwoHundredMilliseconds)
{
    open(QSize(700, 900));
    signInAs("u1");
    LearningModeTabs *tabs = page()->modeTabs();
    QWidget *from = tabs->tab(LearningMode::traditional);
    QWidget *to = tabs->tab(LearningMode::progressive);
    ASSERT_EQ(tabs->currentMode(), LearningMode::traditional);
    // Both reference colours are taken at rest, before the tap, and at the same point that
    // tabShown samples later.
    const QColor selected = from->grab().toImage().pixelColor(from->width() / 2, 6);
    const QColor plain = to->grab().toImage().pixelColor(to->width() / 2, 6);
    ASSERT_NE(selected, plain);
    // A tab without an icon gives -1, which fails the size checks and does not crash.
    const auto iconSide = [](QWidget *tab) {
        auto *icon = tab->findChild<GlyphIcon *>();
        return icon ? icon->width() : -1;
    };
    EXPECT_EQ(iconSide(from), 26);
    EXPECT_EQ(iconSide(to), 24);

    // Created before the tap so that the animation which the tap starts runs on stepped time.
    testsupport::SteppedAnimationClock animations;
    tabs->tapTab(LearningMode::progressive);
    testsupport::spinEvents(5);
    // The same object must still be in the page. Tabs built anew would start in their final look
    // and have nothing to blend.
    ASSERT_EQ(page()->modeTabs(), tabs) << "the switch shown moves its selection";
    // 100 of 200 ms is half way in time. The limits of 0.2 and 0.8 leave room for an easing curve
    // that is not at exactly half its way there.
    animations.step(100);
    const double coming = tabShown(to, plain, selected);
    const double leaving = tabShown(from, plain, selected);
    EXPECT_GT(coming, 0.2);
    EXPECT_LT(coming, 0.8);
    EXPECT_GT(leaving, 0.2);
    EXPECT_LT(leaving, 0.8);
    // 100 + 120 makes 220 ms, past the end of the 200, so both tabs must have reached their final
    // colours and icon sizes.
    animations.step(120);
    EXPECT_NEAR(tabShown(to, plain, selected), 1.0, 0.02);
    EXPECT_NEAR(tabShown(from, plain, selected), 0.0, 0.02);
    EXPECT_EQ(iconSide(to), 26);
    EXPECT_EQ(iconSide(from), 24);
    EXPECT_EQ(childText(tabs, "modeChip"), QStringLiteral("渐进"));
}

// Uses a narrow window and leaves the preference unset, which are the two conditions for the
// guide. The guide then waits on the manual clock: 500 ms until it shows and a further 100 ms
// until it has a highlight.
TEST_F(VocabularyPageTest, TheGuideShowsOnceOnANarrowWindowAndSkippingRemembersIt)
{
    open(QSize(420, 860), false);
    signInAs("u1");
    settle();
    EXPECT_FALSE(page()->showsGuide());
    clock->clock.advance(500);
    settle();
    ASSERT_TRUE(page()->showsGuide());
    VocabularyGuideOverlay *guide = page()->guide();
    clock->clock.advance(100);
    settle();
    ASSERT_TRUE(guide->highlight().has_value());
    const QWidget *tabs = page()->learningModeTabsKey();
    // The highlight is in the page's coordinates, so the widget's corner is mapped to the page
    // before the two are compared.
    EXPECT_EQ(*guide->highlight(), QRect(tabs->mapTo(page(), QPoint(0, 0)), tabs->size()));

    guide->_nextStep(); // to the traditional tab
    EXPECT_TRUE(testsupport::waitUntil([guide] { return guide->currentStep() == 1; }));
    settle();
    // A new step measures its target after a delay too, so the clock has to move again before the
    // highlight is read.
    clock->clock.advance(100);
    settle();
    const QWidget *tab = page()->tabKeys().value(0);
    EXPECT_EQ(*guide->highlight(), QRect(tab->mapTo(page(), QPoint(0, 0)), tab->size()));

    guide->_skipGuide();
    EXPECT_TRUE(testsupport::waitUntil([this] { return !page()->showsGuide(); }));
    // Skipping hides the guide and stores the preference. The store is awaited on its own, as it
    // may finish after the guide has gone.
    EXPECT_TRUE(testsupport::waitUntil([this] { return sp->getBool(VocabularyPage::guideCompletedKey, false); }));
}

TEST_F(VocabularyPageTest, NoGuideOnAWideWindowAndThePreferenceStaysUnset)
{
    open(QSize(700, 900), false);
    // Twice the 500 ms after which the guide shows on a narrow window, so it had time to appear.
    clock->clock.advance(1000);
    settle();
    EXPECT_FALSE(page()->showsGuide());
    // A wide window must not use up the guide: the preference stays false, so it can still be
    // shown later.
    EXPECT_FALSE(sp->getBool(VocabularyPage::guideCompletedKey, false));
}

TEST(VocabularyGuideRules, StepsSizesAndComputedTabs)
{
    // Step 0 is about the mode tabs as a whole, the steps after it take the tabs one at a time, so
    // step 4 has tab index 3, and the last two are the add and settings buttons.
    const QList<GuideStep> &steps = VocabularyGuideOverlay::steps();
    ASSERT_EQ(steps.size(), 7);
    EXPECT_EQ(steps[0].title, QStringLiteral("四种学习模式"));
    EXPECT_EQ(steps[4].tabIndex, 3);
    EXPECT_EQ(steps[5].targetKey, QStringLiteral("addBookButton"));
    EXPECT_EQ(steps[6].targetKey, QStringLiteral("settingsButton"));
    EXPECT_EQ(VocabularyGuideOverlay::tipIcon(steps[6]), Icons::settings);
    EXPECT_EQ(VocabularyGuideOverlay::tipIcon(steps[0]), Icons::add_circle_outline);
    EXPECT_EQ(VocabularyGuideOverlay::tipIcon(steps[2]), LearningModeTabs::iconFor(LearningMode::wordFlashcard));
    struct Size {
        int width, padding, tipMax, margin;
    };
    // The widths sit on both sides of the two limits: 599 and 600, then 1199 and 1200. Each limit
    // belongs to the larger size.
    for (const Size &s :
        { Size{ 599, 4, 0, 20 }, Size{ 600, 6, 500, 30 }, Size{ 1199, 6, 500, 30 }, Size{ 1200, 8, 600, 40 } }) {
        EXPECT_EQ(VocabularyGuideOverlay::_getHighlightPadding(s.width), s.padding) << s.width;
        EXPECT_EQ(VocabularyGuideOverlay::tipMaxWidth(s.width), s.tipMax) << s.width;
        EXPECT_EQ(VocabularyGuideOverlay::tipSideMargin(s.width), s.margin) << s.width;
    }
    // Card 16,100 of 392 × 180: tabs are (392 - 32) / 4 = 90 wide.
    EXPECT_EQ(VocabularyGuideOverlay::computedTabRect(QRect(16, 100, 392, 180), 0), QRect(36, 164, 82, 75));
    // Index 3 lies three tabs to the right of index 0: 36 + 3 × 90 = 306. The width of 82 is a
    // tab's 90 less 8, and 164 is 64 below the card's top at 100.
    EXPECT_EQ(VocabularyGuideOverlay::computedTabRect(QRect(16, 100, 392, 180), 3), QRect(306, 164, 82, 75));
}

TEST(VocabularyLayoutRules, PaddingsWidthsAndGridColumns)
{
    struct Case {
        int width, bottom, maxWidth;
    };
    // The limits are independent: the width cap of 800 starts at 600, while the bottom padding
    // drops from 84 to 20 at 800. Below 600 QWIDGETSIZE_MAX means no cap, as it is Qt's default
    // maximum size.
    for (const Case &c : { Case{ 599, 84, QWIDGETSIZE_MAX }, Case{ 600, 84, 800 }, Case{ 799, 84, 800 },
             Case{ 800, 20, 800 }, Case{ 1200, 20, 1000 } }) {
        EXPECT_EQ(VocabularyPageSections::_calculateBottomPadding(c.width), c.bottom) << c.width;
        EXPECT_EQ(VocabularyPageSections::maxContentWidth(c.width), c.maxWidth) << c.width;
    }
    struct Grid {
        int window;
        bool tablet;
        int columns, bottom;
    };
    // The tablet layout starts at 601, but the smaller bottom padding waits until 800, so windows
    // from 601 to 799 combine the tablet layout with a padding of 140.
    for (const Grid &g :
        { Grid{ 600, false, 1, 140 }, Grid{ 601, true, 1, 140 }, Grid{ 799, true, 1, 140 }, Grid{ 800, true, 1, 40 },
            Grid{ 840, true, 2, 40 }, Grid{ 1240, true, 3, 40 }, Grid{ 2000, true, 3, 40 } }) {
        EXPECT_EQ(MyVocabularyPage::usesTabletLayout(g.window), g.tablet) << g.window;
        // Columns are worked out from the window's width less 40. A window of 800 leaves 760 and
        // one column, 840 leaves 800 and two, 1240 leaves 1200 and three, and 2000 still gives
        // three.
        EXPECT_EQ(MyVocabularyPage::gridColumns(g.window - 40), g.columns) << g.window;
        EXPECT_EQ(MyVocabularyPage::bottomPadding(g.window, g.tablet), g.bottom) << g.window;
    }
}

// The error view's message keeps every line it wraps to in sight.
TEST_F(VocabularyPageTest, TheNetworkErrorMessageShowsAllItsLines)
{
    open(QSize(1280, 720));
    signInAs("u1");
    // A plain-text 404 has no envelope and so no message field to show, yet the page must still
    // reach its error state with some text.
    server->on("POST", QStringLiteral("/api/learning/records"), Response::text(404, "no route"));
    runTask(controller().refreshData());
    settle();
    ASSERT_EQ(page()->contentState(), QStringLiteral("networkError"));
    auto *message = page()->findChild<QLabel *>(QStringLiteral("networkErrorMessage"));
    ASSERT_TRUE(message && message->isVisible());
    // A wrapping label's height depends on its width, which is known after a layout pass, so one
    // pass can call for another. Several rounds let the sizes come to rest before they are
    // measured.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        settle();
    }
    const QWidget *view = page()->findChild<QWidget *>(QStringLiteral("networkErrorView"));
    ASSERT_TRUE(view);
    // The 30 pixels allow for some inner spacing. A label that was narrower than this would wrap
    // into more lines than it needs to.
    EXPECT_GE(message->width(), view->contentsRect().width() - 30) << "the message has the view's width";
    // heightForWidth gives the height that the wrapped text needs at the label's present width.
    // Anything less would cut off lines at the bottom.
    EXPECT_GE(message->height(), message->heightForWidth(message->width()))
        << "and the height of all its lines: " << message->text().toStdString();
}
