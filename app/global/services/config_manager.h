#pragma once

#include "base/bean/config_bean.h"

/// Keeps the last app configuration under the preference "appConfig". Nothing reads it back.
class ConfigManager {
public:
    static ConfigManager &instance();

    /// Stores the configuration's JSON (its user's session token written as null). The write is
    /// not awaited; a missing preferences store is logged.
    void updateConfig(const ConfigBean &config);

    /// The JSON text stored for `config`.
    static QString storedForm(const ConfigBean &config);

private:
    ConfigManager() = default;
};
