/*
 * Turns errors into a one-line summary plus stack trace and passes both to the installed writer,
 * or to the toolkit log when there is none. Both record methods end in write, which does not
 * require initialize to have run.
 */
#include "framework/platform/crash_reporter.h"

#include "framework/log_sink.h"

namespace fw {

CrashReporter &CrashReporter::instance()
{
    static CrashReporter reporter;
    return reporter;
}

bool CrashReporter::initialize(const CrashReporterOptions &options)
{
    if (m_initialized)
        return false;
    m_options = options;
    m_initialized = true;
    return true;
}

void CrashReporter::recordError(const QString &error, const QString &stackTrace, bool fatal, const QString &reason)
{
    QString summary = fatal ? QStringLiteral("崩溃记录 [fatal]") : QStringLiteral("崩溃记录 [non-fatal]");
    if (!reason.isEmpty())
        summary += QStringLiteral(" ") + reason;
    write(summary + QStringLiteral(": ") + error, stackTrace);
}

void CrashReporter::recordFrameworkError(const QString &where, const QString &error, const QString &stackTrace,
                                         bool fatal)
{
    // With where "paint" and error "x", not fatal, the summary becomes "崩溃记录 [non-fatal] (paint):
    // x".
    recordError(error, stackTrace, fatal, where.isEmpty() ? QString() : QStringLiteral("(") + where + QLatin1Char(')'));
}

void CrashReporter::setRecordWriter(RecordWriter writer)
{
    m_writer = std::move(writer);
}

void CrashReporter::resetForTests()
{
    // The installed writer stays in place.
    m_options = {};
    m_initialized = false;
    m_count = 0;
}

void CrashReporter::write(const QString &summary, const QString &stackTrace)
{
    // A writer that fails and reports that failure must not record it again.
    if (m_writing)
        return;
    m_writing = true;
    try {
        // Counted before the writer runs, so a record whose writer throws still counts; the
        // exception is swallowed and m_writing is cleared afterwards, which lets later records
        // through.
        ++m_count;
        if (m_writer)
            m_writer(summary, stackTrace);
        else
            toolkitLog(stackTrace.isEmpty() ? summary : summary + QLatin1Char('\n') + stackTrace, true);
    } catch (...) {
    }
    m_writing = false;
}

} // namespace fw
