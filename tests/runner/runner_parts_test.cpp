// The runner's parts in this process: the window rectangle, the arguments, the engine table's
// checks, the plug-in order, the host window's life, the title-bar theme and the geometry print.
#include "app_host_window.h"
#include "engine_module.h"
#include "geometry_print.h"
#include "plugins.h"
#include "project.h"
#include "title_bar_theme.h"
#include "top_level_window.h"
#include "window_geometry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <dlfcn.h>
#include <link.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

// The factor is dpi / 96, applied to position and size alike, with each of the four numbers cut on
// its own. At 120 dpi it is 1.25, so 10 becomes 12.5 and then 12, while 1280 becomes exactly 1600.
TEST(RunnerWindowGeometryTest, TheRectangleScalesWithTheDpiAndTruncates)
{
    struct Case {
        double dpi;
        QRect expected;
    };
    const Case cases[] = {
        { 96.0, QRect(10, 10, 1280, 720) }, { 144.0, QRect(15, 15, 1920, 1080) },
        { 120.0, QRect(12, 12, 1600, 900) }, // 12.5 truncated
        { 72.0, QRect(7, 7, 960, 540) }, // 7.5 truncated
        { 97.0, QRect(10, 10, 1293, 727) }, // 1293.33 and 727.5 truncated
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(ScaledWindowRect(QPoint(10, 10), QSize(1280, 720), c.dpi), c.expected);
    }
    // Toward zero, also left of the main screen.
    EXPECT_EQ(ScaledWindowRect(QPoint(-10, 10), QSize(1280, 720), 120.0).topLeft(), QPoint(-12, 12));
}

TEST(RunnerWindowGeometryTest, TheScreenHoldingTheOriginElseTheNearestIsChosen)
{
    // Two screens side by side, the right one taller. The result is an index into this list.
    const QList<QRect> screens = { QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440) };
    EXPECT_EQ(NearestScreen(screens, QPoint(10, 10)), 0);
    // The point is below the lower edge of the left screen's range but inside the right one, which
    // spans x from 1920 to 4479 and y from 0 to 1439.
    EXPECT_EQ(NearestScreen(screens, QPoint(2000, 1200)), 1);
    // This point and the next are on neither screen: the first lies beyond the right edge of
    // screen 1, the second up and to the left of screen 0.
    EXPECT_EQ(NearestScreen(screens, QPoint(5000, 100)), 1);
    EXPECT_EQ(NearestScreen(screens, QPoint(-300, -300)), 0);
    // Without a screen there is no index to give, so a caller has to expect -1.
    EXPECT_EQ(NearestScreen({}, QPoint(10, 10)), -1);
}

TEST(RunnerArgumentsTest, ArgumentsAfterTheProgramNameKeepTheirPositions)
{
    // The fourth argument is empty and the fifth is not valid UTF-8: 0xC3 announces a second byte
    // that '(' is not. Both come out as empty strings and are not dropped, so the link after them
    // stays at index 4.
    const char *argv[] = { "velmora", "Привет", "你好", "", "bad\xC3(", "zorvik://word/1", nullptr };
    EXPECT_EQ(CollectArguments(6, argv), (std::vector<std::string>{ "Привет", "你好", "", "", "zorvik://word/1" }));
    const char *nameOnly[] = { "velmora", nullptr };
    EXPECT_TRUE(CollectArguments(1, nameOnly).empty());
    // With a count of 0 the array may be null and must not be read.
    EXPECT_TRUE(CollectArguments(0, nullptr).empty());
}

TEST(RunnerArgumentsTest, OnlyStrictUtf8Passes)
{
    // The bytes are passed with their length, so validity does not hinge on a terminating zero.
    // The name serves the trace of a failed case.
    struct Case {
        const char *name;
        std::string bytes;
        bool valid;
    };
    // The pairs sit on either side of a limit: F4 8F BF BF is U+10FFFF, the last code point, and
    // F4 90 80 80 would be U+110000. C0 AF and E0 80 AF spell '/' (0x2F) with more bytes than it
    // needs, and ED A0 80 is the surrogate U+D800. In "caf\xE9" the last byte announces a
    // three-byte sequence that never comes.
    const Case cases[] = {
        { "ascii", "zorvik://home", true },
        { "two, three and four bytes", "\xD0\x9F\xE4\xBD\xA0\xF0\x9F\x98\x80", true },
        { "highest code point", "\xF4\x8F\xBF\xBF", true },
        { "lone continuation", "\x80", false },
        { "overlong slash", "\xC0\xAF", false },
        { "overlong three bytes", "\xE0\x80\xAF", false },
        { "surrogate", "\xED\xA0\x80", false },
        { "above U+10FFFF", "\xF4\x90\x80\x80", false },
        { "cut short", "\xE4\xBD", false },
        { "five-byte lead", "\xF8\x88\x80\x80\x80", false },
        { "latin-1", "caf\xE9", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidUtf8(c.bytes.data(), c.bytes.size()), c.valid);
    }
}

TEST(RunnerProjectTest, TheProjectIsTheDataFolderBesideTheProgram)
{
    // The folder is given as a fixed text, so the expected paths can be written out in full.
    const Project project = Project::inFolder("/opt/zorvik");
    EXPECT_EQ(project.modulePath, "/opt/zorvik/data/app.so");
    EXPECT_EQ(project.assetsPath, "/opt/zorvik/data/assets");
    // The entry point and the ICU data path are left empty by inFolder().
    EXPECT_TRUE(project.entrypoint.empty());
    EXPECT_TRUE(project.icuDataPath.empty());
    // The code runs inside the test program here, so the folder it finds is that of the test
    // program.
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath().toStdString());
}

namespace {

// A table of recording functions for the checks and the in-process host window.
struct Recorder {
    // One line for each recorded call in the order it came, so a test can compare the complete
    // sequence and not just the presence of a call.
    std::vector<std::string> steps;
    // Turns null by itself when the label is deleted, whether by the table's destroy or by a
    // parent widget.
    QPointer<QLabel> view;
    // Kept together with userData and not called by the table, so the test decides when the
    // engine's first frame arrives.
    ZorvikFrameCallback callback = nullptr;
    void *userData = nullptr;
    // Set to false, it makes create_view answer null, which plays an engine that can't supply a
    // view.
    bool giveView = true;
    bool visibleAtFrame = true;
    // Filled in by destroy: true when the view still existed and still had a parent at that
    // moment.
    bool embeddedAtDestroy = false;
};
// The table's functions are lambdas without captures, so this global is how they reach the
// recorder of the running test. It is null between tests.
Recorder *g_recorder = nullptr;
// The handles stay opaque here as in the runner: the table hands out addresses of these.
int g_engine = 0;
struct RecordedRegistrar {
    std::string name;
};
// Sized once and not changed afterwards, because the table hands out the addresses of its elements
// and growing the vector would move them.
std::vector<RecordedRegistrar> g_registrars(9);

// Undoes the cast made in registrar_for, so that bind_plugin can log the name under which the
// registrar was asked for.
RecordedRegistrar *recorded(ZorvikPluginRegistrar *r)
{
    return reinterpret_cast<RecordedRegistrar *>(r);
}

// Builds a table that passes EngineModule::checkTable(): the version and size match and the
// operations are filled in. What is not set below stays null through the empty braces.
ZorvikEngineTable recordingTable()
{
    ZorvikEngineTable t{};
    t.version = ZORVIK_ENGINE_TABLE_VERSION;
    t.struct_size = sizeof(ZorvikEngineTable);
    t.prepare_process = [] {};
    t.create_engine = [](const ZorvikProject *) -> ZorvikEngine * {
        g_recorder->steps.push_back("create");
        // Any address other than null will do as the handle, since the fake operations don't look
        // behind it.
        return reinterpret_cast<ZorvikEngine *>(&g_engine);
    };
    t.handed_over = [](ZorvikEngine *) { return 0; };
    t.create_view = [](ZorvikEngine *, int w, int h) -> void * {
        // Logged before giveView is consulted, so a refused view leaves its trace too.
        g_recorder->steps.push_back("view " + std::to_string(w) + "x" + std::to_string(h));
        if (!g_recorder->giveView)
            return nullptr;
        // The label is born without a parent. Until a window embeds it, destroy is what frees it.
        g_recorder->view = new QLabel(QStringLiteral("view"));
        return g_recorder->view.data();
    };
    t.set_next_frame_callback = [](ZorvikEngine *, ZorvikFrameCallback cb, void *user) {
        g_recorder->callback = cb;
        g_recorder->userData = user;
    };
    t.force_redraw = [](ZorvikEngine *) { g_recorder->steps.push_back("redraw"); };
    t.registrar_for = [](ZorvikEngine *, const char *name) -> ZorvikPluginRegistrar * {
        g_recorder->steps.push_back(std::string("registrar ") + name);
        // The counter is static and runs on across tests, so a test may begin at any slot. The
        // remainder wraps it round, and a slot used again simply gets the new name; that is enough
        // as long as no more than nine registrars are in use at once.
        static size_t next = 0;
        RecordedRegistrar *r = &g_registrars[next++ % g_registrars.size()];
        r->name = name;
        return reinterpret_cast<ZorvikPluginRegistrar *>(r);
    };
    t.bind_plugin = [](ZorvikPluginRegistrar *r) { g_recorder->steps.push_back("bind " + recorded(r)->name); };
    t.report_handler_exception = [](const char *) {};
    t.destroy = [](ZorvikEngine *) {
        // Has to be read before the delete below, which clears the QPointer. Had the window gone
        // first and taken the view along, the pointer would be null already and the flag false.
        g_recorder->embeddedAtDestroy = g_recorder->view && g_recorder->view->parentWidget() != nullptr;
        g_recorder->steps.push_back("destroy");
        // Deleting a child widget also removes it from its parent, so the window does not delete
        // it a second time. If it is gone already, this deletes null, which does nothing.
        delete g_recorder->view.data();
    };
    return t;
}

class RunnerHostTest : public ::testing::Test {
protected:
    // The host window is a local of each test body and so is destroyed before TearDown() clears
    // the pointer; its call to destroy still finds the recorder.
    void SetUp() override { g_recorder = &recorder; }
    void TearDown() override { g_recorder = nullptr; }
    Recorder recorder;
    ZorvikEngineTable table = recordingTable();
};

} // namespace

TEST_F(RunnerHostTest, TheTableIsCheckedBeforeUse)
{
    // An empty text means the table is usable; otherwise the text tells what is wrong with it.
    EXPECT_EQ(EngineModule::checkTable(&table, "m.so"), "");
    EXPECT_NE(
        EngineModule::checkTable(nullptr, "m.so").find("does not offer engine table version 1"), std::string::npos);
    // Each case starts from a fresh copy of the good table and spoils one field, so the message
    // can be put down to that field.
    ZorvikEngineTable other = table;
    other.version = 2;
    EXPECT_NE(EngineModule::checkTable(&other, "m.so").find("offers engine table version 2"), std::string::npos);
    other = table;
    other.struct_size = 8;
    EXPECT_NE(EngineModule::checkTable(&other, "m.so").find("too short"), std::string::npos);
    other = table;
    // One missing operation is enough for a refusal, which spares the callers a null check before
    // each call.
    other.bind_plugin = nullptr;
    EXPECT_NE(EngineModule::checkTable(&other, "m.so").find("lacks an operation"), std::string::npos);
}

TEST_F(RunnerHostTest, OpeningMakesAHiddenWindowWithTheViewPluginsAndARedraw)
{
    // The table is passed in directly and the fake create_engine ignores its project, so nothing
    // has to exist under /x.
    AppHostWindow window(&table, Project::inFolder("/x"));
    ASSERT_TRUE(window.Open(QStringLiteral("velmora"), QPoint(10, 10), QSize(1280, 720)));
    ASSERT_NE(window.window(), nullptr);
    // Open() has succeeded and the window is still hidden: it waits for the first frame, which the
    // end of this test plays.
    EXPECT_FALSE(window.window()->isVisible());
    EXPECT_EQ(window.window()->windowTitle(), QStringLiteral("velmora"));
    // The expected size is worked out in device pixels and then divided by the screen's ratio to
    // reach Qt's units. With 192 dpi and a ratio of 2, 1280x720 becomes 2560x1440 and then
    // 1280x720 again.
    const double dpi = TopLevelWindow::screenDpi(window.window()->screen());
    const qreal ratio = window.window()->screen()->devicePixelRatio();
    const QRect pixels = ScaledWindowRect(QPoint(10, 10), QSize(1280, 720), dpi);
    EXPECT_EQ(window.window()->geometry().size(), (QSizeF(pixels.size()) / ratio).toSize());

    std::vector<std::string> expected = { "create",
        "view " + std::to_string(window.ClientRect().width()) + "x" + std::to_string(window.ClientRect().height()) };
    // For each plug-in the registrar is fetched and bound before the next one's turn. The order is
    // taken from PluginKinds() itself, so the test follows that list when it grows.
    for (const PluginKind &kind : PluginKinds()) {
        expected.push_back(std::string("registrar ") + kind.name);
        expected.push_back(std::string("bind ") + kind.name);
    }
    expected.push_back("redraw");
    // Compares the complete log, so a call that is extra, missing or out of place fails.
    EXPECT_EQ(recorder.steps, expected);
    EXPECT_EQ(window.content(), recorder.view.data());
    EXPECT_EQ(recorder.view->geometry(), window.ClientRect());

    // The engine's first frame shows it.
    ASSERT_NE(recorder.callback, nullptr);
    // Plays the engine: the host registered this function and its argument, and calling it stands
    // for the first frame being ready.
    recorder.callback(recorder.userData);
    EXPECT_TRUE(window.window()->isVisible());
    EXPECT_TRUE(window.ShowNormal()) << "already visible";
}

TEST_F(RunnerHostTest, WithoutAViewOpeningFailsAndNothingShows)
{
    recorder.giveView = false;
    AppHostWindow window(&table, Project::inFolder("/x"));
    EXPECT_FALSE(window.Open(QStringLiteral("velmora"), QPoint(10, 10), QSize(1280, 720)));
    // Either outcome is fine, no window at all or one that stays hidden.
    EXPECT_FALSE(window.window() && window.window()->isVisible());
    EXPECT_EQ(std::count(recorder.steps.begin(), recorder.steps.end(), "redraw"), 0);
}

TEST_F(RunnerHostTest, TheContentFollowsResizesAndIsReleasedBeforeTheWindowOnClose)
{
    AppHostWindow window(&table, Project::inFolder("/x"));
    ASSERT_TRUE(window.Open(QStringLiteral("velmora"), QPoint(10, 10), QSize(1280, 720)));
    recorder.callback(recorder.userData);
    // One width below the starting size and one above it, so the content has to shrink and to
    // grow.
    for (const int width : { 700, 1400 }) {
        window.window()->resize(width, 720);
        // A shown window resizes when the platform says so.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.window()->width() == width; }, 5000));
        EXPECT_EQ(recorder.view->geometry(), QRect(0, 0, width, 720));
    }
    // Watches the native window itself, because after the close it can no longer be asked for
    // through the host.
    QPointer<QWidget> native = window.window();
    window.RequestClose();
    // Waiting with a running event loop lets a deletion that was put off until then take place.
    EXPECT_TRUE(QTest::qWaitFor([&] { return native.isNull(); }, 5000));
    // The view was still inside its window when the engine was destroyed, so the engine went
    // first. The next check adds that nothing was asked of the engine afterwards.
    EXPECT_TRUE(recorder.embeddedAtDestroy);
    EXPECT_EQ(recorder.steps.back(), "destroy");
}

namespace {

// Counts the requests and answers none of them. The test emits known or unreadable itself and so
// chooses the moment and the result.
class FakeSchemeSource : public ColorSchemeSource {
public:
    void read() override { ++reads; }
    int reads = 0;
};

// The theme takes ownership of the hint, so the hint writes into a list owned by the test, which
// has to outlive the theme.
struct RecordingHint : ThemeHint {
    explicit RecordingHint(std::vector<std::pair<QWidget *, TitleBarScheme>> *log) : log(log) { }
    void apply(QWidget *window, TitleBarScheme scheme) override { log->emplace_back(window, scheme); }
    std::vector<std::pair<QWidget *, TitleBarScheme>> *log;
};

} // namespace

TEST(RunnerTitleBarThemeTest, DarkLightAndUnreadable)
{
    struct Case {
        const char *name;
        std::optional<TitleBarScheme> answer; // none: unreadable
    };
    const Case cases[] = {
        { "dark", TitleBarScheme::Dark },
        { "light", TitleBarScheme::Light },
        { "unreadable", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The source and the list are declared before the theme that uses them, so they are
        // destroyed after it.
        FakeSchemeSource source;
        std::vector<std::pair<QWidget *, TitleBarScheme>> applied;
        TitleBarTheme theme(&source, std::make_unique<RecordingHint>(&applied));
        QWidget window;
        theme.ApplyTitleBarTheme(&window);
        // Applying a theme to a window merely asks for the scheme; the answer arrives later
        // through a signal.
        EXPECT_EQ(source.reads, 1);
        if (c.answer)
            Q_EMIT source.known(*c.answer);
        else
            Q_EMIT source.unreadable();
        if (c.answer) {
            ASSERT_EQ(applied.size(), 1u);
            EXPECT_EQ(applied[0].first, &window);
            EXPECT_EQ(applied[0].second, *c.answer);
        } else {
            // Without a readable scheme no hint is given, and the window keeps the title bar it
            // has.
            EXPECT_TRUE(applied.empty());
        }
    }
}

TEST(RunnerTitleBarThemeTest, AChangeOfTheDesktopIsAppliedAgainToTheOpenWindows)
{
    FakeSchemeSource source;
    std::vector<std::pair<QWidget *, TitleBarScheme>> applied;
    TitleBarTheme theme(&source, std::make_unique<RecordingHint>(&applied));
    QWidget first;
    // On the heap, so that it can be destroyed in the middle of the test while the theme still
    // lives.
    auto second = std::make_unique<QWidget>();
    theme.ApplyTitleBarTheme(&first);
    theme.ApplyTitleBarTheme(second.get());
    EXPECT_EQ(source.reads, 1) << "one read serves both";
    Q_EMIT source.known(TitleBarScheme::Light);
    ASSERT_EQ(applied.size(), 2u);
    second.reset();
    // Emptied before the next signal, so the count that follows covers that signal alone.
    applied.clear();
    Q_EMIT source.known(TitleBarScheme::Dark);
    ASSERT_EQ(applied.size(), 1u) << "a destroyed window is skipped";
    EXPECT_EQ(applied[0], std::make_pair(&first, TitleBarScheme::Dark));
    // A window opened later takes the known scheme at once.
    QWidget third;
    applied.clear();
    // No signal is emitted this time: the scheme remembered from the last one is applied within
    // the call, and the count of reads stays at 1.
    theme.ApplyTitleBarTheme(&third);
    EXPECT_EQ(source.reads, 1);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], std::make_pair(&third, TitleBarScheme::Dark));
}

TEST(RunnerTitleBarThemeTest, ThePortalValueIsReadThroughItsVariants)
{
    struct Case {
        const char *name;
        QVariant value;
        std::optional<TitleBarScheme> expected;
    };
    // 1 means dark, while 0 (no preference) and 2 both mean light. Another number, a text or an
    // empty value is refused instead of being taken for light. The wrapped cases hold the same 1
    // inside one or two D-Bus variants.
    const Case cases[] = {
        { "prefers dark", QVariant(uint(1)), TitleBarScheme::Dark },
        { "no preference", QVariant(uint(0)), TitleBarScheme::Light },
        { "prefers light", QVariant(uint(2)), TitleBarScheme::Light },
        { "wrapped once", QVariant::fromValue(QDBusVariant(QVariant(uint(1)))), TitleBarScheme::Dark },
        { "wrapped twice", QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(uint(1)))))),
            TitleBarScheme::Dark },
        { "unknown code", QVariant(uint(7)), std::nullopt },
        { "a text", QVariant(QStringLiteral("dark")), std::nullopt },
        { "nothing", QVariant(), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as Light, so the dark cases prove that the function really writes its result.
        // After a refusal the value is not looked at.
        TitleBarScheme scheme = TitleBarScheme::Light;
        const bool ok = PortalColorScheme::schemeFromValue(c.value, &scheme);
        EXPECT_EQ(ok, c.expected.has_value());
        if (c.expected)
            EXPECT_EQ(scheme, *c.expected);
    }
}

TEST(RunnerGeometryPrintTest, NamedWidgetsWhollyOnScreenArePrintedWhenTheyChange)
{
    QWidget top;
    top.setGeometry(30, 40, 400, 300);
    // Found by its object name, whereas the next widget has just an accessible name; the printer
    // is expected to accept either.
    auto *byObject = new QWidget(&top);
    byObject->setObjectName(QStringLiteral("tile"));
    byObject->setGeometry(10, 20, 50, 30);
    auto *byAccessible = new QWidget(&top);
    byAccessible->setAccessibleName(QStringLiteral("入门"));
    byAccessible->setGeometry(100, 20, 40, 40);
    // Half scrolled out of its viewport: not printed.
    auto *scroll = new QScrollArea(&top);
    scroll->setGeometry(0, 100, 300, 150);
    // Created without a parent, since setWidget() below hands it to the scroll area. It is 1000
    // high in an area of 150, which leaves room to scroll.
    auto *content = new QWidget;
    content->resize(280, 1000);
    auto *cut = new QWidget(content);
    cut->setObjectName(QStringLiteral("cut"));
    // Reaches from y 120 to 180, past the lower edge of a viewport that is at most 150 high.
    // Scrolled by 100 it lies at 20 to 80 and fits.
    cut->setGeometry(0, 120, 50, 60);
    scroll->setWidget(content);
    top.show();
    // Screen positions are read below, so the window has to be up first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));

    GeometryPrint print({ QStringLiteral("tile"), QStringLiteral("入门"), QStringLiteral("cut") });
    // Taken from the window as shown, because the platform may not have put it where setGeometry()
    // asked.
    const QPoint origin = top.mapToGlobal(QPoint(0, 0));
    // Joined, so that a failure shows the text.
    const auto changes = [&print] { return print.changes().join(u'\n').toStdString(); };
    const auto lines = [](const QStringList &list) { return list.join(u'\n').toStdString(); };
    // The expected line holds the name, the position on the screen, the width and the height. With
    // the origin at (30, 40), the tile at (10, 20) reads "velmora: geometry tile 40 60 50 30".
    const auto line = [](const char *name, QPoint at, int w, int h) {
        return QStringLiteral("velmora: geometry %1 %2 %3 %4 %5")
            .arg(QString::fromUtf8(name))
            .arg(at.x())
            .arg(at.y())
            .arg(w)
            .arg(h);
    };
    // The first call reports the widgets that are wholly visible, in the order of the names given.
    // The cut one is left out without a line of its own.
    EXPECT_EQ(changes(),
        lines({ line("tile", origin + QPoint(10, 20), 50, 30), line("入门", origin + QPoint(100, 20), 40, 40) }));
    // changes() remembers what it has reported, so each call in this test also sets the baseline
    // for the next.
    EXPECT_EQ(changes(), "") << "nothing moved";

    byObject->move(200, 20);
    scroll->verticalScrollBar()->setValue(100); // the cut widget now wholly inside the viewport
    // Read after the scrolling, which has moved the widget on the screen.
    const QPoint cutAt = cut->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(changes(), lines({ line("tile", origin + QPoint(200, 20), 50, 30), line("cut", cutAt, 50, 60) }));

    byAccessible->hide();
    // A widget that was reported and then vanishes gets one line of zeros, so a reader of the
    // output knows the old place no longer holds.
    EXPECT_EQ(changes(), lines({ line("入门", QPoint(0, 0), 0, 0) }));

    qputenv("ZORVIK_PRINT_GEOMETRY", "tile,cut");
    EXPECT_NE(GeometryPrint::fromEnvironment(&top), nullptr);
    // Removed right after use: the environment belongs to the whole process, so the setting would
    // otherwise reach the check below and later tests.
    qunsetenv("ZORVIK_PRINT_GEOMETRY");
    EXPECT_EQ(GeometryPrint::fromEnvironment(&top), nullptr) << "off unless asked for";
}

namespace {

// Searches the objects loaded into this process for the module and returns its path, or an empty
// string when it is not loaded.
std::string loadedAppModule()
{
    std::string found;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *out) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            // The slash is part of the comparison, so "/x/app.so" matches and "/x/myapp.so" does
            // not. The length is checked first because the subtraction would wrap round for a
            // shorter name.
            if (name.size() >= 7 && name.compare(name.size() - 7, 7, "/app.so") == 0)
                *static_cast<std::string *>(out) = name;
            // 0 lets the iteration go on to the next object.
            return 0;
        },
        &found);
    return found;
}

/// How many of the pages of [start, start + length) this process has mapped in (pagemap's present bit).
std::size_t presentPages(std::uintptr_t start, std::size_t length)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    QFile pagemap(QStringLiteral("/proc/self/pagemap"));
    if (!pagemap.open(QIODevice::ReadOnly))
        return 0;
    std::size_t present = 0;
    // pagemap has one entry of 8 bytes for each virtual page, found by the page's number. With
    // pages of 4096 bytes, address 0x5000 is page 5 and its entry starts at byte 40.
    for (std::uintptr_t at = start; at < start + length; at += page) {
        quint64 entry = 0;
        // A failed read gives 0, not a partial count. The test's lower bound for the count before
        // the drop then fails, so an unreadable pagemap can't pass for pages given back.
        if (!pagemap.seek(qint64(at / page * 8)) || pagemap.read(reinterpret_cast<char *>(&entry), 8) != 8)
            return 0;
        // Bit 63 says whether the page is in memory.
        present += (entry >> 63) & 1;
    }
    return present;
}

} // namespace

// The module's relocation table is read by its load only: the runner gives its pages back, and
// they are no longer mapped in, while the module goes on working.
TEST(RunnerEngineModuleTest, TheRelocationTableIsGivenBackAfterTheLoad)
{
    const std::string path = loadedAppModule();
    ASSERT_FALSE(path.empty()) << "the test program links app.so";
    // RTLD_NOLOAD returns the module that is already loaded and would not load it anew. It still
    // takes a reference, which the dlclose() at the end gives back.
    void *handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    link_map *map = nullptr;
    ASSERT_EQ(dlinfo(handle, RTLD_DI_LINKMAP, &map), 0);
    // Read the table's range from the file, as the runner does, to look at its pages.
    QProcess readelf;
    readelf.start(
        QStringLiteral("readelf"), { QStringLiteral("-S"), QStringLiteral("-W"), QString::fromStdString(path) });
    ASSERT_TRUE(readelf.waitForFinished(10000));
    // Captures the address and the size from the section's row, both in hex, and skips the file
    // offset that stands between them.
    const QRegularExpression row(QStringLiteral("\\.rela\\.dyn\\s+RELA\\s+([0-9a-f]+)\\s+[0-9a-f]+\\s+([0-9a-f]+)"));
    const QRegularExpressionMatch match = row.match(QString::fromUtf8(readelf.readAllStandardOutput()));
    ASSERT_TRUE(match.hasMatch());
    // The file states addresses relative to the module's load base, and l_addr adds that base. An
    // address of 0x1000 in a module loaded at 0x7f0000000000 is found at 0x7f0000001000.
    const std::uintptr_t start = map->l_addr + match.captured(1).toULongLong(nullptr, 16);
    const std::size_t length = match.captured(2).toULongLong(nullptr, 16);
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    // The checks below allow for a page or two at the edges. With a table of only a few pages that
    // allowance would hide a drop that did nothing.
    ASSERT_GT(length, 64 * page) << "a module of this size has a large table";

    // Touched once more, so that every page is mapped in before.
    volatile unsigned char sum = 0;
    for (std::size_t at = 0; at < length; at += page)
        sum = sum + reinterpret_cast<const unsigned char *>(start)[at];
    const std::size_t before = presentPages(start, length);
    // One page of slack, as the table need not begin at a page boundary.
    EXPECT_GE(before, length / page - 1);

    const std::size_t given = EngineModule::dropRelocationTable(handle, path);
    // Memory is given back in whole pages, so the parts of a page at the two ends of the table
    // stay. Together they are less than two pages.
    EXPECT_GE(given, length - 2 * page);
    EXPECT_LE(presentPages(start, length), 2u) << "only the pages it shares with its neighbours stay";
    // The module still answers: its lazily bound calls have a table of their own.
    EXPECT_NE(dlsym(handle, ZORVIK_ENGINE_TABLE_SYMBOL), nullptr);
    dlclose(handle);
}
