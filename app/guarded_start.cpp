#include "guarded_start.h"

#include "framework/async.h"
#include "framework/container.h"
#include "framework/first_frame.h"
#include "framework/platform/crash_reporter.h"
#include "global/global.h"
#include "global/services/deep_link_service.h"
#include "global/services/error_report_service.h"
#include "utils/log_utils.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <exception>

namespace {

const QString kGuardedStartTag = QStringLiteral("main");

QtMessageHandler &loggerHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

thread_local bool t_inPlatformHandler = false;

fw::CrashReporterOptions crashOptions()
{
    // The desktop build records crashes in its own log; these name the deployment in each record.
    fw::CrashReporterOptions options;
    options.appId = QStringLiteral("zorvik-desktop");
    options.projectId = QStringLiteral("zorvik");
    return options;
}

} // namespace

const QStringList &GuardedStart::ignoreList()
{
    // Failures that are expected in normal use and handled where they happen: images that fail to
    // load or decode (1-3), network and TLS failures as Qt and NetworkUtils word them (4-10),
    // the audio player losing its device or stream (11-13), and a service looked up before it
    // was registered (14: the container's ServiceNotFound text).
    static const QStringList list{
        QStringLiteral("Unsupported image format"),
        QStringLiteral("Unable to read image data"),
        QStringLiteral("Corrupt JPEG data"),
        QStringLiteral("SocketException"),
        QStringLiteral("Connection closed"),
        QStringLiteral("HandshakeException"),
        QStringLiteral("Network unreachable"),
        QStringLiteral("The remote host closed the connection"),
        QStringLiteral("TimeoutException"),
        QStringLiteral("Host not found"),
        QStringLiteral("QMediaPlayer::ResourceError"),
        QStringLiteral("QMediaPlayer::NetworkError"),
        QStringLiteral("Could not open audio device"),
        QStringLiteral("Service not found: "),
    };
    return list;
}

bool GuardedStart::_shouldIgnoreError(const QString &text)
{
    for (const QString &entry : ignoreList()) {
        if (text.contains(entry, Qt::CaseSensitive))
            return true;
    }
    return false;
}

QCoro::Task<> GuardedStart::_reportToBackend(QString message, QString stackTrace)
{
    try {
        // Registered only by the non-critical start-up microtask: earlier errors are not sent.
        if (ErrorReportService *service = fw::Container::instance().tryFind<ErrorReportService>())
            service->reportError(message, stackTrace);
    } catch (const std::exception &e) {
        LogUtils::printLog(kGuardedStartTag, QStringLiteral("错误日志上报失败: ") + QString::fromUtf8(e.what()),
            QStringLiteral("ErrorReport"), LogLevel::warn, true);
    } catch (...) {
        LogUtils::printLog(kGuardedStartTag, QStringLiteral("错误日志上报失败: unknown exception"),
            QStringLiteral("ErrorReport"), LogLevel::warn, true);
    }
    co_return;
}

void GuardedStart::_onFrameworkError(const QString &where, const QString &what)
{
    try {
        if (_shouldIgnoreError(what))
            return;
        fw::CrashReporter::instance().recordFrameworkError(where, what, {}, true);
        fw::fireAndForget(_reportToBackend(what, where), QStringLiteral("main._reportToBackend"));
    } catch (...) {
    }
}

bool GuardedStart::_onPlatformError(const QString &message, const QString &stackTrace)
{
    try {
        if (!_shouldIgnoreError(message)) {
            fw::CrashReporter::instance().recordError(message, stackTrace, true);
            if (QCoreApplication *app = QCoreApplication::instance()) {
                QTimer::singleShot(0, app, [message, stackTrace] {
                    fw::fireAndForget(_reportToBackend(message, stackTrace), QStringLiteral("main._reportToBackend"));
                });
            }
        }
    } catch (...) {
    }
    return true;
}

void GuardedStart::_onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (QtMessageHandler logger = loggerHandler())
        logger(type, context, text);
    if ((type != QtCriticalMsg && type != QtFatalMsg) || t_inPlatformHandler)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    const QString where = context.file ? QStringLiteral("%1:%2").arg(QString::fromUtf8(context.file)).arg(context.line)
                                       : QString();
    t_inPlatformHandler = true;
    if (!app || QThread::currentThread() == app->thread()) {
        _onPlatformError(text, where);
    } else {
        // The crash service and the error report live on the UI thread.
        QMetaObject::invokeMethod(app, [text, where] { _onPlatformError(text, where); }, Qt::QueuedConnection);
    }
    t_inPlatformHandler = false;
}

void GuardedStart::_onTerminate()
{
    QString what = QStringLiteral("std::terminate");
    if (std::exception_ptr error = std::current_exception())
        what = QStringLiteral("uncaught exception: ") + fw::describeException(error);
    _onPlatformError(what, {});
    std::abort();
}

void GuardedStart::installFrameworkErrorHandler()
{
    fw::setErrorSink([](const QString &where, const QString &what) { _onFrameworkError(where, what); });
}

void GuardedStart::installPlatformErrorHandler()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    loggerHandler() = qInstallMessageHandler(&GuardedStart::_onQtMessage);
    std::set_terminate(&GuardedStart::_onTerminate);
}

void GuardedStart::onZoneError(const QString &error, const QString &stackTrace)
{
    try {
        // Nothing is dropped here: an error that got this far is a fault of the app itself.
        LogUtils::printErrorStack(QStringLiteral("未捕获的错误: ") + error, stackTrace, QStringLiteral("zone"));
        if (!_shouldIgnoreError(error))
            fw::CrashReporter::instance().recordError(error, stackTrace, true, QStringLiteral("zone"));
    } catch (...) {
    }
}

void GuardedStart::guarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (...) {
        onZoneError(fw::describeException(std::current_exception()), {});
    }
}

QStringList GuardedStart::acceptArguments(const QStringList &arguments)
{
    QStringList links;
    QStringList unknown;
    for (const QString &argument : arguments)
        (DeepLinkService::isDeepLink(argument) ? links : unknown) << argument;
    // One line for all of them: the logger keeps only the first of quick lines under one tag.
    if (!unknown.isEmpty())
        LogUtils::printLog(kGuardedStartTag, QStringLiteral("忽略未知的命令行参数: ") + unknown.join(QLatin1Char(' ')),
            QStringLiteral("args"), LogLevel::warn);
    return links;
}

QCoro::Task<> GuardedStart::main(std::function<void()> startUi)
{
    std::exception_ptr error;
    try {
        fw::CrashReporter &crash = fw::CrashReporter::instance();
        crash.setRecordWriter([](const QString &summary, const QString &stackTrace) {
            LogUtils::printErrorStack(summary, stackTrace, QStringLiteral("CrashReporter"));
        });
        // Without the crash core the app still runs: records then only reach the log.
        if (!crash.initialize(crashOptions()))
            LogUtils::printLog(kGuardedStartTag, QStringLiteral("崩溃报告服务已初始化，跳过"), QStringLiteral("crash"),
                LogLevel::warn);
        installFrameworkErrorHandler();
        installPlatformErrorHandler();
        co_await Global::init();
        // ErrorReportService makes itself the error sink when the non-critical microtask registers
        // it; this microtask runs after that one and puts the framework handler back in front.
        // Both wait for the first frame together, in this order.
        QTimer::singleShot(0, QCoreApplication::instance(),
            [] { fw::FirstFrame::after(QCoreApplication::instance(), [] { installFrameworkErrorHandler(); }); });
        startUi();
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        onZoneError(fw::describeException(error), {});
}
