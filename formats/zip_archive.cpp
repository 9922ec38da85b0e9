#include "zip_archive.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <QBuffer>
#include <QHash>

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
        m_positions.clear();
        unzFile zip = m_zip.getUnzFile();
        // The directory's records as minizip reads them: QuaZip's own record also decodes each
        // entry's time, comment and extra fields, which cost more than the rest of an opening.
        QByteArray name(1024, Qt::Uninitialized);
        int code = zip ? unzGoToFirstFile(zip) : UNZ_PARAMERROR;
        for (; code == UNZ_OK; code = unzGoToNextFile(zip)) {
            unz_file_info64 info;
            if (unzGetCurrentFileInfo64(zip, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0)
                != UNZ_OK) {
                listing.end = fw::ZipListing::End::brokenEntry;
                return listing;
            }
            if (info.size_filename > uLong(name.size())) {
                name.resize(qsizetype(info.size_filename));
                if (unzGetCurrentFileInfo64(zip, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0)
                    != UNZ_OK) {
                    listing.end = fw::ZipListing::End::brokenEntry;
                    return listing;
                }
            }
            if (listing.entries.size() >= maxEntries) {
                listing.end = fw::ZipListing::End::tooManyEntries;
                return listing;
            }
            // Names without the UTF-8 flag are most often UTF-8 all the same. The Unix mode sits
            // in the high half of the external attributes; bit 0 of the flags marks encryption.
            const QString entry = QString::fromUtf8(name.constData(), qsizetype(info.size_filename));
            listing.entries.append(
                { entry, qint64(info.uncompressed_size), (info.flag & 1) != 0, int((info.external_fa >> 16) & 0777) });
            // Where the entry sits in the directory: a read goes there at once instead of walking
            // the directory (a seek and a read per entry) to find its name. The first of a name
            // wins, as a search by name finds it.
            unz64_file_pos position;
            if (!m_positions.contains(entry) && unzGetFilePos64(zip, &position) == UNZ_OK)
                m_positions.insert(entry, position);
        }
        if (code != UNZ_END_OF_LIST_OF_FILE) {
            listing.end = fw::ZipListing::End::brokenDirectory;
            listing.code = code;
        }
        return listing;
    }

    fw::ZipRead read(const QString &name, qint64 cap) override
    {
        fw::ZipRead result;
        unz_file_info64 info;
        if (!open(name, &info, result))
            return result;
        unzFile zip = m_zip.getUnzFile();
        // The declared size may lie: inflate in steps and stop at the cap.
        result.bytes.reserve(int(qMin<qint64>(qMin<qint64>(qint64(info.uncompressed_size), cap), 16 * 1024 * 1024)));
        const Inflated inflated = inflateCurrent(zip, cap, result);
        if (inflated != Inflated::whole) {
            if (inflated == Inflated::pastLimit)
                result.status = fw::ZipRead::Status::tooLarge;
            unzCloseCurrentFile(zip);
            return result;
        }
        // Closing checks the CRC, but only once the declared size has come out: an entry whose
        // compressed data ended early would pass as whole, so its size is checked too.
        const int closed = unzCloseCurrentFile(zip);
        if (closed != UNZ_OK || result.bytes.size() != qint64(info.uncompressed_size)) {
            result.code = closed != UNZ_OK ? closed : UNZ_CRCERROR;
            result.bytes.clear();
            return result;
        }
        result.status = fw::ZipRead::Status::ok;
        return result;
    }

    fw::ZipRead readOpening(const QString &name, qint64 bytes) override
    {
        fw::ZipRead result;
        unz_file_info64 info;
        if (!open(name, &info, result))
            return result;
        unzFile zip = m_zip.getUnzFile();
        const qint64 want = qMax<qint64>(0, bytes);
        result.bytes.reserve(int(qMin<qint64>(want, 16 * 1024 * 1024)));
        const Inflated inflated = inflateCurrent(zip, want, result);
        unzCloseCurrentFile(zip);
        if (inflated == Inflated::failed)
            return result;
        result.status = fw::ZipRead::Status::ok;
        return result;
    }

private:
    enum class Inflated { whole, pastLimit, failed };

    /// Inflates the open entry onto `result.bytes`, at most `limit` bytes of it: `pastLimit` when
    /// more would come, `failed` with the code in `result` and no bytes when the data is broken.
    static Inflated inflateCurrent(unzFile zip, qint64 limit, fw::ZipRead &result)
    {
        char chunk[64 * 1024];
        for (;;) {
            const int n = unzReadCurrentFile(zip, chunk, sizeof chunk);
            if (n < 0) {
                result.code = n;
                result.bytes.clear();
                return Inflated::failed;
            }
            if (n == 0)
                return Inflated::whole;
            if (result.bytes.size() + n > limit) {
                result.bytes.append(chunk, qsizetype(limit - result.bytes.size()));
                return Inflated::pastLimit;
            }
            result.bytes.append(chunk, n);
        }
    }

    /// Makes `name` the current entry and opens it for reading, with its directory record in
    /// `*info`; false with the failure in `result`.
    bool open(const QString &name, unz_file_info64 *info, fw::ZipRead &result)
    {
        unzFile zip = m_zip.getUnzFile();
        const auto position = m_positions.constFind(name);
        bool found = false;
        if (position != m_positions.constEnd()) {
            unz64_file_pos at = *position;
            found = unzGoToFilePos64(zip, &at) == UNZ_OK;
        } else {
            // Not listed: found by name, as written.
            found = m_zip.setCurrentFile(name, QuaZip::csSensitive);
        }
        if (!found) {
            result.status = fw::ZipRead::Status::missing;
            return false;
        }
        if (const int code = unzGetCurrentFileInfo64(zip, info, nullptr, 0, nullptr, 0, nullptr, 0); code != UNZ_OK) {
            result.status = fw::ZipRead::Status::cannotOpen;
            result.code = code;
            return false;
        }
        if (const int code = unzOpenCurrentFile(zip); code != UNZ_OK) {
            result.status = fw::ZipRead::Status::cannotOpen;
            result.code = code;
            return false;
        }
        return true;
    }

    QByteArray m_bytes;
    QBuffer m_buffer;
    QuaZip m_zip;
    QHash<QString, unz64_file_pos> m_positions;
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
