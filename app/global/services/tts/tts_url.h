#pragma once

#include "base/http_utils.h"

#include <QString>
#include <QUrl>

/// URL rules the online voices share when they turn a server's audio address into a download.
namespace ttsurl {

/// Whether `url` names its own origin ("http://" or "https://", any letter case).
bool isAbsolute(const QString &url);
/// An absolute `url` unchanged; a relative one appended to `base` with exactly one "/" between.
QString join(const QString &base, const QString &url);
/// Scheme, "://" and host, with ":" and the port when the URL names one.
QString originOf(const QUrl &url);
/// The URL's path as sent (percent-encoded), "/" when empty.
QString pathOf(const QUrl &url);
/// The URL's query items in order, decoded; empty when it has none.
QueryParams queryOf(const QUrl &url);

} // namespace ttsurl
