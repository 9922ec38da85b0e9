#include "framework/platform/sqlite_library.h"

#include "framework/platform/processor_affinity.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QtGlobal>

#include <atomic>
#include <future>
#include <system_error>
#include <thread>

#include <dlfcn.h>

namespace fw {

namespace {

struct DriverPreparation {
    std::thread thread;
    std::promise<bool> application; ///< whether there is an application object to load plugins with
    bool begun = false;
    bool told = false;

    void tell(bool exists)
    {
        if (told)
            return;
        told = true;
        application.set_value(exists);
    }
};

// Never destroyed, as the font preparation: a process that ends without the application object's
// post routines still holds the thread, blocked until told.
DriverPreparation &driverPreparation()
{
    static DriverPreparation *p = new DriverPreparation;
    return *p;
}

std::atomic<bool> g_driverPrepared{ false };

void applicationExists()
{
    driverPreparation().tell(QCoreApplication::instance() != nullptr);
}

void endDriverPreparation()
{
    DriverPreparation &p = driverPreparation();
    if (!p.thread.joinable())
        return;
    p.tell(false);
    p.thread.join();
}

} // namespace

void loadSqliteLibrary()
{
    // Kept for the process: the plugin holds its own reference from its load on.
    static void *const handle = [] {
        const int scope = qEnvironmentVariableIsEmpty("LD_PRELOAD") ? RTLD_DEEPBIND : 0;
        return dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL | scope);
    }();
    Q_UNUSED(handle)
}

void prepareSqliteDriver()
{
    DriverPreparation &p = driverPreparation();
    if (p.begun)
        return;
    p.begun = true;
    try {
        p.thread = std::thread([application = p.application.get_future()]() mutable {
            loadSqliteLibrary();
            if (!application.get())
                return;
            const QString name = QStringLiteral("zorvik-driver-preparation");
            // The driver is made and dropped on this thread; its plugin stays loaded for the process.
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            QSqlDatabase::removeDatabase(name);
            g_driverPrepared = true;
        });
    } catch (const std::system_error &) {
        return; // no thread to spare: the first connection loads both itself
    }
    keepOffThisProcessor(p.thread);
    // Runs at once when the application object exists already.
    qAddPreRoutine(applicationExists);
    qAddPostRoutine(endDriverPreparation);
}

bool sqliteDriverPrepared()
{
    return g_driverPrepared;
}

} // namespace fw
