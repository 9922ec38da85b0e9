#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace fw {

/// Bounds of an unpacked tar archive (ModelArchiveLimits of the voice models).
struct TarLimits {
    qint64 maxTotalBytes = 0;
    qint64 maxEntryBytes = 0;
    int maxEntries = 0;
    /// Left free on the disk after every entry is written.
    qint64 reserveBytes = 0;
};

struct TarResult {
    bool success = false;
    QString error;
    qint64 bytesWritten = 0;
};

/// One entry of a ZIP directory.
struct ZipEntryInfo {
    QString name;
    qint64 size = 0; // uncompressed, as declared
    bool encrypted = false;
    int mode = 0; // Unix permission bits
};

/// A ZIP directory read up to its end or to the first fault.
struct ZipListing {
    enum class End { complete, brokenEntry, brokenDirectory, tooManyEntries };
    QList<ZipEntryInfo> entries;
    End end = End::complete;
    int code = 0; // the ZIP library's error code of a broken directory
};

struct ZipRead {
    enum class Status { ok, missing, cannotOpen, broken, tooLarge };
    Status status = Status::broken;
    QByteArray bytes;
    int code = 0;
};

/// A ZIP archive open for reading by entry name. Not shared between threads.
class ZipReader {
public:
    virtual ~ZipReader() = default;
    /// The directory in order; stops after `maxEntries` with End::tooManyEntries.
    virtual ZipListing list(int maxEntries) = 0;
    /// The entry's bytes, inflated in steps and refused once they pass `cap`.
    virtual ZipRead read(const QString &name, qint64 cap) = 0;
    /// The entry's first `bytes` bytes (all of it when shorter), inflated only that far: what a
    /// long entry opens with, without waiting for the rest. Its checksum is not checked (the
    /// whole read does that); a fault within the part inflated is `broken`.
    virtual ZipRead readOpening(const QString &name, qint64 bytes) = 0;
};

/// What the formats module (formats.so beside app.so) gives the app: tar.bz2 unpacking
/// (libarchive), ZIP reading and writing (QuaZip) and HTML's entity table (libxml2). None is
/// needed for the first frame, so the module is loaded on first use and starting the app maps
/// none of these libraries. Without it, archives cannot be opened or written (and named entities
/// stay as written); one log line says why.
///
/// ZORVIK_FORMATS_MODULE names another module file.
class FormatsModule {
public:
    /// Raised whenever this interface changes: a module of another version is refused.
    static constexpr int version = 4;

    virtual ~FormatsModule() = default;

    /// Unpacks a tar.bz2 into the existing `targetDir` with ModelArchive's rules (plain files and
    /// folders inside the target, within `limits`). `source` is the archive's encoded file name,
    /// or the archive itself when `inMemory`. Safe on a worker thread.
    virtual TarResult extractTarBz2(
        const QByteArray &source, bool inMemory, const QString &targetDir, const TarLimits &limits)
        = 0;

    /// Null with the ZIP library's code in `*code` when `path` is not a ZIP archive. Names without
    /// the UTF-8 flag are read as UTF-8.
    virtual std::unique_ptr<ZipReader> openZip(const QString &path, int *code) = 0;
    virtual std::unique_ptr<ZipReader> openZip(const QByteArray &bytes, int *code) = 0;
    /// A ZIP archive of `entries` (UTF-8 names, mode 644) in `*out`; false with the failed step
    /// and its code in `*error`.
    virtual bool writeZip(const QList<QPair<QString, QByteArray>> &entries, QByteArray *out, QString *error) = 0;
    /// The character HTML's named entity `name` stands for (the HTML 4 set, which the XHTML
    /// document types declare: libxml2's table), or 0 for a name it does not know. Names are
    /// case-sensitive. Safe on any thread.
    virtual char32_t htmlEntity(const char *name) = 0;

    /// The module, loaded on the first call; null when it cannot be loaded (logged once).
    /// Thread-safe.
    static FormatsModule *instance();
    /// The module when already loaded; never loads it.
    static FormatsModule *loaded();
    /// Where the module is looked for.
    static QString modulePath();
    /// Forgets the last attempt, so that the next instance() looks again (tests). A module once
    /// loaded stays mapped.
    static void resetForTests();
};

} // namespace fw

/// The module's one exported entry: its interface for `version`, or null for another version.
#define ZORVIK_FORMATS_ENTRY "zorvik_formats_module"
using ZorvikFormatsEntry = fw::FormatsModule *(*)(int version);
