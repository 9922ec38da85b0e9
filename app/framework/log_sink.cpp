/*
 * Holds two process-wide log writers, one for plain toolkit lines and one for tagged lines, and
 * hands each line to its writer, or to stderr while that writer is empty.
 */
#include "framework/log_sink.h"

#include <cstdio>

namespace fw {

namespace {
ToolkitLogWriter &currentWriter()
{
    // Built on first use, so a line logged during static initialisation still finds a valid, empty
    // writer.
    static ToolkitLogWriter writer;
    return writer;
}
TaggedLogWriter &currentTaggedWriter()
{
    static TaggedLogWriter writer;
    return writer;
}
} // namespace

void setToolkitLogWriter(ToolkitLogWriter writer)
{
    currentWriter() = std::move(writer);
}

void toolkitLog(const QString &text, bool isError)
{
    if (currentWriter()) {
        currentWriter()(text, isError);
        return;
    }
    std::fprintf(stderr, "[fw]%s %s\n", isError ? "[error]" : "", text.toUtf8().constData());
}

void setTaggedLogWriter(TaggedLogWriter writer)
{
    currentTaggedWriter() = std::move(writer);
}

void taggedLog(const QString &tag, const QString &message, const QString &secondaryTag, LogSeverity level)
{
    if (currentTaggedWriter()) {
        currentTaggedWriter()(tag, message, secondaryTag, level);
        return;
    }
    // The fallback leaves out the secondary tag and marks only errors.
    std::fprintf(stderr, "[%s]%s %s\n", tag.toUtf8().constData(), level == LogSeverity::error ? "[error]" : "",
        message.toUtf8().constData());
}

} // namespace fw
