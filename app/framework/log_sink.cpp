#include "framework/log_sink.h"

#include <cstdio>

namespace fw {

namespace {
ToolkitLogWriter &currentWriter()
{
    static ToolkitLogWriter writer;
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

} // namespace fw
