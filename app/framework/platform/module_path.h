#pragma once

#include "framework/log_sink.h"

#include <QString>

namespace fw {

/// Where a module loaded on first use lies: the path in `overrideVariable` when set, else `fileName`
/// beside the library holding `anchor` (app.so, however it was loaded), else in "data" beside the
/// program.
QString modulePathBeside(const void *anchor, const char *overrideVariable, const QString &fileName);

/// Maps the module at `path` for good and returns its exported `entry`; null with the reason (in
/// Chinese, naming the file) in `*error` when the file is missing, not a library or lacks the entry.
void *openModuleEntry(const QString &path, const char *entry, QString *error);

/// A tagged line about a module, from any thread: modules are first asked for on worker threads
/// too (speech, archives), and the line is written on the UI thread.
void moduleLog(const QString &tag, const QString &message, LogSeverity level);

} // namespace fw
