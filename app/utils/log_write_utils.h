#pragma once

#include <QFileInfoList>
#include <QHash>
#include <QString>

/// Writes the log file of this start inside the folder "log" of the application directory, and
/// lists and clears the log files for the developer tools. Every call is synchronous, never throws
/// and reports its own failures only on stderr (never through LogUtils, so it cannot recurse).
///
/// The file is named after the local time of initialisation ("MM-dd_HH_mm.txt"); a second start in
/// the same minute appends to it. Initialising keeps the five newest earlier entries of the folder.
/// Each entry goes to the file in one unbuffered write, so a killed process loses no written line;
/// the file stays open between entries (opening and closing it for each was a sixth of the log's
/// cost, forty times before the first frame), and a file deleted or replaced under the writer is
/// told by its identity: the next entry goes to the file at the path.
/// A failure that repeats (a folder that cannot be written fails every call) is said once, then
/// again at most once every `noteIntervalMs`, each kind of note on its own.
class LogWriteUtils {
public:
    static constexpr qint64 noteIntervalMs = 60000;

    static LogWriteUtils &getIns();
    /// `text` made safe for a log line: a line break continues the entry on an indented line (so
    /// outside text can never start a forged entry), CR and other control characters become
    /// "\r" or "\u00XX".
    static QString neutralize(const QString &text);

    /// Full path of the current log file; empty until initialised, after a failed initialisation
    /// and after clearLogFileList.
    QString logFilePath() const { return m_logFilePath; }
    /// Full path of the log folder; empty until initialised and after a failed initialisation.
    QString logDirPath() const { return m_logDirPath; }

    /// Appends "HH:mm:ss tag:<tagPart>\n <message>\n\n", initialising first when the file is missing.
    void appendContent(const QString &tagPart, const QString &message);

    /// Finds or creates the log folder, prunes it and creates the file of this start. On failure both
    /// paths are empty and the next write tries again.
    void init();

    /// The entries (files and folders) directly inside the log folder, unsorted; initialises first
    /// when the current file is missing. Empty when there is no folder or on any error.
    QFileInfoList getLogFileList();

    /// Forgets the current file and deletes the log folder with everything in it; the next write
    /// initialises again and recreates it.
    void clearLogFileList();

    /// Sorts newest first: by modification time, then by name (the later name first). Pruning keeps
    /// the head of this order; the developer tools show the list in it.
    static void sortNewestFirst(QFileInfoList &entries);

    /// Returns the writer to its first state (tests only).
    void resetForTests();

private:
    LogWriteUtils() = default;
    ~LogWriteUtils();

    /// Appends `bytes` to the file at `m_logFilePath`, opening it again when the one held is no
    /// longer the file there. False (with `error`) when it cannot be opened or written.
    bool writeEntry(const QByteArray &bytes, QString *error);
    void closeFile();

    void prune(const QString &dirPath, const QString &keepName);
    /// Writes `kind` + `detail` to stderr unless a note of that kind went out less than a minute ago.
    void _note(const QString &kind, const QString &detail = {});
    static QString fileNameFor(const QDateTime &localTime);

    QString m_logFilePath;
    QString m_logDirPath;
    int m_fd = -1; ///< the file held open, `m_fdPath` when it was opened
    QString m_fdPath;
    quint64 m_fdDevice = 0;
    quint64 m_fdInode = 0;
    QHash<QString, qint64> m_noteTimes;
};
