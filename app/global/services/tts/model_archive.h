#pragma once

#include <QString>
#include <QtGlobal>

/// Bounds on what a voice archive may unpack to: a real voice is about 100 MB, so these stop a
/// crafted archive (a few KB expanding to gigabytes) long before it fills the disk.
struct ModelArchiveLimits {
    qint64 maxTotalBytes = 1024LL * 1024 * 1024;
    qint64 maxEntryBytes = 512LL * 1024 * 1024;
    int maxEntries = 10000;
    /// Left free on the disk after every entry is written.
    qint64 reserveBytes = 256LL * 1024 * 1024;
};

struct ModelArchiveResult {
    bool success = false;
    /// Why the archive was refused or could not be written; names the entry when one is at fault.
    QString error;
    qint64 bytesWritten = 0;
};

/// Unpacks the tar.bz2 at `archivePath` into the existing folder `targetDir`. Plain files and
/// folders only: links, devices, absolute names and ".." are refused, and so is an entry or a
/// total over `limits` or one the free disk space cannot take (checked before it is written).
/// On failure what was written stays for the caller to clear. Safe on a worker thread.
ModelArchiveResult extractModelArchive(
    const QString &archivePath, const QString &targetDir, const ModelArchiveLimits &limits = {});

/// The same checks over an archive held in memory, writing into `targetDir`; used by the fuzz
/// target, which has no file to give.
ModelArchiveResult extractModelArchiveFromMemory(
    const QByteArray &bytes, const QString &targetDir, const ModelArchiveLimits &limits = {});
