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

    fw::UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &fw::UnixSignalWatcher::terminationRequested, &window, [&window] { window.close(); });
    const int code = QApplication::exec();
    // Services are closed while the window and the application object still exist.
    fw::Container::instance().reset();
    return code;
}
