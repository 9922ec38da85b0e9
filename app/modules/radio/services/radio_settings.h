#pragma once

#include <QStringList>

/// Addresses the radio talks to. Each is a setting with a built-in default and an environment
/// override holding a comma-separated list, like the app's server addresses.
class RadioSettings {
public:
    /// The directory's six mirror base URLs, index 0 first ("ZORVIK_RADIO_MIRRORS").
    static QStringList mirrors();
    /// The region check's three probe addresses: the search engine's main site, its Hong Kong
    /// site and "/generate_204" on the main site ("ZORVIK_REGION_PROBE_URLS").
    static QStringList regionProbeUrls();
};
