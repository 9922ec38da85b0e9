/*
 * Unpacks a bzip2-compressed tar, from a file or from memory, into an existing directory, within
 * limits on entry count, sizes and free space. The entry point only chooses how libarchive opens
 * the source; one shared routine then reads header after header, checks name, type and size, and
 * streams accepted entries to a disk writer. The first problem ends the run with a message in the
 * result, and entries written before it stay on disk. Success is reported only once the writer has
 * closed without error.
 */
#include "tar_bz2_extract.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <functional>

namespace formats {

namespace {

// Owns the libarchive handle, so each early return in the extraction frees it.
struct ArchiveReader {
    archive *a = archive_read_new();
    ~ArchiveReader() { archive_read_free(a); }
};
struct ArchiveWriter {
    archive *a = archive_write_disk_new();
    ~ArchiveWriter() { archive_write_free(a); }
};

// A used-up quota and a file-size limit are reported like a full disk.
bool isDiskFull(int err)
{
    return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

// Must be called before another operation on the same handle replaces its error. libarchive may
// have no text, in which case a fixed one is used.
QString archiveError(archive *a, const QString &context)
{
    const int err = archive_errno(a);
    const char *text = archive_error_string(a);
    QString message = context + (text ? QString::fromUtf8(text) : QStringLiteral("未知错误"));
    if (isDiskFull(err))
        message = QStringLiteral("磁盘空间不足: ") + message;
    return message;
}

QString sizeText(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

// The entry's path inside `root`, or empty when the entry must not be written.
QString safeTarget(const QString &root, const QString &name, QString *why)
{
    if (name.isEmpty()) {
        *why = QStringLiteral("条目名为空");
        return {};
    }
    if (name.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(name)) {
        *why = QStringLiteral("拒绝绝对路径条目: ") + name;
        return {};
    }
    const QStringList segments = name.split(QLatin1Char('/'));
    // Whole segments are compared: `a..b/file` passes, while `a/../b` is refused even though it
    // would end up inside the root.
    if (segments.contains(QStringLiteral(".."))) {
        *why = QStringLiteral("拒绝包含..的条目: ") + name;
        return {};
    }
    // Collapses `.` and doubled slashes: with root `/m`, `./a//b` becomes `/m/a/b` and `./`
    // becomes `/m` itself.
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
    // The slash in the prefix matters: without it `/models-old` would count as lying inside
    // `/models`.
    if (target != root && !target.startsWith(root + QLatin1Char('/'))) {
        *why = QStringLiteral("条目超出模型目录: ") + name;
        return {};
    }
    return target;
}

/// Free space left at `root` once `bytes` more are written is at least the reserve.
bool roomFor(const QString &root, qint64 bytes, const fw::TarLimits &limits)
{
    QStorageInfo storage(root);
    storage.refresh();
    // With 100 MB free and a reserve of 80, an entry of 20 fits and one of 30 does not. If the
    // volume cannot be queried, the answer is yes, and a full disk then shows up as a write error.
    return !storage.isValid() || storage.bytesAvailable() - bytes >= limits.reserveBytes;
}

// `open` attaches the source to a prepared reader; everything after that is the same for files and
// memory.
fw::TarResult extract(const std::function<int(archive *)> &open, const QString &targetDir, const fw::TarLimits &limits)
{
    fw::TarResult result;
    // Links inside the target are refused by the writer; its ancestors may legitimately be links.
    const QString root = QFileInfo(targetDir).canonicalFilePath();
    // The canonical path is empty when the directory does not exist; it is not created here.
    if (root.isEmpty()) {
        result.error = QStringLiteral("目标目录不存在: ") + targetDir;
        return result;
    }
    if (!roomFor(root, 0, limits)) {
        result.error = QStringLiteral("磁盘空间不足: 剩余空间少于 ") + sizeText(limits.reserveBytes);
        return result;
    }

    ArchiveReader reader;
    archive_read_support_filter_bzip2(reader.a);
    archive_read_support_format_tar(reader.a);
    // The filter and format are registered first, because opening already uses them to recognise
    // the data.
    if (open(reader.a) != ARCHIVE_OK) {
        result.error = archiveError(reader.a, QStringLiteral("无法打开压缩包: "));
        return result;
    }

    ArchiveWriter writer;
    // The writer gets the joined absolute path, so the "no absolute paths" rule is applied to the
    // entry names above instead of by the writer's flag.
    archive_write_disk_set_options(writer.a, ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);

    archive_entry *entry = nullptr;
    int entries = 0;
    while (true) {
        const int status = archive_read_next_header(reader.a, &entry);
        if (status == ARCHIVE_EOF)
            break;
        // libarchive's codes fall with severity, so this catches failed and fatal results, while a
        // mere warning lets the entry go on.
        if (status < ARCHIVE_WARN) {
            result.error = archiveError(reader.a, QStringLiteral("读取压缩包失败: "));
            return result;
        }
        // Counts every header, including ones skipped below. With a limit of 3, the third entry is
        // accepted and the fourth ends the run.
        if (++entries > limits.maxEntries) {
            result.error = QStringLiteral("压缩包条目超过 %1 个").arg(limits.maxEntries);
            return result;
        }
        const char *utf8 = archive_entry_pathname_utf8(entry);
        const char *raw = archive_entry_pathname(entry);
        // The UTF-8 form is null when the name cannot be converted; the raw bytes are then read in
        // the local encoding. With neither, the name is empty and is refused below.
        const QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(raw ? raw : "");
        const mode_t type = archive_entry_filetype(entry);
        // Links are asked for separately, because a hard link may carry the type of a regular
        // file. Sparse files are refused too: their holes would not show up in the byte count kept
        // below.
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || (type != AE_IFREG && type != AE_IFDIR)
            || archive_entry_sparse_count(entry) > 0) {
            result.error = QStringLiteral("拒绝链接或特殊文件条目: ") + name;
            return result;
        }
        QString why;
        const QString target = safeTarget(root, name, &why);
        if (target.isEmpty()) {
            result.error = why;
            return result;
        }
        // An entry such as `./` names the root, which already exists.
        if (target == root)
            continue;

        // Sizes are judged from the header before a byte is written.
        const qint64 declared = type == AE_IFREG ? qint64(archive_entry_size(entry)) : 0;
        if (declared > limits.maxEntryBytes) {
            result.error = QStringLiteral("条目过大(%1 超过上限 %2): %3")
                               .arg(sizeText(declared), sizeText(limits.maxEntryBytes), name);
            return result;
        }
        // `bytesWritten` covers the earlier entries: with 70 MB written and a cap of 100, a
        // declared 30 passes and 40 does not.
        if (result.bytesWritten + declared > limits.maxTotalBytes) {
            result.error = QStringLiteral("解压后总大小超过上限 %1: %2").arg(sizeText(limits.maxTotalBytes), name);
            return result;
        }
        if (declared > 0 && !roomFor(root, declared, limits)) {
            result.error = QStringLiteral("磁盘空间不足: 无法写入 %1 (%2)").arg(name, sizeText(declared));
            return result;
        }

        // From here the entry carries the checked absolute path and fixed permissions. The
        // archive's own mode, including executable and set-user-ID bits, is dropped.
        archive_entry_set_pathname(entry, QFile::encodeName(target).constData());
        archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : 0644);
        // Stricter than the data steps: even a warning stops here.
        if (archive_write_header(writer.a, entry) != ARCHIVE_OK) {
            result.error = archiveError(writer.a, QStringLiteral("写入失败: ") + name + QStringLiteral(", "));
            return result;
        }
        // Directories and empty files are complete with their header, so there is no data to copy.
        if (type == AE_IFREG && declared > 0) {
            const void *buffer = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            qint64 entryBytes = 0;
            while (true) {
                const int r = archive_read_data_block(reader.a, &buffer, &size, &offset);
                if (r == ARCHIVE_EOF)
                    break;
                if (r < ARCHIVE_WARN) {
                    result.error = archiveError(reader.a, QStringLiteral("读取压缩包失败: "));
                    return result;
                }
                // The header could understate what follows; the bytes themselves are counted too.
                entryBytes += qint64(size);
                // Checked before the write, so the block that crosses a limit never reaches the
                // disk.
                if (entryBytes > limits.maxEntryBytes || result.bytesWritten + entryBytes > limits.maxTotalBytes) {
                    result.error = QStringLiteral("条目过大，超过解压上限: ") + name;
                    return result;
                }
                if (archive_write_data_block(writer.a, buffer, size, offset) < ARCHIVE_WARN) {
                    result.error = archiveError(writer.a, QStringLiteral("写入失败: ") + name + QStringLiteral(", "));
                    return result;
                }
            }
            // Adds the bytes actually read, not the declared size, so later total checks rest on
            // real output.
            result.bytesWritten += entryBytes;
        }
        if (archive_write_finish_entry(writer.a) < ARCHIVE_WARN) {
            result.error = archiveError(writer.a, QStringLiteral("写入失败: ") + name + QStringLiteral(", "));
            return result;
        }
    }
    // Closed explicitly because the disk writer leaves some directory work until then; in the
    // destructor an error from it would go unnoticed.
    if (archive_write_close(writer.a) != ARCHIVE_OK) {
        result.error = archiveError(writer.a, QStringLiteral("写入失败: "));
        return result;
    }
    result.success = true;
    return result;
}

} // namespace

fw::TarResult extractTarBz2(
    const QByteArray &source, bool inMemory, const QString &targetDir, const fw::TarLimits &limits)
{
    // Both lambdas hold `source` by reference, which is enough because the extraction finishes
    // before this function returns.
    if (inMemory) {
        return extract(
            [&source](archive *a) { return archive_read_open_memory(a, source.constData(), size_t(source.size())); },
            targetDir, limits);
    }
    // Here `source` is a file name, passed as a C string and read in 64 KiB blocks.
    return extract([&source](archive *a) { return archive_read_open_filename(a, source.constData(), 64 * 1024); },
        targetDir, limits);
}

} // namespace formats
