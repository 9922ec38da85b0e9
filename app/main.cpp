#include "main.h"

#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/platform/unix_signals.h"
#include "framework/route_scopes.h"
#include "utils/log_utils.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

int appMain(int &argc, char **argv)
{
    QApplication app(argc, argv);
    LogUtils::installQtMessageHandler();
    LogUtils::connectToolkit();
    QApplication::setApplicationName(QStringLiteral("Zorvik"));
    QApplication::setOrganizationName(QStringLiteral("Quillbyte"));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(14);
    QApplication::setFont(font);

    fw::AppWindow window;
    fw::Navigator &navigator = fw::Navigator::instance();
    window.attachNavigator(&navigator);
    fw::bindContainerToNavigator(fw::Container::instance(), navigator);
    navigator.setRoutes({});
    fw::fireAndForget(navigator.offAllNamed(QStringLiteral("/404")), QStringLiteral("start-up route"));
    window.show();

    // For developers and visual checks: ZORVIK_SCREENSHOT=<file.png> grabs the window once it has
    // settled (ZORVIK_SCREENSHOT_DELAY_MS, default 1500) and closes it.
    const QString screenshot = qEnvironmentVariable("ZORVIK_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        bool ok = false;
        int delay = qEnvironmentVariableIntValue("ZORVIK_SCREENSHOT_DELAY_MS", &ok);
        QTimer::singleShot(ok ? delay : 1500, &window, [&window, screenshot] {
            if (!window.grab().save(screenshot))
                LogUtils::printLog(QStringLiteral("appMain"), QStringLiteral("截图保存失败: ") + screenshot, {},
                                   LogLevel::warn);
            window.close();
        });
    }

    fw::UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &fw::UnixSignalWatcher::terminationRequested, &window, [&window] { window.close(); });
    const int code = QApplication::exec();
    // Services are closed while the window and the application object still exist.
    fw::Container::instance().reset();
    return code;
}
