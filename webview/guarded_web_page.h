#pragma once

#include <QWebEnginePage>

class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;

namespace fw {

/// A page that leaves http(s) for nothing: navigation requests to other schemes are refused, and
/// a request for a new window loads its address in this page when it is http(s).
class GuardedWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit GuardedWebPage(QObject *parent = nullptr);

Q_SIGNALS:
    void refused(const QUrl &url, const QString &how);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onNewWindowRequested(QWebEngineNewWindowRequest &request);

    QUrl m_lastRefused; ///< refused in acceptNavigationRequest, whose cancelled load is not reported again
};

} // namespace fw
