/*
 * Filters addresses down to http and https ones with a host, then passes them to Qt's desktop
 * services, through a layer that can be swapped process-wide.
 */
#include "framework/platform/url_opener.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QStandardPaths>

namespace fw {

namespace {
UrlOpener *g_urlOpenerLayer = nullptr;

bool urlOpenerHasSystemHandler()
{
    // Qt hands web addresses to xdg-open on this desktop, or to the portal inside a sandbox.
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()
        || qEnvironmentVariableIsSet("FLATPAK_ID");
}
} // namespace

bool UrlOpener::isWebAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool UrlOpener::canOpen(const QUrl &url) const
{
    return isWebAddress(url) && urlOpenerHasSystemHandler();
}

bool UrlOpener::open(const QUrl &url)
{
    // Checked again because a caller may skip canOpen(); the system handler is not looked up here,
    // so Qt's result decides.
    if (!isWebAddress(url))
        return false;
    return QDesktopServices::openUrl(url);
}

UrlOpener &UrlOpener::instance()
{
    static UrlOpener desktop;
    return g_urlOpenerLayer ? *g_urlOpenerLayer : desktop;
}

void UrlOpener::setInstance(UrlOpener *layer)
{
    g_urlOpenerLayer = layer;
}

} // namespace fw
