#pragma once

#include "framework/platform/formats_module.h"

namespace formats {

/// FormatsModule::askKeyring through QtKeychain (Secret Service).
void askKeyring(fw::FormatsModule::KeyringOperation operation, const QString &service, const QString &key,
    const QString &data, QObject *context, fw::FormatsModule::KeyringDone done);

} // namespace formats
