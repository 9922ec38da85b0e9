#pragma once

#include "framework/platform/keyring_module.h"

namespace keyring {

/// KeyringModule::ask through QtKeychain (Secret Service).
void ask(fw::KeyringModule::Operation operation, const QString &service, const QString &key, const QString &data,
    QObject *context, fw::KeyringModule::Done done);

} // namespace keyring
