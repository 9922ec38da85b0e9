/*
 * Passes errors of detached tasks to one process-wide sink, or to the log while that sink is
 * empty, and turns exception pointers into text for both.
 */
#include "framework/async.h"

#include "framework/log_sink.h"

#include <stdexcept>

namespace fw {

namespace {
// A function-local static is built on first use, so errors reported during static initialisation
// already find it.
ErrorSink &currentSink()
{
    static ErrorSink sink;
    return sink;
}
} // namespace

void setErrorSink(ErrorSink sink)
{
    currentSink() = std::move(sink);
}

void reportError(const QString &where, const QString &what)
{
    try {
        if (currentSink()) {
            currentSink()(where, what);
            return;
        }
        toolkitLog(QStringLiteral("未处理的异步错误 [%1]: %2").arg(where, what), true);
    } catch (...) {
        // Reporting must never throw into the event loop.
    }
}

QString describeException(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        // Rethrowing is the way to reach the exception behind the pointer and read its text.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

} // namespace fw
