/*
 * Shows the personal-centre page in a window and checks what it holds when signed out, while
 * loading, signed in upright and sideways, under several holidays, and when its route is popped.
 * SetUp() registers the page as the route /mine-tab together with its binding, so open() brings up
 * both controller and page. A test then changes the sign-in, a service or the window and spins
 * events until the page has followed. Cards come and go with that state, so the tests ask the page
 * for them again after a change. The screenshots are saved as a by-product; no test here compares
 * them.
 */
#include "mine_centre_fixture.h"

#include "global/services/holiday_egg_service.h"
#include "modules/mine/mine_page.h"
#include "modules/mine/views/check_in_promotion_card.h"
#include "modules/mine/views/christmas_tree.h"
#include "modules/mine/views/feature_services_grid.h"
#include "modules/mine/views/learning_statistics_card.h"
#include "modules/mine/views/login_cta_card.h"
#include "modules/mine/views/logout_button.h"
#include "modules/mine/views/message_notification_button.h"
#include "modules/mine/views/spring_lantern.h"
#include "modules/mine/views/user_profile_card.h"
#include "support/bounce_probe.h"
#include "widgets/app_background.h"

#include <QImage>
#include <QLabel>
#include <QScrollArea>

namespace {

using namespace minetest;

/// The personal-centre page on a shown window, over the page background, as the home tab shows it.
class MinePageShotsTest : public MineCentreFixture {
protected:
    void SetUp() override
    {
        MineCentreFixture::SetUp();
        quietUi();
        // The container owns the service and eggs only borrows it. It is registered before any
        // test opens the page, so the page meets this instance.
        eggs = &fw::Container::instance().put<HolidayEggService>(std::make_unique<HolidayEggService>());
        // Debug mode with an empty override is the no-holiday state here: the holiday_none case
        // expects the plain panel and no decorations from it.
        eggs->setDebugMode(true);
        eggs->setOverrideHoliday(std::nullopt);
        fw::RoutePage page;
        page.name = QStringLiteral("/mine-tab");
        // The route's widget is the AppBackground, not the page inside it, which is why open()
        // looks for MinePage with findChild().
        page.page = [](const fw::RouteContext &) -> QWidget * { return new AppBackground(new MinePage); };
        page.bindings = { &MineBinding::dependencies };
        showWindow({ page }, QSize(700, 1000));
        // The streak source is static. Clearing it keeps the 5 set by the signed-in test out of
        // the tests that run later.
        atTearDown([] { LearningStatisticsCard::setStreakSource({}); });
    }

    // Pushes the route and returns the page within it. The wait is an EXPECT because gtest's
    // ASSERT macros return without a value and cannot be used in a function that returns one;
    // callers check the pointer themselves.
    MinePage *open()
    {
        push(QStringLiteral("/mine-tab"));
        EXPECT_TRUE(waitUntil([] { return nav().currentPage() && nav().currentPage()->findChild<MinePage *>(); }));
        // Two passes, so that events posted while the first one runs are handled before the page
        // is read.
        spinEvents(5);
        spinEvents(5);
        return nav().currentPage()->findChild<MinePage *>();
    }

    void resize(QSize size)
    {
        // The page picks portrait or landscape from its size, so the resize and the rebuild that
        // may follow need their turns before landscape() is read.
        window->resize(size);
        spinEvents(10);
        spinEvents(10);
    }

    QString shot(const QString &name)
    {
        spinEvents(20);
        return screenshot(QStringLiteral("mine"), name);
    }

    /// The colour in the user card's panel, away from its texts.
    static QColor panelColour(UserProfileCard *card)
    {
        // The point is counted in the grabbed image's own pixels, 24 in from the right edge and
        // half way down: in an image of 600 by 200 that is (576, 100).
        const QImage image = card->grab().toImage();
        return image.pixelColor(image.width() - 24, image.height() / 2);
    }

    // Null takes the override away. Otherwise only the name is filled in, so the look under test
    // has to follow from the name alone.
    void holiday(const char *name)
    {
        if (!name) {
            eggs->setOverrideHoliday(std::nullopt);
        } else {
            HolidayInfo info;
            info.name = QString::fromUtf8(name);
            eggs->setOverrideHoliday(info);
        }
        spinEvents(10);
        spinEvents(10);
    }

    HolidayEggService *eggs = nullptr;
};

TEST_F(MinePageShotsTest, SignedOutShowsThePromptAndAnInertStatisticsCard)
{
    MinePage *page = open();
    ASSERT_NE(page, nullptr);
    // Both themes run the same checks, since a theme switch must not bring back anything that
    // belongs to a signed-in user.
    for (bool dark : { false, true }) {
        setDark(dark);
        spinEvents(10);
        ASSERT_NE(qobject_cast<LoginCtaCard *>(page->userCard()), nullptr);
        EXPECT_EQ(page->logoutButton(), nullptr);
        // isVisibleTo() asks whether the button would show if the page did, so the answer does not
        // depend on the window's own state.
        EXPECT_FALSE(page->shareButton()->isVisibleTo(page));
        EXPECT_FALSE(page->checkInButton()->isVisibleTo(page));
        ASSERT_NE(page->statisticsCard(), nullptr);
        EXPECT_EQ(page->statisticsCard()->valueOf(QStringLiteral("已学")), QStringLiteral("0"));
        EXPECT_EQ(page->messageButton()->toolTip(), QStringLiteral("站内信"));
        shot(dark ? QStringLiteral("page_signed_out_dark") : QStringLiteral("page_signed_out_light"));
    }
    // Goes back to the light theme, so the dark pass does not leak into what runs next.
    setDark(false);
}

TEST_F(MinePageShotsTest, ThePageBouncesAtItsEndUprightAndSideways)
{
    // Created before the page, so that it is already in place when the page's animations come into
    // being; the bounce check then steps them through it.
    testsupport::SteppedAnimationClock animations;
    MinePage *page = open();
    ASSERT_NE(page, nullptr);
    for (const QSize size : { QSize(700, 1000), QSize(1400, 800) }) {
        SCOPED_TRACE(size.width());
        resize(size);
        // 1400 by 800 must count as landscape and 700 by 1000 as portrait; the bounce is checked
        // in both layouts.
        EXPECT_EQ(page->landscape(), size.width() == 1400);
        // The helper answers with a text and an empty one is the pass, so a failure prints what it
        // found.
        EXPECT_EQ(
            testsupport::bouncesAtItsEnd(page->findChild<QScrollArea *>(QStringLiteral("mineScroll")), animations), "");
    }
}

TEST_F(MinePageShotsTest, ALoadingProfileShowsTheFullPagePlaceholder)
{
    // Holds back the statistics answer until complete() is called below. It has to be in place
    // before the sign-in, or the load could finish before the placeholder is seen.
    holdStatistics.emplace();
    MinePage *page = open();
    signInAs(QStringLiteral("u-51"));
    ASSERT_TRUE(waitUntil([page] { return page->showsFullPageSkeleton(); }));
    for (bool dark : { false, true }) {
        setDark(dark);
        spinEvents(10);
        EXPECT_TRUE(page->showsFullPageSkeleton());
        // The tiles need no account, yet they are hidden as well: the placeholder takes the whole
        // page, not just the cards that wait for data.
        EXPECT_EQ(page->featureGrid(), nullptr);
        EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("UserProfileCardSkeleton")), nullptr);
        EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("LearningStatisticsCardSkeleton")), nullptr);
        EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("FeatureServicesGridSkeleton")), nullptr);
        shot(dark ? QStringLiteral("page_skeleton_dark") : QStringLiteral("page_skeleton_light"));
    }
    setDark(false);
    // Completes the held load with a default answer. The placeholder must go once the load ends,
    // even when there is nothing in the statistics.
    holdStatistics->complete(LearningStatisticsDto{});
    ASSERT_TRUE(waitUntil([page] { return !page->showsFullPageSkeleton(); }));
}

TEST_F(MinePageShotsTest, SignedInPortraitAndLandscape)
{
    // Both sources are static and are set before the page opens, so the first card built already
    // reads them: 5 days of streak and a rank change of 3.
    LearningStatisticsCard::setStreakSource([] { return std::optional<qint64>(5); });
    MineDataCoordinator::setRankChangeSource([] { return std::optional<int>(3); });
    MinePage *page = open();
    // Signs in by hand because the gender matters here: 0 is the chip "女". The id has eleven
    // characters, the shortest length that is masked.
    signIn(QStringLiteral("tok-u-12345678901"),
        UserInfoBean{ .userId = QStringLiteral("12345678901"), .nickname = QStringLiteral("阿丽娜"), .gender = 0 });
    settle();
    drain();
    // The user card and the check-in entry do not have to appear in the same turn, so each has its
    // own wait.
    ASSERT_TRUE(waitUntil([page] { return qobject_cast<UserProfileCard *>(page->userCard()) != nullptr; }));
    ASSERT_TRUE(waitUntil([page] { return page->checkInButton()->isVisibleTo(page); }))
        << "an open activity shows the check-in entry";
    spinEvents(10);
    auto *card = qobject_cast<UserProfileCard *>(page->userCard());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->idLabel()->text(), QStringLiteral("ID: 1234***8901"));
    EXPECT_EQ(card->genderLabel()->text(), QStringLiteral("女"));
    ASSERT_NE(card->promotion(), nullptr);
    EXPECT_EQ(card->promotion()->titleLabel()->text(), QStringLiteral("春季打卡"));
    EXPECT_TRUE(page->shareButton()->isVisibleTo(page));

    for (bool dark : { false, true }) {
        setDark(dark);
        // Needed in each pass and not only in the first, because the pass before it ended at 1400
        // by 800.
        resize(QSize(700, 1000));
        EXPECT_FALSE(page->landscape()) << "700 wide is portrait";
        ASSERT_NE(page->statisticsCard(), nullptr);
        EXPECT_EQ(page->statisticsCard()->valueOf(QStringLiteral("已学")), QStringLiteral("120"));
        // The 5 is the streak source's. The 120 and the 42 are not set in this test; they arrive
        // with the loads after the sign-in.
        EXPECT_EQ(page->statisticsCard()->valueOf(QStringLiteral("天数")), QStringLiteral("5"));
        EXPECT_EQ(page->statisticsCard()->valueOf(QStringLiteral("排名")), QStringLiteral("42"));
        ASSERT_NE(page->statisticsCard()->changeIndicator(), nullptr);
        EXPECT_NE(page->logoutButton(), nullptr);
        // Ten tiles at four to a row make 4 + 4 + 2, so three rows.
        EXPECT_EQ(page->featureGrid()->rowCount(), 3);
        shot(dark ? QStringLiteral("page_signed_in_700_dark") : QStringLiteral("page_signed_in_700_light"));

        resize(QSize(1400, 800));
        EXPECT_TRUE(page->landscape());
        EXPECT_EQ(page->statisticsCard(), nullptr) << "landscape has the compact panel only";
        ASSERT_NE(page->compactStatistics(), nullptr);
        // The compact panel names each value label "compactValue_" plus its caption; renaming
        // either part makes findChild() return null here.
        EXPECT_EQ(page->compactStatistics()->findChild<QLabel *>(QStringLiteral("compactValue_排名"))->text(),
            QStringLiteral("42"));
        shot(dark ? QStringLiteral("page_signed_in_1400_dark") : QStringLiteral("page_signed_in_1400_light"));
    }
    setDark(false);

    // Without a ranking the landscape panel shows "-".
    find<MineController>().userRanking.set(std::nullopt);
    // The ranking was changed on the controller's observable, without a load, so this turn of the
    // loop is all the panel needs to follow.
    spinEvents(10);
    EXPECT_EQ(page->compactStatistics()->findChild<QLabel *>(QStringLiteral("compactValue_排名"))->text(),
        QStringLiteral("-"));
}

TEST_F(MinePageShotsTest, EachHolidayHasItsLookAndDecorations)
{
    MinePage *page = open();
    signInAs(QStringLiteral("u-61"), QStringLiteral("节日"));
    drain();
    ASSERT_TRUE(waitUntil([page] { return qobject_cast<UserProfileCard *>(page->userCard()) != nullptr; }));
    struct Case {
        const char *holiday; // null: none
        const char *file;
        int lanterns, trees;
        std::function<bool(const QColor &)> panel;
    };
    // The panels are gradients, so each check compares colour channels with some slack instead of
    // one exact colour. The plain panel, for example, runs from 1A1A1A to 2C2C2C, where red and
    // green are equal and the difference of 0 is well below 40.
    const Case cases[] = {
        { nullptr, "holiday_none", 0, 0, [](const QColor &c) { return qAbs(c.red() - c.green()) < 40; } },
        { "情人节", "holiday_green", 0, 0, [](const QColor &c) { return c.green() > c.red() + 20; } },
        { "春节", "holiday_spring", 2, 0, [](const QColor &c) { return c.red() > c.green() + 40; } },
        { "愚人节", "holiday_april_fools", 0, 0, [](const QColor &c) { return c.blue() > c.green(); } },
        { "圣诞节", "holiday_christmas", 0, 2, [](const QColor &c) { return c.green() > c.red(); } },
        { "新年快乐", "holiday_new_year", 2, 0, [](const QColor &c) { return c.blue() > c.red() + 20; } },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.file);
        holiday(k.holiday);
        int lanterns = 0, trees = 0;
        for (SwayingDecoration *d : page->decorations()) {
            // The cast gives null for the other kind, so each comparison adds 1 or 0 and the two
            // kinds are counted apart.
            lanterns += qobject_cast<SpringLantern *>(d) != nullptr;
            trees += qobject_cast<ChristmasTree *>(d) != nullptr;
        }
        EXPECT_EQ(lanterns, k.lanterns);
        EXPECT_EQ(trees, k.trees);
        // Fetched again for each holiday, because a card taken before the change may have been
        // replaced.
        auto *card = qobject_cast<UserProfileCard *>(page->userCard());
        ASSERT_NE(card, nullptr);
        const QColor c = panelColour(card);
        EXPECT_TRUE(k.panel(c)) << c.name().toStdString();
        shot(QString::fromLatin1(k.file));
    }
    // The last case left two lanterns up, so this checks that decorations are taken down and not
    // only swapped.
    holiday(nullptr);
    EXPECT_TRUE(page->decorations().isEmpty());
}

TEST_F(MinePageShotsTest, TheMessageBellCountsAndOpensTheAnnouncements)
{
    MinePage *page = open();
    // The count is set on the service itself, so no announcement has to be loaded; the button must
    // follow the observable.
    find<AnnouncementService>().unreadCount.set(9);
    spinEvents(5);
    spinEvents(5);
    EXPECT_EQ(page->messageButton()->unreadCount(), 9);
    EXPECT_EQ(page->messageButton()->toolTip(), QStringLiteral("您有9条未读消息"));
    find<AnnouncementService>().unreadCount.set(100);
    spinEvents(5);
    spinEvents(5);
    // badgeText() is fed with the button's own count, so this fails both when the count did not
    // follow and when 100 is not cut to "99+".
    EXPECT_EQ(MessageNotificationButton::badgeText(page->messageButton()->unreadCount()), QStringLiteral("99+"));
}

TEST_F(MinePageShotsTest, APopOfItsOwnRouteRecordsTheTabAndAPopAboveItDoesNot)
{
    ASSERT_NE(open(), nullptr);
    push(QStringLiteral("/blank"));
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == QStringLiteral("/blank"); }));
    // 0 is a marker: if the pop of /blank recorded the tab, it would be overwritten. That works
    // only while MineController::tabIndex is not 0 itself.
    tabIndex.set(0);
    ASSERT_TRUE(nav().back());
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == QStringLiteral("/mine-tab"); }));
    EXPECT_EQ(tabIndex.value(), 0) << "the route above the tab went, not the tab's";
    // Whether the tab's route then leaves or, as the last one, stays, the pop asked of it records.
    nav().back();
    spinEvents(5);
    EXPECT_EQ(tabIndex.value(), MineController::tabIndex);
}

} // namespace
