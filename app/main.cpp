#include "main.h"

#include "app.h"
#include "app_startup.h"
#include "design/app_font.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/platform/unix_signals.h"
#include "global/services/deep_link_channel.h"
#include "global/services/deep_link_service.h"
#include "guarded_application.h"
#include "guarded_start.h"
#include "startup_timing.h"
#include "utils/log_utils.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

/// For developers and visual checks: ZORVIK_SCREENSHOT=<file.png> grabs the window once it has
/// settled (ZORVIK_SCREENSHOT_DELAY_MS, default 1500) and closes it.
void scheduleScreenshot(QWidget *window)
{
    const QString screenshot = qEnvironmentVariable("ZORVIK_SCREENSHOT");
    if (screenshot.isEmpty())
        return;
    bool ok = false;
    const int delay = qEnvironmentVariableIntValue("ZORVIK_SCREENSHOT_DELAY_MS", &ok);
    QTimer::singleShot(ok ? delay : 1500, window, [window, screenshot] {
        if (!window->grab().save(screenshot))
            LogUtils::printLog(QStringLiteral("appMain"), QStringLiteral("截图保存失败: ") + screenshot, {},
                               LogLevel::warn);
        window->close();
    });
}

QStringList runnerArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int appMain(int &argc, char **argv)
{
    StartupTiming::markEntry();
    // The UI toolkit bound to the engine: the application object exists before anything else.
    GuardedApplication app(argc, argv);
    LogUtils::installQtMessageHandler();
    LogUtils::connectToolkit();
    AppStartup::installHooks();
    QApplication::setApplicationName(QStringLiteral("Zorvik"));
    QApplication::setOrganizationName(QStringLiteral("Quillbyte"));
    AppFont::installApplicationFont();

    // Qt has taken its own options out of argv by now.
    const QStringList links = GuardedStart::acceptArguments(runnerArguments(argc, argv));
    // A running instance takes the links over; this one has nothing left to do.
    if (!links.isEmpty() && DeepLinkChannel::handOver(links))
        return 0;
    DeepLinkService::setLaunchLinks(links);

    std::unique_ptr<App> root;
    QPointer<QWidget> shown;
    fw::UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &fw::UnixSignalWatcher::terminationRequested, &app, [&shown] {
        if (shown)
            shown->close();
        else
            QCoreApplication::quit();
    });

    auto startUi = [&root, &shown] {
        try {
            StartupTiming::watchFirstFrame(fw::Navigator::instance());
            root = std::make_unique<App>();
            root->start();
            shown = root->window();
            if (shown)
                scheduleScreenshot(shown);
        } catch (...) {
            // Without a window there is nothing to run: end instead of idling invisibly.
            GuardedStart::onZoneError(fw::describeException(std::current_exception()), QStringLiteral("startUi"));
            QCoreApplication::exit(1);
        }
    };
    GuardedStart::guarded([&startUi] { fw::fireAndForget(GuardedStart::main(startUi), QStringLiteral("main")); });

    const int code = QApplication::exec();
    // Services are closed while the window and the application object still exist.
    fw::Container::instance().reset();
    root.reset();
    AppStartup::releaseNetwork();
    return code;
}
