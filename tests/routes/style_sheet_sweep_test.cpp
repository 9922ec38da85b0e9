#include "route_sweep.h"

#include <QApplication>
#include <QScrollArea>

namespace {

/// Where a style sheet reaches every widget a scroll area holds: the area itself, its viewport, the
/// widget it scrolls, and every widget above the area up to the window. (A text field is a scroll
/// area too, but it holds text, not widgets: its own sheet restyles only itself.) Qt then polishes each of
/// those widgets through the sheet's style and keeps its rules per widget (on the home's feed
/// alone, half a megabyte and the matching of every rule against every widget).
QStringList sheetsOverScrollAreas(QWidget *window)
{
    QStringList out;
    const auto note = [&out](const QWidget *w, const char *where) {
        if (!w || w->styleSheet().isEmpty())
            return;
        const QString line = QStringLiteral("%1 %2 (%3): %4")
                                 .arg(QString::fromLatin1(where), QString::fromLatin1(w->metaObject()->className()),
                                     w->objectName(), w->styleSheet().simplified().left(90));
        if (!out.contains(line))
            out << line;
    };
    for (QScrollArea *area : window->findChildren<QScrollArea *>()) {
        note(area, "the scroll area");
        note(area->viewport(), "its viewport");
        note(area->widget(), "what it scrolls");
        for (QWidget *above = area->parentWidget(); above; above = above->parentWidget())
            note(above, "above a scroll area");
    }
    return out;
}

} // namespace

class StyleSheetSweepTest : public RouteSweepFixture {};

// Scroll areas let the page show through, and style their insides, without a style sheet: the
// kit's makeSeeThrough and the widgets' own painting do it at no cost to what the area holds.
// Pages build other scroll areas for a phone's width and for a desktop's.
TEST_P(StyleSheetSweepTest, NoStyleSheetReachesWhatAScrollAreaHolds)
{
    startSignedIn();
    ASSERT_TRUE(qApp->styleSheet().isEmpty()) << "an application style sheet restyles every widget";
    for (const QSize size : { QSize(420, 760), QSize(1280, 800) }) {
        SCOPED_TRACE(size.width());
        app->window()->resize(size);
        // A resize soon after another is classified once the window has settled; pages that
        // choose their layout by the class build for it then, the others by their own width.
        testsupport::waitUntil(
            [&] { return ScreenUtils::instance().isMobile() == (size.width() < ScreenUtils::tabletMinWidth); },
            2 * ScreenUtils::metricsSettleMs);
        ASSERT_NE(openRoute(routeName()), nullptr);
        const QStringList sheets = sheetsOverScrollAreas(app->window());
        EXPECT_TRUE(sheets.isEmpty()) << sheets.join(QLatin1Char('\n')).toStdString();
        closeRoute();
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryRoute, StyleSheetSweepTest, ::testing::ValuesIn(routesweep::routeNames()), routesweep::testName);
