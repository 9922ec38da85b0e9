#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

/// A book that cannot be read: not an archive, a missing part, a broken link, or one past the
/// size limits (a compressed bomb).
class EpubError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Size bounds of an outside book, checked before anything is inflated.
struct EpubLimits {
    qint64 maxFileBytes = 200ll * 1024 * 1024;
    qint64 maxEntryBytes = 64ll * 1024 * 1024;
    qint64 maxTotalBytes = 400ll * 1024 * 1024;
    int maxEntries = 20000;
    /// Reading-order and contents entries kept; a book with more opens with the first ones.
    int maxChapters = 5000;
};

/// Read access to the entries of an EPUB's ZIP archive by name, nothing extracted to disk. Each
/// entry is inflated only up to the per-entry limit, and all reads of one archive together only
/// up to the total limit. Not shared between threads.
class EpubArchive {
public:
    /// Throws EpubError for a missing, oversized or non-ZIP file.
    static std::unique_ptr<EpubArchive> open(const QString &path, const EpubLimits &limits = {});
    ~EpubArchive();

    /// Entry names in archive order.
    const QStringList &entryNames() const { return m_names; }
    bool contains(const QString &name) const { return m_names.contains(name); }
    /// The entry's size as its directory declares it (-1 when there is no such entry).
    qint64 declaredSize(const QString &name) const;
    /// Whether any entry is stored with ZIP encryption.
    bool hasEncryptedEntries() const { return m_encrypted; }
    /// The entry's bytes; throws EpubError when it is missing, broken or over a limit. Each entry
    /// counts once towards the total limit, however often it is read.
    QByteArray read(const QString &name);
    /// The entry's first `bytes` bytes (at most the per-entry limit), inflated only that far;
    /// throws EpubError when it is missing or broken there. Counts nothing towards the total
    /// limit: the whole entry is read (and counted) by `read`.
    QByteArray readOpening(const QString &name, qint64 bytes);

    static EpubLimits &defaultLimits();

private:
    struct Impl;
    explicit EpubArchive(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
    QStringList m_names;
    bool m_encrypted = false;
};
