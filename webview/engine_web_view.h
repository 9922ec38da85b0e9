#pragma once

#include "framework/platform/web_view.h"

class QWebEngineView;

namespace fw {

class GuardedWebPage;

/// The WebView backed by Qt WebEngine: a QWebEngineView showing a GuardedWebPage.
class EngineWebView : public WebView {
    Q_OBJECT
public:
    explicit EngineWebView(QWidget *parent = nullptr);
    ~EngineWebView() override;

    QUrl url() const override;
    QString title() const override;

protected:
    void loadAllowed(const QUrl &url) override;

private:
    void onRenderProcessTerminated(int status, int exitCode);

    QWebEngineView *m_view = nullptr;
    GuardedWebPage *m_page = nullptr;
};

} // namespace fw
