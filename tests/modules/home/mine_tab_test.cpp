/*
 * Walks through the personal-centre tab in the running app, once as a guest from the very first
 * start and once signed in. Clicks on widgets open the pages, the current route tells whether a
 * click arrived, and the back box of the app bar returns to the home before the next step. The
 * tests hold on to the personal-centre page between these trips, so the home has to stay alive
 * beneath the pages opened over it. Pictures are saved at several stops, but their content is not
 * checked.
 */
#include "home_fixture.h"

#include "config/routes.h"
#include "framework/modal_layer.h"
#include "modules/home/home_page.h"
#include "modules/home/views/home_bottom_bar.h"
#include "modules/home/views/home_sidebar.h"
#include "modules/mine/mine_controller.h"
#include "modules/mine/mine_page.h"
#include "modules/mine/views/feature_services_grid.h"
#include "modules/mine/views/login_cta_card.h"
#include "modules/mine/views/logout_button.h"
#include "modules/mine/views/user_profile_card.h"
#include "modules/terms/terms_agreement_controller.h"
#include "modules/terms/terms_agreement_page.h"
#include "modules/terms/views/agreement_row.h"
#include "support/test_env.h"
#include "widgets/gradient_action_button.h"
#include "widgets/unified_app_bar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

namespace {

using testsupport::spinEvents;
using testsupport::waitUntil;

// Without a point the click goes to the widget's centre. QPoint calls (0, 0) null, so asking for
// that corner also clicks the centre. The fatal check on a null widget ends this helper alone; the
// calling test carries on.
void minePageClick(QWidget *widget, QPoint at = {})
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    spinEvents(0);
}

/// The whole app on a real window, from its first start: splash, agreement, home, then the
/// personal-centre tab and what it leads to, reached by clicks alone.
class MinePageTest : public HomeFixture {
protected:
    /// A first start at `size`: waits out the splash, agrees to the terms, lands home.
    void firstStart(QSize size)
    {
        // Built by hand and not through openApp, which is told a route: a first start has to find
        // its own way from the splash to the terms.
        app = std::make_unique<App>();
        app->start();
        ASSERT_NE(app->window(), nullptr);
        app->window()->resize(size);
        ASSERT_TRUE(waitUntil([] { return nav().currentRoute() == Routes::splash; }, 5000));
        shot(QStringLiteral("first_start_splash"));
        ASSERT_TRUE(waitUntil([] { return nav().currentRoute() == Routes::termsAgreement; }, 10000));
        auto *terms = currentPage<TermsAgreementPage>();
        ASSERT_NE(terms, nullptr);
        spinEvents(50);
        shot(QStringLiteral("first_start_terms"));
        // As a reader would: the agree button opens after its short countdown.
        auto &termsController = fw::Container::instance().find<TermsAgreementController>();
        ASSERT_TRUE(waitUntil([&termsController] { return termsController.canAgree.value(); }, 6000));
        // The box is ticked before the agree button is pressed. The click aims at the box itself
        // and not at the middle of the row, and its centre is rounded to a whole pixel.
        minePageClick(terms->agreementRow(), terms->agreementRow()->boxRect().center().toPoint());
        minePageClick(terms->agreeButton());
        ASSERT_TRUE(waitUntil([] { return nav().currentRoute() == Routes::home; }, 5000));
        spinEvents(50);
    }

    /// Clicks the personal-centre item of whichever tab bar the width shows.
    MinePage *openMineTab()
    {
        auto *home = currentPage<HomePage>();
        EXPECT_NE(home, nullptr);
        // A function that returns a value cannot use ASSERT, so it records the failure and returns
        // null. Callers must check the result.
        if (!home)
            return nullptr;
        // Both bars number their items alike, so one tab index serves for either. The visible bar
        // is chosen at the time of the call, so this works at narrow and wide windows.
        if (home->sidebar()->isVisible())
            minePageClick(home->sidebar(), home->sidebar()->itemRect(MineController::tabIndex).center());
        else
            minePageClick(home->bottomBar(), home->bottomBar()->itemRect(MineController::tabIndex).center());
        spinEvents(20);
        // The cast gives null when another tab is showing, so a click that missed is caught here.
        auto *mine = qobject_cast<MinePage *>(home->tabStack()->currentWidget());
        EXPECT_NE(mine, nullptr) << "the 我的 tab must show the personal centre";
        return mine;
    }

    /// Brings `tile` into view and clicks it.
    static void clickTile(MinePage *mine, const QString &id)
    {
        ASSERT_NE(mine->featureGrid(), nullptr);
        QWidget *tile = mine->featureGrid()->tile(id);
        ASSERT_NE(tile, nullptr) << id.toStdString();
        // A tile further down the page is scrolled into view first, as a user would have to do
        // before clicking it.
        mine->scrollArea()->ensureWidgetVisible(tile);
        minePageClick(tile);
    }

    /// Clicks the back box of the current page's app bar and waits for `route`.
    static void clickBackTo(const QString &route)
    {
        QWidget *page = nav().currentPage();
        ASSERT_NE(page, nullptr);
        // Takes the first app bar found among the page's descendants. A page without one, such as
        // the sign-in screen, cannot be left this way.
        auto *bar = page->findChild<UnifiedAppBar *>();
        ASSERT_NE(bar, nullptr) << nav().currentRoute().toStdString();
        minePageClick(bar, bar->leadingRect().center());
        ASSERT_TRUE(waitUntil([route] { return nav().currentRoute() == route; }));
    }

    // A wrong route is reported along with the wanted one, but the failure is not fatal, so the
    // steps after it still run.
    static void expectRoute(const QString &route)
    {
        EXPECT_TRUE(waitUntil([route] { return nav().currentRoute() == route; }))
            << "at " << nav().currentRoute().toStdString() << ", expected " << route.toStdString();
    }

    // Events run before the grab so that pending layout and painting get into the picture. The
    // name becomes the file name, so each shot needs its own.
    void shot(const QString &name)
    {
        spinEvents(60);
        testenv::savePng(app->window()->grab(),
            testenv::artefactDir(QStringLiteral("mine")) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    /// The tab in light and dark at 1280 and 700 wide.
    void shotsOfTab(const QString &stem)
    {
        // Gives four pictures per stem; `mine_signed_out` in dark at 700 becomes
        // `mine_signed_out_dark_700`. Stem and theme go in with one arg call, so a percent sign in
        // the stem would not be taken for a place to fill.
        for (bool dark : { false, true }) {
            setDark(dark);
            for (int width : { 1280, 700 }) {
                app->window()->resize(width, 720);
                spinEvents(60);
                shot(QStringLiteral("%1_%2_%3")
                         .arg(stem, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                         .arg(width));
            }
        }
        // The loop ends dark and 700 wide. Light and 1280 are put back so that the steps after it
        // meet the same layout as before.
        setDark(false);
        app->window()->resize(1280, 720);
        spinEvents(20);
    }
};

TEST_F(MinePageTest, FromAFirstStartAGuestReachesSettingsAndStudySettingsByClicks)
{
    firstStart(QSize(1280, 720));
    // A fatal check inside firstStart returns from that helper only, so the test has to ask
    // whether it got through.
    if (HasFatalFailure())
        return;
    shot(QStringLiteral("first_start_home"));
    MinePage *mine = openMineTab();
    ASSERT_NE(mine, nullptr);
    // The type of the user card tells the state: a sign-in prompt for a guest, a profile card with
    // a session.
    EXPECT_NE(qobject_cast<LoginCtaCard *>(mine->userCard()), nullptr) << "a guest sees the sign-in prompt";
    EXPECT_EQ(mine->logoutButton(), nullptr) << "no sign-out without a session";
    shotsOfTab(QStringLiteral("mine_signed_out"));

    minePageClick(mine->settingsButton());
    expectRoute(Routes::settings);
    clickBackTo(Routes::home);

    clickTile(mine, QStringLiteral("study_settings"));
    expectRoute(Routes::studySettings);
    clickBackTo(Routes::home);
    EXPECT_EQ(currentPage<HomePage>()->controller()->currentTabIndex.value(), MineController::tabIndex)
        << "coming back from the study settings lands on the personal centre again";

    // The built-in help centre opens for a guest; tiles that need an account lead to sign in.
    clickTile(mine, QStringLiteral("help_center"));
    expectRoute(Routes::help);
    clickBackTo(Routes::home);
    clickTile(mine, QStringLiteral("study_record"));
    expectRoute(Routes::login);
    shot(QStringLiteral("login_from_mine"));
    // The sign-in screen has no app bar; leave it the way Esc would.
    nav().back();
    ASSERT_TRUE(waitUntil([] { return nav().currentRoute() == Routes::home; }));

    // The card is fetched again, not kept from above, because the page puts another widget in its
    // place when the sign-in state changes.
    auto *prompt = qobject_cast<LoginCtaCard *>(mine->userCard());
    ASSERT_NE(prompt, nullptr);
    minePageClick(prompt->registerButton());
    expectRoute(Routes::registerPage);
}

TEST_F(MinePageTest, SignedInReachesTheProfileEditorHelpAndAboutThenSignsOut)
{
    // The agreement is stored and the session made before the app opens, so the start can go to
    // the home without the terms or the sign-in page.
    runTask(sp->setBool(TermsAgreementController::agreedKey, true));
    signIn(QStringLiteral("u-4242"));
    openApp(Routes::home, QSize(1280, 720));
    MinePage *mine = openMineTab();
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(waitUntil([mine] { return qobject_cast<UserProfileCard *>(mine->userCard()) != nullptr; }))
        << "the user card replaces the placeholder once the profile is read";
    auto *card = qobject_cast<UserProfileCard *>(mine->userCard());
    EXPECT_EQ(card->idLabel()->text(), QStringLiteral("ID: u-4242"));
    ASSERT_NE(mine->logoutButton(), nullptr);
    shotsOfTab(QStringLiteral("mine_signed_in"));

    minePageClick(mine->userCard());
    expectRoute(Routes::profileEdit);
    clickBackTo(Routes::home);

    clickTile(mine, QStringLiteral("help_center"));
    expectRoute(Routes::help);
    clickBackTo(Routes::home);

    clickTile(mine, QStringLiteral("about_us"));
    expectRoute(Routes::about);
    shot(QStringLiteral("about_from_mine"));
    clickBackTo(Routes::home);

    mine->scrollArea()->ensureWidgetVisible(mine->logoutButton());
    minePageClick(mine->logoutButton());
    fw::ModalLayer *modal = app->window()->modalLayer();
    // The button only opens a question; the session goes on until the dialog is confirmed.
    ASSERT_TRUE(waitUntil([modal] { return modal->hasOpen(); }));
    shot(QStringLiteral("mine_sign_out_confirm"));
    QAbstractButton *confirm = nullptr;
    // The button is found by its text. With no match `confirm` stays null and the check below
    // stops the test before a click.
    for (auto *b : modal->topContent()->findChildren<QAbstractButton *>())
        if (b->text() == QStringLiteral("确认退出"))
            confirm = b;
    ASSERT_NE(confirm, nullptr);
    minePageClick(confirm);
    // The session ends first; the toast and the guest card may follow later, so each gets a wait
    // of its own. The sign-out button is checked last, once the card has changed.
    ASSERT_TRUE(waitUntil([this] { return !auth->isLoggedInValue(); }));
    EXPECT_TRUE(waitUntil([this] { return toastMessages().contains(QStringLiteral("您已退出登录")); }));
    ASSERT_TRUE(waitUntil([mine] { return qobject_cast<LoginCtaCard *>(mine->userCard()) != nullptr; }));
    EXPECT_EQ(mine->logoutButton(), nullptr);
}

} // namespace
