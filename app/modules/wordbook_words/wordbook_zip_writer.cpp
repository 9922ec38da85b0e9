/*
 * Builds ZIP archives in memory and reads them back by passing the work to the formats module.
 * Each call fetches the module first, and the two reading functions share one helper that opens
 * the bytes. A failed build, open or entry read surfaces as std::runtime_error, with the module's
 * own message or a fixed text and its numeric code.
 */
#include "modules/wordbook_words/wordbook_zip_writer.h"

#include "framework/platform/formats_module.h"

#include <limits>
#include <stdexcept>

namespace {

std::runtime_error zipError(const char *what, int code)
{
    return std::runtime_error(std::string(what) + " (" + std::to_string(code) + ")");
}

// QuaZip lives in the formats module: starting the app never maps it.
fw::FormatsModule &formatsModule(const char *what)
{
    fw::FormatsModule *module = fw::FormatsModule::instance();
    // A null instance ends here, so callers can use the returned reference without a check.
    if (!module)
        throw std::runtime_error((QString::fromUtf8(what) + QStringLiteral(": 压缩包模块未能加载 (")
            + fw::FormatsModule::modulePath() + QStringLiteral(")"))
                                     .toStdString());
    return *module;
}

std::unique_ptr<fw::ZipReader> openBytes(const QByteArray &archive)
{
    int code = 0;
    std::unique_ptr<fw::ZipReader> zip = formatsModule("压缩包无法打开").openZip(archive, &code);
    if (!zip)
        throw zipError("压缩包无法打开", code);
    return zip;
}

} // namespace

QByteArray WordbookZipWriter::build(const QList<Entry> &entries)
{
    QByteArray bytes;
    QString error;
    if (!formatsModule("压缩包创建失败").writeZip(entries, &bytes, &error))
        throw std::runtime_error(error.toStdString());
    return bytes;
}

QList<WordbookZipWriter::Entry> WordbookZipWriter::read(const QByteArray &archive)
{
    std::unique_ptr<fw::ZipReader> zip = openBytes(archive);
    const fw::ZipListing listing = zip->list(std::numeric_limits<int>::max());
    // A listing that stopped early throws instead of returning the entries found so far.
    if (listing.end != fw::ZipListing::End::complete)
        throw zipError("压缩包无法打开", listing.code);
    QList<Entry> out;
    for (const fw::ZipEntryInfo &entry : listing.entries) {
        // Entries are read by name, in listing order; one unreadable entry discards the whole
        // result.
        fw::ZipRead bytes = zip->read(entry.name, std::numeric_limits<int>::max());
        if (bytes.status != fw::ZipRead::Status::ok)
            throw zipError("压缩包条目无法读取", bytes.code);
        out.append({ entry.name, std::move(bytes.bytes) });
    }
    return out;
}

QList<int> WordbookZipWriter::modes(const QByteArray &archive)
{
    QList<int> out;
    for (const fw::ZipEntryInfo &entry : openBytes(archive)->list(std::numeric_limits<int>::max()).entries)
        out.append(entry.mode);
    return out;
}
