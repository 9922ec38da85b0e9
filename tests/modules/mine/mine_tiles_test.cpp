/*
 * Taps the feature tiles and the check-in entry through the controller, without building the page,
 * and checks where each leads: a route, a web page, a dialog, the word-book opener or a toast.
 * SetUp() gives the routes stub pages and the opener a counter. Before a tile is tapped, home()
 * returns to /blank without a dialog, so no case can pass on what the one before it left. The
 * tests also compare signed-in with signed-out taps, where tiles with an account's own data lead
 * to the sign-in.
 */
#include "mine_centre_fixture.h"

#include "config/routes.h"
#include "framework/modal_layer.h"
#include "modules/webview/web_view_page.h"

#include <QPushButton>
#include <QVariantMap>

namespace {

using namespace minetest;

/// The centre on a shown window with stub pages for every route a tile opens.
class MineTilesTest : public MineCentreFixture {
protected:
    void SetUp() override
    {
        MineCentreFixture::SetUp();
        quietUi();
        QList<fw::RoutePage> routes;
        for (const QString &r :
            { Routes::learningRecord, Routes::studySettings, Routes::favorites, Routes::myAudio, Routes::invite,
                Routes::about, Routes::help, Routes::learningStatistics, Routes::login, Routes::checkIn })
            routes << stubRoute(r);
        showWindow(routes);
        // The opener is static but captures this fixture, so the tear-down has to drop it;
        // otherwise it would outlive the counter it adds to.
        MineController::setMyWordbookOpener([this] { ++wordbooks; });
        atTearDown([] { MineController::setMyWordbookOpener({}); });
    }

    // Closes one dialog at most, which is enough because a tap here opens no more than one. The
    // route is replaced, not pushed, so pages do not pile up from case to case.
    void home()
    {
        if (window->modalLayer()->hasOpen())
            window->modalLayer()->dismissTop();
        replaceAll(QStringLiteral("/blank"));
        spinEvents(0);
        spinEvents(0);
    }

    int wordbooks = 0;
};

TEST_F(MineTilesTest, EveryTileOpensItsTarget)
{
    MineController &c = start();
    // Signed in first, because some of these tiles would otherwise open the sign-in and not their
    // target.
    signInAs(QStringLiteral("u-31"));
    drain();
    ASSERT_EQ(c.featureServices.value().size(), 10);
    struct Case {
        const char *id;
        QString route; // empty: no route change
        bool webPage;
        bool dialog;
        int wordbooks;
    };
    const Case cases[] = {
        { "study_record", Routes::learningRecord, false, false, 0 },
        { "study_settings", Routes::studySettings, false, false, 0 },
        { "favorite_words", Routes::favorites, false, false, 0 },
        { "my_wordbook", {}, false, false, 1 },
        { "my_audio", Routes::myAudio, false, false, 0 },
        { "invite_friends", Routes::invite, false, false, 0 },
        { "customer_service", {}, true, false, 0 },
        { "agent_recruitment", {}, false, true, 0 },
        { "about_us", Routes::about, false, false, 0 },
        { "help_center", Routes::help, false, false, 0 },
    };
    // Every tile the controller holds is in the table.
    QStringList ids;
    for (const FeatureService &tile : c.featureServices.value())
        ids << tile.id;
    // Together with the size of 10 checked above this covers both directions: the ten ids in the
    // table all differ, so if the controller's ten tiles contain each of them, no tile is left out
    // of the table.
    for (const Case &k : cases)
        EXPECT_TRUE(ids.contains(QString::fromLatin1(k.id))) << k.id;

    for (const Case &k : cases) {
        SCOPED_TRACE(k.id);
        home();
        // Reset for each case, so the column holds what this one tap did and the rows can stand in
        // any order.
        wordbooks = 0;
        c.onServiceTap(QString::fromLatin1(k.id));
        spinEvents(5);
        spinEvents(5);
        if (!k.route.isEmpty())
            EXPECT_TRUE(waitUntil([&k] { return nav().currentRoute() == k.route; }));
        // The web page is none of the stub routes, so it is recognised by the type of the current
        // page instead of by a route name.
        if (k.webPage) {
            ASSERT_TRUE(waitUntil([] { return qobject_cast<WebViewPage *>(nav().currentPage()) != nullptr; }));
        }
        // Checked for each row, not only for the dialog's: a tile that opens a route must not
        // leave a dialog over it.
        EXPECT_EQ(window->modalLayer()->hasOpen(), k.dialog);
        EXPECT_EQ(wordbooks, k.wordbooks);
    }
    EXPECT_EQ(tabIndex.value(), MineController::tabIndex) << "the study settings keep the tab";

    // The leaderboard entry opens the statistics on its leaderboard; an unknown id says so.
    home();
    // "ranking" is none of the ten tiles, so it is passed to the handler directly. The page learns
    // which tab to show from the route's arguments, where 1 is the leaderboard.
    c.handleFeatureServiceTap(QStringLiteral("ranking"));
    ASSERT_TRUE(waitUntil([] { return nav().currentRoute() == Routes::learningStatistics; }));
    EXPECT_EQ(nav().arguments().toMap().value(QStringLiteral("initialTab")).toInt(), 1);
    home();
    c.handleFeatureServiceTap(QStringLiteral("nope"));
    EXPECT_TRUE(waitUntil([this] { return toastMessages().contains(QStringLiteral("功能开发中")); }));
}

TEST_F(MineTilesTest, SignedOutTilesLeadToSignInAndTheRecruitmentApplyOpensTheChat)
{
    // No sign-in yet: the fixture starts signed out and the first half of the test depends on it.
    MineController &c = start();
    // Tiles that show an account's own data ask for a sign-in; the built-in pages open as they are.
    const std::pair<const char *, QString> signedOut[] = {
        { "study_record", Routes::login },
        { "invite_friends", Routes::login },
        { "my_audio", Routes::login },
        { "about_us", Routes::about },
        { "help_center", Routes::help },
        { "study_settings", Routes::studySettings },
    };
    for (const auto &tile : signedOut) {
        SCOPED_TRACE(tile.first);
        home();
        // Goes through onServiceTap(), where the sign-in check for these tiles shows.
        c.onServiceTap(QString::fromLatin1(tile.first));
        const QString expected = tile.second;
        EXPECT_TRUE(waitUntil([&expected] { return nav().currentRoute() == expected; }));
    }
    home();
    // For the leaderboard the handler itself asks for the sign-in; the same call opens the
    // statistics once a user is there, as in the test above.
    c.handleFeatureServiceTap(QStringLiteral("ranking"));
    EXPECT_TRUE(waitUntil([] { return nav().currentRoute() == Routes::login; }));

    signInAs(QStringLiteral("u-32"));
    home();
    c.handleFeatureServiceTap(QStringLiteral("agent_recruitment"));
    ASSERT_TRUE(waitUntil([this] { return window->modalLayer()->hasOpen(); }));
    QWidget *panel = window->modalLayer()->topContent();
    ASSERT_NE(panel, nullptr);
    QStringList texts;
    // The texts are compared label by label and in full, so a label that merely contains one of
    // the phrases does not count.
    for (QLabel *l : panel->findChildren<QLabel *>())
        texts << l->text();
    for (const char *t : { "招募代理", "一起推广Zorvik，赚取丰厚收益", "丰厚收益", "低门槛加入", "专业支持" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    screenshot(QStringLiteral("mine"), QStringLiteral("recruitment_dialog"));
    auto *apply = panel->findChild<QPushButton *>(QStringLiteral("recruitApply"));
    ASSERT_NE(apply, nullptr);
    apply->click();
    EXPECT_TRUE(waitUntil([] { return qobject_cast<WebViewPage *>(nav().currentPage()) != nullptr; }));
    // The dialog must be gone by the time the chat is up, or it would lie over the web page.
    EXPECT_FALSE(window->modalLayer()->hasOpen());

    // "稍后了解" only closes.
    home();
    c.handleFeatureServiceTap(QStringLiteral("agent_recruitment"));
    ASSERT_TRUE(waitUntil([this] { return window->modalLayer()->hasOpen(); }));
    window->modalLayer()->topContent()->findChild<QPushButton *>(QStringLiteral("recruitLater"))->click();
    EXPECT_TRUE(waitUntil([this] { return !window->modalLayer()->hasOpen(); }));
    // An extra turn, so that a navigation queued by the button would still be seen as a route
    // other than /blank.
    spinEvents(5);
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/blank"));
}

TEST_F(MineTilesTest, TheCheckInEntryNeedsAnOpenActivity)
{
    MineController &c = start();
    // No activity status has been loaded at this point, and the tap has to answer with a toast
    // instead of doing nothing.
    c.toCheckInPage();
    EXPECT_TRUE(waitUntil([this] { return toastMessages().contains(QStringLiteral("当前暂无可参与的签到活动")); }));
    // A status that exists but has its entry closed must be refused too, so the check cannot rest
    // on the status being there. Only the route is tested, since the first toast may still be in
    // the list.
    ActivityStatus closed;
    closed.showEntry = false;
    c.activityStatus.set(closed);
    c.toCheckInPage();
    spinEvents(5);
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/blank"));
    ActivityStatus open;
    open.showEntry = true;
    open.activityName = QStringLiteral("冬季挑战");
    c.activityStatus.set(open);
    c.toCheckInPage();
    ASSERT_TRUE(waitUntil([] { return nav().currentRoute() == Routes::checkIn; }));
    const QVariant passed = nav().arguments().toMap().value(QStringLiteral("activityStatus"));
    // Checked before reading: value() on a QVariant of another type would quietly return a default
    // ActivityStatus, and the failure would then look like a lost name.
    ASSERT_TRUE(passed.canConvert<ActivityStatus>());
    EXPECT_EQ(passed.value<ActivityStatus>().activityName, QStringLiteral("冬季挑战"));
}

} // namespace
