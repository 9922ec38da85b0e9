/*
 * Drives the user agreement page with simulated clicks and checks the countdown on the agree
 * button, the tick box and its links, the wide layout, the notification request and the fit of the
 * card texts. The page tests put a manual clock in place before they open the page, then move time
 * by hand and spin the event loop before reading the widgets. The stored agreement, the toasts and
 * the permission instance outlast one round of a loop, so the looped tests clear what the next
 * round would trip over. The last test paints a title widget into an image and needs neither page
 * nor fixture.
 */
#include "config/server_config.h"
#include "design/design_scheme.h"
#include "framework/clock.h"
#include "global/services/app_badge_service.h"
#include "modules/splash/pages_fixture.h"
#include "modules/terms/terms_agreement_controller.h"
#include "modules/terms/views/agreement_row.h"
#include "modules/terms/views/gradient_title.h"
#include "modules/webview/web_view_page.h"
#include "support/doubles/fake_notification_permission.h"
#include "support/layout_probe.h"
#include "support/toasts.h"
#include "widgets/gradient_action_button.h"
#include "widgets/unified_app_bar.h"

namespace {

// The position is local to the widget; fractional layout coordinates are rounded to the nearest
// whole pixel, which is what QTest takes.
void clickAt(QWidget *widget, QPointF pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos.toPoint());
}

class TermsAgreementTest : public PagesFixture {
protected:
    void TearDown() override
    {
        // One test installs a pointer to a fake on its own stack. A failed ASSERT returns before
        // that test's own reset, so the pointer is cleared here as well, before the base class
        // tears the pages down.
        fw::NotificationPermission::setInstance(nullptr);
        PagesFixture::TearDown();
    }

    TermsAgreementPage *openTerms()
    {
        replaceAll(Routes::termsAgreement);
        return currentPage<TermsAgreementPage>();
    }

    // Looked up again at each call instead of being kept: a loop that reopens the page expects a
    // controller whose countdown starts over.
    static TermsAgreementController &controller()
    {
        return fw::Container::instance().find<TermsAgreementController>();
    }

    void tapAgree(TermsAgreementPage *page)
    {
        clickAt(page->agreeButton(), page->agreeButton()->rect().center());
        testsupport::spinEvents(0);
    }
};

TEST_F(TermsAgreementTest, CountdownAndTickDecideWhatTheAgreeButtonDoes)
{
    struct Case {
        qint64 afterMs;
        bool ticked;
        const char *label;
        bool dimmed;
        const char *toast; ///< null: agreeing goes home
    };
    // The countdown starts at 3 and loses one per second, so 1000 ms gives 2s, and at 3000 ms the
    // suffix and the dimming go. Until then the toast names the seconds left even when the box is
    // ticked; after that an unticked box is the reason for refusal. The accepting case has to stay
    // last: it stores the agreed key, and the refusing cases check that the key is absent.
    const Case cases[] = {
        {0, true, "同意并使用(3s)", true, "请先阅读页面内容，3s 后可点击"},
        {1000, false, "同意并使用(2s)", true, "请先阅读页面内容，2s 后可点击"},
        {2000, true, "同意并使用(1s)", true, "请先阅读页面内容，1s 后可点击"},
        {3000, false, "同意并使用", false, "请先阅读并同意用户协议和隐私政策"},
        {10000, false, "同意并使用", false, "请先阅读并同意用户协议和隐私政策"},
        {3000, true, "同意并使用", false, nullptr},
    };
    qint64 start = 1'700'000'000'000;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.afterMs << " ms, ticked " << c.ticked);
        start += 60'000; // apart from the toasts of the previous case
        // Must be in place before the page opens, so that the countdown is timed by this clock and
        // not by real time.
        fw::ScopedManualClock manual(start);
        TermsAgreementPage *page = openTerms();
        ASSERT_NE(page, nullptr);
        // Also shows that nothing of the previous case's finished countdown carries over.
        ASSERT_FALSE(controller().canAgree.value());
        manual.clock.advance(c.afterMs);
        testsupport::spinEvents(0);
        if (c.ticked)
            controller().toggleAgreement();
        testsupport::spinEvents(0);
        EXPECT_EQ(page->agreeButton()->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(page->agreeButton()->isDimmed(), c.dimmed);
        EXPECT_EQ(controller().isCountdownRunning(), c.afterMs < 3000) << "the countdown stops after its third tick";

        tapAgree(page);
        if (c.toast) {
            EXPECT_EQ(toastMessages(), QStringList{QString::fromUtf8(c.toast)});
            EXPECT_EQ(nav().currentRoute(), Routes::termsAgreement);
            EXPECT_FALSE(sp->containsKey(TermsAgreementController::agreedKey));
        } else {
            ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentRoute() == Routes::home; }));
            EXPECT_TRUE(toastMessages().isEmpty()) << "granted notifications ask nothing";
            EXPECT_TRUE(sp->getBool(TermsAgreementController::agreedKey));
        }
        // Leaves the terms page so that the next case opens a new one.
        replaceAll(QStringLiteral("/blank"));
        // The next case compares the whole list of messages, so a toast left in the layer would
        // fail it.
        for (QWidget *toast : window->toastLayer()->toasts())
            delete toast;
    }
}

TEST_F(TermsAgreementTest, TheBoxTogglesAnywhereOnTheRowButNotOnTheLinks)
{
    // This clock is never advanced, so the countdown is still running: the box can be ticked
    // before agreeing is possible.
    fw::ScopedManualClock manual;
    TermsAgreementPage *page = openTerms();
    ASSERT_NE(page, nullptr);
    AgreementRow *row = page->agreementRow();
    // Three clicks on an empty box must leave it ticked. If the one at the row's left end were
    // ignored, the two on the box would cancel out and leave it empty.
    clickAt(row, row->boxRect().center());
    clickAt(row, QPointF(4, row->height() / 2.0)); // the row's left end, away from the text
    clickAt(row, row->boxRect().center());
    testsupport::spinEvents(0);
    EXPECT_TRUE(controller().isAgreed.value());
    EXPECT_TRUE(page->agreementRow()->isChecked());

    // A link opens its agreement page over this one and leaves the box alone.
    struct Link {
        // A pointer to the getter, not a stored rectangle, so the position is asked of the row at
        // the moment of the click.
        QRectF (AgreementRow::*rect)() const;
        QString title;
        QString path;
    };
    const Link links[] = {{&AgreementRow::userAgreementRect, QStringLiteral("用户服务协议"), QStringLiteral("/xy/yhxy.html")},
                          {&AgreementRow::privacyPolicyRect, QStringLiteral("隐私保护政策"), QStringLiteral("/xy/ysxy.html")}};
    for (const Link &link : links) {
        SCOPED_TRACE(link.title.toStdString());
        row = currentPage<TermsAgreementPage>()->agreementRow();
        clickAt(row, (row->*link.rect)().center());
        ASSERT_TRUE(testsupport::waitUntil([] { return qobject_cast<WebViewPage *>(nav().currentPage()) != nullptr; }));
        auto *web = qobject_cast<WebViewPage *>(nav().currentPage());
        EXPECT_EQ(web->title, link.title);
        EXPECT_EQ(web->appBar()->title(), link.title);
        EXPECT_EQ(web->url, ServerConfig::webBaseUrl() + link.path);
        EXPECT_TRUE(controller().isAgreed.value());
        // Takes the web page off again, since the next link has to be clicked on the terms page.
        ASSERT_TRUE(nav().back());
        testsupport::spinEvents(0);
        ASSERT_EQ(currentPage<TermsAgreementPage>(), page) << "returning shows the same page";
        EXPECT_TRUE(page->agreementRow()->isChecked());
    }
}

TEST_F(TermsAgreementTest, ExactlyEightHundredWideIsTheWideLayout)
{
    fw::ScopedManualClock manual;
    TermsAgreementPage *page = openTerms();
    ASSERT_NE(page, nullptr);
    // 799 and 800 pin the limit from both sides; going from 1280 to 420 checks that a page already
    // wide returns to the narrow layout.
    const struct {
        int width;
        bool wide;
    } cases[] = {{799, false}, {800, true}, {1280, true}, {420, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        window->resize(c.width, 760);
        testsupport::spinEvents(0);
        EXPECT_EQ(page->isWide(), c.wide);
        // Comparing two truth values also demands that the narrow button does not have the wide
        // width.
        EXPECT_EQ(page->agreeButton()->width() == TermsAgreementPage::wideAgreeButtonWidth, c.wide);
        EXPECT_EQ(page->agreeButton()->height(), TermsAgreementPage::agreeButtonHeight);
        EXPECT_EQ(page->agreeButton()->text(), QStringLiteral("同意并使用(3s)")) << "a new layout keeps the state";
    }
}

// The request goes through the badge service when there is one (which reports it), else
// straight to the permission layer; either way it comes 800 ms after the toast, once.
TEST_F(TermsAgreementTest, DeniedNotificationsAreAskedForAfterTheToast)
{
    for (const bool withBadge : {false, true}) {
        SCOPED_TRACE(withBadge ? "with the badge service" : "without the badge service");
        // Lives for one round of the loop, so the instance pointing at it has to be cleared before
        // the round ends.
        fw::FakeNotificationPermission permission;
        permission.current = fw::NotificationPermission::Status::denied;
        permission.answer = fw::NotificationPermission::Status::granted;
        fw::NotificationPermission::setInstance(&permission);
        if (withBadge) {
            fw::Container::ScopedNoRoute processWide; // lives past the pages of this test
            fw::Container::instance().put<AppBadgeService>(std::make_unique<AppBadgeService>());
        }
        // The first round stores the key; without the removal the check below that it is stored
        // would pass in the second round whatever the page did.
        runTask(sp->remove(TermsAgreementController::agreedKey));
        LogCapture log(QStringLiteral("TermsAgreementController"));
        // Each round a minute apart: the same toast twice within 5 s would be held back.
        fw::ScopedManualClock manual(1'700'500'000'000 + (withBadge ? 60'000 : 0));
        TermsAgreementPage *page = openTerms();
        ASSERT_NE(page, nullptr);
        manual.clock.advance(3000);
        controller().toggleAgreement();
        tapAgree(page);
        testsupport::spinEvents(10);
        EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("为了向您发送学习提醒和通知，需要申请通知权限")});
        EXPECT_TRUE(sp->getBool(TermsAgreementController::agreedKey)) << "stored before the permission step";
        // Together with the 1 ms step further down this pins the delay exactly: no request at 799
        // ms, one at 800 ms.
        manual.clock.advance(799);
        testsupport::spinEvents(0);
        EXPECT_EQ(permission.requestCalls, 0);
        EXPECT_EQ(nav().currentRoute(), Routes::termsAgreement);
        manual.clock.advance(1);
        ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentRoute() == Routes::home; }));
        EXPECT_EQ(permission.requestCalls, 1);
        EXPECT_EQ(log.countContaining(QStringLiteral("通知权限申请完成")), withBadge ? 1 : 0)
            << log.messages().join('\n').toStdString();
        EXPECT_EQ(log.countContaining(QStringLiteral("申请通知权限失败")), 0);
        fw::NotificationPermission::setInstance(nullptr);
        fw::Container::instance().remove<AppBadgeService>({}, true);
        // Empties the toast layer, as the next round again expects exactly one message.
        testsupport::takeToasts(window.get(), false);
    }
}

} // namespace

// Every line of the cards shows whole, on the main window's size and on a narrow one, in both looks.
TEST_F(TermsAgreementTest, EveryCardTextShowsWholeAtEveryWidth)
{
    fw::ScopedManualClock manual;
    for (const bool dark : { false, true }) {
        setDark(dark);
        // 1280 and 1400 lie above the 800 px limit and 700 below it, so both layouts are measured.
        for (const QSize size : { QSize(1280, 720), QSize(1400, 720), QSize(700, 720) }) {
            SCOPED_TRACE(QStringLiteral("%1x%2 %3")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(dark ? "dark" : "light")
                             .toStdString());
            window->resize(size);
            TermsAgreementPage *page = openTerms();
            ASSERT_NE(page, nullptr);
            testsupport::spinEvents(0);
            const QStringList cut = testsupport::labelsCut(page);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
            // Width and look are part of the name, as in terms_700_dark, so the six pictures do
            // not share one.
            render(QStringLiteral("terms_%1_%2").arg(size.width()).arg(dark ? "dark" : "light"));
        }
    }
}

// The welcome title is drawn whole inside its column at the largest text step, smaller where its
// natural width is more than the column has, and at its natural size where it fits.
TEST(GradientTitleTest, TheTitleIsDrawnWholeInsideItsColumnAtEveryStep)
{
    struct Step {
        qreal scale;
        int width;
    };
    for (const Step step : { Step{ 1.0, 380 }, Step{ 1.6, 380 }, Step{ 1.6, 900 } }) {
        SCOPED_TRACE(QStringLiteral("%1 at %2 px").arg(step.scale).arg(step.width).toStdString());
        // The scale is registered under the guard's own address and withdrawn by the destructor,
        // so it does not leak into later tests even when an ASSERT leaves the loop early. It has
        // to exist before the title, whose size hint is taken at this scale.
        struct ScaleGuard {
            explicit ScaleGuard(qreal s) { DesignScheme::setFontScale(this, s); }
            ~ScaleGuard() { DesignScheme::clearFontScale(this); }
        } guard(step.scale);
        GradientTitle title(QStringLiteral("欢迎使用Zorvik"), 40);
        title.resize(step.width, title.sizeHint().height());
        QImage image(title.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground leaves the widget's background out, so a pixel
        // that is not fully transparent was painted by the title itself.
        title.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Starting values for an empty picture: if no pixel is found, right stays at -1 and the
        // ASSERT below stops the test.
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, 0) << "nothing drawn";
        // The two outermost columns on either side must stay empty, since text cut off at the edge
        // would reach into them. At 380 px the ink may span columns 2 to 377.
        EXPECT_GT(left, 1);
        EXPECT_LT(right, image.width() - 2);
        // The hint is taken as the text width plus 8 px. Where the hint fits the column, the ink
        // must span about nine tenths of the text width: a text of 300 px needs at least 270,
        // which leaves room for the blank sides of the glyphs.
        const int natural = title.sizeHint().width() - 8;
        if (natural + 8 <= step.width)
            EXPECT_GE(right - left + 2, natural * 9 / 10) << "shrunk though it fits";
    }
}
