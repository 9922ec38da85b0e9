/*
 * Packs named byte arrays into a zip archive in memory and reads one back, either as its entries
 * or as their permission bits. QuaZip does the work on a QBuffer, so nothing is written to disk.
 * Failed opens and writes end in a std::runtime_error that carries a message and the library's
 * code.
 */
#include "modules/vocabulary/wordbook_words/wordbook_zip_writer.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <QBuffer>

#include <stdexcept>

namespace {
std::runtime_error zipError(const char *what, int code)
{
    return std::runtime_error(std::string(what) + " (" + std::to_string(code) + ")");
}
} // namespace

QByteArray WordbookZipWriter::build(const QList<Entry> &entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    {
        // The inner scope destroys zip before bytes is returned, while the buffer it writes to
        // still exists.
        QuaZip zip(&buffer);
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            throw zipError("压缩包创建失败", zip.getZipError());
        for (const Entry &entry : entries) {
            QuaZipNewInfo info(entry.first);
            // Amounts to mode 0644, which modes can read back from the archive.
            info.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            QuaZipFile file(&zip);
            if (!file.open(QIODevice::WriteOnly, info))
                throw zipError("压缩包条目创建失败", file.getZipError());
            if (file.write(entry.second) != entry.second.size())
                throw zipError("压缩包写入失败", file.getZipError());
            file.close();
            // Closing the entry finishes its compressed data, so an error can appear here although
            // write took all the bytes.
            if (file.getZipError() != UNZ_OK)
                throw zipError("压缩包写入失败", file.getZipError());
        }
        // Writes the central directory, without which the archive cannot be opened; the last check
        // therefore comes after it.
        zip.close();
        if (zip.getZipError() != 0)
            throw zipError("压缩包写入失败", zip.getZipError());
    }
    return bytes;
}

QList<WordbookZipWriter::Entry> WordbookZipWriter::read(const QByteArray &archive)
{
    // QBuffer takes a pointer to a non-const array, which the const argument cannot give.
    QByteArray copy = archive;
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdUnzip))
        throw zipError("压缩包无法打开", zip.getZipError());
    QList<Entry> out;
    // An archive without entries makes goToFirstFile return false, and the result is an empty
    // list.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            throw zipError("压缩包条目无法读取", file.getZipError());
        out.append({ zip.getCurrentFileName(), file.readAll() });
        file.close();
    }
    return out;
}

// The mask 0777 keeps the nine permission bits and drops the file type: a stored 0100644 gives
// 0644. The list follows the order of the archive's entries, as read does.
QList<int> WordbookZipWriter::modes(const QByteArray &archive)
{
    QByteArray copy = archive;
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        throw zipError("压缩包无法打开", zip.getZipError());
    QList<int> out;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        // The Unix mode sits in the high half of the external attributes.
        out.append(int((info.externalAttr >> 16) & 0777));
    }
    return out;
}
