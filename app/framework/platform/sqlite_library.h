#pragma once

namespace fw {

/// Maps SQLite's library before Qt's driver plugin does, with its own symbols first in its lookup
/// scope. The library calls its own exported functions through some 1,600 relocations; loaded by
/// the plugin, each of them searched every library of the process before reaching SQLite itself
/// (a millisecond of the start-up, before the first frame). The plugin then finds it loaded.
/// Under LD_PRELOAD (an allocation tracker, a sanitizer) it is mapped the usual way, so that the
/// preloaded functions stay in front. Once per process; a missing library is left to the plugin.
void loadSqliteLibrary();

} // namespace fw
