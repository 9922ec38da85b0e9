#pragma once

#include "engine_embedding.h"

#include <cstddef>
#include <string>

/// The application module loaded from its file: its engine table, or why there is none.
struct EngineModule {
    const ZorvikEngineTable *table = nullptr;
    std::string error; ///< a line for stderr when `table` is null

    /// Loads `path` (deep-bound, functions bound on first call) and never unloads it (its objects
    /// live until the process ends).
    static EngineModule load(const std::string &path);
    /// Gives back the pages of the loaded module's relocation table, which only its load reads;
    /// the bytes given back (0 when there was nothing to give back).
    static std::size_t dropRelocationTable(void *handle, const std::string &path);
    /// Checks a table handed out by a module: version, size and every operation present.
    static std::string checkTable(const ZorvikEngineTable *table, const std::string &path);
};
