#include "framework/platform/web_view.h"

#include "framework/log_sink.h"
#include "framework/platform/web_view_factory.h"

#include <QCoreApplication>
#include <QList>

#include <unistd.h>

namespace fw {

namespace {
// A refused address can be a whole data: document; the log keeps its start.
QString shortUrl(const QUrl &url)
{
    constexpr int limit = 160;
    const QString text = url.toString();
    return text.size() > limit ? text.left(limit) + QStringLiteral("…") : text;
}

void appendFlagIfMissing(QByteArray &flags, const QByteArray &flag)
{
    if (flags.simplified().split(' ').contains(flag))
        return;
    if (!flags.trimmed().isEmpty())
        flags += ' ';
    flags += flag;
}

// Before QApplication exists the platform is only known from the environment.
bool probablyWithoutOpenGl()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").split(':').first().trimmed();
    if (platform == "offscreen" || platform == "minimal" || platform == "linuxfb" || platform == "vnc")
        return true;
    return platform.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool probablyX11()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").split(':').first().trimmed();
    if (platform == "xcb")
        return true;
    return platform.isEmpty() && !qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
} // namespace

WebView::WebView(QWidget *parent) : QWidget(parent) {}

WebView::~WebView() = default;

bool WebView::load(const QUrl &url)
{
    if (!WebViewFactory::isAllowedUrl(url)) {
        refuse(url, QStringLiteral("load"));
        return false;
    }
    loadAllowed(url);
    return true;
}

void WebView::refuse(const QUrl &url, const QString &how)
{
    fw::taggedLog(QStringLiteral("WebView"), QStringLiteral("已拒绝打开非 http(s) 地址: ") + shortUrl(url), how,
        fw::LogSeverity::warn);
    Q_EMIT navigationRefused(url, how);
}

void prepareWebEngineEnvironment()
{
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    appendFlagIfMissing(flags, "--disable-gpu");
    appendFlagIfMissing(flags, "--disable-dev-shm-usage");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // With the GPU off the engine composes in software anyway. On X11 the shared context asked for
    // above would load Mesa's software GL into every start, before the first frame; without Qt's
    // GL integration the engine's view draws as it does offscreen.
    if (probablyX11() && !qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION") &&
        !qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // Linking Qt Quick into the app for QQuickWindow::setGraphicsApi would map it on every start.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND") &&
        (probablyWithoutOpenGl() || qgetenv("QT_XCB_GL_INTEGRATION") == "none"))
        qputenv("QT_QUICK_BACKEND", "software");
}

} // namespace fw
