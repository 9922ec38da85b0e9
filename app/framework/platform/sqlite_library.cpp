#include "framework/platform/sqlite_library.h"

#include "framework/platform/preparation_thread.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QtGlobal>

#include <atomic>
#include <future>

#include <dlfcn.h>

namespace fw {

namespace {

// Never destroyed (see PreparationThread).
PreparationThread &driverPreparation()
{
    static PreparationThread *p = new PreparationThread;
    return *p;
}

std::atomic<bool> g_driverPrepared{ false };

// A pre-routine runs only with the application object in place.
void applicationExists()
{
    driverPreparation().tell(true);
}

void endDriverPreparation()
{
    driverPreparation().end();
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
    PreparationThread &p = driverPreparation();
    if (p.begun())
        return;
    const bool started = p.start([](std::future<bool> application) {
        loadSqliteLibrary();
        if (!application.get())
            return;
        const QString name = QStringLiteral("zorvik-driver-preparation");
        // The driver is made and dropped on this thread; its plugin stays loaded for the process.
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        QSqlDatabase::removeDatabase(name);
        g_driverPrepared = true;
    });
    if (!started)
        return; // no thread to spare: the first connection loads both itself
    // Runs at once when the application object exists already.
    qAddPreRoutine(applicationExists);
    qAddPostRoutine(endDriverPreparation);
}

bool sqliteDriverPrepared()
{
    return g_driverPrepared;
}

} // namespace fw
