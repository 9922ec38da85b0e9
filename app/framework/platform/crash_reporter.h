#pragma once

#include <QString>

#include <functional>

namespace fw {

/// Settings of the crash service's core. The values belong to the deployment, not to the user.
struct CrashReporterOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString authDomain;
    QString storageBucket;
    QString measurementId;
};

/// The crash-reporting service of this desktop build. There is no cloud service on this machine:
/// each record is written through the record writer (the app plugs the log in), once per error.
/// Records made before `initialize` are written too, so nothing from an early failure is lost.
class CrashReporter {
public:
    using RecordWriter = std::function<void(const QString &summary, const QString &stackTrace)>;

    static CrashReporter &instance();

    /// Takes the options once; a second call keeps the first ones and returns false. Never throws.
    bool initialize(const CrashReporterOptions &options);
    bool isInitialized() const { return m_initialized; }
    const CrashReporterOptions &options() const { return m_options; }

    /// Records an error with its stack trace ("" when none). Never throws.
    void recordError(const QString &error, const QString &stackTrace, bool fatal, const QString &reason = {});
    /// Records an error of the UI toolkit (where it happened, what was thrown). Never throws.
    void recordFrameworkError(const QString &where, const QString &error, const QString &stackTrace, bool fatal);

    /// Replaces where records go; empty restores the default (the toolkit log, as an error).
    void setRecordWriter(RecordWriter writer);
    /// How many records were written since start (or since `resetForTests`).
    int recordCount() const { return m_count; }
    void resetForTests();

private:
    CrashReporter() = default;
    void write(const QString &summary, const QString &stackTrace);

    CrashReporterOptions m_options;
    bool m_initialized = false;
    bool m_writing = false;
    int m_count = 0;
    RecordWriter m_writer;
};

} // namespace fw
