// Every route replaced by itself (a deep link or a tab that opens the page already shown): the
// new page keeps the services its route shares with the one it replaces, and still works through
// a theme switch and a resize, which make most pages build again from their controllers.
#include "route_sweep.h"

#include "global/services/theme_service.h"

#include <QPointer>

class ReplaceSweepTest : public RouteSweepFixture {};

TEST_P(ReplaceSweepTest, TheRouteReplacedByItselfKeepsWorking)
{
    const QString name = routeName();
    startSignedIn();
    ASSERT_NE(openRoute(name), nullptr);
    QPointer<QWidget> first = nav().currentPage();

    fw::fireAndForget(nav().offAllNamed(routesweep::sampleLocation(name), argumentsFor(name)),
        QStringLiteral("replace sweep"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.isNull() && nav().currentName() == name; }, 3000))
        << "the page was not replaced (on " << nav().currentName().toStdString() << ")";
    QPointer<QWidget> page = nav().currentPage();
    testsupport::spinEvents(80);

    setDark(true);
    app->window()->resize(1400, 800);
    testsupport::spinEvents(120);
    setDark(false);
    app->window()->resize(420, 760);
    testsupport::spinEvents(120);
    EXPECT_FALSE(page.isNull()) << "the replacing page went away";
    EXPECT_EQ(nav().currentName(), name);
}

INSTANTIATE_TEST_SUITE_P(
    EveryRoute, ReplaceSweepTest, ::testing::ValuesIn(routesweep::routeNames()), routesweep::testName);
