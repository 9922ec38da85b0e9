#include "engine_module.h"

#include <dlfcn.h>

EngineModule EngineModule::load(const std::string &path)
{
    EngineModule module;
    // Local: the module's own libraries stay out of the global scope, which every plug-in Qt loads
    // after it (platform, input methods, SQL driver) searches first for each of its symbols. The web
    // view module names app.so itself and so still reaches the one loaded here.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        module.error = "velmora: cannot load the application module " + path + ": " + (why ? why : "unknown error");
        return module;
    }
    auto entry = reinterpret_cast<ZorvikEngineTableEntry>(dlsym(handle, ZORVIK_ENGINE_TABLE_SYMBOL));
    if (!entry) {
        module.error
            = "velmora: the application module " + path + " has no engine table (" + ZORVIK_ENGINE_TABLE_SYMBOL + ")";
        return module;
    }
    const ZorvikEngineTable *table = entry(ZORVIK_ENGINE_TABLE_VERSION);
    module.error = checkTable(table, path);
    if (module.error.empty())
        module.table = table;
    return module;
}

std::string EngineModule::checkTable(const ZorvikEngineTable *table, const std::string &path)
{
    const std::string wanted = std::to_string(ZORVIK_ENGINE_TABLE_VERSION);
    if (!table)
        return "velmora: the application module " + path + " does not offer engine table version " + wanted;
    if (table->version != ZORVIK_ENGINE_TABLE_VERSION)
        return "velmora: the application module " + path + " offers engine table version "
            + std::to_string(table->version) + ", velmora needs version " + wanted;
    if (table->struct_size < sizeof(ZorvikEngineTable))
        return "velmora: the engine table of " + path + " is too short (" + std::to_string(table->struct_size)
            + " bytes)";
    if (!table->prepare_process || !table->create_engine || !table->handed_over || !table->create_view
        || !table->set_next_frame_callback || !table->force_redraw || !table->registrar_for || !table->bind_plugin
        || !table->report_handler_exception || !table->destroy)
        return "velmora: the engine table of " + path + " lacks an operation";
    return {};
}
