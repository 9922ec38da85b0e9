#include "zip_archive.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <QBuffer>

namespace formats {

namespace {

class QuaZipReader : public fw::ZipReader {
public:
    explicit QuaZipReader(const QString &path) : m_zip(path) { }
    explicit QuaZipReader(const QByteArray &bytes) : m_bytes(bytes), m_buffer(&m_bytes), m_zip(&m_buffer) { }

    bool open(int *code)
    {
        // Names without the UTF-8 flag are most often UTF-8 all the same.
        m_zip.setFileNameCodec("UTF-8");
        if (m_zip.open(QuaZip::mdUnzip))
            return true;
        *code = m_zip.getZipError();
        return false;
    }

    fw::ZipListing list(int maxEntries) override
    {
        fw::ZipListing listing;
        for (bool more = m_zip.goToFirstFile(); more; more = m_zip.goToNextFile()) {
            QuaZipFileInfo64 entry;
            if (!m_zip.getCurrentFileInfo(&entry)) {
                listing.end = fw::ZipListing::End::brokenEntry;
                return listing;
            }
            if (listing.entries.size() >= maxEntries) {
                listing.end = fw::ZipListing::End::tooManyEntries;
                return listing;
            }
            // The Unix mode sits in the high half of the external attributes.
            listing.entries.append({ entry.name, qint64(entry.uncompressedSize), entry.isEncrypted(),
                int((entry.externalAttr >> 16) & 0777) });
        }
        if (m_zip.getZipError() != UNZ_OK) {
            listing.end = fw::ZipListing::End::brokenDirectory;
            listing.code = m_zip.getZipError();
        }
        return listing;
    }

    fw::ZipRead read(const QString &name, qint64 cap) override
    {
        fw::ZipRead result;
        if (!m_zip.setCurrentFile(name, QuaZip::csSensitive)) {
            result.status = fw::ZipRead::Status::missing;
            return result;
        }
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly)) {
            result.status = fw::ZipRead::Status::cannotOpen;
            result.code = file.getZipError();
            return result;
        }
        // The declared size may lie: inflate in steps and stop at the cap.
        result.bytes.reserve(int(qMin<qint64>(qMin<qint64>(file.usize(), cap), 16 * 1024 * 1024)));
        char chunk[64 * 1024];
        for (;;) {
            const qint64 n = file.read(chunk, sizeof chunk);
            if (n < 0) {
                result.code = file.getZipError();
                result.bytes.clear();
                return result;
            }
            if (n == 0)
                break;
            if (result.bytes.size() + n > cap) {
                result.status = fw::ZipRead::Status::tooLarge;
                return result;
            }
            result.bytes.append(chunk, n);
        }
        const bool readOk = file.getZipError() == UNZ_OK;
        file.close();
        if (!readOk || file.getZipError() != UNZ_OK) {
            result.code = file.getZipError();
            result.bytes.clear();
            return result;
        }
        // minizip checks the CRC only once the declared size has come out (then close() reports
        // a mismatch): an entry whose compressed data ends early would pass as whole.
        QuaZipFileInfo64 info;
        if (!m_zip.getCurrentFileInfo(&info) || result.bytes.size() != qint64(info.uncompressedSize)) {
            result.code = UNZ_CRCERROR;
            result.bytes.clear();
            return result;
        }
        result.status = fw::ZipRead::Status::ok;
        return result;
    }

    fw::ZipRead readOpening(const QString &name, qint64 bytes) override
    {
        fw::ZipRead result;
        if (!m_zip.setCurrentFile(name, QuaZip::csSensitive)) {
            result.status = fw::ZipRead::Status::missing;
            return result;
        }
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly)) {
            result.status = fw::ZipRead::Status::cannotOpen;
            result.code = file.getZipError();
            return result;
        }
        const qint64 want = qMax<qint64>(0, bytes);
        result.bytes.resize(want);
        qint64 have = 0;
        while (have < want) {
            const qint64 n = file.read(result.bytes.data() + have, want - have);
            if (n < 0) {
                result.code = file.getZipError();
                result.bytes.clear();
                return result;
            }
            if (n == 0)
                break;
            have += n;
        }
        result.bytes.truncate(have);
        result.status = fw::ZipRead::Status::ok;
        return result;
    }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QuaZip m_zip;
};

template <typename Source> std::unique_ptr<fw::ZipReader> openReader(const Source &source, int *code)
{
    auto reader = std::make_unique<QuaZipReader>(source);
    if (!reader->open(code))
        return nullptr;
    return reader;
}

QString zipError(const char *what, int code)
{
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(what)).arg(code);
}

} // namespace

std::unique_ptr<fw::ZipReader> openZipFile(const QString &path, int *code)
{
    return openReader(path, code);
}

std::unique_ptr<fw::ZipReader> openZipBytes(const QByteArray &bytes, int *code)
{
    return openReader(bytes, code);
}

bool writeZip(const QList<QPair<QString, QByteArray>> &entries, QByteArray *out, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    {
        QuaZip zip(&buffer);
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate)) {
            *error = zipError("压缩包创建失败", zip.getZipError());
            return false;
        }
        for (const auto &entry : entries) {
            QuaZipNewInfo info(entry.first);
            info.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            QuaZipFile file(&zip);
            if (!file.open(QIODevice::WriteOnly, info)) {
                *error = zipError("压缩包条目创建失败", file.getZipError());
                return false;
            }
            if (file.write(entry.second) != entry.second.size()) {
                *error = zipError("压缩包写入失败", file.getZipError());
                return false;
            }
            file.close();
            if (file.getZipError() != UNZ_OK) {
                *error = zipError("压缩包写入失败", file.getZipError());
                return false;
            }
        }
        zip.close();
        if (zip.getZipError() != 0) {
            *error = zipError("压缩包写入失败", zip.getZipError());
            return false;
        }
    }
    *out = std::move(bytes);
    return true;
}

} // namespace formats
