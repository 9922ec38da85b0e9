/*
 * Runs the start of the app from the splash to the terms page or the home page, mostly on a manual
 * clock so that the paced waits can be checked to the step. A test creates the clock, opens the
 * splash with startSplash, moves time with advance, and then reads the route stack and the list of
 * replacements. Preferences decide the destination: a stored agreement leads home, none leads to
 * the terms. The last test uses real time and reports a figure.
 */
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "framework/clock.h"
#include "modules/marketing/marketing_poster_service.h"
#include "modules/splash/splash_controller.h"
#include "modules/terms/terms_agreement_controller.h"
#include "modules/terms/views/agreement_row.h"
#include "pages_fixture.h"
#include "widgets/gradient_action_button.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>

#include <cstdio>

namespace {

// Logo 16 × 40 ms, four progress moves of 8 × 30 ms, then 200 ms.
constexpr qint64 pacedMs = 16 * 40 + 4 * 8 * 30 + 200;

// Takes a QPointF so that callers can pass the centre of either kind of rectangle; toPoint rounds
// it to the whole pixel that mouseClick needs.
void splashFlowTestClickAt(QWidget *widget, QPointF pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos.toPoint());
}

class SplashFlowTest : public PagesFixture {
protected:
    /// Opens the splash as the app's first route and counts the stack replacements after it.
    void SetUp() override
    {
        // The base set-up comes first because the connection below needs the window. Using the
        // window as context ends the connection when the window is destroyed.
        PagesFixture::SetUp();
        QObject::connect(&nav(), &fw::Navigator::routeChanged, window.get(), [this](const fw::Routing &r) {
            // Only ReplaceAll is recorded. A page pushed on top of the splash does not appear in
            // the list, which the test that leaves early relies on.
            if (r.action == fw::RoutingAction::ReplaceAll)
                replacements << r.current;
        });
    }

    void startSplash()
    {
        replaceAll(Routes::splash);
        ASSERT_NE(currentPage<SplashPage>(), nullptr);
        // Opening the splash is a replacement itself, so the list is cleared afterwards and then
        // holds only what the splash does.
        replacements.clear();
    }

    /// Moves the manual clock in steps, letting queued work (navigations, microtasks) run between.
    void advance(fw::ManualClock &clock, qint64 ms)
    {
        // Small steps matter because queued work may start the next wait. That wait then begins at
        // the current step and not at the end of one big jump. The last step is shortened to fit:
        // 25 ms runs as 10, 10 and 5.
        for (qint64 done = 0; done < ms; done += 10) {
            clock.advance(std::min<qint64>(10, ms - done));
            testsupport::spinEvents(0);
        }
        // One more round for work that the last step's events queued in turn; with 0 ms it is the
        // only round.
        testsupport::spinEvents(0);
    }

    QStringList replacements;
};

TEST_F(SplashFlowTest, FirstStartLeadsToTermsAfterThePacingAndAgreeingLeadsHome)
{
    // The clock has to be in place before the splash opens, so that its waits are measured on it
    // from the start.
    fw::ScopedManualClock manual;
    startSplash();
    auto *splash = currentPage<SplashPage>();
    ASSERT_TRUE(fw::Container::instance().isRegistered<SplashController>());

    // The pacing adds up to 640 + 960 + 200 = 1800 ms. At 1790 the splash must still be there,
    // fully faded in, and the next 10 ms must end it.
    advance(manual.clock, pacedMs - 10);
    EXPECT_EQ(nav().currentRoute(), Routes::splash) << "left before the pacing was over";
    EXPECT_NEAR(splash->shownScale(), 1.0, 1e-9);
    EXPECT_NEAR(splash->shownLogoOpacity(), 1.0, 1e-9);
    advance(manual.clock, 10);

    EXPECT_EQ(replacements, QStringList{Routes::termsAgreement});
    EXPECT_EQ(nav().stackNames(), QStringList{Routes::termsAgreement}) << "the splash must not stay below";
    EXPECT_FALSE(fw::Container::instance().isRegistered<SplashController>());
    auto *terms = currentPage<TermsAgreementPage>();
    ASSERT_NE(terms, nullptr);

    advance(manual.clock, 3000);
    AgreementRow *row = terms->agreementRow();
    // The box is ticked before the agree button is clicked.
    splashFlowTestClickAt(row, row->boxRect().center());
    splashFlowTestClickAt(terms->agreeButton(), terms->agreeButton()->rect().center());
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentRoute() == Routes::home; }));
    EXPECT_TRUE(sp->getBool(TermsAgreementController::agreedKey));
    EXPECT_EQ(nav().stackNames(), QStringList{Routes::home});
    EXPECT_FALSE(nav().canBack()) << "back must not reach the splash or the terms page";

    // The next start of the app goes straight home.
    reopenPrefs();
    startSplash();
    advance(manual.clock, pacedMs);
    EXPECT_EQ(replacements, QStringList{Routes::home});
}

// Dark pixels of the group (the name's letters, the logo's rim) in the middle of the page; the
// light look's background, its dots and the footer have none there.
int darkPixelsInTheMiddle(QWidget *page)
{
    const QImage image = page->grab().toImage();
    // Measured from the image and not the widget, because a grab is in device pixels. For a 420 x
    // 760 image the area covers x 105 to 314 and y 190 to 569; QRect's right and bottom are
    // inclusive, hence the <= in the loops.
    const QRect middle(image.width() / 4, image.height() / 4, image.width() / 2, image.height() / 2);
    int dark = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            dark += image.pixelColor(x, y).lightness() < 110 ? 1 : 0;
    return dark;
}

TEST_F(SplashFlowTest, TheGroupIsLeftOutUntilItFadesInAndThenShows)
{
    fw::ScopedManualClock manual;
    // The count works only in the light look, where the background has no dark pixels of its own
    // in this area.
    setDark(false);
    window->resize(420, 760);
    startSplash();
    auto *splash = currentPage<SplashPage>();
    ASSERT_NE(splash, nullptr);
    ASSERT_LE(splash->shownLogoOpacity(), 0.0);
    EXPECT_EQ(darkPixelsInTheMiddle(splash), 0);

    advance(manual.clock, pacedMs - 10);
    ASSERT_EQ(nav().currentRoute(), Routes::splash);
    EXPECT_GT(darkPixelsInTheMiddle(splash), 200) << "the logo and the name did not show once faded in";
    // The slogan takes the bundled script face, registered as the group fades in, and that face
    // draws every letter of it.
    const QFont slogan = splash->shownSloganFont();
    EXPECT_EQ(slogan.family(), QStringLiteral("Great Vibes"));
    EXPECT_TRUE(slogan.italic());
    const QFontMetricsF metrics(slogan);
    for (const QChar ch : SplashPage::slogan)
        EXPECT_TRUE(ch.isSpace() || metrics.inFont(ch)) << "U+" << std::hex << int(ch.unicode());
}

// The splash shows once a run: once it is left, its logo's shadow leaves the pixmap cache.
TEST_F(SplashFlowTest, ALeftSplashLeavesNoLogoShadowInThePixmapCache)
{
    fw::ScopedManualClock manual;
    setDark(false);
    startSplash();
    // A QPointer becomes null when the page is deleted, which is how the wait below can tell that
    // it is gone.
    QPointer<SplashPage> splash = currentPage<SplashPage>();
    ASSERT_NE(splash, nullptr);
    advance(manual.clock, pacedMs - 10);
    // Forces a paint at full opacity, so that the shadow is drawn and enters the cache.
    splash->grab();
    const QRectF logo = splash->logoRect();
    ASSERT_FALSE(logo.isEmpty());
    const QList<BoxShadow> shadows = DesignTokens::getDynamicShadow(false, BoxShadowType::emphasis);
    const qreal dpr = splash->devicePixelRatioF();
    // Uses only values copied while the page was alive, so it can still be called after the page
    // has been deleted.
    auto keptShadows = [&] {
        int kept = 0;
        for (const BoxShadow &shadow : shadows)
            kept += BoxShadowPainter::isKept(logo, SplashPage::logoRadius, shadow, dpr) ? 1 : 0;
        return kept;
    };
    // Proves that a shadow was cached at all; otherwise the zero at the end would mean nothing.
    ASSERT_GT(keptShadows(), 0);
    advance(manual.clock, 10);
    ASSERT_TRUE(testsupport::waitUntil([&] { return splash.isNull(); })) << "the splash is deleted once left";
    EXPECT_EQ(keptShadows(), 0);
}

TEST_F(SplashFlowTest, BrowseModeStoresNothingSoTheNextStartShowsTheTermsAgain)
{
    fw::ScopedManualClock manual(1'700'100'000'000);
    startSplash();
    advance(manual.clock, pacedMs);
    auto *terms = currentPage<TermsAgreementPage>();
    ASSERT_NE(terms, nullptr);

    // Searches the modal layer afresh on each call, since the dialog is opened twice. Hidden
    // buttons are skipped, so a closed dialog cannot be matched by its text. Returns null when
    // nothing fits, and callers assert that before they click.
    auto dialogButton = [this](const QString &text) -> QAbstractButton * {
        for (auto *button : window->modalLayer()->findChildren<QAbstractButton *>())
            if (button->text() == text && button->isVisible())
                return button;
        return nullptr;
    };
    terms->browseButton()->click();
    testsupport::spinEvents(0);
    ASSERT_TRUE(window->modalLayer()->hasOpen());
    QStringList texts;
    for (auto *label : window->modalLayer()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("浏览模式")));
    EXPECT_TRUE(texts.contains(QStringLiteral("在浏览模式下，您可以查看应用内容，但无法使用学习功能和账号相关功能。\n\n"
                                              "如需完整体验，请同意用户协议和隐私政策。")));

    // Cancelling closes the dialog and stays on the terms page, from which the browse mode can be
    // asked for again.
    ASSERT_NE(dialogButton(QStringLiteral("取消")), nullptr);
    dialogButton(QStringLiteral("取消"))->click();
    ASSERT_TRUE(testsupport::waitUntil([this] { return !window->modalLayer()->hasOpen(); }));
    EXPECT_EQ(nav().currentRoute(), Routes::termsAgreement);

    terms->browseButton()->click();
    testsupport::spinEvents(0);
    ASSERT_NE(dialogButton(QStringLiteral("确定")), nullptr);
    dialogButton(QStringLiteral("确定"))->click();
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentRoute() == Routes::home; }));
    // Checks for the key and not its value, because a stored false would also read as not agreed.
    EXPECT_FALSE(sp->containsKey(TermsAgreementController::agreedKey));

    reopenPrefs();
    startSplash();
    advance(manual.clock, pacedMs);
    EXPECT_EQ(replacements, QStringList{Routes::termsAgreement});
}

TEST_F(SplashFlowTest, LeavingTheSplashDuringThePacingStopsItsNavigation)
{
    fw::ScopedManualClock manual;
    startSplash();
    LogCapture log(QStringLiteral("SplashController"));
    advance(manual.clock, 500);
    // Pushes home over the splash 500 ms into the pacing. The splash stays below and its sequence
    // keeps running, so the sequence itself has to notice the changed route when its waits end.
    fw::fireAndForget(nav().toNamed(Routes::home), QStringLiteral("deep link"));
    testsupport::spinEvents(0);
    advance(manual.clock, pacedMs);

    EXPECT_TRUE(replacements.isEmpty());
    EXPECT_EQ(nav().stackNames(), (QStringList{Routes::splash, Routes::home}));
    EXPECT_EQ(log.countContaining(QStringLiteral("检测到已离开启动页（当前路由=/home），跳过自动跳转到主页")), 1);
}

// A start-up whose service registration stopped early has no sign-in service: the splash's last
// step fails after it has navigated.
class SplashWithoutSignInTest : public SplashFlowTest {
protected:
    // Set in the constructor because GoogleTest runs it before SetUp, where the services are
    // registered.
    SplashWithoutSignInTest() { withAuth = false; }
};

TEST_F(SplashWithoutSignInTest, AStepFailingAfterTheNavigationDoesNotNavigateAgain)
{
    fw::ScopedManualClock manual;
    startSplash();
    LogCapture log(QStringLiteral("SplashController"));
    // The extra second gives a wrong second navigation time to happen and show up in the list.
    advance(manual.clock, pacedMs + 1000);

    EXPECT_EQ(replacements, QStringList{Routes::termsAgreement});
    EXPECT_EQ(nav().stackNames(), QStringList{Routes::termsAgreement});
    EXPECT_EQ(log.countContaining(QStringLiteral("启动初始化失败: ")), 1) << log.messages().join('\n').toStdString();
    EXPECT_EQ(log.countContaining(QStringLiteral("Service not found: AuthService")), 1);
    EXPECT_EQ(log.countContaining(QStringLiteral("Controller 已安全删除")), 1) << "the controller was deleted once";
}

TEST_F(SplashFlowTest, SignedOutStartSkipsTheBackgroundPreload)
{
    fw::ScopedManualClock manual;
    startSplash();
    LogCapture log(QStringLiteral("SplashController"));
    advance(manual.clock, pacedMs);
    // The activity record before it is written beside the UI: waited for, not raced.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return log.countContaining(QStringLiteral("用户未登录，跳过后台预加载")) > 0; }, 5000));
    // The wait above ends at the first match; the exact count then rules out a duplicate.
    EXPECT_EQ(log.countContaining(QStringLiteral("用户未登录，跳过后台预加载")), 1);
    EXPECT_EQ(log.countContaining(QStringLiteral("启动初始化失败")), 0);
    // The promotion poster service is set up for the home by the start-up work, once.
    ASSERT_TRUE(testsupport::waitUntil(
        [] { return fw::Container::instance().isRegistered<MarketingPosterService>(); }, 5000));
    // Waits for two messages about the posters before the success message is counted, so the count
    // is not taken too early.
    EXPECT_TRUE(testsupport::waitUntil([&] { return log.countContaining(QStringLiteral("营销海报")) >= 2; }, 5000))
        << log.messages().join('\n').toStdString();
    EXPECT_EQ(log.countContaining(QStringLiteral("营销海报服务初始化成功")), 1);
}

// Real time, for the figure: from the splash's first frame to the home page.
TEST_F(SplashFlowTest, RealClockSplashToHomeFigure)
{
    // With the agreement already stored, the splash goes straight home and no terms page adds to
    // the figure.
    runTask(sp->setBool(TermsAgreementController::agreedKey, true));
    QElapsedTimer sinceFirstFrame;
    replaceAll(Routes::splash);
    replacements.clear();
    auto *splash = currentPage<SplashPage>();
    ASSERT_NE(splash, nullptr);
    // repaint draws at once, while update would only queue the paint, so the timer starts after a
    // frame that has really been drawn.
    splash->repaint(); // the first frame
    sinceFirstFrame.start();
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentRoute() == Routes::home; }, 10000));
    const qint64 elapsed = sinceFirstFrame.elapsed();
    std::printf("[ figures  ] splash first frame to home: %lld ms (paced waits %lld ms)\n",
                static_cast<long long>(elapsed), static_cast<long long>(pacedMs));
    // Stores the figure in the test report. The elapsed time has no limit of its own here beyond
    // the 10 seconds of the wait.
    RecordProperty("splash_to_home_ms", int(elapsed));
    EXPECT_EQ(replacements, QStringList{Routes::home});
}

} // namespace
