#include "plugins.h"

namespace {

// On this desktop every kind's layer lives in the application module: registering hands the
// registrar back for the module to bind its own.
void bindInModule(const ZorvikEngineTable *table, ZorvikPluginRegistrar *registrar)
{
    table->bind_plugin(registrar);
}

} // namespace

const std::array<PluginKind, 9> &PluginKinds()
{
    static const std::array<PluginKind, 9> kinds = { {
        { "audio_player", bindInModule },
        { "file_selector", bindInModule },
        { "crash_core", bindInModule },
        { "speech_evaluation", bindInModule },
        { "audio_player_2", bindInModule },
        { "permissions", bindInModule },
        { "audio_recorder", bindInModule },
        { "share", bindInModule },
        { "url_launcher", bindInModule },
    } };
    return kinds;
}

void RegisterAllPlugins(const ZorvikEngineTable *table, ZorvikEngine *engine)
{
    for (const PluginKind &kind : PluginKinds())
        kind.registerWith(table, table->registrar_for(engine, kind.name));
}
