/*
 * Opens the splash or the agreement page at a chosen moment of a manual clock, saves a picture and
 * samples one pixel of it. The suite parameter picks the look, which also goes into the file name,
 * so the dark and light runs do not overwrite each other.
 */
#include "design/design_tokens.h"
#include "framework/clock.h"
#include "modules/terms/terms_agreement_controller.h"
#include "pages_fixture.h"

#include <QImage>

namespace {

// Renders of the start-up pages in both looks, for people to look at; each also checks that the
// page painted its background in the look's page colour family.
class PagesRenderTest : public PagesFixture, public ::testing::WithParamInterface<bool> {
protected:
    bool dark() const { return GetParam(); }
    QString look() const { return dark() ? QStringLiteral("dark") : QStringLiteral("light"); }

    void expectLook(const QString &path)
    {
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        // The sample lies two pixels in from the left edge at half height. A lightness from 90 to
        // 170 fails in both looks, so a mid-tone passes for neither.
        const QColor corner = image.pixelColor(2, image.height() / 2);
        if (dark())
            EXPECT_LT(corner.lightness(), 90) << corner.name().toStdString();
        else
            EXPECT_GT(corner.lightness(), 170) << corner.name().toStdString();
    }
};

TEST_P(PagesRenderTest, Splash)
{
    fw::ScopedManualClock manual;
    setDark(dark());
    window->resize(420, 760);
    replaceAll(Routes::splash);
    // 640 ms is the length of the logo stage, so the picture is taken before the later pacing
    // steps have run.
    manual.clock.advance(16 * 40);
    testsupport::spinEvents(0);
    expectLook(render(QStringLiteral("splash_") + look()));
}

TEST_P(PagesRenderTest, TermsNarrowDuringTheCountdown)
{
    fw::ScopedManualClock manual;
    setDark(dark());
    window->resize(420, 860);
    replaceAll(Routes::termsAgreement);
    // One second in, the countdown is still running; the wide test below needs 3000 ms to get past
    // it.
    manual.clock.advance(1000);
    testsupport::spinEvents(0);
    expectLook(render(QStringLiteral("terms_narrow_") + look()));
}

TEST_P(PagesRenderTest, TermsWideReadyAndTicked)
{
    fw::ScopedManualClock manual;
    setDark(dark());
    window->resize(1280, 720);
    replaceAll(Routes::termsAgreement);
    manual.clock.advance(3000);
    // The box is ticked through the controller that the route's binding registered, so the page
    // must already be open.
    fw::Container::instance().find<TermsAgreementController>().toggleAgreement();
    testsupport::spinEvents(300); // the tick box eases in
    expectLook(render(QStringLiteral("terms_wide_") + look()));
}

INSTANTIATE_TEST_SUITE_P(Looks, PagesRenderTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

} // namespace
