// Any contents document or chapter on its own: the EPUB 3 navigation and EPUB 2 NCX readers, the
// text decoding of a chapter (declared encoding, strict UTF-8, the Latin-1 fall-back) and what the
// reader keeps of its markup and its text. No archive around it, so each input is cheap.
#include "fuzz_entry.h"
#include "modules/epub_reader/services/epub_html_body.h"
#include "modules/epub_reader/services/epub_paginator.h"
#include "modules/epub_reader/services/epub_text_decoding.h"
#include "modules/epub_reader/services/epub_toc_reader.h"

namespace {

/// The bound the book reader passes; the readers must keep to whatever bound they get.
constexpr int kMaxEntries = 2000;

void checkToc(const EpubToc &toc)
{
    if (toc.entries.size() > kMaxEntries || toc.leftOut < 0)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    fuzzentry::tryDecode([&] { checkToc(EpubTocReader::readNav(bytes, QStringLiteral("nav.xhtml"), kMaxEntries)); });
    fuzzentry::tryDecode([&] { checkToc(EpubTocReader::readNcx(bytes, QStringLiteral("toc.ncx"), kMaxEntries)); });
    (void)EpubTextDecoding::declaredEncoding(bytes);
    if (const std::optional<QString> utf8 = EpubTextDecoding::strictUtf8(bytes); utf8 && utf8->size() > bytes.size())
        __builtin_trap();
    const QString chapter = EpubTextDecoding::decodeChapter(bytes);
    const QString visible = epubVisibleMarkup(chapter);
    // Taking out what never shows never adds to the markup.
    if (visible.size() > chapter.size())
        __builtin_trap();
    (void)EpubPaginator::_extractPlainText(visible);
    return 0;
}
