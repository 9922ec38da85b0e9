/*
 * Tests the favourites page from its controllers up to the dialog of its listening loop, with a
 * scripted server below and fake speech in place of sound. A test scripts its answers first,
 * because open() runs the route's binding and waits for the start-up loads, then it acts on the
 * controller and compares lists, totals and request counts. The controllers and services live in
 * the process-wide container, so the fixture removes them after each test. Tests of the loop also
 * put an audio service with fake speech there before open(), and move the test clock to make
 * playback go on.
 */
#include "favorites_fixture.h"

#include "framework/platform/wake_lock.h"
#include "global/services/background_audio_service.h"
#include "modules/favorites/controllers/favorite_category_controller.h"
#include "modules/favorites/controllers/favorite_words_controller.h"
#include "modules/favorites/favorites_binding.h"
#include "modules/favorites/services/favorite_words_brainwash_service.h"
#include "modules/favorites/widgets/favorite_words_brainwash_dialog.h"
#include "support/clock_pump.h"
#include "support/doubles/fake_speech.h"
#include "support/doubles/fake_wake_lock.h"

#include <QLabel>
#include <QPushButton>

namespace {

using favtest::envelope;
using favtest::Response;

const QString kCtrlList = FavoriteWordApi::listPath;

// Builds one page of perPage records with ids from firstId upwards. Odd ids belong to category 1
// and even ids to category 2, so favPage(1, 1, 3, 3, 1) gives ids 1, 2, 3 in categories 1, 2, 1.
// The page count and total are passed on as given and need not match the records, which lets a
// test announce more than it sends.
Json favPage(int current, int pages, int total, int perPage, int firstId)
{
    Json records = Json::array();
    for (int i = 0; i < perPage; ++i) {
        const int id = firstId + i;
        records.push_back(favtest::word(id, QStringLiteral("w%1").arg(id), QStringLiteral(u"слово%1").arg(id),
            QStringLiteral("释义%1").arg(id), id % 2 ? 1 : 2));
    }
    return favtest::page(records, current, pages, total);
}

/// The child `name` of `root` in use: a view built again on every change hides the old views.
template <typename W> W *inUse(const QWidget &root, const char *name)
{
    // Tests isHidden and not isVisible, because a child of a dialog that is not shown is never
    // visible, though it is not hidden either. With no such child the result is null, so callers
    // have to check it.
    for (W *w : root.findChildren<W *>(QString::fromLatin1(name)))
        if (!w->isHidden())
            return w;
    return nullptr;
}

class FavoriteWordsControllerTest : public favtest::FavoritesFixture {
protected:
    void SetUp() override
    {
        // The base has to run first, because the script below needs its server.
        FavoritesFixture::SetUp();
        quietUi();
        captureToastsWithoutWindow();
        server->on("POST", FavoriteWordApi::categoriesPath,
            Response::json(
                envelope(Json::array({ favtest::category(1, "常用", 3), favtest::category(2, "考试", 2) }))));
        // The container outlives the test, so an instance left in it would reach the next one with
        // old state. The controllers go first, then the loop they drive, then the audio service
        // the loop speaks through.
        atTearDown([] {
            fw::Container &c = fw::Container::instance();
            c.remove<FavoriteCategoryController>({}, true);
            c.remove<FavoriteWordsController>({}, true);
            c.remove<FavoriteWordsBrainwashService>({}, true);
            c.remove<BackgroundAudioService>({}, true);
        });
    }

    /// The route's binding, then the start-up loads to their end.
    FavoriteWordsController &open()
    {
        FavoritesBinding::dependencies(fw::RouteContext{});
        FavoriteWordsController &c = find<FavoriteWordsController>();
        // Not loading is not enough, as that may also hold before a load has begun; a filled
        // category list shows that an answer has come. This is EXPECT because ASSERT returns
        // without a value and does not compile in a function that returns one.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !c.isLoading() && !c.categories.isEmpty(); }));
        return c;
    }

    /// Pages answered by category: 45 favourites in all, 20 a page.
    void answerPagesByCategory()
    {
        server->onHandler("POST", kCtrlList, [](const testsupport::Request &r) {
            const Json body = favtest::bodyOf(r);
            const int current = int(body.value("current", 1));
            // A request with a category gets two records and a total of 2 whatever page or size it
            // asks for, so requests that only count get 2 as well. Category 1 has ids 100 and 101,
            // outside the range of the unfiltered pages.
            if (body.contains("categoryId")) {
                const int cat = int(body["categoryId"]);
                return Response::json(envelope(favPage(1, 1, 2, 2, cat * 100)));
            }
            // Pages 1 and 2 are full and page 3 holds the remaining 5, ids 41 to 45.
            const int count = current < 3 ? 20 : 5;
            return Response::json(envelope(favPage(current, 3, 45, count, (current - 1) * 20 + 1)));
        });
    }
};

TEST_F(FavoriteWordsControllerTest, FirstLoadThenCategorySwitchesRestoreSnapshotsWithoutARequest)
{
    // Scripted before open(), which already asks for the first page.
    answerPagesByCategory();
    FavoriteWordsController &c = open();
    EXPECT_EQ(c.favoriteWords.size(), 20);
    EXPECT_EQ(c.totalCount(), 45);
    EXPECT_EQ(c.overallTotalCount(), 45);
    EXPECT_TRUE(c.hasMore());
    EXPECT_FALSE(c.isAllDataLoaded());
    EXPECT_EQ(c.categories.size(), 2);

    runTask(c.selectCategory(1));
    EXPECT_EQ(c.favoriteWords.size(), 2);
    EXPECT_EQ(c.totalCount(), 2);
    // The overall total belongs to all favourites and keeps its 45, while totalCount follows the
    // chosen category.
    EXPECT_EQ(c.overallTotalCount(), 45);
    EXPECT_TRUE(c.isAllDataLoaded());
    // Taken after the first visit to category 1, since the start-up loads use this path too. From
    // here on both views have a snapshot, and switching between them must not raise it.
    const int asked = count(kCtrlList);

    runTask(c.selectCategory(std::nullopt));
    EXPECT_EQ(c.favoriteWords.size(), 20);
    EXPECT_EQ(c.totalCount(), 45);
    runTask(c.selectCategory(1));
    EXPECT_EQ(c.favoriteWords.size(), 2);
    EXPECT_EQ(count(kCtrlList), asked); // both from snapshots
    runTask(c.selectCategory(1)); // the shown one: nothing
    EXPECT_EQ(count(kCtrlList), asked);

    // Pull to refresh drops only the shown category's snapshot.
    runTask(c.refreshWords());
    EXPECT_EQ(count(kCtrlList), asked + 1);
    runTask(c.selectCategory(std::nullopt));
    EXPECT_EQ(count(kCtrlList), asked + 1);
}

// The filter is changed back while the answer for category 2 is still on its way. Were that answer
// accepted, the page would show category 2's record under the unfiltered view.
TEST_F(FavoriteWordsControllerTest, AnAnswerForASupersededFilterIsDropped)
{
    server->onHandler("POST", kCtrlList, [](const testsupport::Request &r) {
        const Json body = favtest::bodyOf(r);
        if (body.contains("categoryId"))
            return Response::json(envelope(favPage(1, 1, 1, 1, 700))).withDelay(300);
        return Response::json(envelope(favPage(1, 1, 3, 3, 1)));
    });
    FavoriteWordsController &c = open();
    // The task runs up to its first wait as soon as it is called, so the page is loading already
    // on the next line. It is kept and not awaited, so that the second switch can overtake it.
    QCoro::Task<> slow = c.selectCategory(2);
    EXPECT_TRUE(c.isLoading());
    runTask(c.selectCategory(std::nullopt)); // back to the snapshot while the answer is on its way
    // Waits for the late answer to be handled. Without this the checks would run before it arrived
    // and prove nothing.
    runTask(std::move(slow));
    EXPECT_EQ(c.favoriteWords.size(), 3);
    // Id 1 is from the unfiltered page; the dropped answer would have put 700 here.
    EXPECT_EQ(c.favoriteWords.value().at(0).id, 1);
    EXPECT_FALSE(c.isLoading());
}

TEST_F(FavoriteWordsControllerTest, LoadMoreAppendsNewRecordsAndRollsBackAFailedPage)
{
    // The first ask for page 2 fails; the next one repeats two records of page 1.
    auto failedOnce = std::make_shared<bool>(false);
    server->onHandler("POST", kCtrlList, [failedOnce](const testsupport::Request &r) {
        const Json body = favtest::bodyOf(r);
        const int current = int(body.value("current", 1));
        // Category requests get an answer of their own, so they stay out of the page sequence
        // tested here.
        if (body.contains("categoryId"))
            return Response::json(envelope(favPage(1, 1, 1, 1, 900)));
        if (current == 2 && !*failedOnce) {
            *failedOnce = true;
            return Response::json(500, "{}");
        }
        // Page 2 starts at id 19 instead of 21 and runs to 38. Two records are known already and
        // 18 are new, so the list grows from 20 to 38 and not to 40.
        if (current == 2)
            return Response::json(envelope(favPage(2, 3, 45, 20, 19)));
        return Response::json(envelope(favPage(current, 3, 45, 20, (current - 1) * 20 + 1)));
    });
    FavoriteWordsController &c = open();
    runTask(c.loadMoreFavoriteWords());
    // The failed page is taken back, so the next call asks for page 2 again; otherwise its records
    // would be passed over.
    EXPECT_EQ(c.currentPage(), 1);
    EXPECT_EQ(c.favoriteWords.size(), 20);
    EXPECT_FALSE(c.isLoadingMore());
    runTask(c.loadMoreFavoriteWords());
    EXPECT_EQ(c.currentPage(), 2);
    EXPECT_EQ(c.favoriteWords.size(), 38); // 19 and 20 were on page 1 already
    EXPECT_TRUE(c.hasMore());
}

TEST_F(FavoriteWordsControllerTest, DeletingAFavouriteLowersCountsAndForgetsTheWord)
{
    server->on("POST", kCtrlList, Response::json(envelope(favPage(1, 1, 3, 3, 1))));
    server->on("POST", FavoriteWordApi::unfavoritePath, Response::json(envelope(Json())));
    server->on("POST", FavoriteWordApi::checkPath, Response::json(envelope(true)));
    FavoriteWordsController &c = open();
    FavoriteWordService &service = find<FavoriteWordService>();
    // Puts a state for w1 in the service's cache, so that its removal can be seen after the
    // deletion.
    runTask(service.isWordFavorited(QStringLiteral("reroror_word"), QStringLiteral("w1")));
    // Visiting category 1 and leaving it again is what creates its snapshot. The snapshot still
    // contains record 1, so the deletion has to drop it, or a return to the category would bring
    // the record back.
    runTask(c.selectCategory(1));
    runTask(c.selectCategory(std::nullopt));
    ASSERT_TRUE(c.hasCategoryCache(1));

    EXPECT_TRUE(runTask(c.deleteFavoriteWord(1))); // record 1 is in category 1 (count 3)
    EXPECT_EQ(c.favoriteWords.size(), 2);
    EXPECT_EQ(c.totalCount(), 2);
    EXPECT_EQ(c.overallTotalCount(), 2);
    EXPECT_EQ(c.categories.value().at(0).wordCount, 2);
    EXPECT_FALSE(c.hasCategoryCache(1));
    EXPECT_FALSE(service.getCachedFavoriteStatus(QStringLiteral("reroror_word"), QStringLiteral("w1")));

    // Not in the list: totals still go down (never below 0), no category count changes.
    EXPECT_TRUE(runTask(c.deleteFavoriteWord(999)));
    EXPECT_EQ(c.categories.value().at(0).wordCount, 2);
    // From here the server refuses, and the list must stay as it is: a record goes only after the
    // server has accepted its removal.
    server->on("POST", FavoriteWordApi::unfavoritePath, Response::json(R"({"success":false})"));
    EXPECT_FALSE(runTask(c.deleteFavoriteWord(2)));
    EXPECT_EQ(c.favoriteWords.size(), 2);
}

TEST_F(FavoriteWordsControllerTest, CategoriesAreCreatedAndDeletedAndThePageFollows)
{
    // An unfiltered request finds 4 favourites and one for a category finds 1, so the size of the
    // list tells which view is loaded.
    server->onHandler("POST", kCtrlList, [](const testsupport::Request &r) {
        const Json body = favtest::bodyOf(r);
        const int cat = body.contains("categoryId") ? int(body["categoryId"]) : 0;
        return Response::json(envelope(favPage(1, 1, cat ? 1 : 4, cat ? 1 : 4, cat ? cat * 10 : 1)));
    });
    server->on("POST", FavoriteWordApi::createCategoryPath, Response::json(envelope(favtest::category(9, "旅行"))));
    server->on("POST", FavoriteWordApi::deleteCategoryPath, Response::json(envelope(Json())));
    FavoriteWordsController &c = open();
    FavoriteCategoryController &m = find<FavoriteCategoryController>();
    // The category controller loads its own list, and open() waited only for the words controller.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m.isLoading() && m.categories.size() == 2; }));
    EXPECT_EQ(m.categories.value().at(0).wordCount, 1); // recounted with size-1 pages

    EXPECT_TRUE(runTask(m.createCategory(QStringLiteral("旅行"), QString())));
    EXPECT_EQ(m.categories.size(), 3);
    EXPECT_EQ(favtest::bodyOf(server->requests("POST", FavoriteWordApi::createCategoryPath)[0]).dump(),
        R"({"categoryName":"旅行"})");

    // The page has to stand on the category about to be deleted, otherwise nothing would force it
    // back to the full list.
    runTask(c.selectCategory(2));
    ASSERT_EQ(c.selectedCategoryId(), 2);
    EXPECT_TRUE(runTask(m.deleteCategory(2)));
    EXPECT_EQ(m.categories.size(), 2);
    // The page under management drops its snapshots and shows "全部" again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isLoading(); }));
    EXPECT_FALSE(c.selectedCategoryId());
    EXPECT_EQ(c.favoriteWords.size(), 4);
    // Even the snapshot of the full list is dropped, because it may still hold records of the
    // deleted category.
    EXPECT_FALSE(c.hasCategoryCache(std::nullopt));

    server->on("POST", FavoriteWordApi::createCategoryPath, Response::json(R"({"success":false})"));
    EXPECT_FALSE(runTask(m.createCategory(QStringLiteral("x"), QString())));
    EXPECT_EQ(m.categories.size(), 2);
}

TEST_F(FavoriteWordsControllerTest, TheLoopLoadsEveryPageThenPlaysInOrderPausesResumesAndEnds)
{
    answerPagesByCategory();
    // Shared, so the test can still read what was spoken after the audio service has taken the
    // object.
    auto speech = std::make_shared<FakeSpeech>();
    fw::Container::instance().put<BackgroundAudioService>(
        std::make_unique<BackgroundAudioService>(speech, std::make_unique<fw::FakeWakeLock>()));
    FavoriteWordsController &c = open();
    FavoriteWordsBrainwashService &loop = *c.brainwash();
    // With one repeat a word is spoken once and followed by its meaning, two entries per word,
    // which the positions checked below rely on.
    c.setBrainwashRepeatCount(1);
    EXPECT_EQ(c.getBrainwashSelectedIndices().size(), 20);

    // No explicit choice: every favourite plays, the 25 not loaded yet included.
    runTask(c.startBrainwash(c.getBrainwashSelectedIndices()));
    EXPECT_TRUE(c.isAllDataLoaded());
    EXPECT_EQ(c.favoriteWords.size(), 45);
    EXPECT_TRUE(c.isBrainwashMode());
    EXPECT_EQ(c.brainwashSelectedCount(), 45);
    // Playback waits on the test clock, so the clock has to be moved for it to go on. Waiting for
    // four entries ensures that the three read below exist.
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return speech->spoken.size() >= 4; }));
    EXPECT_EQ(speech->spoken[0].text, QStringLiteral(u"слово1"));
    EXPECT_EQ(speech->spoken[1].text, QStringLiteral("释义1"));
    EXPECT_EQ(speech->spoken[2].text, QStringLiteral(u"слово2"));

    runTask(c.pauseBrainwash());
    EXPECT_TRUE(c.isBrainwashPaused());
    const qsizetype spokenWhilePaused = speech->spoken.size();
    // The condition never holds, so this only lets time pass while paused. One more entry is
    // allowed, for speech that was already under way when the pause came.
    testsupport::pumpUntil(
        clock->clock, [] { return false; }, 200);
    EXPECT_LE(speech->spoken.size(), spokenWhilePaused + 1);
    runTask(c.resumeBrainwash());
    EXPECT_FALSE(c.isBrainwashPaused());

    c.stopBrainwash();
    EXPECT_FALSE(c.isBrainwashMode());

    // A short run played through ends with its toast.
    c.setBrainwashSelectedIndices({ 2, 5 });
    runTask(c.startBrainwash(c.getBrainwashSelectedIndices()));
    ASSERT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return !c.isBrainwashMode(); }, 20000));
    // Exactly one, so the run stopped by hand above has left no message of completion.
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("已完成收藏单词的洗脑训练")), 1);
    QStringList last;
    // The speech of the first run is still in the record. Two words with two entries each make the
    // short run the last four.
    for (qsizetype i = speech->spoken.size() - 4; i < speech->spoken.size(); ++i)
        last << speech->spoken[i].text;
    EXPECT_EQ(last,
        (QStringList{
            QStringLiteral(u"слово3"), QStringLiteral("释义3"), QStringLiteral(u"слово6"), QStringLiteral("释义6") }));
    EXPECT_EQ(loop.selectedIndices(), (QList<int>{ 2, 5 }));
}

TEST_F(FavoriteWordsControllerTest, TheLoopDialogStartsOnceThenPausesResumesAndStopsTheRun)
{
    answerPagesByCategory();
    auto speech = std::make_shared<FakeSpeech>();
    fw::Container::instance().put<BackgroundAudioService>(
        std::make_unique<BackgroundAudioService>(speech, std::make_unique<fw::FakeWakeLock>()));
    FavoriteWordsController &c = open();
    c.setBrainwashRepeatCount(1);
    FavoriteWordsBrainwashDialog dialog(&c);
    // Looks the button up again on each use, since a change rebuilds the view and a pointer kept
    // from before would lead to a replaced one.
    const auto button = [&dialog](const char *name) { return inUse<QPushButton>(dialog, name); };
    const auto title = [&dialog] {
        QLabel *label = inUse<QLabel>(dialog, "brainwashTitle");
        return label ? label->text() : QString();
    };
    const auto toggleSays = [&](const QString &text) {
        // The toggle is labelled with what a click will do: "暂停" (pause) while the loop runs and
        // "继续" (continue) while it is paused.
        QPushButton *toggle = button("brainwashPauseToggle");
        return toggle && toggle->text() == text;
    };
    EXPECT_EQ(title(), QStringLiteral("收藏单词洗脑"));
    ASSERT_TRUE(button("brainwashStart"));

    button("brainwashStart")->click();
    // Starting loads the pages not loaded yet; meanwhile "开始" cannot be tapped again.
    ASSERT_TRUE(button("brainwashStart"));
    EXPECT_FALSE(button("brainwashStart")->isEnabled());
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return title() == QStringLiteral("收藏洗脑进行中"); }));
    EXPECT_TRUE(c.isBrainwashMode());
    EXPECT_EQ(c.brainwashSelectedCount(), 45);
    ASSERT_TRUE(toggleSays(QStringLiteral("暂停")));

    button("brainwashPauseToggle")->click();
    // The controller's state and the button's text are waited for together, because the view may
    // follow the state with a delay.
    ASSERT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return c.isBrainwashPaused() && toggleSays(QStringLiteral("继续")); }));
    button("brainwashPauseToggle")->click();
    ASSERT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return !c.isBrainwashPaused() && toggleSays(QStringLiteral("暂停")); }));

    ASSERT_TRUE(button("brainwashStop"));
    button("brainwashStop")->click();
    EXPECT_FALSE(c.isBrainwashMode());
    // The mode ends at once with the click, but the view is rebuilt later, so the title is waited
    // for.
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return title() == QStringLiteral("收藏单词洗脑"); }));
    EXPECT_TRUE(button("brainwashStart")->isEnabled());
}

// An empty choice means the whole list, so a length of 3 gives 0, 1, 2. In a real choice, indices
// outside the list are dropped and the rest sorted: { 5, 2, 0 } becomes { 0, 2 }. If nothing is
// left, as with { 7 }, the result is empty and does not fall back to the whole list.
TEST(BrainwashSelection, ResolvesAgainstTheListLength)
{
    EXPECT_TRUE(BrainwashLoop::_resolveSelection(0, { 1 }).isEmpty());
    EXPECT_EQ(BrainwashLoop::_resolveSelection(3, {}), (QList<int>{ 0, 1, 2 }));
    EXPECT_EQ(BrainwashLoop::_resolveSelection(3, { 5, 2, 0 }), (QList<int>{ 0, 2 }));
    EXPECT_TRUE(BrainwashLoop::_resolveSelection(3, { 7 }).isEmpty());
}

} // namespace
