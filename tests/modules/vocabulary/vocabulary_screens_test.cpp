/*
 * Runs the vocabulary tab, the daily preview, its guide and the "my wordbooks" page inside a real
 * window, against canned server replies and a clock that moves only when a test advances it. The
 * shared fixture starts the services, marks the guide as completed and opens the tab signed out;
 * each test then signs in if it needs to, registers the replies it wants and drives controller or
 * page methods directly. A reply has to be registered before the call that fetches it, since pages
 * and controllers read the server as they load. Part of the tests only take screenshots, the rest
 * check state, dialogs, toasts and request counts.
 */
#include "support/app_harness.h"

#include "config/routes.h"
#include "framework/modal_layer.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"
#include "modules/favorites/services/favorite_word_service.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"
#include "modules/vocabulary/my_vocabulary_page.h"
#include "modules/vocabulary/vocabulary_binding.h"
#include "modules/vocabulary/vocabulary_page.h"
#include "modules/vocabulary/widgets/daily_learning_preview_page.h"
#include "support/app_services.h"
#include "support/frozen_animation_clock.h"
#include "utils/sp_service.h"
#include "widgets/favorite_category_dialog.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/word_stress_widget.h"

#include <QLabel>
#include <QRegularExpression>
#include <algorithm>

namespace {

using testsupport::Response;

// Wraps data the way the API answers. The success flag is derived from the code, so 2000 gives
// success true and any other code gives success false with the data still in place.
QByteArray screensEnvelope(const Json &data, int code = 2000, const char *message = "ok")
{
    return QByteArray::fromStdString(
        Json{ { "success", code == 2000 }, { "code", code }, { "message", message }, { "data", data } }.dump());
}

// Builds one learning-plan record. The id and the total are written twice, once on the record and
// once on the nested wordbook, so the two levels cannot disagree in a test.
Json screensRecord(const char *id, const char *title, const char *category, int learned, int total, int due)
{
    return Json{ { "wordbookId", id }, { "totalCount", total }, { "learnedWordCount", learned },
        { "todayReviewCount", due },
        { "wordbook",
            Json{ { "wordbookId", id }, { "title", title }, { "category", category }, { "wordCount", total },
                { "authorName", "Zorvik 编辑部" }, { "reviewStatus", "approved" } } } };
}

// Makes n words whose gaps follow the index, so one list covers the optional fields. Word 0 has a
// part of speech but no pronunciation, word 1 the reverse, word 2 has both, and word 3 again lacks
// a pronunciation and also a part of speech.
QList<TodayWordDto> previewWords(int n)
{
    const char *words[]
        = { "дом", "кот", "молоко", "книга", "окно", "вода", "город", "друг", "время", "море", "слово", "небо" };
    QList<TodayWordDto> out;
    for (int i = 0; i < n; ++i) {
        TodayWordDto w;
        w.id = QStringLiteral("w%1").arg(i);
        // The twelve texts repeat for longer lists: word 12 is spelled like word 0, but its id and
        // translation still differ.
        w.word = QString::fromUtf8(words[i % 12]);
        w.translation = QStringLiteral("释义 %1").arg(i + 1);
        w.pronunciation = i % 3 == 0 ? QString() : QStringLiteral("dom");
        if (i % 2 == 0)
            w.partOfSpeech = QStringLiteral("名词");
        out.append(w);
    }
    return out;
}

// Gives each test a fresh data root, a fake server and the tab already open. Helpers that change
// the window or the theme let the event loop run afterwards, because layout and repainting happen
// there.
class VocabularyScreensTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
        quietUi();
        // These default replies must exist before the page opens: the tab gets an empty plan and
        // no word counts as a favourite until a test registers something else.
        server->on("POST", QStringLiteral("/api/learning/records"), Response::json(screensEnvelope(Json::array())));
        server->on("POST", QStringLiteral("/api/favorites/words/check"), Response::json(screensEnvelope(false)));
        // The container is a process-wide singleton, so controllers left in it would carry their
        // state into the next test.
        atTearDown([] {
            fw::Container::instance().remove<VocabularyController>({}, true);
            fw::Container::instance().remove<CustomWordbookController>({}, true);
        });
        // Set before the page is built, otherwise the first-run guide could lie over the tab in
        // tests that are not about it.
        runTask(sp->setBool(VocabularyPage::guideCompletedKey, true));
        VocabularyBinding::dependencies({});
        fw::RoutePage route;
        route.name = QStringLiteral("/vocab");
        route.page = [](const fw::RouteContext &) -> QWidget * { return new VocabularyPage; };
        // Login and word management are stubs, so a navigation to them finds a route without
        // building the real pages.
        showWindow({ route, stubRoute(Routes::login), stubRoute(Routes::customWordbookManageWords) }, QSize(700, 900));
        replaceAll(QStringLiteral("/vocab"));
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // current page without checking it for null first.
        ASSERT_TRUE(testsupport::waitUntil([] { return currentPage<VocabularyPage>() != nullptr; }));
    }
    VocabularyController &controller() { return find<VocabularyController>(); }
    // Runs the real event loop briefly. It does not move the manual clock, so waits on that clock
    // need an explicit advance.
    void settle() { testsupport::spinEvents(40); }
    void sized(int width, int height = 900)
    {
        window->resize(width, height);
        settle();
    }
    void signInAs(const char *id)
    {
        signIn(QStringLiteral("tok-screens-abcdefghijklmnop"), UserInfoBean{ .userId = QString::fromLatin1(id) });
        settle();
    }
    // Saves four images per name: light at 1400 and 700, then dark at 1400 and 700. The window is
    // left 700 wide and in the light theme, so a test that needs another width afterwards has to
    // set it.
    void shoot(const QString &name)
    {
        for (bool dark : { false, true }) {
            setDark(dark);
            settle();
            for (int width : { 1400, 700 }) {
                sized(width);
                screenshot(QStringLiteral("vocabulary"),
                    QStringLiteral("%1_%2_%3")
                        .arg(name)
                        .arg(width)
                        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
            }
        }
        setDark(false);
    }
    // Registers the plan for one learning mode. The handler looks the mode up when a request
    // arrives, so plans added by later calls are served too, a second call for the same mode
    // replaces its list, and a mode without a plan gets an empty one.
    void servePlan(const char *wire, std::initializer_list<Json> records)
    {
        Json list = Json::array();
        for (const Json &r : records)
            list.push_back(r);
        plans[wire] = screensEnvelope(list);
        server->onHandler("POST", QStringLiteral("/api/learning/records"), [this](const testsupport::Request &r) {
            // All modes share one address; only the learningMode field in the request body tells
            // which plan is wanted.
            const std::string mode = Json::parse(r.body.toStdString())["learningMode"].get<std::string>();
            return Response::json(plans.value(mode.c_str(), screensEnvelope(Json::array())));
        });
    }
    // Ready-made reply bodies keyed by the learning mode's wire name. The handler reads them
    // through the fixture, so they have to live as long as the server may still call it.
    QMap<QByteArray, QByteArray> plans;

    /// The "my wordbooks" page opened over the server's list `books`, its load done.
    MyVocabularyPage *openMyWordbooks(const Json &books)
    {
        // Registered before the push, because the page asks for its list as it opens.
        server->on("POST", QStringLiteral("/api/wordbooks/myCustomWordbooks"), Response::json(screensEnvelope(books)));
        MyVocabularyPage::push();
        EXPECT_TRUE(testsupport::waitUntil([] { return currentPage<MyVocabularyPage>() != nullptr; }));
        MyVocabularyPage *page = currentPage<MyVocabularyPage>();
        // The null check comes first so that a page that never opened is reported as a failed
        // expectation rather than dereferenced; callers check the returned pointer themselves.
        EXPECT_TRUE(page && testsupport::waitUntil([page] { return !page->isLoadingBooks(); }));
        return page;
    }
};

} // namespace

// Takes the tab through signed out, empty, network error and filled, in that order, since each
// state is reached by changing the server's reply and refreshing the same page.
TEST_F(VocabularyScreensTest, TheTabInEveryContentStateAndMode)
{
    shoot(QStringLiteral("tab_signed_out"));
    signInAs("u1");
    runTask(controller().refreshData());
    shoot(QStringLiteral("tab_empty"));
    // Replaces the empty default with a dropped connection, which is a different case from a reply
    // that carries an error code.
    server->on("POST", QStringLiteral("/api/learning/records"), Response::closeWithoutAnswer());
    runTask(controller().refreshData());
    // The sign-in hand-off may still be loading the plan; the refused load's view follows it.
    ASSERT_TRUE(testsupport::waitUntil([] {
        return currentPage<VocabularyPage>()->contentState() == QStringLiteral("networkError");
    })) << currentPage<VocabularyPage>()->contentState().toStdString();
    shoot(QStringLiteral("tab_network_error"));

    // The three books cover the progress cases: partly learned (120 of 300, 15 due), finished (300
    // of 300) and a book with no words, where a percentage would divide by zero. Registering the
    // plan also ends the refusal set above.
    servePlan("traditional",
        { screensRecord("b1", "俄语入门词汇", "基础俄语", 120, 300, 15),
            screensRecord("b2", "商务俄语必备", "商务", 300, 300, 0),
            screensRecord("b3", "日常生活用语", "日常", 0, 0, 0) });
    servePlan("flashcard", { screensRecord("f1", "高中俄语词汇", "高中", 40, 200, 3) });
    servePlan("combined", { screensRecord("c1", "走遍俄罗斯 1", "教材", 10, 500, 0) });
    servePlan("progressive", { screensRecord("p1", "大学俄语四级", "大学俄语", 250, 1000, 30) });
    runTask(controller().refreshData());
    // The page follows the controller one turn later; read it once its update has run.
    ASSERT_TRUE(testsupport::runQueuedCalls());
    ASSERT_EQ(currentPage<VocabularyPage>()->contentState(), QStringLiteral("books"));
    shoot(QStringLiteral("tab_books_traditional"));
    for (LearningMode mode :
        { LearningMode::wordFlashcard, LearningMode::sentenceFlashcard, LearningMode::progressive }) {
        // The switch is started, the manual clock moved 300 ms, and only then is the task awaited.
        // Awaiting it first would leave any wait on that clock inside the switch without anyone to
        // end it.
        QCoro::Task<> sw = controller().switchLearningMode(mode);
        clock->clock.advance(300);
        runTask(std::move(sw));
        // As after the refresh, the page needs one more turn before its state reflects the new
        // mode.
        ASSERT_TRUE(testsupport::runQueuedCalls());
        ASSERT_EQ(currentPage<VocabularyPage>()->contentState(), QStringLiteral("books"))
            << learningModeWireName(mode).toStdString();
        shoot(QStringLiteral("tab_books_") + learningModeWireName(mode));
    }
}

// Shows the guide at 420 pixels and steps it from the first tip to the second. Two clocks are
// involved: the manual clock for delays and the stepped one for the slide, and both have to be
// moved.
TEST_F(VocabularyScreensTest, TheGuideAtANarrowWindow)
{
    // The tip card's slide moves only as the test steps it.
    testsupport::SteppedAnimationClock animations;
    signInAs("u1");
    servePlan("traditional", { screensRecord("b1", "俄语入门词汇", "基础俄语", 120, 300, 15) });
    runTask(controller().refreshData());
    // The open page was built while the flag said completed. Clearing it only helps a new page,
    // hence the detour through the blank route, which makes the route build the tab again.
    runTask(sp->setBool(VocabularyPage::guideCompletedKey, false));
    window->resize(420, 860);
    replaceAll(QStringLiteral("/blank"));
    replaceAll(QStringLiteral("/vocab"));
    ASSERT_TRUE(testsupport::waitUntil([] { return currentPage<VocabularyPage>() != nullptr; }));
    settle();
    // The guide is expected only after this much manual time. The event turns before it let the
    // new page load, those after it let the guide be put up.
    clock->clock.advance(500);
    settle();
    VocabularyPage *page = currentPage<VocabularyPage>();
    ASSERT_TRUE(page->showsGuide());
    clock->clock.advance(100);
    // Steps 50 ms past the slide's length, so the card is photographed at rest and not halfway.
    animations.step(VocabularyGuideOverlay::slideMs + 50); // the tip card slides in
    for (bool dark : { false, true }) {
        setDark(dark);
        settle();
        screenshot(QStringLiteral("vocabulary"), QStringLiteral("guide_step1_420_") + (dark ? "dark" : "light"));
    }
    // The step number changes only once the old card has slid away, so the animation is stepped
    // first and the index, counted from 0, is then waited for.
    page->guide()->_nextStep();
    animations.step(VocabularyGuideOverlay::slideMs + 50); // the first tip slides away
    EXPECT_TRUE(testsupport::waitUntil([page] { return page->guide()->currentStep() == 1; }));
    settle();
    clock->clock.advance(100);
    animations.step(VocabularyGuideOverlay::slideMs + 50);
    // The loop above ended in the dark theme, which is why this step is taken in dark only.
    screenshot(QStringLiteral("vocabulary"), QStringLiteral("guide_step2_420_dark"));
    setDark(false);
}

// Checks how a word list is cut into groups of ten and what the buttons do at both ends. Going on
// from the last group calls the start callback instead of turning the page.
TEST_F(VocabularyScreensTest, PreviewGroupsAndTheirButtons)
{
    // The three lists run in parallel, one entry per group, and the length of titles sets how many
    // groups are walked.
    struct Case {
        int words;
        QStringList titles;
        QStringList mainTexts;
        QList<int> rows;
    };
    // 10 words fill exactly one group, with no empty second one; 11 spill a single word into a
    // second group; 25 give 10, 10 and 5.
    const Case cases[] = {
        { 10, { QStringLiteral("第 1 / 1 组") }, { QStringLiteral("开始学习") }, { 10 } },
        { 11, { QStringLiteral("第 1 / 2 组"), QStringLiteral("第 2 / 2 组") },
            { QStringLiteral("下一组"), QStringLiteral("开始学习") }, { 10, 1 } },
        { 25, { QStringLiteral("第 1 / 3 组"), QStringLiteral("第 2 / 3 组"), QStringLiteral("第 3 / 3 组") },
            { QStringLiteral("下一组"), QStringLiteral("下一组"), QStringLiteral("开始学习") }, { 10, 10, 5 } },
    };
    for (const Case &c : cases) {
        int started = 0;
        DailyLearningPreviewPage preview(previewWords(c.words), [&started] { ++started; });
        for (int group = 0; group < c.titles.size(); ++group) {
            EXPECT_EQ(preview.titleText(), c.titles[group]) << c.words;
            EXPECT_EQ(preview.mainButtonText(), c.mainTexts[group]) << c.words;
            EXPECT_EQ(preview.showsPreviousButton(), group > 0) << c.words;
            // The rows are counted after an event turn; the title and the button texts above are
            // read without one.
            testsupport::spinEvents(0);
            EXPECT_EQ(preview.rows().size(), c.rows[group]) << c.words;
            // For 25 words the first two calls turn the page and the third, on the last group,
            // runs the callback, so the counter stands at 1 after the loop.
            preview._nextPage();
        }
        EXPECT_EQ(started, 1) << "the main button of the last group starts learning";
        preview._previousPage();
        // Starting to learn leaves the page on the last group. With three groups that is index 2
        // and one step back gives 1; with a single group the expected value is held at 0.
        EXPECT_EQ(preview.currentPage(), qMax(0, int(c.titles.size()) - 2));
    }
    int skipped = 0;
    DailyLearningPreviewPage three(previewWords(3), [&skipped] { ++skipped; });
    three._previousPage();
    EXPECT_EQ(three.currentPage(), 0) << "never below the first group";
    // Skipping runs the same callback as the last group's main button, from whichever group is
    // shown.
    three.skip();
    EXPECT_EQ(skipped, 1);
}

// Opens the preview through the navigator, because favouriting a word shows toasts and a dialog
// that belong to the window.
TEST_F(VocabularyScreensTest, PreviewRowsCoverTheMeaningAndTheFavouriteNeedsACategory)
{
    signInAs("u1");
    int started = 0;
    fw::PageBuilder builder = [&started](const fw::RouteContext &) -> QWidget * {
        return new DailyLearningPreviewPage(previewWords(12), [&started] { ++started; });
    };
    // The navigation task is not awaited; the page's appearance is what the test waits for.
    fw::fireAndForget(nav().to(builder), QStringLiteral("test"));
    ASSERT_TRUE(testsupport::waitUntil([] { return currentPage<DailyLearningPreviewPage>() != nullptr; }));
    DailyLearningPreviewPage *preview = currentPage<DailyLearningPreviewPage>();
    settle();
    // Row 0 is the word without a pronunciation, which the missing label below depends on. A
    // missing row gives null here instead of an out-of-range access.
    DailyWordItem *first = preview->rows().value(0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isRevealed());
    EXPECT_EQ(first->findChild<QLabel *>(QStringLiteral("pronunciation")), nullptr)
        << "no brackets without pronunciation";
    first->toggleReveal();
    EXPECT_TRUE(first->isRevealed());
    first->toggleReveal();
    EXPECT_FALSE(first->isRevealed());
    // Leaves row 1 open beside the covered row 0, so the screenshots show both states.
    preview->rows().value(1)->toggleReveal();
    for (bool dark : { false, true }) {
        setDark(dark);
        settle();
        for (int width : { 1400, 700 }) {
            sized(width);
            screenshot(
                QStringLiteral("vocabulary"), QStringLiteral("preview_%1_%2").arg(width).arg(dark ? "dark" : "light"));
        }
    }
    setDark(false);

    // No favourite category: the toast, no dialog, the heart stays outlined.
    server->on(
        "POST", QStringLiteral("/api/favorites/categories/list"), Response::json(screensEnvelope(Json::array())));
    // Runs to its end without a dialog, so the busy flag must be down again when it returns.
    runTask(first->_toggleFavorite());
    EXPECT_FALSE(first->isFavorite());
    EXPECT_FALSE(first->isFavoriteBusy());
    EXPECT_TRUE(testsupport::waitUntil(
        [this] { return toastMessages().contains(QStringLiteral("没有可用的收藏分类，请先创建分类")); }));
    EXPECT_FALSE(window->modalLayer()->hasOpen());

    // With a category: the chooser opens, and confirming favourites the word.
    Json categories = Json::array();
    categories.push_back(Json{ { "id", 4 }, { "categoryName", "默认" }, { "wordCount", 0 } });
    server->on("POST", QStringLiteral("/api/favorites/categories/list"), Response::json(screensEnvelope(categories)));
    server->on("POST", QStringLiteral("/api/favorites/words/favorite"), Response::json(screensEnvelope(Json())));
    // Kept as a running task instead of being awaited: it cannot finish until the dialog is
    // answered, and the test has to answer it.
    QCoro::Task<> toggling = first->_toggleFavorite();
    ASSERT_TRUE(testsupport::waitUntil([this] { return window->modalLayer()->hasOpen(); }));
    EXPECT_TRUE(first->isFavoriteBusy());
    runTask(first->_toggleFavorite()); // ignored while busy
    auto *chooser = qobject_cast<FavoriteCategoryDialog *>(window->modalLayer()->topContent());
    ASSERT_NE(chooser, nullptr);
    // Stands in for the user's choice; 4 is the id of the category served above. This is what lets
    // the pending task finish.
    Q_EMIT chooser->confirmed(4);
    runTask(std::move(toggling));
    // One request for two calls shows that the call made while busy sent nothing.
    EXPECT_EQ(server->requestCount("POST", QStringLiteral("/api/favorites/words/favorite")), 1);
    EXPECT_TRUE(first->isFavorite());
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("收藏成功")));
    preview->skip();
    EXPECT_EQ(started, 1);
}

// A failed stress lookup must leave no bare caption behind on the revealed rows.
TEST_F(VocabularyScreensTest, PreviewLeavesNoEmptyStressLabelWhenTheLookupFails)
{
    // Offline, every stress lookup fails.
    DailyLearningPreviewPage preview(previewWords(3), [] {});
    preview.resize(700, 900);
    preview.show();
    const QList<WordStressWidget *> stresses = preview.findChildren<WordStressWidget *>();
    ASSERT_EQ(stresses.size(), 3);
    // Waits until no lookup is running, as a caption checked earlier would say nothing about the
    // failed state.
    ASSERT_TRUE(testsupport::waitUntil([&stresses] {
        return std::none_of(stresses.begin(), stresses.end(), [](WordStressWidget *w) { return w->isLoading(); });
    }));
    // Hidden ancestors also make isVisibleTo false, so the rows are opened first; a caption inside
    // a covered part would otherwise pass unnoticed.
    for (DailyWordItem *row : preview.rows())
        row->toggleReveal();
    settle();
    for (QLabel *label : preview.findChildren<QLabel *>())
        if (label->text() == QStringLiteral("重音："))
            EXPECT_FALSE(label->isVisibleTo(&preview)) << "a stress label without a stressed form";
}

// Covers the layouts at three widths and the word limits: 30 words to make a book public, 20 to
// add it to the learning plan.
TEST_F(VocabularyScreensTest, MyWordbooksPhoneAndGridAndTheirWordCountRules)
{
    signInAs("u1");
    Json books = Json::array();
    books.push_back(Json{ { "wordbookId", "c1" }, { "title", "旅行常用语" }, { "category", "旅游用语" },
        { "isPublic", 0 }, { "wordCount", 29 } });
    books.push_back(Json{ { "wordbookId", "c2" }, { "title", "商务会谈" }, { "category", "商务用语" },
        { "isPublic", 1 }, { "wordCount", 12 } });
    books.push_back(Json{ { "wordbookId", "c3" }, { "title", "我的分享" }, { "category", "用户分享" },
        { "isPublic", 0 }, { "wordCount", 30 } });
    MyVocabularyPage *page = openMyWordbooks(books);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->controller()->myCustomWordbooks.size(), 3);
    for (bool dark : { false, true }) {
        setDark(dark);
        settle();
        for (int width : { 1400, 700, 420 }) {
            sized(width);
            screenshot(QStringLiteral("vocabulary"),
                QStringLiteral("my_wordbooks_%1_%2").arg(width).arg(dark ? "dark" : "light"));
        }
    }
    setDark(false);
    // The screenshots ended at 420 pixels; the grid with three columns is checked at the wide
    // size.
    sized(1400);
    QWidget *grid = page->findChild<QWidget *>(QStringLiteral("tabletGrid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->property("columns").toInt(), 3);

    // Joins the texts of the labels in the top dialog, so a case can look for its sentence without
    // knowing which label holds it. With no dialog open the result is empty.
    auto dialogText = [this] {
        QStringList texts;
        if (QWidget *top = window->modalLayer()->topContent())
            for (const QLabel *l : top->findChildren<QLabel *>())
                texts << l->text();
        return texts.join(QLatin1Char('|'));
    };
    const QList<CustomWordbook> list = page->controller()->myCustomWordbooks.value();
    struct Case {
        int index;
        void (MyVocabularyPage::*flow)(const CustomWordbook &);
        const char *expected;
    };
    // 29 words are one short of going public while 30 are just enough. Book 1 is already public,
    // so with 12 words it is still asked about going private. For the plan, 12 words are refused
    // and 29 accepted.
    const Case cases[] = {
        { 0, &MyVocabularyPage::_toggleWordbookVisibility, "词书需要至少30个单词才能设为公开\n当前词书只有29个单词" },
        { 2, &MyVocabularyPage::_toggleWordbookVisibility, "设为公开吗？" },
        { 1, &MyVocabularyPage::_toggleWordbookVisibility, "设为私有吗？" },
        { 1, &MyVocabularyPage::_addToLearnPlan,
            "词书需要至少20个单词才能添加到学习计划\n当前词书\"商务会谈\"只有12个单词" },
        { 0, &MyVocabularyPage::_addToLearnPlan, "添加到学习计划吗？" },
    };
    for (const Case &c : cases) {
        (page->*c.flow)(list[c.index]);
        ASSERT_TRUE(testsupport::waitUntil([this] { return window->modalLayer()->hasOpen(); }));
        EXPECT_TRUE(dialogText().contains(QString::fromUtf8(c.expected)))
            << c.expected << " in " << dialogText().toStdString();
        // Without closing the dialog here, the next case's wait would be met at once by the old
        // one and its text read instead.
        window->modalLayer()->dismissAll();
        settle();
    }
}

// Feeds four kinds of failure into the same update and checks that each gives exactly one toast in
// the app's language.
TEST_F(VocabularyScreensTest, AVisibilityChangeThatFailsSaysSoInTheAppsWords)
{
    signInAs("u1");
    Json books = Json::array();
    books.push_back(Json{ { "wordbookId", "c3" }, { "title", "我的分享" }, { "category", "用户分享" },
        { "isPublic", 0 }, { "wordCount", 30 } });
    MyVocabularyPage *page = openMyWordbooks(books);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->controller()->myCustomWordbooks.size(), 1);
    const CustomWordbook book = page->controller()->myCustomWordbooks.value().first();

    struct Case {
        const char *name;
        Response answer;
        bool network; ///< only a call that got no answer reads as the network's fault
    };
    const Case cases[] = {
        { "no connection", Response::closeWithoutAnswer(), true },
        { "not JSON", Response::text("<html>busy</html>"), false },
        { "a JSON list", Response::json(QByteArrayLiteral("[1,2]")), false },
        { "server error", Response::json(500, QByteArrayLiteral("{\"error\":\"boom\"}")), false },
    };
    // A Latin letter in the toast would mean that a raw error, such as the reply's own text or a
    // parser message, had leaked into it.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the toasts first, so that the count below belongs to this case alone.
        takeToastsFromWindow(false);
        clock->clock.advance(60'000); // apart from the previous case's toast
        server->on("POST", QStringLiteral("/api/wordbooks/update"), c.answer);
        runTask(page->_updateWordbookVisibility(book));
        const QStringList toasts = takeToastsFromWindow(false);
        ASSERT_EQ(toasts.size(), 1) << toasts.join('|').toStdString();
        EXPECT_FALSE(toasts.first().contains(latin)) << toasts.first().toStdString();
        // Once a reply has arrived, even an unusable one, the toast must not blame the network.
        if (!c.network)
            EXPECT_FALSE(toasts.first().contains(QStringLiteral(u"网络"))) << toasts.first().toStdString();
    }
}
