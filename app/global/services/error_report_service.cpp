/*
 * Forwards uncaught asynchronous errors to the server as JSON reports. Between onInit and onClose
 * the toolkit's error sink leads to reportError, which asks admit for a place in the rate window
 * and then schedules upload. Failures along this path end in the log file and are not reported
 * again, which keeps a broken connection from feeding itself.
 */
#include "global/services/error_report_service.h"

#include "base/http_utils.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/log_sink.h"
#include "utils/log_utils.h"

#include "package_info.h"

namespace {
const QString kErrorReportServiceTag = QStringLiteral("ErrorReportService");
const QString kSecTag = QStringLiteral("ErrorReport");

void errorReportServiceLogFailure(const QString &message)
{
    // Straight to the file: a failing report must never become another report.
    LogUtils::printLog(kErrorReportServiceTag, message, kSecTag, LogLevel::warn, true);
}
} // namespace

ErrorReportService::ErrorReportService(QObject *parent) : QObject(parent) {}

void ErrorReportService::onInit()
{
    QPointer<ErrorReportService> self(this);
    // The guarded pointer lets the sink outlive the service: the error is then still logged, just
    // not reported. The place of the error is sent as the stack trace.
    fw::setErrorSink([self](const QString &where, const QString &what) {
        fw::toolkitLog(QStringLiteral("未处理的异步错误 [%1]: %2").arg(where, what), true);
        if (self)
            self->reportError(what, where);
    });
}

void ErrorReportService::onClose()
{
    fw::setErrorSink({});
}

Json ErrorReportService::reportBody(const QString &errorMessage, const QString &stackTrace)
{
    Json body = Json::object();
    body["errorMessage"] = toStdString(errorMessage);
    body["stackTrace"] = toStdString(stackTrace);
    body["ip"] = nullptr;
    body["versionName"] = ZORVIK_VERSION;
    body["buildNumber"] = ZORVIK_BUILD_NUMBER;
    return body;
}

bool ErrorReportService::admit(const QString &errorMessage)
{
    const qint64 now = fw::Clock::instance().nowMs();
    // Times are appended in order, so the oldest is at the front. With ten texts sent at 0 ms, an
    // eleventh is refused at 59,999 ms and admitted at 60,000 ms.
    while (!m_sentAtMs.empty() && now - m_sentAtMs.front() >= rateWindowMs)
        m_sentAtMs.pop_front();
    for (auto it = m_lastSentByText.begin(); it != m_lastSentByText.end();)
        it = now - it.value() >= rateWindowMs ? m_lastSentByText.erase(it) : std::next(it);

    // Only the message is compared, so the same text with another stack trace is refused too. A
    // refusal records nothing and therefore does not lengthen the wait.
    if (m_lastSentByText.contains(errorMessage) || int(m_sentAtMs.size()) >= maxReportsPerWindow)
        return false;
    m_lastSentByText.insert(errorMessage, now);
    m_sentAtMs.push_back(now);
    return true;
}

void ErrorReportService::reportError(QString errorMessage, QString stackTrace)
{
    try {
        if (!admit(errorMessage)) {
            LogUtils::printLog(kErrorReportServiceTag,
                QStringLiteral("错误上报过于频繁，已跳过: ") + errorMessage.left(200), kSecTag, LogLevel::debug, true);
            return;
        }
        // The lambda holds its own copies of both texts, because it runs after this call has
        // returned.
        fw::microtask(this, [errorMessage, stackTrace] {
            fw::fireAndForget(upload(errorMessage, stackTrace), QStringLiteral("ErrorReportService.reportError"));
        });
    } catch (const std::exception &e) {
        errorReportServiceLogFailure(QStringLiteral("错误日志上报服务异常: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        errorReportServiceLogFailure(QStringLiteral("错误日志上报服务异常: unknown exception"));
    }
}

QCoro::Task<> ErrorReportService::upload(QString errorMessage, QString stackTrace)
{
    QString failure;
    try {
        PostArgs<Json> args;
        args.options = RequestOptions{ .baseUrl = std::nullopt, .onlyWriteLogging = true };
        const Json body = reportBody(errorMessage, stackTrace);
        QCoro::Task<HttpResponse<Json>> request =
            HttpUtils::instance().post<Json>(QStringLiteral("/api/monitoring/frontend-errors/report"), body, std::move(args));
        HttpResponse<Json> response = co_await std::move(request);
        // Without a status code there was no HTTP answer to judge, so the status message alone
        // gives the reason.
        if (!response.statusCode)
            failure = response.statusMessage;
        else if (!response.isOk())
            failure = QStringLiteral("HTTP %1 %2").arg(*response.statusCode).arg(response.statusMessage);
        // Nothing reads the answer: a large one is freed beside the UI.
        HttpUtils::releaseBesideUi(std::move(response));
    } catch (...) {
        // Catching everything here turns an exception into a log line instead of letting it leave
        // the coroutine.
        failure = fw::describeException(std::current_exception());
    }
    if (!failure.isEmpty())
        errorReportServiceLogFailure(QStringLiteral("错误日志上报失败: ") + failure);
}
