#include "home_fixture.h"

#include "config/routes.h"
#include "framework/clock.h"
#include "framework/picture.h"
#include "framework/platform/font_file_pages.h"
#include "framework/platform/module_pages.h"
#include "global/services/app_lifecycle_service.h"
#include "modules/feeds/feeds_controller.h"
#include "modules/feeds/feeds_page.h"
#include "modules/feeds/views/home_banner_section.h"
#include "modules/home/home_controller.h"
#include "modules/home/home_page.h"
#include "modules/home/views/home_bottom_bar.h"
#include "modules/home/views/home_sidebar.h"
#include "modules/reading/reading_page.h"
#include "routes/feature_placeholder_page.h"
#include "support/http_answers.h"
#include "support/images.h"
#include "support/log_capture.h"
#include "widgets/app_background.h"
#include "widgets/page_frame.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>

using testsupport::spinEvents;
using testsupport::waitUntil;

namespace {

class HomeShellTest : public HomeFixture {
protected:
    // The null check is an EXPECT because a fatal gtest assertion cannot stand in a function that
    // returns a value. A test that uses the pointer has to ASSERT on it first.
    HomePage *openHome(QSize size)
    {
        openApp(Routes::home, size);
        auto *home = currentPage<HomePage>();
        EXPECT_NE(home, nullptr);
        return home;
    }

    void pressEscape() { QTest::keyClick(app->window(), Qt::Key_Escape); }
    void expectBackgroundStep(const char *said, const char *notSaid);
};

TEST_F(HomeShellTest, BarsFollowTheWindowWidth)
{
    struct Case {
        int width;
        bool bottomBar;
        bool sidebar;
        bool expanded;
    };
    // The rows sit on both sides of two borders: from 799 to 800 the bottom bar gives way to the
    // sidebar, and from 1199 to 1200 the sidebar expands. A hidden sidebar must also report itself
    // as not expanded.
    const Case cases[] = {{799, true, false, false}, {800, false, true, false}, {1199, false, true, false},
                          {1200, false, true, true}};
    HomePage *home = openHome(QSize(799, 720));
    ASSERT_NE(home, nullptr);
    for (const Case &c : cases) {
        app->window()->resize(c.width, 720);
        spinEvents(10);
        EXPECT_EQ(home->bottomBar()->isVisible(), c.bottomBar) << c.width;
        EXPECT_EQ(home->sidebar()->isVisible(), c.sidebar) << c.width;
        EXPECT_EQ(home->sidebar()->isExpanded(), c.expanded) << c.width;
        // The tabs take what the sidebar leaves.
        EXPECT_EQ(home->tabStack()->geometry().left(), c.sidebar ? home->sidebar()->width() : 0) << c.width;
    }
    // This and the click below rely on 1200 being the last case, which leaves the sidebar visible
    // and expanded. Its width counts the margin on both edges.
    EXPECT_EQ(home->sidebar()->width(), HomeSidebar::expandedWidth + 2 * HomeSidebar::edgeMargin);
    QTest::mouseClick(home->sidebar(), Qt::LeftButton, {}, home->sidebar()->itemRect(1).center());
    EXPECT_EQ(home->controller()->currentTabIndex.value(), 1);
    EXPECT_NE(qobject_cast<ReadingPage *>(home->tabStack()->currentWidget()), nullptr) << "the reading tab";
}

// Text drawn once the home is on the screen (the start's late loads and their errors) reads font
// pages in; the home hands them back once they have held still for a second.
TEST_F(HomeShellTest, TheFontPagesTheStartReadInGoBackOnceTheHomeIsDrawn)
{
    // The manual clock is in place before the home opens, so the second of stillness passes by the
    // steps below and not by real time.
    fw::ScopedManualClock manual;
    HomePage *home = openHome(QSize(1280, 720));
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(waitUntil([home] { return home->isVisible(); }));
    spinEvents(20); // the turn after the first paint
    // Drawing into an image off the screen is enough to read glyphs from the font file; the
    // picture itself is not looked at.
    QImage late(320, 48, QImage::Format_RGB32);
    late.fill(Qt::white);
    {
        QPainter painter(&late);
        QFont font = home->font();
        font.setPixelSize(30);
        painter.setFont(font);
        painter.drawText(late.rect(), Qt::AlignCenter, QStringLiteral("鹦鹉螺与蜻蜓"));
    }
    // Measured straight after the drawing, as the figure to compare with. At zero the last check
    // could not pass, since nothing is less than 0 / 4, so the test is skipped.
    const qint64 touched = fw::FontFilePages::residentKb();
    if (touched == 0)
        GTEST_SKIP() << "no font file is mapped here";
    // Three steps of 500 ms make 1500 ms, which is past the second of stillness. If 8000 kB were
    // resident before, fewer than 2000 may be left.
    for (int i = 0; i < 3; ++i)
        manual.clock.advance(500);
    EXPECT_LT(fw::FontFilePages::residentKb(), touched / 4);
}

// What the start ran of the module, and what the home runs later (another tab shown), goes back
// once the module's pages hold still.
TEST_F(HomeShellTest, TheModulePagesTheStartReadInGoBackOnceTheHomeHoldsStill)
{
    fw::ScopedManualClock manual;
    HomePage *home = openHome(QSize(1280, 720));
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(waitUntil([home] { return home->isVisible(); }));
    spinEvents(20); // the turn after the first paint
    ASSERT_NE(home->controller(), nullptr);
    home->controller()->setCurrentTabIndex(4);
    home->grab();
    const qint64 touched = fw::ModulePages::residentKb();
    if (touched == 0)
        GTEST_SKIP() << "no page map here";
    qint64 least = touched;
    for (int i = 0; i < 10; ++i) {
        manual.clock.advance(100);
        least = std::min(least, fw::ModulePages::residentKb());
    }
    EXPECT_LT(least, touched / 4);
}

TEST_F(HomeShellTest, TabSwitchesKeepEveryPageAndCheckTheRange)
{
    HomePage *home = openHome(QSize(420, 760));
    ASSERT_NE(home, nullptr);
    QWidget *feeds = home->tabPage(0);
    HomeController *controller = home->controller();
    // Index 4 is accepted further down, so 5 is the first index past the end and -1 the last
    // before the start. Both must leave tab 0 current.
    for (int index : {5, -1}) {
        controller->changeTabIndex(index);
        EXPECT_EQ(controller->currentTabIndex.value(), 0);
    }
    // Only the controller is told; the stack and the bottom bar must both follow its value once
    // events have run.
    controller->setCurrentTabIndex(4);
    spinEvents(0);
    EXPECT_EQ(home->tabStack()->currentIndex(), 4);
    EXPECT_EQ(home->bottomBar()->currentIndex(), 4);
    controller->changeTabIndex(0);
    spinEvents(0);
    EXPECT_EQ(home->tabStack()->currentWidget(), feeds); // the same page, kept alive
    EXPECT_TRUE(waitUntil([home] { return home->bottomBar()->hasEntered(); }));
}

// Going to the background says `said` and not `notSaid`, from a home with its personal centre built.
void HomeShellTest::expectBackgroundStep(const char *said, const char *notSaid)
{
    HomePage *home = openHome(QSize(1280, 720));
    ASSERT_NE(home, nullptr);
    home->controller()->setCurrentTabIndex(4); // the personal centre exists
    spinEvents(0);
    // Capture starts after the home and the personal centre are up, so what they log while being
    // built does not count towards the single message expected below.
    LogCapture log;
    // The service's state changes before the controller is told, so code that reads it during the
    // call finds the app paused. Where there is no service, the direct call alone does the work.
    if (AppLifecycleService *lifecycle = AppLifecycleService::to())
        lifecycle->lifecycleState.set(AppLifecycleState::paused);
    home->controller()->didChangeAppLifecycleState(AppLifecycleState::paused);
    EXPECT_TRUE(waitUntil([&] { return log.countContaining(QString::fromUtf8(said)) == 1; }))
        << log.messages().join('\n').toStdString();
    // Checked only after the wanted text has come, when the choice between the two steps has been
    // made; earlier, a missing text would prove nothing.
    EXPECT_EQ(log.countContaining(QString::fromUtf8(notSaid)), 0);
    if (AppLifecycleService *lifecycle = AppLifecycleService::to())
        lifecycle->lifecycleState.set(AppLifecycleState::resumed);
    // The personal centre's loads end while their server still answers.
    EXPECT_TRUE(testsupport::waitForHttpIdle());
}

TEST_F(HomeShellTest, GoingToTheBackgroundSignedOutClearsTheBadge)
{
    expectBackgroundStep("用户未登录，清除角标", "刷新用户资料以更新角标");
}

TEST_F(HomeShellTest, GoingToTheBackgroundSignedInAsksThePersonalCentreForItsRefresh)
{
    // The session exists before the app opens, so the home is built signed in. The two texts then
    // swap their roles from the test above.
    signIn(QStringLiteral("u-7"));
    expectBackgroundStep("刷新用户资料以更新角标", "用户未登录，清除角标");
}

TEST_F(HomeShellTest, TwoBackRequestsWithinTwoSecondsLeaveTheApp)
{
    HomePage *home = openHome(QSize(420, 760));
    ASSERT_NE(home, nullptr);
    int exits = 0;
    // Leaving the app is replaced by a count, so the test process lives on and can tell one exit
    // from two.
    HomeController::setExitHandler([&exits]() -> QCoro::Task<> {
        ++exits;
        co_return;
    });
    // The handler refers to the local count, which ends with this test, so teardown puts an empty
    // one in its place.
    testenv::atTeardown([] { HomeController::setExitHandler({}); });
    fw::ScopedManualClock clock;

    pressEscape();
    spinEvents(0);
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("再按一次退出应用")));
    EXPECT_EQ(nav().currentRoute(), Routes::home); // the home is never popped

    // With the first press at 0, this one at 2100 ms is past the 2000 ms and counts as a first
    // press again. The next comes at 4100, 2000 after it, and leaves. So the limit itself still
    // counts, and time runs from the latest hint.
    clock.clock.advance(2100); // too late: a second hint
    pressEscape();
    spinEvents(0);
    EXPECT_EQ(exits, 0);

    clock.clock.advance(2000); // exactly 2 s after that hint
    pressEscape();
    spinEvents(0);
    EXPECT_EQ(exits, 1);
}

TEST_F(HomeShellTest, BackOnAnotherPageStillGoesBack)
{
    openHome(QSize(420, 760));
    push(Routes::radio);
    // Esc must reach the pushed page and not the home, so the test waits until the route has
    // changed.
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::radio; }));
    pressEscape();
    EXPECT_TRUE(waitUntil([] { return nav().currentName() == Routes::home; }));
    // Without the hint, the press was handled as plain going back and did not start the home's
    // exit count.
    EXPECT_FALSE(toastMessages().contains(QStringLiteral("再按一次退出应用")));
}

/// Counts the paints a widget and what it holds are asked for (a page under an opaque background
/// of its own gets none itself).
struct PaintCount : QObject {
    explicit PaintCount(QWidget *root)
    {
        root->installEventFilter(this);
        for (QWidget *w : root->findChildren<QWidget *>())
            w->installEventFilter(this);
    }
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// Beside the translucent sidebar, expanded or compact, every tab, and a page the home never built
// (a plain widget laid out by the kit on a background of its own), goes on with the picture that
// shows through the sidebar: on the screen, at every height, the columns either side of the
// sidebar's edge show the one picture of the home's size.
TEST_F(HomeShellTest, EveryPageBesideTheSidebarContinuesItsBackground)
{
    // Held: the home's holiday card (due a few seconds in, on weekends and at a month's ends) would
    // lie over the columns read, on a slow run.
    fw::ScopedManualClock manual;
    HomePage *home = openHome(QSize(1280, 720));
    ASSERT_NE(home, nullptr);
    auto *outside = new QWidget;
    auto *title = new QLabel(QStringLiteral("路由之外"));
    title->setContentsMargins(24, 16, 24, 16);
    framePage(outside, title)->addWidget(new QWidget, 1);
    home->tabStack()->addWidget(outside);
    const int pages = home->tabStack()->count();
    std::vector<std::unique_ptr<PaintCount>> paints;
    for (int i = 0; i < pages; ++i)
        paints.push_back(std::make_unique<PaintCount>(home->tabPage(i)));
    const struct Look {
        int width;
        bool dark;
    } looks[] = { { 1280, false }, { 1280, true }, { 1000, true }, { 1000, false } };
    for (const Look &look : looks) {
        SCOPED_TRACE(look.dark ? "dark" : "light");
        SCOPED_TRACE(look.width);
        setDark(look.dark);
        app->window()->resize(look.width, 720);
        ASSERT_TRUE(waitUntil([&] { return home->width() == look.width && home->sidebar()->isVisible(); }));
        EXPECT_EQ(home->sidebar()->isExpanded(), look.width >= HomePage::expandedSidebarMinWidth);
        const int edge = home->sidebar()->geometry().right() + 1;
        // The one picture: a background of the home's size in this look, on its own.
        AppBackground alone;
        alone.resize(home->size());
        const QImage picture = testsupport::renderWidget(alone);
        // The feeds tab last, returned to from the page outside the routes.
        for (const int index : { 1, 2, 3, 4, pages - 1, 0 }) {
            SCOPED_TRACE(index);
            paints[index]->count = 0;
            if (index < pages - 1)
                home->controller()->setCurrentTabIndex(index);
            else
                home->tabStack()->setCurrentIndex(index);
            ASSERT_TRUE(waitUntil([&] { return paints[index]->count > 0 && !fw::shownPicture(home).isNull(); }));
            spinEvents(0);
            const QImage shot = fw::shownPicture(home).toImage();
            ASSERT_EQ(shot.width(), look.width);
            QStringList off;
            for (int y = 4; y < shot.height() - 4; y += 12) {
                for (const int x : { edge - 2, edge + 1, edge + 6 }) {
                    if (!testsupport::near(shot.pixelColor(x, y), picture.pixelColor(x, y), 3))
                        off << QStringLiteral("(%1,%2): %3 for %4")
                                   .arg(x)
                                   .arg(y)
                                   .arg(shot.pixelColor(x, y).name(), picture.pixelColor(x, y).name());
                }
            }
            EXPECT_TRUE(off.isEmpty()) << off.join(QStringLiteral("; ")).toStdString();
            testenv::savePng(QPixmap::fromImage(shot),
                testenv::artefactDir(QStringLiteral("home"))
                    + QStringLiteral("/edge_%1_%2_tab%3.png")
                          .arg(look.width)
                          .arg(look.dark ? "dark" : "light")
                          .arg(index));
        }
    }
}

TEST_F(HomeShellTest, ScreenshotsLightAndDark)
{
    // Registered before the home opens, because the feeds tab asks for announcements without a
    // further step from the test.
    server->on("POST", QStringLiteral("/api/announcements/page"),
              testsupport::Response::json(
                  R"({"records":[{"modelId":1,"title":"新版本上线：全新的学习体验","content":"## 更新\n- 新增**单词闪卡**"},
                                 {"modelId":2,"title":"寒假打卡挑战开始报名","content":"连续打卡 21 天赢取奖励"}],"total":2})"));
    struct Shot {
        QSize size;
        bool dark;
        const char *name;
    };
    const Shot shots[] = {{{1280, 720}, false, "home_1280x720_light"},
                          {{1280, 720}, true, "home_1280x720_dark"},
                          {{700, 900}, false, "home_700x900_light"},
                          {{700, 900}, true, "home_700x900_dark"}};
    HomePage *home = openHome(QSize(1280, 720));
    ASSERT_NE(home, nullptr);
    auto *feeds = qobject_cast<FeedsPage *>(home->tabPage(0));
    ASSERT_NE(feeds, nullptr);
    auto *controller = fw::Container::instance().tryFind<FeedsController>();
    ASSERT_NE(controller, nullptr);
    // Two waits come before the pictures: first the announcements must be in, then the banner must
    // show its greeting. A picture taken earlier could catch a state in between.
    ASSERT_TRUE(waitUntil([controller] { return controller->announcementsLoaded; }, 4000));
    ASSERT_TRUE(waitUntil([feeds] { return feeds->bannerSection()->shown() == HomeBannerSection::Shown::greeting; }));
    for (const Shot &shot : shots) {
        setDark(shot.dark);
        app->window()->resize(shot.size);
        spinEvents(30);
        // The layout goes by the width of the feeds page, not of the window, since the sidebar
        // takes its share at 1280.
        EXPECT_EQ(feeds->isDesktopLayout(), feeds->width() > 800) << shot.name;
        const QString path = screenshot(QString::fromUtf8(shot.name));
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
}

} // namespace
