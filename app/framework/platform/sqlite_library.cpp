#include "framework/platform/sqlite_library.h"

#include <QtGlobal>

#include <dlfcn.h>

namespace fw {

void loadSqliteLibrary()
{
    // Kept for the process: the plugin holds its own reference from its load on.
    static void *const handle = [] {
        const int scope = qEnvironmentVariableIsEmpty("LD_PRELOAD") ? RTLD_DEEPBIND : 0;
        return dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL | scope);
    }();
    Q_UNUSED(handle)
}

} // namespace fw
