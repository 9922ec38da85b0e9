#pragma once

#include "framework/log_sink.h"

#include <QElapsedTimer>
#include <QString>

#include <mutex>

namespace fw {

/// Where a module loaded on first use lies: the path in `overrideVariable` when set, else `fileName`
/// beside the library holding `anchor` (app.so, however it was loaded), else in "data" beside the
/// program.
QString modulePathBeside(const void *anchor, const char *overrideVariable, const QString &fileName);

/// Maps the module at `path` for good and returns its exported `entry`; null with the reason (in
/// Chinese, naming the file) in `*error` when the file is missing, not a library or lacks the entry.
void *openModuleEntry(const QString &path, const char *entry, QString *error);

/// A tagged line about a module, from any thread: modules are first asked for on worker threads
/// too (speech, archives), and the line is written on the UI thread.
void moduleLog(const QString &tag, const QString &message, LogSeverity level);

/// What a module loaded on first use needs to be loaded once: its file, its entry and the texts
/// of its two log lines ("<loaded>: <path> (N ms)", "<missing>: <why>").
struct ModuleFacts {
    QString tag;
    const char *entry;
    int version;
    QString loaded;
    QString missing;
};

/// Loads a module once for the process, from any thread; `Module` is the interface its entry
/// (`Module *(*)(int version)`) hands out.
template <typename Module> class ModuleSlot {
public:
    /// The module, loaded from `modulePath()` on the first call (logged either way); null when it
    /// cannot be loaded.
    Module *instance(const ModuleFacts &facts, QString (*modulePath)())
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_tried)
            return m_module;
        m_tried = true;
        const QString path = modulePath();
        QElapsedTimer elapsed;
        elapsed.start();
        QString error;
        using Entry = Module *(*)(int);
        if (auto entry = reinterpret_cast<Entry>(openModuleEntry(path, facts.entry, &error))) {
            m_module = entry(facts.version);
            if (!m_module)
                error = QStringLiteral("模块版本不符 (需要 %1): %2").arg(facts.version).arg(path);
        }
        if (m_module)
            moduleLog(facts.tag, QStringLiteral("%1: %2 (%3 ms)").arg(facts.loaded, path).arg(elapsed.elapsed()),
                LogSeverity::info);
        else
            moduleLog(facts.tag, facts.missing + QStringLiteral(": ") + error, LogSeverity::warn);
        return m_module;
    }
    Module *loaded()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_module;
    }
    /// Forgets the attempt; a module once loaded stays mapped.
    void reset()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_tried = false;
        m_module = nullptr;
    }

private:
    std::mutex m_lock;
    bool m_tried = false;
    Module *m_module = nullptr;
};

} // namespace fw
