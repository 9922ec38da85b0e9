/*
 * Opens a book's ZIP archive, checks its directory against the size limits and then hands out
 * entries by name. Opening adds up the declared sizes and refuses the book before any entry is
 * read; reading keeps a running count of the bytes that really came out. Every failure leaves as
 * an EpubError, whatever status the ZIP layer gave. The names, declared sizes and limits stay
 * fixed after opening; only the count changes.
 */
#include "modules/epub_reader/services/epub_archive.h"

#include "framework/platform/formats_module.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

// QuaZip lives in the formats module: starting the app never maps it.
struct EpubArchive::Impl {
    std::unique_ptr<fw::ZipReader> zip;
    EpubLimits limits;
    // Filled at opening; a name found here is what the read methods take as an existing entry.
    QHash<QString, qint64> declaredSize;
    QSet<QString> counted;
    // Bytes from the first successful read of each name in `counted`; the two are updated
    // together, or an entry would count twice or not at all.
    qint64 inflated = 0;
};

namespace {

/// Throws the EpubError of a read that did not come out whole.
void throwOnFailure(fw::ZipRead::Status status, const QString &name)
{
    switch (status) {
    case fw::ZipRead::Status::ok:
        return;
    case fw::ZipRead::Status::missing:
        throw EpubError("entry not found: " + name.toStdString());
    case fw::ZipRead::Status::cannotOpen:
        throw EpubError("cannot open entry: " + name.toStdString());
    case fw::ZipRead::Status::tooLarge:
        throw EpubError("entry too large: " + name.toStdString());
    case fw::ZipRead::Status::broken:
        throw EpubError("broken entry: " + name.toStdString());
    }
}

} // namespace

EpubArchive::EpubArchive(std::unique_ptr<Impl> impl) : m_impl(std::move(impl))
{
}
// Defaulted here, where Impl is complete: the unique_ptr cannot delete it from the header, which
// only declares it.
EpubArchive::~EpubArchive() = default;

// One changeable set for the whole process. `open` does not fall back on it: its default argument
// is a fresh EpubLimits, so changes here reach only callers that pass this one.
EpubLimits &EpubArchive::defaultLimits()
{
    static EpubLimits limits;
    return limits;
}

std::unique_ptr<EpubArchive> EpubArchive::open(const QString &path, const EpubLimits &limits)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw EpubError("file not found: " + path.toStdString());
    // Size is checked before the formats module is asked for, so an oversized file costs no module
    // load.
    if (info.size() > limits.maxFileBytes)
        throw EpubError("file too large: " + std::to_string(info.size()) + " bytes");
    fw::FormatsModule *formats = fw::FormatsModule::instance();
    if (!formats)
        throw EpubError(("无法打开图书: 压缩包模块未能加载 (" + fw::FormatsModule::modulePath() + ")").toStdString());
    auto impl = std::make_unique<Impl>();
    impl->limits = limits;
    int code = 0;
    impl->zip = formats->openZip(path, &code);
    if (!impl->zip)
        throw EpubError("not a ZIP archive (code " + std::to_string(code) + ")");
    const fw::ZipListing listing = impl->zip->list(limits.maxEntries);
    QStringList names;
    qint64 declaredTotal = 0;
    bool encrypted = false;
    for (const fw::ZipEntryInfo &entry : listing.entries) {
        names.append(entry.name);
        encrypted = encrypted || entry.encrypted;
        impl->declaredSize.insert(entry.name, entry.size);
        // With the default limits, seven entries of 60 MiB pass one by one, but the seventh brings
        // the total to 420 MiB, over 400, and the book is refused.
        declaredTotal += entry.size;
        // A book that would inflate past the limits is refused as a whole.
        if (entry.size > limits.maxEntryBytes || declaredTotal > limits.maxTotalBytes)
            throw EpubError("archive inflates past the size limits: " + entry.name.toStdString());
    }
    // Tested after the entries, so in a listing that broke off, an entry over the limits is
    // reported ahead of the broken directory.
    switch (listing.end) {
    case fw::ZipListing::End::complete:
        break;
    case fw::ZipListing::End::brokenEntry:
        throw EpubError("broken ZIP directory");
    case fw::ZipListing::End::tooManyEntries:
        throw EpubError("too many entries");
    case fw::ZipListing::End::brokenDirectory:
        throw EpubError("broken ZIP directory (code " + std::to_string(listing.code) + ")");
    }
    // Plain `new`, since make_unique cannot reach the private constructor.
    auto archive = std::unique_ptr<EpubArchive>(new EpubArchive(std::move(impl)));
    archive->m_names = std::move(names);
    archive->m_encrypted = encrypted;
    return archive;
}

qint64 EpubArchive::declaredSize(const QString &name) const
{
    return m_impl->declaredSize.value(name, -1);
}

QByteArray EpubArchive::read(const QString &name)
{
    Impl &d = *m_impl;
    const auto declared = d.declaredSize.constFind(name);
    if (declared == d.declaredSize.constEnd())
        throw EpubError("entry not found: " + name.toStdString());
    const bool again = d.counted.contains(name);
    // An entry read before is bound only by the per-entry limit, so it can be read again even once
    // the total is used up.
    const qint64 remaining = again ? d.limits.maxEntryBytes : d.limits.maxTotalBytes - d.inflated;
    if (*declared > d.limits.maxEntryBytes || *declared > remaining)
        throw EpubError("entry too large: " + name.toStdString());
    // The limit is passed on as well because the declared size is only the directory's word; the
    // bytes that come out are held to it too.
    fw::ZipRead entry = d.zip->read(name, qMin(d.limits.maxEntryBytes, remaining));
    throwOnFailure(entry.status, name);
    if (!again) {
        d.inflated += entry.bytes.size();
        d.counted.insert(name);
    }
    return std::move(entry.bytes);
}

QByteArray EpubArchive::readOpening(const QString &name, qint64 bytes)
{
    Impl &d = *m_impl;
    if (!d.declaredSize.contains(name))
        throw EpubError("entry not found: " + name.toStdString());
    // A negative count becomes 0, and one above the per-entry limit is cut down to it.
    fw::ZipRead entry = d.zip->readOpening(name, qBound<qint64>(0, bytes, d.limits.maxEntryBytes));
    throwOnFailure(entry.status, name);
    return std::move(entry.bytes);
}
