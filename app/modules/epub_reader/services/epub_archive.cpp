#include "modules/epub_reader/services/epub_archive.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QFileInfo>
#include <QHash>
#include <QSet>

struct EpubArchive::Impl {
    QuaZip zip;
    EpubLimits limits;
    QHash<QString, qint64> declaredSize;
    QSet<QString> counted;
    qint64 inflated = 0;
    explicit Impl(const QString &path) : zip(path) { }
};

EpubArchive::EpubArchive(std::unique_ptr<Impl> impl) : m_impl(std::move(impl))
{
}
EpubArchive::~EpubArchive() = default;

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
    if (info.size() > limits.maxFileBytes)
        throw EpubError("file too large: " + std::to_string(info.size()) + " bytes");
    auto impl = std::make_unique<Impl>(path);
    impl->limits = limits;
    // Names without the UTF-8 flag are most often UTF-8 all the same.
    impl->zip.setFileNameCodec("UTF-8");
    if (!impl->zip.open(QuaZip::mdUnzip))
        throw EpubError("not a ZIP archive (code " + std::to_string(impl->zip.getZipError()) + ")");
    QStringList names;
    qint64 declaredTotal = 0;
    bool encrypted = false;
    for (bool more = impl->zip.goToFirstFile(); more; more = impl->zip.goToNextFile()) {
        QuaZipFileInfo64 entry;
        if (!impl->zip.getCurrentFileInfo(&entry))
            throw EpubError("broken ZIP directory");
        names.append(entry.name);
        encrypted = encrypted || entry.isEncrypted();
        impl->declaredSize.insert(entry.name, qint64(entry.uncompressedSize));
        declaredTotal += qint64(entry.uncompressedSize);
        if (names.size() > limits.maxEntries)
            throw EpubError("too many entries");
        // A book that would inflate past the limits is refused as a whole.
        if (qint64(entry.uncompressedSize) > limits.maxEntryBytes || declaredTotal > limits.maxTotalBytes)
            throw EpubError("archive inflates past the size limits: " + entry.name.toStdString());
    }
    if (impl->zip.getZipError() != UNZ_OK)
        throw EpubError("broken ZIP directory (code " + std::to_string(impl->zip.getZipError()) + ")");
    auto archive = std::unique_ptr<EpubArchive>(new EpubArchive(std::move(impl)));
    archive->m_names = std::move(names);
    archive->m_encrypted = encrypted;
    return archive;
}

QByteArray EpubArchive::read(const QString &name)
{
    Impl &d = *m_impl;
    const auto declared = d.declaredSize.constFind(name);
    if (declared == d.declaredSize.constEnd())
        throw EpubError("entry not found: " + name.toStdString());
    const bool again = d.counted.contains(name);
    const qint64 remaining = again ? d.limits.maxEntryBytes : d.limits.maxTotalBytes - d.inflated;
    if (*declared > d.limits.maxEntryBytes || *declared > remaining)
        throw EpubError("entry too large: " + name.toStdString());
    if (!d.zip.setCurrentFile(name, QuaZip::csSensitive))
        throw EpubError("entry not found: " + name.toStdString());
    QuaZipFile file(&d.zip);
    if (!file.open(QIODevice::ReadOnly))
        throw EpubError("cannot open entry: " + name.toStdString());
    // The declared size may lie: inflate in steps and stop at the limit.
    const qint64 cap = qMin(d.limits.maxEntryBytes, remaining);
    QByteArray out;
    out.reserve(int(qMin<qint64>(*declared, cap)));
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0)
            throw EpubError("broken entry: " + name.toStdString());
        if (n == 0)
            break;
        if (out.size() + n > cap)
            throw EpubError("entry too large: " + name.toStdString());
        out.append(chunk, n);
    }
    const bool crcOk = file.getZipError() == UNZ_OK;
    file.close();
    if (!crcOk || file.getZipError() != UNZ_OK)
        throw EpubError("broken entry: " + name.toStdString());
    if (!again) {
        d.inflated += out.size();
        d.counted.insert(name);
    }
    return out;
}
