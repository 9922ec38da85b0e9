// Any book: the parts of the input (split at NUL bytes) become the container, the package
// document, the EPUB 3 navigation document, the EPUB 2 NCX and the chapters of an EPUB archive,
// which the strict and the tolerant readers then open as the bookshelf does; every part and every
// chapter read goes through the XML parser and the chapter text extraction as well.
#include "fuzz_entry.h"
#include "modules/epub_reader/services/epub_archive.h"
#include "modules/epub_reader/services/epub_fallback_service.h"
#include "modules/epub_reader/services/epub_package_reader.h"
#include "modules/epub_reader/services/epub_paginator.h"
#include "modules/epub_reader/services/epub_text_decoding.h"
#include "modules/epub_reader/services/epub_xml.h"
#include "modules/wordbook_words/wordbook_zip_writer.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

/// The entry each part of the input becomes, in order; later parts are further chapters.
const char *const kEntries[] = { "META-INF/container.xml", "OEBPS/content.opf", "OEBPS/nav.xhtml", "OEBPS/toc.ncx",
    "OEBPS/c1.xhtml", "OEBPS/c2.xhtml", "OEBPS/c3.xhtml" };
constexpr int kMaxParts = int(std::size(kEntries));

/// The chapter's text as the reader extracts it for its pages.
void extractText(const QByteArray &bytes)
{
    (void)EpubPaginator::_extractPlainText(EpubTextDecoding::decodeChapter(bytes));
}

/// A data folder of the run's own: the tolerant reader writes a cover it finds into it.
QString &home()
{
    static QString folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QByteArray folder = QDir::tempPath().toLocal8Bit() + "/zorvik_fuzz_epub_XXXXXX";
    if (!::mkdtemp(folder.data()))
        __builtin_trap();
    home() = QString::fromLocal8Bit(folder);
    qputenv("ZORVIK_HOME", folder);
    std::atexit([] { QDir(home()).removeRecursively(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts
        = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0').mid(0, kMaxParts);
    QList<WordbookZipWriter::Entry> entries{ { QStringLiteral("mimetype"), "application/epub+zip" } };
    for (int i = 0; i < parts.size(); ++i) {
        entries.append({ QString::fromLatin1(kEntries[i]), parts[i] });
        fuzzentry::tryDecode([&] { (void)EpubXmlDocument::parse(parts[i], QString::fromLatin1(kEntries[i])); });
        extractText(parts[i]);
    }
    QByteArray archive;
    try {
        archive = WordbookZipWriter::build(entries);
    } catch (const std::exception &) {
        return 0;
    }
    const QString path = home() + QStringLiteral("/book.epub");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(archive) != archive.size())
            return 0;
    }
    fuzzentry::tryDecode([&] {
        const EpubPackage book = EpubPackageReader::read(path);
        for (const EpubPackage::Chapter &chapter : book.chapters)
            (void)EpubPaginator::_extractPlainText(chapter.html);
    });
    QList<EpubFallbackService::LogLine> log;
    fuzzentry::tryDecode([&] { (void)EpubFallbackService::parseBlocking(path, log); });
    fuzzentry::tryDecode([&] {
        for (const EpubChapterModel &chapter : EpubFallbackService::chaptersBlocking(path, log))
            (void)EpubPaginator::_extractPlainText(chapter.content);
    });
    QFile::remove(path);
    return 0;
}
