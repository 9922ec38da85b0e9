#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <stdexcept>

/// Raised by `FileUtils::getCompressFilePath` for a file that is neither an image nor a video.
class UnsupportedFileFormat : public std::runtime_error {
public:
    UnsupportedFileFormat() : std::runtime_error("不支持的文件格式") {}
};

/// File-system helpers shared by the services.
class FileUtils {
public:
    /// The application directory (ZORVIK_HOME/support or the platform's data folder); the app's
    /// temporary folder when that cannot be made, and the system temporary folder as a last resort.
    static QString getAppDirectory();

    /// By the lower-cased ending of the path.
    static bool isImage(const QString &path);
    static bool isVideo(const QString &path);
    static bool isWebp(const QString &path);

    /// Where a shrunk copy of the file goes: "compressImgDir" or "compressVideoDir" in the
    /// application directory; a WebP image becomes "<name before the first point>.png", a video
    /// "<name before the first point>.mp4". The folder is made again when it was removed since
    /// (a cache clear). Throws `UnsupportedFileFormat` for other files.
    static QString getCompressFilePath(const QString &filePath);

    /// Names in the application directory that a cache clear keeps: the preferences database with
    /// its journal files and the session-token file.
    static const QStringList &preservedEntries();

    /// Removes everything in the application directory except `preservedEntries`, off the UI
    /// thread. Refuses (false, nothing removed) when the application directory fell back to the
    /// system temporary folder. Completes with true when every removal succeeded.
    static QCoro::Task<bool> clearExternalCache();

    /// The same, synchronously, on `dir`; returns the number of entries that could not be removed,
    /// or -1 when `dir` is the system temporary folder or missing.
    static int clearDirectoryKeeping(const QString &dir, const QStringList &keep);
};
