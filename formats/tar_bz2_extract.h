#pragma once

#include "framework/platform/formats_module.h"

namespace formats {

/// FormatsModule::extractTarBz2: `source` is the archive's encoded file name, or its bytes when
/// `inMemory`.
fw::TarResult extractTarBz2(
    const QByteArray &source, bool inMemory, const QString &targetDir, const fw::TarLimits &limits);

} // namespace formats
