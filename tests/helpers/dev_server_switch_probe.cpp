// Starts like the app would (fresh process, preferences on ZORVIK_HOME), opens the developer
// controller, optionally switches to the development server, and prints what it sees.
#include "app_startup.h"
#include "config/api.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/dev/dev_controller.h"
#include "utils/sp_service.h"

#include <QApplication>
#include <QCoroTask>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppStartup::installHooks();
    const bool doSwitch = app.arguments().contains(QStringLiteral("switch"));
    // Stays 1 unless the coroutine reaches its end, so an early quit is reported as a failure.
    int code = 1;
    QTimer::singleShot(0, &app, [&] {
        // The values are passed as parameters because a coroutine keeps those in its own frame.
        // Captures would live in the lambda object, which is gone once the timer callback returns,
        // even if `init` is still suspended.
        auto run = [](bool doSwitch, int *code) -> QCoro::Task<> {
            auto store = std::make_unique<SpService>();
            co_await store->init();
            fw::Container::instance().put<SpService>(std::move(store));
            auto &c = fw::Container::instance().put<DevController>(std::make_unique<DevController>());
            if (doSwitch)
                c.switchServer(0);
            const QList<bool> selection = c.urlSelection();
            std::printf("base=%s selection=%d,%d\n", qPrintable(Api::baseUrl), int(selection[0]), int(selection[1]));
            std::fflush(stdout);
            // Destroys the controller and the store while the application object still exists,
            // before `main` unwinds.
            fw::Container::instance().reset();
            *code = 0;
            QCoreApplication::quit();
        };
        fw::fireAndForget(run(doSwitch, &code), QStringLiteral("probe"));
    });
    app.exec();
    return code;
}
