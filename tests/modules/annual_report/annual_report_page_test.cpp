/*
 * Tests the annual report page in light and dark, once opened through AnnualReportOpener and once
 * built directly. The first path follows a report address to a fake browser opener, checks that
 * the loading state clears and goes back to a blank page. The second holds a page in its loading
 * state to check the overlay's progress and position. The fake opener is created before any page,
 * so it can record what would reach the browser.
 */
#include "support/app_harness.h"

#include "framework/container.h"
#include "global/services/annual_report_service.h"
#include "modules/annual_report/annual_report_opener.h"
#include "modules/annual_report/annual_report_web_view_page.h"
#include "modules/webview/views/web_loading_overlay.h"
#include "support/doubles/fake_url_opener.h"
#include "support/run_task.h"

#include <QImage>
#include <QTest>

namespace {

class AnnualReportPageTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        startServices();
        quietUi();
    }
};

TEST_F(AnnualReportPageTest, WithoutAnEngineTheReportGoesToTheBrowserAndTheBackButtonWorks)
{
    // The page opened below is expected to find this service, so it has to be in the container
    // first.
    fw::Container::instance().put<AnnualReportService>(std::make_unique<AnnualReportService>());
    fw::FakeUrlOpener browser;
    showWindow({}, QSize(700, 900));
    for (bool dark : { false, true }) {
        // Each round starts from the blank route, which gives the back button a known page to
        // return to.
        replaceAll(QStringLiteral("/blank"));
        setDark(dark);
        AnnualReportOpener::open(QStringLiteral("https://report.test/2025"), 2025);
        testsupport::spinEvents(5);
        auto *page = currentPage<AnnualReportWebViewPage>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->year, 2025);
        EXPECT_NE(page->annualReportService(), nullptr);
        EXPECT_TRUE(page->openedInBrowser());
        EXPECT_FALSE(page->isLoading()) << "the loading flag clears, so back works";
        EXPECT_FALSE(page->loadingOverlay()->isVisible());
        EXPECT_EQ(page->backButton()->geometry().topLeft(), QPoint(16, 8));
        const QImage shot(screenshot(QStringLiteral("annual_report"),
            QStringLiteral("report_700") + (dark ? QStringLiteral("_dark") : QStringLiteral("_light"))));
        // A point well away from the back button at the top left shows the page's own background,
        // which is the same in light and dark.
        EXPECT_EQ(shot.pixelColor(300, 600), QColor::fromRgba(AnnualReportWebViewPage::background));
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        testsupport::spinEvents(5);
        EXPECT_EQ(nav().currentName(), QStringLiteral("/blank"));
    }
    // One address for each of the two rounds; the count is compared again after the refused
    // address.
    EXPECT_EQ(browser.opened.size(), 2);
    // An address that is not a web address is never handed on.
    AnnualReportOpener::open(QStringLiteral("file:///etc/passwd"), 2025);
    testsupport::spinEvents(5);
    auto *page = currentPage<AnnualReportWebViewPage>();
    ASSERT_NE(page, nullptr);
    // The page itself still opens for a refused address, but it hands nothing on and must not stay
    // in its loading state.
    EXPECT_FALSE(page->openedInBrowser());
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(browser.opened.size(), 2);
}

TEST_F(AnnualReportPageTest, TheOverlayShowsTheProgressOverTheBackButton)
{
    fw::FakeUrlOpener browser;
    showWindow({}, QSize(1400, 900));
    for (bool dark : { false, true }) {
        setDark(dark);
        // Built directly and not through the opener, so the test decides the loading state and
        // progress itself.
        AnnualReportWebViewPage page(QStringLiteral("https://report.test/2025"), 2025);
        page.resize(1400, 900);
        page.setLoading(true);
        page.setProgress(45);
        page.show();
        testsupport::spinEvents(5);
        EXPECT_EQ(page.loadingOverlay()->percentText(), QStringLiteral("45%"));
        // 45 percent fills 90 pixels, which makes the full bar 200 pixels wide.
        EXPECT_EQ(page.loadingOverlay()->filledWidth(), 90);
        EXPECT_TRUE(page.loadingOverlay()->geometry().contains(page.backButton()->geometry()))
            << "while loading, the overlay lies over the back button";
        // The page is passed along because it stands on its own and isn't part of the app's
        // window.
        screenshot(QStringLiteral("annual_report"),
            QStringLiteral("report_loading_1400") + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")), &page);
    }
}

} // namespace
