#include "framework/platform/web_view_factory.h"

#include "framework/log_sink.h"
#include "framework/platform/module_path.h"
#include "framework/worker.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFuture>
#include <QPluginLoader>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <dlfcn.h>
#include <exception>

namespace fw {

namespace {
const QString logTag = QStringLiteral("WebView");

struct Detection {
    bool done = false;
    bool available = false;
    QString reason;
    WebViewBackend *backend = nullptr;
};

Detection g_detection;
bool g_enabled = true;
// The pool thread's load of the module, while one runs.
QFuture<void> g_loading;

bool switchedOffByEnvironment()
{
    return qEnvironmentVariable("ZORVIK_WEBVIEW").trimmed().compare(QStringLiteral("off"), Qt::CaseInsensitive) == 0;
}

void markUnavailable(const QString &reason)
{
    // The first finding stands: a view failing after the engine was found unusable adds nothing.
    if (g_detection.done && !g_detection.available)
        return;
    g_detection = Detection{true, false, reason, nullptr};
    fw::taggedLog(logTag, QStringLiteral("网页视图不可用: ") + reason, {}, fw::LogSeverity::warn);
}

// Loads the module and takes its backend; the module is never unloaded (views and the engine's
// own objects live in it until exit).
WebViewBackend *loadBackend(const QString &path, QString *error)
{
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("找不到模块 ") + path;
        return nullptr;
    }
    QPluginLoader loader(path);
    loader.setLoadHints(QLibrary::PreventUnloadHint);
    QObject *root = loader.instance();
    if (!root) {
        *error = QStringLiteral("模块加载失败: ") + loader.errorString();
        return nullptr;
    }
    auto *backend = qobject_cast<WebViewBackend *>(root);
    if (!backend)
        *error = QStringLiteral("模块不提供 ") + QStringLiteral(ZORVIK_WEBVIEW_BACKEND_IID) + QStringLiteral(": ") + path;
    return backend;
}

void detect()
{
    if (!g_enabled || switchedOffByEnvironment()) {
        markUnavailable(QStringLiteral("已关闭 (ZORVIK_WEBVIEW=off 或设置)"));
        return;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    const QString path = WebViewFactory::modulePath();
    QString error;
    WebViewBackend *backend = loadBackend(path, &error);
    if (!backend) {
        markUnavailable(error);
        return;
    }
    g_detection = Detection{true, true, {}, backend};
    fw::taggedLog(logTag, QStringLiteral("网页视图模块已加载: %1 (%2 ms)").arg(path).arg(elapsed.elapsed()), {},
        fw::LogSeverity::info);
}

// The loader's work for the module and the engine's libraries, on the calling thread. The handle
// is kept: the plug-in loader on the UI thread then finds everything loaded. A file that cannot be
// loaded is left to that loader, which names the reason.
void loadLibraries(const QByteArray &path)
{
    ::dlopen(path.constData(), RTLD_NOW | RTLD_NODELETE);
}
} // namespace

bool WebViewFactory::isDetected()
{
    // Switched off or missing: telling so loads nothing.
    if (!g_detection.done && (!g_enabled || switchedOffByEnvironment() || !QFileInfo::exists(modulePath())))
        detect();
    return g_detection.done;
}

QCoro::Task<bool> WebViewFactory::prepare()
{
    if (!isDetected()) {
        if (!g_loading.isRunning()) {
            const QByteArray file = QFile::encodeName(modulePath());
            g_loading = QtConcurrent::run([file] { loadLibraries(file); });
        }
        QFuture<void> loading = g_loading;
        co_await fw::afterWork(std::move(loading));
    }
    co_return isAvailable();
}

bool WebViewFactory::isAvailable()
{
    if (!g_detection.done)
        detect();
    return g_detection.available;
}

std::unique_ptr<WebView> WebViewFactory::create(QWidget *parent)
{
    if (!isAvailable())
        return nullptr;
    WebView *view = nullptr;
    QString failure;
    try {
        view = g_detection.backend->createView(parent);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("未知异常");
    }
    if (!view) {
        const QString detail = failure.isEmpty() ? QString() : QStringLiteral(": ") + failure;
        markUnavailable(QStringLiteral("无法创建视图") + detail);
        return nullptr;
    }
    return std::unique_ptr<WebView>(view);
}

bool WebViewFactory::isAllowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void WebViewFactory::setEnabled(bool enabled)
{
    g_enabled = enabled;
    resetDetection();
}

void WebViewFactory::resetDetection()
{
    g_detection = Detection{};
}

QString WebViewFactory::unavailableReason()
{
    return g_detection.reason;
}

QString WebViewFactory::modulePath()
{
    return fw::modulePathBeside(
        reinterpret_cast<const void *>(&WebViewFactory::isAvailable), "ZORVIK_WEBVIEW_MODULE", QStringLiteral("webview.so"));
}

void WebViewFactory::reportEngineFailure(const QString &reason)
{
    markUnavailable(reason);
}

} // namespace fw
