#pragma once

#include <QString>

/// The application server the running process talks to.
class Api {
public:
    /// Scheme and host of the application server, no trailing slash. Process-wide: the developer
    /// tools may switch it for the running process (then notify DataObserveManager). HttpUtils sets
    /// it back to the default when it is created.
    static QString baseUrl;

    /// The production server (a setting, see ServerConfig).
    static QString defaultBaseUrl();
    /// The development server offered by the developer tools.
    static QString devBaseUrl();
};
