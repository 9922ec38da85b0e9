// Throws from an event handler inside GuardedApplication and exits 0 when the event loop lives on.
#include "guarded_application.h"

#include <QTimer>

#include <cstdio>
#include <stdexcept>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    QObject context;
    QTimer::singleShot(0, &context, [] { throw std::runtime_error("helper event failure"); });
    QTimer::singleShot(50, &context, [] {
        std::fputs("event loop still running\n", stdout);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return QCoreApplication::exec();
}
