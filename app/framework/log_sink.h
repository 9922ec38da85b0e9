#pragma once

#include <QString>

#include <functional>

namespace fw {

/// How the toolkit (container, navigator, async helpers) writes its own log lines. The app plugs
/// `LogUtils::localToolkitLogWriter` in at start-up; until then lines go to stderr.
using ToolkitLogWriter = std::function<void(const QString &text, bool isError)>;

void setToolkitLogWriter(ToolkitLogWriter writer);
void toolkitLog(const QString &text, bool isError = false);

} // namespace fw
