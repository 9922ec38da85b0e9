#pragma once

namespace fw {

/// Maps SQLite's library before Qt's driver plugin does, with its own symbols first in its lookup
/// scope. The library calls its own exported functions through some 1,600 relocations; loaded by
/// the plugin, each of them searched every library of the process before reaching SQLite itself
/// (a millisecond of the start-up, before the first frame). The plugin then finds it loaded.
/// Under LD_PRELOAD (an allocation tracker, a sanitizer) it is mapped the usual way, so that the
/// preloaded functions stay in front. Once per process; a missing library is left to the plugin.
/// Thread-safe.
void loadSqliteLibrary();

/// Loads SQLite and Qt's SQLite driver plugin on a thread of its own while the application object
/// is built (the plugin's load needs that object), so that the first connection of the start finds
/// both in place. Called before the application object exists (or with it: the plugin loads at
/// once); a later call does nothing.
/// Until it is done, a connection of another thread waits in Qt's plugin loader as it would have
/// loaded the plugin itself.
void prepareSqliteDriver();

/// Whether the preparation has loaded the driver plugin (tests).
bool sqliteDriverPrepared();

} // namespace fw
