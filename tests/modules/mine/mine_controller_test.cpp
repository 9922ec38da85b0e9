/*
 * Drives the personal-centre controller through sign-in, sign-out and stored-user changes and
 * checks which profile and tiles it then holds, plus two static rules of the user card and the
 * screens three tiles open. A controller test calls start() first; where it changes the user it
 * then calls settle(), because the loads wait on a manual clock and on queued events. Where the
 * end state would look the same after a doubled load or listener, the tests count change signals
 * or log lines instead. The card rules are static functions and run without the harness.
 */
#include "support/app_harness.h"

#include "config/routes.h"
#include "global/auth_service.h"
#include "global/user_manager.h"
#include "modules/mine/mine_binding.h"
#include "modules/mine/mine_controller.h"
#include "modules/mine/views/user_profile_card.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QSignalSpy>

namespace {

using testsupport::spinEvents;

// Keeps the controller's order, so comparing the result with a list checks the display order as
// well as the set of tiles.
QStringList mineTileIds(const MineController &c)
{
    QStringList ids;
    for (const FeatureService &tile : c.featureServices.value())
        ids << tile.id;
    return ids;
}

/// The personal-centre controller over real sign-in services, a manual clock and a loopback
/// application server, with no window.
class MineControllerTest : public testsupport::AppHarness {
protected:
    // Data root, clock, server and probe are put in place before startServices(), so that the
    // services come up on them.
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
        // A known signed-out start, which makes the first sign-in of a test a real change from
        // false to true.
        AuthService::to().isLoggedIn.set(false);
        // The container is one instance for the whole process; without the reset the next test
        // would find this test's controller and services.
        atTearDown([] { fw::Container::instance().reset(); });
    }

    // Registers the controller through its binding and runs the queued events once, so the tiles
    // are there when the caller looks. The container holds the controller; the reference is good
    // until the reset at tear-down.
    MineController &start()
    {
        MineBinding::dependencies({});
        spinEvents(0);
        return find<MineController>();
    }

    /// Lets the pause after a sign-in pass and the loads it starts finish.
    void settle()
    {
        // One millisecond past the delay, so a timer due exactly at loginLoadDelayMs has run out.
        // The second, one-millisecond step with its own spin gives a turn to what the first pass
        // started.
        clock->clock.advance(MineController::loginLoadDelayMs + 1);
        spinEvents(0);
        clock->clock.advance(1);
        spinEvents(0);
    }

    // Returns with the loads settled. The token is made from the id, "u-1001" giving "tok-u-1001",
    // so two users in one test have different tokens.
    void signInAs(const QString &id, const QString &name)
    {
        signIn(QStringLiteral("tok-") + id, UserInfoBean{ .userId = id, .nickname = name });
        settle();
    }
};

TEST_F(MineControllerTest, FollowsSignInAndSignOutAndKeepsTheTiles)
{
    MineController &c = start();
    // All ten tiles, in display order.
    const QStringList expected{ QStringLiteral("study_record"), QStringLiteral("study_settings"),
        QStringLiteral("favorite_words"), QStringLiteral("my_wordbook"), QStringLiteral("my_audio"),
        QStringLiteral("invite_friends"), QStringLiteral("customer_service"), QStringLiteral("agent_recruitment"),
        QStringLiteral("about_us"), QStringLiteral("help_center") };
    EXPECT_EQ(mineTileIds(c), expected) << "signed out, the tiles still load, in display order";
    EXPECT_FALSE(c.userProfile.value().has_value());

    signInAs(QStringLiteral("u-1001"), QStringLiteral("阿丽娜"));
    ASSERT_TRUE(c.userProfile.value().has_value());
    EXPECT_EQ(c.userProfile.value()->id, QStringLiteral("u-1001"));
    EXPECT_EQ(c.userProfile.value()->username, QStringLiteral("阿丽娜"));
    EXPECT_EQ(mineTileIds(c), expected);

    signOut();
    settle();
    EXPECT_FALSE(c.userProfile.value().has_value()) << "a signed-out tab must not show the last user";
    EXPECT_EQ(mineTileIds(c), expected) << "sign-out keeps the tiles";

    // The next user is shown, not the one before.
    signInAs(QStringLiteral("u-2002"), QStringLiteral("伊万"));
    // Same controller, second user: a profile left over from u-1001 would show here as the wrong
    // name.
    ASSERT_TRUE(c.userProfile.value().has_value());
    EXPECT_EQ(c.userProfile.value()->username, QStringLiteral("伊万"));
}

TEST_F(MineControllerTest, StoredUserChangesReloadOnlyForAnotherId)
{
    MineController &c = start();
    signInAs(QStringLiteral("u-7"), QStringLiteral("Old"));
    ASSERT_TRUE(c.userProfile.value().has_value());
    // Made only after the first sign-in has settled, so the change from that load is not in the
    // count.
    QSignalSpy changes(c.userProfile.notifier(), &fw::ObservableNotifier::changed);

    // The same user saved again (a configuration refresh) loads nothing.
    runTask(UserManager::instance().saveLoginUserInfo(
        UserInfoBean{ .userId = QStringLiteral("u-7"), .nickname = QStringLiteral("Old") }));
    // Waits out the full sign-in delay, so a reload that was merely postponed would be counted
    // too.
    settle();
    EXPECT_EQ(changes.count(), 0);

    // Another id with no sign-out in between: the login flag does not change, so the stored id
    // alone has to cause the reload.
    runTask(UserManager::instance().saveLoginUserInfo(
        UserInfoBean{ .userId = QStringLiteral("u-8"), .nickname = QStringLiteral("New") }));
    settle();
    ASSERT_TRUE(c.userProfile.value().has_value());
    EXPECT_EQ(c.userProfile.value()->id, QStringLiteral("u-8"));
    EXPECT_EQ(c.userProfile.value()->username, QStringLiteral("New"));
}

TEST_F(MineControllerTest, SignedInWithoutStoredIdKeepsNoProfileAndARepeatedInitIsRefused)
{
    MineController &c = start();
    LogCapture log(QStringLiteral("MineController"));
    // A login with a token alone. The data root is fresh, so no user is stored, and the controller
    // has to report the empty user once and leave the profile unset.
    AuthService::to().login(QStringLiteral("tok-no-id"));
    settle();
    EXPECT_FALSE(c.userProfile.value().has_value());
    EXPECT_EQ(log.countContaining(QStringLiteral("用户信息为空")), 1);

    // start() has already initialised the controller. Had this second call attached the listeners
    // again, the sign-out below would log its clearing twice and the difference would be 2.
    c.onInit();
    EXPECT_EQ(log.countStartingWith(QStringLiteral("警告：MineController 重复初始化")), 1);
    // One listener set only: a sign-out clears once and loads the tiles once.
    const int before = log.countStartingWith(QStringLiteral("用户数据已清理"));
    AuthService::to().isLoggedIn.set(false);
    settle();
    EXPECT_EQ(log.countStartingWith(QStringLiteral("用户数据已清理")) - before, 1);
}

TEST(UserProfileCardRules, MasksLongIdsAndFallsBackToTheLastGenderRow)
{
    struct IdCase {
        const char *id;
        const char *shown;
    };
    // Ten characters are still shown whole; from eleven on only the first four and last four stay,
    // so "12345678901" becomes "1234***8901".
    const IdCase ids[] = {
        { "", "ID: " },
        { "1234567890", "ID: 1234567890" },
        { "12345678901", "ID: 1234***8901" },
        { "u-0000-abcdef-9999", "ID: u-00***9999" },
    };
    for (const IdCase &k : ids)
        EXPECT_EQ(UserProfileCard::_formatUserId(QString::fromLatin1(k.id)), QString::fromLatin1(k.shown)) << k.id;

    struct ChipCase {
        int index;
        const char *label;
        const char *icon;
        QRgb colour;
    };
    // Row 35 is the last one. An index past it (36) or below zero (-1) gives that same row, so a
    // bad stored value still yields a chip.
    const ChipCase chips[] = {
        { 0, "女", "female", 0xFFE91E63 },
        { 1, "男", "male", 0xFF2196F3 },
        { 2, "其他", "person", 0xFF9C27B0 },
        { 3, "未设置", "help_outline", 0xFF9E9E9E },
        { 11, "忍者", "sports_martial_arts", 0xFF212121 },
        { 35, "性别和谐", "favorite", 0xFF9C27B0 },
        { 36, "性别和谐", "favorite", 0xFF9C27B0 },
        { -1, "性别和谐", "favorite", 0xFF9C27B0 },
    };
    for (const ChipCase &k : chips) {
        const UserProfileCard::GenderChip chip = UserProfileCard::genderChip(k.index);
        EXPECT_EQ(chip.label, QString::fromUtf8(k.label)) << k.index;
        EXPECT_EQ(chip.icon.toString(), QString::fromLatin1(k.icon)) << k.index;
        EXPECT_EQ(chip.colour.rgba(), k.colour) << k.index;
    }
    // Every row names an icon the icon table has.
    for (int i = 0; i < 36; ++i)
        EXPECT_FALSE(UserProfileCard::genderChip(i).icon.isNull()) << i;
}

} // namespace

// A tile reaches its screen; without the word-book feature installed its tile says "功能开发中".
TEST_F(MineControllerTest, TheBuiltTilesOpenTheirScreens)
{
    captureToastsWithoutWindow();
    useNavigatorWithoutWindow({ stubRoute(Routes::learningRecord), stubRoute(Routes::favorites) });
    MineController &c = start();
    // An empty opener stands for the feature not being installed. The setter is static, so the
    // value belongs to the class and not to this controller.
    MineController::setMyWordbookOpener({});
    c.handleFeatureServiceTap(QStringLiteral("my_wordbook"));
    spinEvents(0);
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("功能开发中")), 1) << "without the word-book feature";

    int wordbooks = 0;
    MineController::setMyWordbookOpener([&wordbooks] { ++wordbooks; });
    // The opener captures a local of this test by reference, so it must be dropped before another
    // test could call it.
    atTearDown([] { MineController::setMyWordbookOpener({}); });
    struct Case {
        const char *id;
        QString route; // empty: stays where it is
        int wordbooks;
    };
    // The last column is a running total that the loop does not reset. The word-book row therefore
    // stands last; any row placed after it would have to expect 1 as well.
    const Case cases[] = {
        { "study_record", Routes::learningRecord, 0 },
        { "favorite_words", Routes::favorites, 0 },
        { "my_wordbook", QString(), 1 },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.id);
        // Back to a neutral route before each tap, so a tile that does not navigate is seen on
        // /blank and not on the screen of the tile before.
        replaceAll(QStringLiteral("/blank"));
        spinEvents(0);
        // No one is signed in here, and study_record still opens its screen. The sign-in check for
        // this tile shows up in mine_tiles_test.cpp, which taps through onServiceTap().
        c.handleFeatureServiceTap(QString::fromLatin1(k.id));
        spinEvents(0);
        EXPECT_EQ(nav().currentRoute(), k.route.isEmpty() ? QStringLiteral("/blank") : k.route);
        EXPECT_EQ(wordbooks, k.wordbooks);
    }
    // The one toast is from the tap made before the opener was set; a second would mean that a
    // built tile had said it too.
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("功能开发中")), 1) << "no built tile says it";
}
