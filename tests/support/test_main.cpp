// Test main: an offscreen QApplication inside temporary HOME, XDG_RUNTIME_DIR and ZORVIK_HOME folders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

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
    for (const char *sub : {"home", "runtime", "zorvik"})
        QDir(base).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(base + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", (base + "/home").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (base + "/runtime").toUtf8());
    qputenv("ZORVIK_HOME", (base + "/zorvik").toUtf8());
    // Views that analyse words on their own never reach the real services from a test: a test
    // that needs them points the address at its fake server.
    for (const char *service : {"ZORVIK_MORPH_BASE_URL", "ZORVIK_STRESS_BASE_URL"})
        if (qEnvironmentVariableIsEmpty(service))
            qputenv(service, "http://127.0.0.1:9");
    testenv::setSandboxRoot(base);
    QStandardPaths::setTestModeEnabled(true);

    int result = 0;
    {
        QApplication app(argc, argv);
        AppFont::installApplicationFont();
        // The start-up wiring the app does right after its application object exists.
        AppStartup::installHooks();
        result = RUN_ALL_TESTS();
        testenv::runTeardowns();
        fw::Container::instance().reset();
        AppStartup::releaseNetwork();
    }
    return result;
}
