// The real app under an X server of its own (Xvfb): the first window mapped is velmora's and
// already shows the splash, in light and dark, and the content follows the window from 700 to
// 1400 pixels wide. The pictures land in build/tests/artefacts/runner/.
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

// Lies beside the test executable and not in a temporary home, so the pictures remain after the
// run. mkpath also succeeds when the folder exists, so calling this for each picture is fine.
QString artefacts()
{
    const QString dir
        = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("artefacts/runner"));
    QDir().mkpath(dir);
    return dir;
}

/// An Xvfb server on a display of its own, reached only through its local socket.
class XServer {
public:
    // Every way to fail, whether no Xvfb on the PATH, no free display number or no connection in
    // time, leaves `connection` null. Callers must ask ok() before they use anything else, since
    // the other methods use the connection unchecked.
    explicit XServer(QSize screen = QSize(1600, 900))
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // Starts at a number taken from the process id, so that test processes running side by
        // side tend to pick different displays. Process 1234 begins at 400 + 34 = 434 and tries up
        // to 473, passing over each number whose lock file exists.
        for (int n = 400 + int(::getpid() % 400), tries = 0; tries < 40; ++n, ++tries) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            display = n;
            break;
        }
        if (display < 0)
            return;
        process.start(xvfb,
            { QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
                QStringLiteral("tcp") });
        const QByteArray name = ":" + QByteArray::number(display);
        // Up once it takes a connection.
        [[maybe_unused]] const bool up = QTest::qWaitFor(
            [&] {
                xcb_connection_t *c = xcb_connect(name.constData(), nullptr);
                if (c && !xcb_connection_has_error(c)) {
                    connection = c;
                    return true;
                }
                // xcb_connect returns an object even when it fails, and that object has to be
                // released on each try.
                if (c)
                    xcb_disconnect(c);
                // Also ends the wait early when Xvfb has quit, so a true result does not prove
                // that the server is up. That is why `up` goes unused and ok() looks at
                // `connection` instead.
                return process.state() == QProcess::NotRunning;
            },
            10000);
    }
    ~XServer()
    {
        if (connection)
            xcb_disconnect(connection);
        // If Xvfb was never started, both calls return at once. A server still running after the
        // five seconds is killed by QProcess's own destructor, which runs after this body.
        process.terminate();
        process.waitForFinished(5000);
    }
    bool ok() const { return connection != nullptr; }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root; }

    /// Asks for the map notifications of top-level windows.
    void watchMaps()
    {
        // Substructure events on the root report its direct children, that is, the top-level
        // windows. The server does not repeat earlier events, so call this before the app starts;
        // the flush is needed because xcb buffers requests.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    /// The windows mapped so far, in order.
    QList<xcb_window_t> mapped()
    {
        // Takes what has arrived without blocking and adds it to `maps`, so each call returns the
        // whole history and not just the news. A window that is mapped twice is listed twice.
        while (xcb_generic_event_t *e = xcb_poll_for_event(connection)) {
            // The top bit marks events sent by another client through SendEvent; masking it off
            // leaves the plain event type.
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY)
                maps << reinterpret_cast<xcb_map_notify_event_t *>(e)->window;
            std::free(e);
        }
        return maps;
    }
    QString title(xcb_window_t window)
    {
        // The length is in units of four bytes, so at most 1024 bytes of the title are read. An
        // error reply and a missing property both end as an empty string.
        const xcb_get_property_cookie_t cookie
            = xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection, cookie, nullptr), &std::free);
        if (!reply)
            return {};
        return QString::fromUtf8(
            static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    }
    /// Where `window` stands on the screen and how big it is, in the server's pixels.
    QRect geometry(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
        // GetGeometry gives a position relative to the parent window. Translating the window's own
        // (0, 0) to the root gives the place on the screen whatever the parent is.
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
            xcb_translate_coordinates_reply(
                connection, xcb_translate_coordinates(connection, window, root(), 0, 0), nullptr),
            &std::free);
        // If either request fails the result is a null QRect, which matches none of the expected
        // rectangles.
        return g && at ? QRect(at->dst_x, at->dst_y, g->width, g->height) : QRect();
    }
    QSize size(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
        // A window that is gone gives QSize(-1, -1), so a comparison with a real size fails
        // instead of crashing.
        return g ? QSize(g->width, g->height) : QSize();
    }
    QImage image(xcb_window_t window)
    {
        // The size is asked for first because GetImage refuses a rectangle that reaches outside
        // the window or the screen. If the window shrinks between the two requests, the reply is
        // null and so is the picture; a caller that polls simply tries again. On the default
        // screen a window at x = 10 that is 1400 wide ends at 1410, inside the 1600.
        const QSize s = size(window);
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(connection,
                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(s.width()),
                    uint16_t(s.height()), ~0u),
                nullptr),
            &std::free);
        if (!reply)
            return {};
        // The QImage constructor only wraps the reply's memory, which is freed on return; copy()
        // makes the picture own its pixels. Format_RGB32 fits the screen's depth of 24 stored in
        // 32 bits per pixel.
        return QImage(xcb_get_image_data(reply.get()), s.width(), s.height(), QImage::Format_RGB32).copy();
    }
    void resize(xcb_window_t window, int width, int height)
    {
        // The values must stand in the order of the mask bits, width before height. The request
        // has no reply, so the new size shows only later and callers have to wait for it.
        const uint32_t values[] = { uint32_t(width), uint32_t(height) };
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        xcb_flush(connection);
    }

    // Stays -1 when no free number was found, and then no server is started.
    int display = -1;
    QProcess process;
    xcb_connection_t *connection = nullptr;
    QList<xcb_window_t> maps;
};

QProcessEnvironment appEnvironment(const XServer &x, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(x.display));
    // Leaves the X display as the only one offered, even when the tests run inside a Wayland
    // session.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("ZORVIK_HOME"), home);
    // Keeps the run on the file token store, away from the keyring of the desktop the tests run
    // on.
    env.insert(QStringLiteral("ZORVIK_TOKEN_STORE"), QStringLiteral("file"));
    env.insert(QStringLiteral("ZORVIK_STARTUP_TIMING"), QStringLiteral("1"));
    // Points at a socket path inside the fresh home that nothing here creates, so the app does not
    // reach the session bus of the desktop.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home + "/no-bus");
    // Sends each of these servers to port 1 of the loopback address, so requests built on them
    // stay on this machine.
    for (const char *server : { "ZORVIK_API_BASE_URL", "ZORVIK_DEV_BASE_URL", "ZORVIK_MORPH_BASE_URL",
             "ZORVIK_TTS_BASE_URL", "ZORVIK_TTS_V2_BASE_URL", "ZORVIK_STRESS_BASE_URL", "ZORVIK_FILE_BASE_URL",
             "ZORVIK_WEB_BASE_URL", "ZORVIK_WEB_APP_URL" })
        env.insert(QString::fromLatin1(server), QStringLiteral("http://127.0.0.1:1"));
    env.insert(QStringLiteral("ZORVIK_PROBE_HOST"), QStringLiteral("127.0.0.1"));
    return env;
}

/// Starts velmora in `app` and waits until it reports its first frame; `err` gathers its error
/// output.
bool startUntilTheFirstFrame(QProcess &app, QByteArray &err)
{
    app.start(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../velmora")));
    // Output is gathered in `err` across reads because the marker may arrive in two pieces. The
    // wait also ends when the app quits, so the marker is checked once more afterwards to tell a
    // shown frame from an early exit. On success the app is still running, and the caller has to
    // end it.
    return QTest::qWaitFor(
               [&] {
                   err += app.readAllStandardError();
                   return err.contains("first frame shown") || app.state() == QProcess::NotRunning;
               },
               30000)
        && err.contains("first frame shown");
}

/// How far the picture is from one flat colour: a page is drawn, not an empty window.
int distinctColours(const QImage &image)
{
    // Samples every eighth pixel in both directions: 1280 x 720 gives 160 x 90 = 14400 samples. A
    // flat window counts 1 and a null picture 0, both far below the 20 the test asks for.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// Mean lightness of one column, from 0 for black to 1 for white, taken every 16 rows: 45 samples
// at a height of 720. `x` has to lie inside the picture for the result to mean anything; a null
// picture gives 0.
double lightness(const QImage &image, int x)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); y += 16, ++n)
        sum += QColor(image.pixel(x, y)).lightnessF();
    return n ? sum / n : 0;
}

/// The horizontal centre of the footer line near the bottom (drawn centred on every splash
/// frame), or -1: where its pixels stand out from the row's background.
int footerCentre(const QImage &image)
{
    // The rows scanned below go down to 677, so a shorter or null picture has no footer to find.
    if (image.height() < 680)
        return -1;
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 662; y < 678; ++y) {
            // Each row is compared with its own pixel near the left edge, so a background that
            // changes from top to bottom is not taken for text, and the same test works for light
            // and dark.
            const double background = QColor(image.pixel(4, y)).lightnessF();
            if (std::abs(QColor(image.pixel(x, y)).lightnessF() - background) > 0.2) {
                if (first < 0)
                    first = x;
                last = x;
                // One pixel that stands out is enough to count the column.
                break;
            }
        }
    }
    // With text from column 310 to column 390 the centre is 350, the middle of a window 700 wide.
    return first < 0 ? -1 : (first + last) / 2;
}

// Must run before the app starts, and closes the store so that the app opens a finished file. It
// returns void because ASSERT_TRUE leaves the function it stands in and can return no value.
void seedDarkMode(const QString &home)
{
    QDir().mkpath(home + QStringLiteral("/support"));
    SpService sp(home + QStringLiteral("/support/prefs.sqlite"));
    runTask(sp.init());
    ASSERT_TRUE(runTask(sp.setBool(QStringLiteral("followSystemTheme"), false)));
    ASSERT_TRUE(runTask(sp.setBool(QStringLiteral("isDarkMode"), true)));
    sp.close();
}

} // namespace

TEST(RunnerXvfbTest, TheFirstMappedWindowShowsTheSplashInLightAndDarkAndFollowsResizes)
{
    struct Case {
        const char *name;
        bool dark;
    };
    for (const Case c : { Case{ "light", false }, Case{ "dark", true } }) {
        SCOPED_TRACE(c.name);
        // Each case has its own server, so mapped() counts only the windows of this run of the
        // app.
        XServer x;
        if (!x.ok())
            GTEST_SKIP() << "no Xvfb here";
        x.watchMaps();
        QTemporaryDir home;
        if (c.dark)
            seedDarkMode(home.path());
        // Declared after the server and the home, so an early return destroys it first: the app is
        // killed while its display and its folder still exist.
        QProcess app;
        app.setProcessEnvironment(appEnvironment(x, home.path()));
        QByteArray err;
        ASSERT_TRUE(startUntilTheFirstFrame(app, err)) << err.toStdString();

        const QList<xcb_window_t> maps = x.mapped();
        ASSERT_FALSE(maps.isEmpty());
        // The order of mapping matters: if another window came up before the main one, it would be
        // the one checked here.
        const xcb_window_t window = maps.first();
        EXPECT_EQ(x.title(window), QStringLiteral("velmora"));
        EXPECT_EQ(x.size(window), QSize(1280, 720));
        const QImage first = x.image(window);
        testenv::savePng(first, artefacts() + QStringLiteral("/first_frame_%1.png").arg(QLatin1String(c.name)));
        // The splash: a drawn page (gradients, rings, the name), light or dark as chosen.
        EXPECT_GT(distinctColours(first), 20);
        // Column 640 is the middle of the 1280 wide window. The two limits lie far apart, so a
        // page in the wrong theme cannot pass.
        if (c.dark)
            EXPECT_LT(lightness(first, 640), 0.35);
        else
            EXPECT_GT(lightness(first, 640), 0.8);

        // First narrower than the starting 1280, then wider, so both a shrinking and a growing
        // window are tried.
        for (const int width : { 700, 1400 }) {
            SCOPED_TRACE(width);
            x.resize(window, width, 720);
            // Painted to the new right edge (Xvfb leaves a newly exposed strip black).
            const bool followed = QTest::qWaitFor(
                [&] {
                    const QImage shot = x.image(window);
                    // Looks four pixels in from the new right edge. A dark page is only a little
                    // lighter than the black of an unpainted strip, hence the low limit of 0.02.
                    // The return below also wants the footer within 8 pixels of the middle, from
                    // 342 to 358 at a width of 700.
                    const bool edgePainted =
                        c.dark ? lightness(shot, width - 4) > 0.02 : lightness(shot, width - 4) > 0.8;
                    // Laid out again for the new width, not only clipped or padded.
                    return shot.width() == width && edgePainted && std::abs(footerCentre(shot) - width / 2) <= 8;
                },
                10000);
            // Taken again and saved before the checks, so a failed wait also leaves a picture of
            // what the window looked like.
            const QImage shot = x.image(window);
            testenv::savePng(shot, artefacts() + QStringLiteral("/resized_%1_%2.png").arg(QLatin1String(c.name)).arg(width));
            EXPECT_TRUE(followed);
            EXPECT_GT(distinctColours(shot), 20);
        }
        // Sends SIGTERM, which by default would end the process as a crash. The normal exit with
        // code 0 checked below therefore needs the app to catch the signal and quit in order.
        app.terminate();
        ASSERT_TRUE(app.waitForFinished(15000));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0) << err.toStdString();
        // The list has grown since the start, so a second window mapped at any time, even briefly
        // or during the shutdown, fails this.
        EXPECT_EQ(x.mapped().size(), 1) << "one window only";
    }
}

TEST(RunnerXvfbTest, TheWindowStandsAtTheTruncatedProductsOfItsOriginAndSizeAtEveryScale)
{
    // (10, 10) and 1280 x 720 times the scale, each product cut toward zero.
    struct Case {
        const char *scale;
        QRect expected;
    };
    // The scales 1.25 and 1.75 tell cutting from rounding: 10 x 1.25 = 12.5 gives 12 and 10 x 1.75
    // = 17.5 gives 17, where rounding up would give 13 and 18. The sizes are whole numbers at each
    // scale.
    for (const Case c : { Case{ "1", QRect(10, 10, 1280, 720) }, Case{ "1.25", QRect(12, 12, 1600, 900) },
             Case{ "1.5", QRect(15, 15, 1920, 1080) }, Case{ "1.75", QRect(17, 17, 2240, 1260) } }) {
        SCOPED_TRACE(c.scale);
        // Large enough for the biggest case, whose window ends at 17 + 2240 = 2257 across and 17 +
        // 1260 = 1277 down.
        XServer x(QSize(2400, 1400));
        if (!x.ok())
            GTEST_SKIP() << "no Xvfb here";
        x.watchMaps();
        QTemporaryDir home;
        QProcess app;
        QProcessEnvironment env = appEnvironment(x, home.path());
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.scale));
        // Inherited scaling settings could change the result on top of QT_SCALE_FACTOR, so they
        // are taken out.
        env.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
        env.remove(QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"));
        env.remove(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"));
        app.setProcessEnvironment(env);
        QByteArray err;
        ASSERT_TRUE(startUntilTheFirstFrame(app, err)) << err.toStdString();
        const QList<xcb_window_t> maps = x.mapped();
        ASSERT_FALSE(maps.isEmpty());
        // Compared as text so that a failure shows readable values such as "12,12 1600x900".
        const auto text = [](QRect r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
        };
        EXPECT_EQ(text(x.geometry(maps.first())), text(c.expected));
        app.terminate();
        ASSERT_TRUE(app.waitForFinished(15000));
        EXPECT_EQ(app.exitCode(), 0) << err.toStdString();
    }
}
