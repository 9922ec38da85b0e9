/*
 * Keeps one append-only text file per start in the "log" folder of the application directory, and
 * lists or removes the files there. appendContent is the main path: it runs init when there is no
 * usable file, formats and neutralizes the entry, and passes the bytes to writeEntry, which holds
 * the descriptor open between calls. An empty m_logFilePath means "not initialised", and the next
 * append or listing then tries again. Failures are caught in the public operations and go through
 * the rate-limited _note to stderr, not back into the log that has just failed.
 */
#include "utils/log_write_utils.h"

#include "framework/clock.h"
#include "utils/date_time_utils.h"
#include "utils/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace {
constexpr int keptEarlierEntries = 5;

// Converting the text can itself throw, and an exception leaving a noexcept function would end the
// process, so it is swallowed here.
void consoleNote(const QString &text) noexcept
{
    try {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        std::fflush(stderr);
    } catch (...) {
    }
}

QString logWriteUtilsDescribe(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Carries its text as UTF-8, which logWriteUtilsDescribe decodes again, so Chinese words and paths
// survive the trip through what().
struct LogFailure : std::runtime_error {
    explicit LogFailure(const QString &text) : std::runtime_error(text.toStdString()) { }
};

// A link to a folder is removed as a link, leaving the folder it points to untouched.
bool removeEntry(const QFileInfo &entry)
{
    if (entry.isDir() && !entry.isSymLink())
        return QDir(entry.absoluteFilePath()).removeRecursively();
    return QFile::remove(entry.absoluteFilePath());
}

QFileInfoList entriesOf(const QString &dirPath)
{
    return QDir(dirPath).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
}
} // namespace

LogWriteUtils &LogWriteUtils::getIns()
{
    static LogWriteUtils instance;
    return instance;
}

LogWriteUtils::~LogWriteUtils()
{
    closeFile();
}

void LogWriteUtils::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_fdPath.clear();
}

// Appends bytes to m_logFilePath, reusing the open descriptor only while the path still leads to
// the same device and inode. If the file was deleted or replaced, for example by a cache clear,
// the old descriptor would go on writing into a file nobody can find by name. On false, *error
// holds the system's reason, so error must not be null.
bool LogWriteUtils::writeEntry(const QByteArray &bytes, QString *error)
{
    const QByteArray path = QFile::encodeName(m_logFilePath);
    struct stat there { };
    const bool exists = ::stat(path.constData(), &there) == 0;
    if (m_fd >= 0
        && (!exists || m_fdPath != m_logFilePath || quint64(there.st_dev) != m_fdDevice
            || quint64(there.st_ino) != m_fdInode))
        closeFile();
    if (m_fd < 0) {
        // Append mode: every write lands at the end, whoever else appends to the file.
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        struct stat opened { };
        if (fd < 0 || ::fstat(fd, &opened) != 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        m_fd = fd;
        m_fdPath = m_logFilePath;
        m_fdDevice = quint64(opened.st_dev);
        m_fdInode = quint64(opened.st_ino);
    }
    // One write may take only part of the data: if 60 of 100 bytes go out, the next round sends
    // the remaining 40 from offset 60. An interrupted call is repeated; a result of 0 counts as
    // failure, since repeating it could loop forever.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            // Closed only after errno has been read, as close may change it. The next entry then
            // opens the file afresh.
            closeFile();
            return false;
        }
        done += n;
    }
    return true;
}

void LogWriteUtils::resetForTests()
{
    closeFile();
    m_logFilePath.clear();
    m_logDirPath.clear();
    m_noteTimes.clear();
}

// The limit is kept per kind, and detail isn't part of the key: two files that cannot be removed
// within the same interval give one line, naming the first.
void LogWriteUtils::_note(const QString &kind, const QString &detail)
{
    // Every log call meets the same failure: say it once, then at most once a minute.
    const qint64 now = fw::Clock::instance().nowMs();
    const auto last = m_noteTimes.constFind(kind);
    if (last != m_noteTimes.constEnd() && now - *last < noteIntervalMs)
        return;
    m_noteTimes.insert(kind, now);
    consoleNote(kind + detail);
}

QString LogWriteUtils::fileNameFor(const QDateTime &localTime)
{
    QString name = DateTimeUtils::formatMonthDayHm(localTime);
    name.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char(':'), QLatin1Char('_'));
    return name + QStringLiteral(".txt");
}

// Equal times are ordered by descending name, so which entries prune removes doesn't depend on the
// order the folder was read in.
void LogWriteUtils::sortNewestFirst(QFileInfoList &entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const qint64 ta = a.lastModified().toMSecsSinceEpoch();
        const qint64 tb = b.lastModified().toMSecsSinceEpoch();
        if (ta != tb)
            return ta > tb;
        return a.fileName() > b.fileName();
    });
}

// Removes what lies beyond the newest keptEarlierEntries. With eight entries, indices 5, 6 and 7
// go, unless one of them is keepName, which stays as a sixth. init calls this before creating the
// new file, so that file isn't counted. One failed removal is noted and the loop goes on.
void LogWriteUtils::prune(const QString &dirPath, const QString &keepName)
{
    try {
        QFileInfoList entries = entriesOf(dirPath);
        sortNewestFirst(entries);
        for (int i = keptEarlierEntries; i < entries.size(); ++i) {
            // A same-minute restart must not delete the file it is about to append to.
            if (entries[i].fileName() == keepName)
                continue;
            if (!removeEntry(entries[i]))
                _note(QStringLiteral("LogWriteUtils 日志清理失败: cannot remove "), entries[i].absoluteFilePath());
        }
    } catch (const std::exception &e) {
        _note(QStringLiteral("LogWriteUtils 日志清理失败: "), logWriteUtilsDescribe(e));
    } catch (...) {
        _note(QStringLiteral("LogWriteUtils 日志清理失败: "), QStringLiteral("unknown error"));
    }
}

// Prepares folder and file, and publishes both paths only once the file exists. Any failure falls
// through to the end, where both are cleared, so callers recognise it by the empty path.
// Permissions are also set on a folder or file that already exists, because the creation modes
// affect new ones only.
void LogWriteUtils::init()
{
    try {
        const QString appDir = FileUtils::getAppDirectory();
        if (appDir.isEmpty())
            throw LogFailure(QStringLiteral("no application directory"));
        const QString dirPath = QDir(appDir).filePath(QStringLiteral("log"));
        const QString fileName = fileNameFor(fw::Clock::instance().now());

        // The logs tell what the learner did: only the owner may read them.
        constexpr QFile::Permissions ownerOnlyDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        constexpr QFile::Permissions ownerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
        const QFileInfo dirInfo(dirPath);
        if (dirInfo.isDir()) {
            QFile::setPermissions(dirPath, ownerOnlyDir);
            prune(dirPath, fileName);
        } else if (dirInfo.exists() || dirInfo.isSymLink()) {
            // The isSymLink test catches a dangling link, for which exists() is false because it
            // follows the link.
            throw LogFailure(QStringLiteral("not a folder: ") + dirPath);
        } else if (!QDir(appDir).mkdir(QStringLiteral("log"), ownerOnlyDir)) {
            throw LogFailure(QStringLiteral("cannot create folder ") + dirPath);
        }

        const QString filePath = QDir(dirPath).filePath(fileName);
        if (!QFileInfo(filePath).isFile()) {
            QFile file(filePath);
            // Append mode: an entry that appeared in between is never truncated.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnlyFile))
                throw LogFailure(
                    QStringLiteral("cannot create ") + filePath + QStringLiteral(": ") + file.errorString());
            file.close();
        } else {
            QFile::setPermissions(filePath, ownerOnlyFile);
        }
        m_logFilePath = filePath;
        m_logDirPath = dirPath;
        // A later failure is a new one, said at once.
        m_noteTimes.clear();
        return;
    } catch (const std::exception &e) {
        _note(QStringLiteral("LogWriteUtils LogWriteUtils 初始化失败: "), logWriteUtilsDescribe(e));
    } catch (...) {
        _note(QStringLiteral("LogWriteUtils LogWriteUtils 初始化失败: "), QStringLiteral("unknown error"));
    }
    m_logFilePath.clear();
    m_logDirPath.clear();
}

QString LogWriteUtils::neutralize(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            out += QStringLiteral("\n ");
        else if (u == u'\t')
            out += c;
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void LogWriteUtils::appendContent(const QString &tagPart, const QString &message)
{
    try {
        // The file can vanish while the app runs, since a cache clear doesn't keep the log folder;
        // init then makes both again under a name for the current time.
        if (m_logFilePath.isEmpty() || !QFileInfo::exists(m_logFilePath))
            init();
        if (m_logFilePath.isEmpty()) {
            _note(QStringLiteral("LogWriteUtils 日志写入跳过: 初始化失败"));
            return;
        }
        const QString entry = DateTimeUtils::formatHms(fw::Clock::instance().now()) + QStringLiteral(" tag:")
            + neutralize(tagPart) + QStringLiteral("\n ") + neutralize(message) + QStringLiteral("\n\n");
        QString error;
        if (!writeEntry(entry.toUtf8(), &error))
            throw LogFailure(error);
    } catch (const std::exception &e) {
        _note(QStringLiteral("LogWriteUtils 日志写入失败: "), logWriteUtilsDescribe(e));
    } catch (...) {
        _note(QStringLiteral("LogWriteUtils 日志写入失败: "), QStringLiteral("unknown error"));
    }
}

// Not purely a query: without a current log file it runs init, which can prune old entries and
// create a new file. The list comes back unsorted.
QFileInfoList LogWriteUtils::getLogFileList()
{
    try {
        if (m_logFilePath.isEmpty() || !QFileInfo::exists(m_logFilePath))
            init();
        if (m_logDirPath.isEmpty()) {
            _note(QStringLiteral("LogWriteUtils 获取日志文件列表失败: 目录路径为空"));
            return {};
        }
        if (!QFileInfo(m_logDirPath).isDir())
            return {};
        return entriesOf(m_logDirPath);
    } catch (const std::exception &e) {
        _note(QStringLiteral("LogWriteUtils 获取日志文件列表失败: "), logWriteUtilsDescribe(e));
    } catch (...) {
        _note(QStringLiteral("LogWriteUtils 获取日志文件列表失败: "), QStringLiteral("unknown error"));
    }
    return {};
}

void LogWriteUtils::clearLogFileList()
{
    try {
        closeFile();
        // Cleared so that the next append runs init and makes the folder again. m_logDirPath
        // stays, so a clear that failed can be repeated.
        m_logFilePath.clear();
        if (m_logDirPath.isEmpty() || !QFileInfo(m_logDirPath).isDir())
            return;
        if (!QDir(m_logDirPath).removeRecursively())
            throw LogFailure(QStringLiteral("cannot remove ") + m_logDirPath);
    } catch (const std::exception &e) {
        _note(QStringLiteral("LogWriteUtils 清除日志文件失败: "), logWriteUtilsDescribe(e));
    } catch (...) {
        _note(QStringLiteral("LogWriteUtils 清除日志文件失败: "), QStringLiteral("unknown error"));
    }
}
