#pragma once

#include <QUrl>

namespace fw {

/// Hands an address to the system's default handler: the browser for web pages. Tests install a
/// FakeUrlOpener through `setInstance`.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    /// Whether `url` can be handed on: a valid http(s) address with a host, and a system opener to
    /// take it.
    virtual bool canOpen(const QUrl &url) const;
    /// Opens `url`; false when the system refused it.
    virtual bool open(const QUrl &url);

    /// Only web pages go to the browser, never a local file, a script or another program's scheme.
    static bool isWebAddress(const QUrl &url);

    static UrlOpener &instance();
    /// Installs `layer` (not owned); null restores the desktop layer.
    static void setInstance(UrlOpener *layer);
};

} // namespace fw
