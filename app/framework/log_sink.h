#pragma once

#include <QString>

#include <functional>

namespace fw {

/// How the toolkit (container, navigator, async helpers) writes its own log lines. The app plugs
/// `LogUtils::localToolkitLogWriter` in at start-up; until then lines go to stderr.
using ToolkitLogWriter = std::function<void(const QString &text, bool isError)>;

void setToolkitLogWriter(ToolkitLogWriter writer);
void toolkitLog(const QString &text, bool isError = false);

/// Levels of a tagged line; they mirror the app log's levels.
enum class LogSeverity { debug, info, warn, error };
/// How the platform layer (audio, web view) and other code below the app log writes its tagged
/// lines. Start-up plugs the app log in; until then lines go to
/// stderr.
using TaggedLogWriter
    = std::function<void(const QString &tag, const QString &message, const QString &secondaryTag, LogSeverity level)>;

void setTaggedLogWriter(TaggedLogWriter writer);
void taggedLog(const QString &tag, const QString &message, const QString &secondaryTag = {},
    LogSeverity level = LogSeverity::debug);

} // namespace fw
