/*
 * Tests how the web view factory decides whether a view can be made, which addresses it lets
 * through, where it looks for its module and which variables it prepares for the engine. The
 * switch and the detection result outlive a single call, so the fixture resets both around its
 * tests. Environment variables are process-wide as well, and ScopedEnv guards hold them for one
 * scope. Captured log lines show that an unavailable view is reported once, and ldd output shows
 * which libraries the app and the module link.
 */
#include "framework/platform/web_view_factory.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <dlfcn.h>
#include <optional>
#include <unistd.h>

namespace {

const QString tag = QStringLiteral("WebView");

// Sets or clears an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char *name, std::optional<QByteArray> value) : m_name(name)
    {
        // m_old stays empty when the variable was not set, so the destructor removes it again
        // instead of leaving it set to an empty string.
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        set(value);
    }
    ~ScopedEnv() { set(m_old); }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    // Absent removes the variable, while an empty byte array sets it to an empty value; the two
    // are different states for code that asks whether it is set.
    void set(const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    // Only the pointer is kept, so the name must outlive the guard. String literals do.
    const char *m_name;
    std::optional<QByteArray> m_old;
};

QString appLibraryPath()
{
    // Asks the dynamic linker which loaded object holds the code of isAllowedUrl(), which gives
    // the app library's path without knowing the build directory. The result is empty if the
    // lookup fails.
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void *>(&fw::WebViewFactory::isAllowedUrl), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

QString lddOf(const QString &path)
{
    // A start failure, a run over 10 seconds or a non-zero exit code all give an empty string, so
    // a caller that checks for the absence of a library must first prove that the output is real.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {path});
    if (!ldd.waitForFinished(10000) || ldd.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(ldd.readAllStandardOutput());
}

class WebViewFactoryTest : public ::testing::Test {
protected:
    // A detection result left by an earlier test would otherwise answer for this one.
    void SetUp() override { fw::WebViewFactory::resetDetection(); }
    void TearDown() override
    {
        // The switch outlives the test, so it goes back on before detection is cleared for
        // whatever runs next.
        fw::WebViewFactory::setEnabled(true);
        fw::WebViewFactory::resetDetection();
    }
};

TEST(WebViewUrlRule, OnlyHttpAndHttpsWithAHostAreAllowed)
{
    const struct {
        const char *url;
        bool allowed;
    } cases[] = {
        {"http://127.0.0.1:8080/a?b=1", true},
        {"https://example.com/", true},
        {"HTTPS://Example.com/x", true},
        {"file:///etc/passwd", false},
        {"data:text/html,<b>x</b>", false},
        {"javascript:alert(1)", false},
        {"about:blank", false},
        {"ftp://example.com/f", false},
        {"zorvik://open/page", false},
        {"view-source:http://example.com/", false},
        {"blob:http://example.com/uuid", false},
        {"/relative/path", false},
        {"http:///no-host", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fw::WebViewFactory::isAllowedUrl(QUrl(QString::fromUtf8(c.url))), c.allowed) << c.url;
}

TEST_F(WebViewFactoryTest, EachWayOfBeingUnavailableIsDetectedAndLoggedOnce)
{
    const QByteArray missing = "/nonexistent/zorvik/webview.so";
    // An absent envValue means that the variable is removed for that row, so that "switched off by
    // code" depends on setEnabled(false) alone.
    const struct {
        const char *name;
        std::optional<QByteArray> envValue;
        const char *envName;
        bool enabled;
        const char *reasonPart;
    } cases[] = {
        {"environment switch", "off", "ZORVIK_WEBVIEW", true, "已关闭"},
        {"environment switch, other case", "OFF", "ZORVIK_WEBVIEW", true, "已关闭"},
        {"switched off by code", std::nullopt, "ZORVIK_WEBVIEW", false, "已关闭"},
        {"missing module", missing, "ZORVIK_WEBVIEW_MODULE", true, "找不到模块"},
        {"module that is no plugin", QByteArray("/etc/hostname"), "ZORVIK_WEBVIEW_MODULE", true, "模块加载失败"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env(c.envName, c.envValue);
        // SetUp() clears detection once for all rows, yet each row expects its own reason and its
        // own log line.
        fw::WebViewFactory::setEnabled(c.enabled);
        LogCapture log(tag);

        EXPECT_FALSE(fw::WebViewFactory::isAvailable());
        // Filters are reset between the calls so that a repeated message would reach the capture.
        // The single line expected below must then come from the factory reporting once, not from
        // the log dropping repeats.
        LogUtils::resetFilters();
        EXPECT_EQ(fw::WebViewFactory::create(), nullptr);
        LogUtils::resetFilters();
        EXPECT_FALSE(fw::WebViewFactory::isAvailable());

        EXPECT_EQ(log.lines.size(), 1);
        EXPECT_EQ(log.countContaining(QStringLiteral("网页视图不可用")), 1);
        EXPECT_TRUE(fw::WebViewFactory::unavailableReason().contains(QString::fromUtf8(c.reasonPart)))
            << fw::WebViewFactory::unavailableReason().toStdString();
        // Turns the switch back on inside the loop, since TearDown() runs only after the last row.
        fw::WebViewFactory::setEnabled(true);
    }
}

TEST_F(WebViewFactoryTest, ModuleIsLookedForBesideTheAppLibrary)
{
    // Without the override variable, modulePath() has to fall back to the default place.
    ScopedEnv env("ZORVIK_WEBVIEW_MODULE", std::nullopt);
    const QString app = appLibraryPath();
    ASSERT_FALSE(app.isEmpty());
    EXPECT_EQ(fw::WebViewFactory::modulePath(), QFileInfo(app).absolutePath() + QStringLiteral("/webview.so"));
    EXPECT_TRUE(QFileInfo::exists(fw::WebViewFactory::modulePath()));
}

TEST_F(WebViewFactoryTest, EngineFailureMakesLaterViewsNullWithOneLogLine)
{
    // The first report wins: the second adds no line and does not replace the reason, which stays
    // "helper died".
    LogCapture log(tag);
    fw::WebViewFactory::reportEngineFailure(QStringLiteral("helper died"));
    LogUtils::resetFilters();
    fw::WebViewFactory::reportEngineFailure(QStringLiteral("helper died again"));
    LogUtils::resetFilters();
    EXPECT_FALSE(fw::WebViewFactory::isAvailable());
    EXPECT_EQ(fw::WebViewFactory::create(), nullptr);
    EXPECT_EQ(log.countContaining(QStringLiteral("网页视图不可用")), 1);
    EXPECT_EQ(fw::WebViewFactory::unavailableReason(), QStringLiteral("helper died"));
}

TEST(WebViewLinking, AppLibraryDoesNotLinkTheEngineButTheModuleDoes)
{
    const QString app = appLibraryPath();
    ASSERT_FALSE(app.isEmpty());
    const QString appDeps = lddOf(app);
    // Guards the negative check that follows: an empty ldd result would also lack "WebEngine" and
    // pass for the wrong reason.
    ASSERT_TRUE(appDeps.contains(QStringLiteral("libQt6Core"))) << appDeps.toStdString();
    EXPECT_FALSE(appDeps.contains(QStringLiteral("WebEngine"))) << appDeps.toStdString();

    // No guard is needed here, because an empty result fails both positive checks.
    const QString moduleDeps = lddOf(QFileInfo(app).absolutePath() + QStringLiteral("/webview.so"));
    EXPECT_TRUE(moduleDeps.contains(QStringLiteral("libQt6WebEngineWidgets"))) << moduleDeps.toStdString();
    // One copy of the app's singletons: the module uses the app library already loaded.
    EXPECT_TRUE(moduleDeps.contains(app)) << moduleDeps.toStdString();
}

TEST(WebEngineEnvironment, AddsMissingFlagsAndKeepsWhatIsSet)
{
    ScopedEnv platform("QT_QPA_PLATFORM", QByteArray("offscreen"));
    // Flags are compared one by one. With "--disable-gpu" already set only the second flag is
    // appended, and when both are present the string stays as it was, down to its doubled and
    // outer blanks.
    const struct {
        std::optional<QByteArray> flags;
        QByteArray expected;
    } flagCases[] = {
        {std::nullopt, "--disable-gpu --disable-dev-shm-usage"},
        {QByteArray("--lang=zh-CN"), "--lang=zh-CN --disable-gpu --disable-dev-shm-usage"},
        {QByteArray("--disable-gpu"), "--disable-gpu --disable-dev-shm-usage"},
        {QByteArray(" --disable-dev-shm-usage  --disable-gpu "), " --disable-dev-shm-usage  --disable-gpu "},
    };
    for (const auto &c : flagCases) {
        // Restored at the end of each pass, which also undoes what prepareWebEngineEnvironment()
        // wrote, so a row cannot see the flags of the one before.
        ScopedEnv flags("QTWEBENGINE_CHROMIUM_FLAGS", c.flags);
        fw::prepareWebEngineEnvironment();
        EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), c.expected) << c.expected.constData();
    }

    {
        ScopedEnv sandbox("QTWEBENGINE_DISABLE_SANDBOX", std::nullopt);
        fw::prepareWebEngineEnvironment();
        // Chromium refuses to start as root with its sandbox on, so the expected result depends on
        // the user who runs the test.
        if (::geteuid() == 0)
            EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "1");
        else
            EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    }
    {
        // A value set beforehand is kept, even for root.
        ScopedEnv sandbox("QTWEBENGINE_DISABLE_SANDBOX", QByteArray("0"));
        fw::prepareWebEngineEnvironment();
        EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "0");
    }
}

TEST(WebEngineEnvironment, SoftwareQtQuickWithoutOpenGlAndOnX11WithoutItsGlIntegration)
{
    // Absent in an "after" field means that the variable must still be unset, not merely empty. In
    // the "glx" row the preset GL integration also keeps the software backend from being chosen.
    const struct {
        std::optional<QByteArray> platform;
        std::optional<QByteArray> display;
        std::optional<QByteArray> backendBefore;
        std::optional<QByteArray> glBefore;
        std::optional<QByteArray> backendAfter;
        std::optional<QByteArray> glAfter;
    } cases[] = {
        {QByteArray("offscreen"), QByteArray(":0"), std::nullopt, std::nullopt, QByteArray("software"), std::nullopt},
        {QByteArray("minimal"), std::nullopt, std::nullopt, std::nullopt, QByteArray("software"), std::nullopt},
        // X11 starts without Mesa: no GL integration, the software scene graph.
        {QByteArray("xcb"), QByteArray(":0"), std::nullopt, std::nullopt, QByteArray("software"), QByteArray("none")},
        {std::nullopt, QByteArray(":99"), std::nullopt, std::nullopt, QByteArray("software"), QByteArray("none")},
        // A choice made outside is kept.
        {QByteArray("xcb"), QByteArray(":0"), std::nullopt, QByteArray("glx"), std::nullopt, QByteArray("glx")},
        {QByteArray("xcb"), QByteArray(":0"), QByteArray("opengl"), std::nullopt, QByteArray("opengl"), std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, QByteArray("software"), std::nullopt},
        {QByteArray("offscreen"), std::nullopt, QByteArray("opengl"), std::nullopt, QByteArray("opengl"), std::nullopt},
    };
    // Cleared for the whole test so that a Wayland session on the developer's machine cannot
    // influence the rows that name no platform.
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    for (const auto &c : cases) {
        ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv backend("QT_QUICK_BACKEND", c.backendBefore);
        // All four guards are needed, including those for the two variables being written, or the
        // first row's "software" would look like an outside choice to the next.
        ScopedEnv gl("QT_XCB_GL_INTEGRATION", c.glBefore);
        fw::prepareWebEngineEnvironment();
        const std::optional<QByteArray> after =
            qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ? std::optional(qgetenv("QT_QUICK_BACKEND")) : std::nullopt;
        const std::optional<QByteArray> glAfter = qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")
            ? std::optional(qgetenv("QT_XCB_GL_INTEGRATION")) : std::nullopt;
        EXPECT_EQ(after, c.backendAfter) << c.platform.value_or("(unset)").constData();
        EXPECT_EQ(glAfter, c.glAfter) << c.platform.value_or("(unset)").constData();
    }
}

} // namespace
