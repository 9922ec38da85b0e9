// Test main: an offscreen QApplication inside temporary HOME, XDG_RUNTIME_DIR, ZORVIK_HOME and TMPDIR folders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "app_startup.h"
#include "design/app_font.h"
#include "framework/container.h"
#include "support/test_env.h"
#include "utils/toast_utils.h"

namespace {

/// Each test starts without the previous test's last toast: the duplicate window would otherwise
/// swallow a first toast that repeats it under a manual clock starting at the same time.
class FreshToastsListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { ToastUtils::forgetLastToast(); }
};

/// A shard runs many tests in one process; each test still starts from the environment the
/// process set up, whatever variables the test before it set and left.
class RestoredEnvironment : public ::testing::EmptyTestEventListener {
public:
    RestoredEnvironment() : initial(current()) { }

private:
    static std::map<std::string, std::string> current()
    {
        std::map<std::string, std::string> vars;
        for (char **entry = environ; *entry; ++entry) {
            const std::string_view text(*entry);
            const auto eq = text.find('=');
            if (eq != std::string_view::npos)
                vars.emplace(text.substr(0, eq), text.substr(eq + 1));
        }
        return vars;
    }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        for (const auto &[name, value] : current()) {
            const auto was = initial.find(name);
            if (was == initial.end())
                unsetenv(name.c_str());
            else if (was->second != value)
                setenv(name.c_str(), was->second.c_str(), 1);
        }
        for (const auto &[name, value] : initial)
            if (!getenv(name.c_str()))
                setenv(name.c_str(), value.c_str(), 1);
    }

    const std::map<std::string, std::string> initial;
};

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshToastsListener);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never reach a real keyring from a test.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zorvik-test-bus");

    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    const QString base = sandbox.path();
    for (const char *sub : { "home", "runtime", "zorvik", "tmp" })
        QDir(base).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(base + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", (base + "/home").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (base + "/runtime").toUtf8());
    qputenv("ZORVIK_HOME", (base + "/zorvik").toUtf8());
    // Whatever a test or a program it starts writes to the temporary folder goes with the sandbox.
    qputenv("TMPDIR", (base + "/tmp").toUtf8());
    // Views that analyse words on their own, the speech servers' checks, and the radio's directory
    // and region probes never reach the real services from a test (a name lookup in a sandbox can
    // outlast the test): a test that needs them points the address at its fake server.
    for (const char *service : { "ZORVIK_MORPH_BASE_URL", "ZORVIK_STRESS_BASE_URL", "ZORVIK_TTS_BASE_URL",
             "ZORVIK_TTS_V2_BASE_URL", "ZORVIK_RADIO_MIRRORS", "ZORVIK_REGION_PROBE_URLS" })
        if (qEnvironmentVariableIsEmpty(service))
            qputenv(service, testenv::unreachableBaseUrl);
    testenv::setSandboxRoot(base);
    QStandardPaths::setTestModeEnabled(true);

    int result = 0;
    {
        QApplication app(argc, argv);
        // A run has a test process on every core. Qt's raster engine and image conversions hand
        // each large fill to every thread of the global pool and wait for all of them: with eight
        // processes doing so at once a fifth of the run's CPU time went on waking and parking
        // threads. One pool thread keeps the workers beside the UI thread and drops that cost.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        // The start-up wiring the app does right after its application object exists, in its
        // order: the application's watches see each event in the reverse order of their install.
        AppStartup::installHooks();
        AppFont::installApplicationFont();
        ::testing::UnitTest::GetInstance()->listeners().Append(new RestoredEnvironment);
        result = RUN_ALL_TESTS();
        testenv::runTeardowns();
        fw::Container::instance().reset();
        AppStartup::releaseNetwork();
    }
    if (result != 0) {
        // A failed run keeps what its tests wrote, to be looked at.
        sandbox.setAutoRemove(false);
        std::fprintf(stderr, "test files kept in %s\n", qPrintable(base));
    }
    return result;
}
