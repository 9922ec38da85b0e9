#pragma once

#include <QString>

namespace fw {

/// Where a module loaded on first use lies: the path in `overrideVariable` when set, else `fileName`
/// beside the library holding `anchor` (app.so, however it was loaded), else in "data" beside the
/// program.
QString modulePathBeside(const void *anchor, const char *overrideVariable, const QString &fileName);

} // namespace fw
