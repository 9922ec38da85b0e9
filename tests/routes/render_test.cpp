/*
 * Grabs the app window at several locations and widths, once per theme, and writes each grab to a
 * PNG for the eye; the test itself only checks that a grab is not almost uniform. The theme is the
 * outer loop, so the whole set of shots is taken in light before the switch to dark.
 */
#include "routes_fixture.h"

#include "config/routes.h"

#include <QDir>
#include <QStackedWidget>

using testsupport::spinEvents;
using testsupport::waitUntil;

class RenderTest : public RoutesFixture {
protected:
    QImage renderRoute(const QString &location, QSize size)
    {
        app->window()->resize(size);
        replaceAll(location);
        // Waits on the full location, not the page name: "/no-such-page" opens under the not-found
        // name while its route stays as requested.
        EXPECT_TRUE(waitUntil([&] { return nav().currentRoute() == location; }));
        spinEvents(30);
        return app->window()->grab().toImage();
    }
};

// Renders the shell's own pages in light and dark for a visual check; each image must show more
// than a flat fill.
TEST_F(RenderTest, ShellPagesInLightAndDark)
{
    runTask(sp->setString(QStringLiteral("locale"), QStringLiteral("cn")));
    startApp();
    app->window()->show();
    struct Shot {
        const char *name;
        QString location;
        QSize size;
    };
    const QList<Shot> shots{
        {"language", Routes::switchLanguage, {420, 760}},
        {"placeholder", Routes::vocabularyStore, {420, 760}},
        {"placeholder_wide", Routes::grammar, {1280, 800}},
        {"not_found", QStringLiteral("/no-such-page"), {420, 760}},
        {"home_frame", Routes::home, {420, 760}},
        {"home_frame_wide", Routes::home, {1280, 800}},
    };
    const QDir dir(testenv::artefactDir(QStringLiteral("routes")));
    for (bool dark : {false, true}) {
        setDark(dark);
        for (const Shot &shot : shots) {
            SCOPED_TRACE(shot.name);
            const QImage image = renderRoute(shot.location, shot.size);
            // A null grab ends the test, while a dull image or a failed save only records a
            // failure and lets the remaining shots be taken.
            ASSERT_FALSE(image.isNull());
            QSet<QRgb> colours;
            // Every seventh pixel in both directions is enough: a 420 x 760 image gives 60 x 109 =
            // 6540 samples, of which at least 21 colours must differ.
            for (int y = 0; y < image.height(); y += 7)
                for (int x = 0; x < image.width(); x += 7)
                    colours.insert(image.pixel(x, y));
            EXPECT_GT(colours.size(), 20);
            const QString file = dir.filePath(QStringLiteral("%1_%2.png").arg(QString::fromLatin1(shot.name),
                                                                               dark ? QStringLiteral("dark")
                                                                                    : QStringLiteral("light")));
            EXPECT_TRUE(testenv::savePng(image, file)) << file.toStdString();
        }
    }
}
