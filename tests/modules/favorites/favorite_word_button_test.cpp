/*
 * Tests the favourite button on its own in a bare window, against canned server answers and a
 * manual clock. It covers the delayed lookup of a word's state, adding through the category
 * chooser, and removal with its rollback. Tests that need to look at the button half-way keep the
 * task returned by toggle(), inspect the button, and only then run the task to its end.
 */
#include "favorites_fixture.h"

#include "modules/favorites/widgets/favorite_word_button.h"
#include "widgets/favorite_category_dialog.h"

namespace {

using favtest::envelope;
using favtest::Response;

// Leaves the user signed out by default; tests that add or remove a favourite call signInUser()
// first.
class FavoriteWordButtonTest : public favtest::FavoritesFixture {
protected:
    void SetUp() override
    {
        FavoritesFixture::SetUp();
        quietUi();
        showBareWindow(QSize(420, 760));
        registerService();
    }
    void signInUser()
    {
        signIn(QStringLiteral("tok-favorites-abcdefghijklmnop"), UserInfoBean{ .userId = QStringLiteral("u1") });
    }
    // Moves the clock and then runs the event loop, because a timer that has become due fires only
    // once events are processed.
    void advance(qint64 ms)
    {
        clock->clock.advance(ms);
        testsupport::spinEvents(5);
    }
};

// The button asks for a word's state only after it has been shown for 800 ms. The lookup works
// here without signing in.
TEST_F(FavoriteWordButtonTest, AskesTheServerOnlyForAWordKeptOnScreen)
{
    server->on("POST", FavoriteWordApi::checkPath, Response::json(envelope(true)));
    FavoriteWordButton button(QStringLiteral("w0"), QStringLiteral("译"), QStringLiteral("闪卡学习"), 36, window.get());
    // Each word stays for only 500 ms and every change restarts the wait, so 2500 ms pass without
    // a request.
    for (int i = 1; i <= 5; ++i) {
        advance(500);
        button.setWordId(QStringLiteral("w%1").arg(i));
    }
    EXPECT_EQ(count(FavoriteWordApi::checkPath), 0);
    // 799 ms after w5 was set nothing may go out; the one further millisecond completes the 800.
    advance(799);
    EXPECT_EQ(count(FavoriteWordApi::checkPath), 0);
    advance(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return button.isFavorited(); }));
    EXPECT_EQ(count(FavoriteWordApi::checkPath), 1);
    EXPECT_EQ(favtest::bodyOf(server->requests().last()).value("wordId", ""), "w5");

    // Back to a word whose state is cached: shown at once, no request, no timer.
    button.setWordId(QStringLiteral("w9"));
    // Nothing is known about w9 yet, so the button must not keep the filled state of w5.
    EXPECT_FALSE(button.isFavorited());
    button.setWordId(QStringLiteral("w5"));
    EXPECT_TRUE(button.isFavorited());
    // Longer than the 800 ms wait, so a timer left over from w9 or newly started for w5 would show
    // up as a second request.
    advance(1000);
    EXPECT_EQ(count(FavoriteWordApi::checkPath), 1);
}

TEST_F(FavoriteWordButtonTest, SignedOutTapOnlyToasts)
{
    FavoriteWordButton button(QStringLiteral("w1"), QString(), QStringLiteral("学习记录"), 36, window.get());
    runTask(button.toggle());
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("请先登录后再收藏单词")));
    EXPECT_EQ(count(FavoriteWordApi::categoriesPath), 0);
}

// Holds the first toggle at the open chooser, so that a second tap can be tried while the button
// is busy.
TEST_F(FavoriteWordButtonTest, FavouritingChoosesACategoryAndIgnoresTapsWhileBusy)
{
    signInUser();
    server->on("POST", FavoriteWordApi::checkPath, Response::json(envelope(false)));
    server->on("POST", FavoriteWordApi::categoriesPath,
        Response::json(envelope(Json::array({ favtest::category(4, "默认") }))));
    server->on("POST", FavoriteWordApi::favoritePath, Response::json(envelope(Json())));
    FavoriteWordButton button(QStringLiteral("w1"), QString(), QStringLiteral("闪卡学习"), 36, window.get());
    // A QCoro task starts running at once and pauses at its first wait, so keeping it here leaves
    // the favouriting half done.
    QCoro::Task<> toggling = button.toggle();
    ASSERT_TRUE(testsupport::waitUntil([this] { return window->modalLayer()->hasOpen(); }));
    EXPECT_TRUE(button.isBusy());
    EXPECT_TRUE(button.showsSpinner());
    runTask(button.toggle()); // ignored while busy
    auto *chooser = qobject_cast<FavoriteCategoryDialog *>(window->modalLayer()->topContent());
    ASSERT_NE(chooser, nullptr);
    // Stands in for the user's choice; 4 is the id of the only category the server offered.
    Q_EMIT chooser->confirmed(4);
    runTask(std::move(toggling));
    EXPECT_TRUE(button.isFavorited());
    EXPECT_FALSE(button.isBusy());
    ASSERT_EQ(count(FavoriteWordApi::favoritePath), 1);
    // The note is the source name given to the button, "闪卡学习", with "收藏" added.
    EXPECT_EQ(
        favtest::bodyOf(server->requests("POST", FavoriteWordApi::favoritePath)[0]).value("notes", ""), "闪卡学习收藏");
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("已添加到收藏")));
}

// The removal is shown before the server has answered, and the filled state returns when the
// server refuses.
TEST_F(FavoriteWordButtonTest, RemovalShowsTheOutlineAtOnceAndRefillsOnRefusal)
{
    signInUser();
    server->on("POST", FavoriteWordApi::checkPath, Response::json(envelope(true)));
    server->on("POST", FavoriteWordApi::listPath,
        Response::json(envelope(favtest::page(Json::array({ favtest::word(31, "w1", "дом", "房子") }), 1, 1, 1))));
    // The delay keeps the removal unanswered while the busy state and the second tap are checked.
    server->on("POST", FavoriteWordApi::unfavoritePath,
        Response::json(R"({"success":false,"message":"失败"})").withDelay(150));
    FavoriteWordButton button(QStringLiteral("w1"), QString(), QStringLiteral("传统学习"), 36, window.get());
    // Completes the 800 ms wait, so the button learns that w1 is a favourite; otherwise toggle()
    // would try to add it.
    advance(800);
    ASSERT_TRUE(testsupport::waitUntil([&] { return button.isFavorited(); }));
    // No events are run before the next checks, so the outline must appear in the part of the task
    // that runs at once.
    QCoro::Task<> removing = button.toggle();
    EXPECT_FALSE(button.isFavorited());
    EXPECT_TRUE(button.isBusy());
    EXPECT_FALSE(button.showsSpinner());
    // A favouriting tapped while the removal answers does nothing.
    runTask(button.toggle());
    EXPECT_EQ(count(FavoriteWordApi::categoriesPath), 0);
    runTask(std::move(removing));
    EXPECT_TRUE(button.isFavorited());
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("取消收藏失败，请稍后重试")));
}

TEST_F(FavoriteWordButtonTest, NoCategoriesMeansNoPicker)
{
    signInUser();
    server->on("POST", FavoriteWordApi::checkPath, Response::json(envelope(false)));
    server->on("POST", FavoriteWordApi::categoriesPath, Response::json(envelope(Json::array())));
    FavoriteWordButton button(QStringLiteral("w1"), QString(), QStringLiteral("闪卡学习"), 36, window.get());
    // Can be run to its end directly, since without a chooser nothing waits for the user.
    runTask(button.toggle());
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("没有可用的收藏分类，请先创建分类")));
    // This early exit has to release the button too, or later taps would be ignored.
    EXPECT_FALSE(button.isBusy());
}

} // namespace
