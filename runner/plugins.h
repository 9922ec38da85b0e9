#pragma once

#include "engine_embedding.h"

#include <array>

/// A plug-in kind the runner registers: its ASCII registration name and its registration
/// function, which takes the registrar the engine hands out for that name.
struct PluginKind {
    const char *name;
    void (*registerWith)(const ZorvikEngineTable *table, ZorvikPluginRegistrar *registrar);
};

/// The nine kinds in registration order.
const std::array<PluginKind, 9> &PluginKinds();

/// Asks the engine for each kind's registrar, in order, and hands it to the kind's registration
/// function. No step's outcome is examined.
void RegisterAllPlugins(const ZorvikEngineTable *table, ZorvikEngine *engine);
