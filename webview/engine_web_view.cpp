/*
 * Wraps a Qt WebEngine view and its guarded page as a WebView. Signals from the page are passed on
 * as the WebView's own, with refused addresses going to refuse, while url, title and loading go
 * straight to the page. Successful loads set a flag shared by all views in the process, which
 * decides how a later crash of the render process is reported.
 */
#include "engine_web_view.h"

#include "guarded_web_page.h"

#include "framework/platform/web_view_factory.h"
#include "utils/log_utils.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace fw {

namespace {
// Until some page has loaded, a dying helper process means the engine cannot run here at all.
bool g_anyPageLoaded = false;
} // namespace

EngineWebView::EngineWebView(QWidget *parent) : WebView(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    m_page = new GuardedWebPage(this);
    m_view->setPage(m_page);
    layout->addWidget(m_view);

    connect(m_page, &QWebEnginePage::loadStarted, this, &WebView::loadStarted);
    // Keeps the percentage passed on within 0 to 100.
    connect(m_page, &QWebEnginePage::loadProgress, this, [this](int percent) {
        Q_EMIT loadProgress(qBound(0, percent, 100));
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // Set before loadFinished goes out and never reset; a failed load leaves it as it was.
        if (ok)
            g_anyPageLoaded = true;
        Q_EMIT loadFinished(ok);
    });
    connect(m_page, &QWebEnginePage::titleChanged, this, &WebView::titleChanged);
    connect(m_page, &QWebEnginePage::urlChanged, this, &WebView::urlChanged);
    connect(m_page, &GuardedWebPage::refused, this, &EngineWebView::refuse);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                onRenderProcessTerminated(int(status), exitCode);
            });
}

// The page goes before the profile and the application object, and after the view showing it.
EngineWebView::~EngineWebView()
{
    delete m_view;
    m_view = nullptr;
    delete m_page;
    m_page = nullptr;
}

QUrl EngineWebView::url() const
{
    return m_page->url();
}

QString EngineWebView::title() const
{
    return m_page->title();
}

void EngineWebView::loadAllowed(const QUrl &url)
{
    m_page->load(url);
}

// A normal exit is ignored. Otherwise the flag decides: once any view has loaded a page, a crash
// is just logged as a warning; before that, it is reported to the factory as an engine failure.
void EngineWebView::onRenderProcessTerminated(int status, int exitCode)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    const QString what = QStringLiteral("网页渲染进程异常退出 (状态 %1, 退出码 %2)").arg(status).arg(exitCode);
    if (g_anyPageLoaded)
        LogUtils::printLog(QStringLiteral("WebView"), what, {}, LogLevel::warn);
    else
        WebViewFactory::reportEngineFailure(what);
}

} // namespace fw
