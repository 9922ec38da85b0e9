#include "guarded_web_page.h"

#include "framework/platform/web_view_factory.h"

#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace fw {

GuardedWebPage::GuardedWebPage(QObject *parent) : QWebEnginePage(QWebEngineProfile::defaultProfile(), parent)
{
    QWebEngineSettings *s = settings();
    // Unknown schemes would otherwise be handed to the desktop's URL handlers.
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    connect(this, &QWebEnginePage::newWindowRequested, this, &GuardedWebPage::onNewWindowRequested);
    connect(this, &QWebEnginePage::loadingChanged, this, &GuardedWebPage::onLoadingChanged);
}

bool GuardedWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (WebViewFactory::isAllowedUrl(url))
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    m_lastRefused = url;
    Q_EMIT refused(url, QStringLiteral("navigation"));
    return false;
}

QWebEnginePage *GuardedWebPage::createWindow(WebWindowType)
{
    return nullptr;
}

// The scheme policy stops external protocols (mailto:, custom schemes) before
// acceptNavigationRequest is asked; they only show up here, as a load that stops or fails.
void GuardedWebPage::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    const auto status = info.status();
    if (status != QWebEngineLoadingInfo::LoadStoppedStatus && status != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    const QUrl url = info.url();
    const bool alreadyReported = url == m_lastRefused;
    m_lastRefused.clear();
    if (!alreadyReported && !WebViewFactory::isAllowedUrl(url))
        Q_EMIT refused(url, QStringLiteral("navigation"));
}

void GuardedWebPage::onNewWindowRequested(QWebEngineNewWindowRequest &request)
{
    const QUrl url = request.requestedUrl();
    if (!WebViewFactory::isAllowedUrl(url)) {
        Q_EMIT refused(url, QStringLiteral("new-window"));
        return;
    }
    // Not from inside the engine's own call: the new load goes through acceptNavigationRequest.
    QTimer::singleShot(0, this, [this, url] { load(url); });
}

} // namespace fw
