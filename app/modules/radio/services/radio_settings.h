#pragma once

#include <QString>
#include <QStringList>

/// Addresses and names the radio talks to. Each is a setting with a built-in default and an
/// environment override (lists comma-separated), like the app's server addresses.
class RadioSettings {
public:
    /// The directory's mirror base URLs given by "ZORVIK_RADIO_MIRRORS"; empty when unset (the
    /// mirrors are then found by DNS, RadioMirrorDiscovery).
    static QStringList mirrorOverride();
    /// The directory's known servers, sorted, for when the DNS lookup finds none.
    static QStringList builtInMirrors();
    /// The directory's tag of the learner's language, its lower-case English name
    /// ("ZORVIK_RADIO_LANGUAGE", default "russian").
    static QString directoryLanguage();
    /// The region check's three probe addresses: the search engine's main site, its Hong Kong
    /// site and "/generate_204" on the main site ("ZORVIK_REGION_PROBE_URLS").
    static QStringList regionProbeUrls();
};
