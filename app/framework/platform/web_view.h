#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <QtPlugin>

namespace fw {

/// An in-app web page. Only http and https addresses are ever shown: load() refuses anything
/// else, and so do the navigation and new-window requests of the page itself (a new window opens
/// in this same view). A refusal is logged and reported through navigationRefused().
///
/// Views come from WebViewFactory::create(). Delete every view before the application object.
class WebView : public QWidget {
    Q_OBJECT
public:
    ~WebView() override;

    /// Starts loading `url`; false (logged, navigationRefused emitted) when it is not http(s).
    bool load(const QUrl &url);
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;

Q_SIGNALS:
    void loadStarted();
    /// Whole per cent, 0 to 100.
    void loadProgress(int percent);
    void loadFinished(bool ok);
    void titleChanged(const QString &title);
    void urlChanged(const QUrl &url);
    /// An address the view would not open; `how` is "load", "navigation" or "new-window".
    void navigationRefused(const QUrl &url, const QString &how);

protected:
    explicit WebView(QWidget *parent = nullptr);

    virtual void loadAllowed(const QUrl &url) = 0;
    /// Logs the refusal and emits navigationRefused.
    void refuse(const QUrl &url, const QString &how);
};

/// What the engine module offers: it builds views.
class WebViewBackend {
public:
    virtual ~WebViewBackend() = default;
    /// A new view, or null when the engine cannot build one.
    virtual WebView *createView(QWidget *parent) = 0;
};

/// Makes the process ready for the web engine; call before the QApplication is constructed. Shares
/// OpenGL contexts, drops the sandbox when running as root (the helper refuses to start as root
/// otherwise), turns GPU use and /dev/shm use off, and picks software Qt Quick without a display.
/// Leaves every variable the user has set alone.
void prepareWebEngineEnvironment();

} // namespace fw

#define ZORVIK_WEBVIEW_BACKEND_IID "com.quillbyte.zorvik.WebViewBackend/1.0"
Q_DECLARE_INTERFACE(fw::WebViewBackend, ZORVIK_WEBVIEW_BACKEND_IID)
