#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QGridLayout;
class QLabel;
class UnifiedAppBar;
class WebLoadingOverlay;
namespace fw {
class WebView;
}

/// Shows one web address under a title: the standard app bar (back, and an action that opens the
/// address in the system browser) over an in-app web view, covered by a loading overlay until
/// the page has loaded. Callers push it as a page of its own. The overlay shows in the page's
/// first frame; the view is made once that frame is on the screen (the first one starts the
/// engine), and webViewAttached() tells when.
///
/// Only http and https addresses are shown or handed to the browser; the view refuses any other
/// navigation inside the page too. Where the web engine cannot run, the body shows the address
/// and a button to open it in the browser instead.
class WebViewPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString openInBrowserTooltip = QStringLiteral("在浏览器中打开");

    WebViewPage(QString url, QString title, QWidget *parent = nullptr);
    ~WebViewPage() override;

    const QString url;
    const QString title;

    bool isLoading() const { return m_isLoading; }
    int progress() const { return m_progress; }
    /// The in-app view; null where the engine cannot run or the address was refused, and until
    /// the page's first frame has been shown.
    fw::WebView *webViewController() const { return m_webView.get(); }

    UnifiedAppBar *appBar() const { return m_appBar; }
    QAbstractButton *browserAction() const { return m_browserAction; }
    WebLoadingOverlay *loadingOverlay() const { return m_overlay; }
    /// The body shown instead of a web view (null while a view shows the page).
    QWidget *fallbackPanel() const { return m_fallback; }

Q_SIGNALS:
    /// The view is made and loading the address.
    void webViewAttached();

private:
    void _openInExternalBrowser();
    void buildBody(QWidget *body);
    QCoro::Task<> attachView();
    void showFallback(bool refused);
    QWidget *buildFallback(bool refused);
    void setProgress(int percent);
    void setLoading(bool loading);

    std::unique_ptr<fw::WebView> m_webView;
    // Children of this page.
    QGridLayout *m_stack = nullptr;
    UnifiedAppBar *m_appBar = nullptr;
    QAbstractButton *m_browserAction = nullptr;
    WebLoadingOverlay *m_overlay = nullptr;
    QWidget *m_fallback = nullptr;
    bool m_isLoading = true;
    int m_progress = 0;
};
