/*
 * Writes small EPUB archives into a temporary data root and reads them back through two readers, a
 * strict one and a tolerant one. EpubService tries the strict reader and turns to the tolerant one
 * when the file is refused, so a test that is about one reader calls it directly or checks
 * something only that reader produces, such as its chapter titles. Archives come from a builder,
 * and broken ones are made by unpacking a good archive, changing its entries and packing it again.
 * Size and count limits are shared by the whole process, so tests that change them restore them at
 * tear-down. Some tests bound the peak memory of a read and are skipped where it can't be
 * measured.
 */
#include "epub_fixture.h"

#include "modules/epub_reader/services/epub_archive.h"
#include "modules/epub_reader/services/epub_fallback_service.h"
#include "modules/epub_reader/services/epub_package_reader.h"
#include "modules/epub_reader/services/epub_paginator.h"
#include "modules/epub_reader/services/epub_service.h"
#include "modules/epub_reader/services/epub_toc_reader.h"
#include "modules/epub_reader/services/epub_xml.h"
#include "support/app_harness.h"
#include "support/log_capture.h"
#include "support/resident_memory.h"

#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

using testsupport::runTask;

namespace {

// Gives each test a fresh data root and a manual clock, plus helpers to write a book and read it
// through the service. The bounds tests build on this fixture.
class EpubParsersTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
    }

    // Give each book of a test its own name. The book's id and its cover's file name come from a
    // hash of the path, so two books under one name would share both.
    QString write(const EpubBuilder &b, const QString &name = QStringLiteral("book.epub"))
    {
        return b.writeTo(QDir(home).filePath(QStringLiteral("documents/epub_books/") + name));
    }

    // Takes bytes the builder can't produce, such as a text file or half an archive, and therefore
    // makes the directory itself. The file is closed when the function returns, so its content is
    // on disk before the caller reads it.
    QString writeBytes(const QByteArray &bytes, const QString &name)
    {
        const QString path = QDir(home).filePath(QStringLiteral("documents/epub_books/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // Each call uses a new service, so nothing a service object holds passes from one read to the
    // next. A file that neither reader accepts gives an empty optional.
    static std::optional<EpubBookModel> parse(const QString &path)
    {
        EpubService service;
        return runTask(service.parseEpubFile(path));
    }
    // A refused file gives an empty list here, the same as a book without chapters. Tests that
    // need to tell these apart also call parse.
    static QList<EpubChapterModel> chapters(const QString &path)
    {
        EpubService service;
        return runTask(service.getChapters(path));
    }
};

TEST_F(EpubParsersTest, StrictReaderReadsAnEpub3NavigationDocumentAndItsMetadata)
{
    EpubBuilder b = EpubBuilder::sample();
    // The sample already has a creator and a publisher. The second ones show that the strict
    // reader joins repeated values with a comma in document order.
    b.extraMetadata += QStringLiteral("<dc:creator>Второй автор</dc:creator><dc:publisher>Эксмо</dc:publisher>"
                                      "<dc:description>Описание</dc:description><dc:date>1869</dc:date>");
    const QString path = write(b);
    const std::optional<EpubBookModel> book = parse(path);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->id, epubPathHashText(path));
    EXPECT_EQ(book->title, QStringLiteral("Война и мир"));
    EXPECT_EQ(book->author, QStringLiteral("Лев Толстой, Второй автор"));
    EXPECT_EQ(book->publisher, QStringLiteral("Азбука, Эксмо")) << "all publishers joined";
    EXPECT_EQ(book->language, QStringLiteral("ru"));
    EXPECT_EQ(book->subjects, QStringList({ QStringLiteral("Роман"), QStringLiteral("Классика") }));
    EXPECT_EQ(book->publishDate, QStringLiteral("1869"));
    EXPECT_EQ(book->identifier, QStringLiteral("urn:test:1"));
    EXPECT_EQ(book->totalChapters, 3);
    EXPECT_EQ(book->fileSize, QFileInfo(path).size());
    // The sample has no cover image, so the path stays unset and is not an empty string.
    EXPECT_FALSE(book->coverPath);

    const QList<EpubChapterModel> list = chapters(path);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1].title, QStringLiteral("Глава 2"));
    EXPECT_EQ(list[1].index, 1);
    EXPECT_EQ(list[1].id, QStringLiteral("c2")) << "the manifest item's id, as the tolerant reader gives it";
    EXPECT_TRUE(list[1].content.contains(QStringLiteral("Первый абзац главы 2.")));
}

TEST_F(EpubParsersTest, StrictReaderReadsAnEpub2NcxAndKeepsFragmentsInTheContents)
{
    EpubBuilder b = EpubBuilder::sample();
    b.epub3 = false;
    // The link carries a fragment but the archive entry can't, so both names are set. The reader
    // has to cut off "#start" to find the file and still keep it for the contents.
    b.chapters[1].href = QStringLiteral("text/ch2.xhtml#start");
    b.chapters[1].entry = QStringLiteral("OEBPS/text/ch2.xhtml");
    const QString path = write(b);
    EpubService service;
    const EpubChapterList list = runTask(service.readChapters(path));
    ASSERT_EQ(list.chapters.size(), 3);
    EXPECT_EQ(list.chapters[0].title, QStringLiteral("Глава 1"));
    EXPECT_EQ(list.chapters[1].id, QStringLiteral("c2"));
    EXPECT_TRUE(list.chapters[1].content.contains(QStringLiteral("главы 2")));
    ASSERT_EQ(list.contents.size(), 3);
    // The third value is the index of the chapter the entry leads to, here the second chapter, and
    // the last is the place inside it. An entry without "#" has no fragment at all, as the check
    // on the last entry shows.
    EXPECT_EQ(list.contents[1], (EpubContentsEntry{ QStringLiteral("Глава 2"), 0, 1, QStringLiteral("start") }));
    EXPECT_FALSE(list.contents[2].fragment);
}

TEST_F(EpubParsersTest, AChineseLinkFailsTheStrictReaderWithAPercentEncodingErrorAndTheTolerantOneReadsIt)
{
    EpubBuilder b;
    b.addChapter(
        QStringLiteral("text/第一章.xhtml"), QStringLiteral("Первая"), EpubBuilder::xhtml("1", "<p>Текст один</p>"));
    b.addChapter(
        QStringLiteral("text/ch%202.xhtml"), QStringLiteral("Вторая"), EpubBuilder::xhtml("2", "<p>Текст два</p>"));
    const QString path = write(b);
    try {
        // A direct call, because the service would catch the error and answer from the tolerant
        // reader.
        EpubPackageReader::read(path);
        // Without this line a strict reader that accepts the link would leave the try block
        // quietly and the test would pass.
        ADD_FAILURE() << "the strict reader accepted a non-ASCII link";
    } catch (const EpubError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("percent encoding"))) << e.what();
    }
    const std::optional<EpubBookModel> book = parse(path);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->title, QStringLiteral("Война и мир"));
    EXPECT_EQ(book->author, QStringLiteral("Лев Толстой")) << "the tolerant reader takes the first creator";
    EXPECT_EQ(book->totalChapters, 2);
    const QList<EpubChapterModel> list = chapters(path);
    ASSERT_EQ(list.size(), 2);
    // The tolerant reader numbers the chapters itself and does not use the titles from the
    // contents. This also shows which reader answered.
    EXPECT_EQ(list[0].title, QStringLiteral("第 1 章"));
    EXPECT_TRUE(list[0].content.contains(QStringLiteral("Текст один")));
    EXPECT_TRUE(list[1].content.contains(QStringLiteral("Текст два"))) << "ch%202 decodes to \"ch 2\"";
    EXPECT_EQ(list[1].id, QStringLiteral("c2"));
}

TEST_F(EpubParsersTest, AContentsLinkToNoFileOfTheReadingOrderIsDroppedWithOneLogLine)
{
    EpubBuilder b = EpubBuilder::sample();
    // The same book with a navigation entry to a file the manifest does not list.
    QByteArray navWithExtra = b.nav();
    // The new entry points to a file that is in the archive but not in the manifest, so the link
    // is well formed and the file exists, but it has no place in the reading order.
    navWithExtra.replace("</ol>", "<li><a href=\"text/extra.xhtml\">Extra</a></li></ol>");
    QList<WordbookZipWriter::Entry> entries = WordbookZipWriter::read(b.build());
    for (auto &e : entries)
        if (e.first == QStringLiteral("OEBPS/nav.xhtml"))
            e.second = navWithExtra;
    entries.append({ QStringLiteral("OEBPS/text/extra.xhtml"), EpubBuilder::xhtml("x", "<p>x</p>") });
    const QString brokenPath = writeBytes(WordbookZipWriter::build(entries), QStringLiteral("extra.epub"));
    // The capture has to exist before the read, since the message is logged while the contents are
    // matched to the chapters.
    LogCapture log;
    EpubService service;
    const EpubChapterList list = runTask(service.readChapters(brokenPath));
    ASSERT_EQ(list.chapters.size(), 3);
    EXPECT_EQ(list.chapters[2].title, QStringLiteral("Глава 3")) << "the strict reader kept its titles";
    // The contents had four entries and keep three. One bad link costs only itself and not the
    // strict reader's titles.
    ASSERT_EQ(list.contents.size(), 3);
    EXPECT_EQ(log.countContaining(QStringLiteral("目录中有 1 个链接不指向阅读顺序中的文件")), 1)
        << log.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_NO_THROW(EpubPackageReader::read(brokenPath)) << "no tolerant reader";
}

TEST_F(EpubParsersTest, PrefixedStructuralElementsAreNotFoundByTheTolerantReader)
{
    EpubBuilder b = EpubBuilder::sample();
    // Puts the package elements under a prefix. That is valid XML with namespaces, but a search
    // for the plain name "spine" does not match "opf:spine".
    b.prefix = QStringLiteral("opf:");
    const QString path = write(b);
    EXPECT_EQ(chapters(path).size(), 3) << "the strict reader resolves the namespace";
    QList<EpubFallbackService::LogLine> log;
    const std::optional<EpubBookModel> tolerant = EpubFallbackService::parseBlocking(path, log);
    // The tolerant reader doesn't refuse the book: it still gives a record, with zero chapters. An
    // empty optional would mean that the file can't be read.
    ASSERT_TRUE(tolerant);
    EXPECT_EQ(tolerant->totalChapters, 0) << "opf:spine is not a \"spine\"";
    EXPECT_TRUE(EpubFallbackService::chaptersBlocking(path, log).isEmpty());
}

TEST_F(EpubParsersTest, AMissingFirstReadingOrderFileKeepsTheOthersWithTheirNumbers)
{
    EpubBuilder b = EpubBuilder::sample();
    b.chapters[0].body = QByteArray(); // listed, not in the archive
    const QString path = write(b);
    QList<EpubFallbackService::LogLine> log;
    const QList<EpubChapterModel> list = EpubFallbackService::chaptersBlocking(path, log);
    ASSERT_EQ(list.size(), 2);
    // Number and index come from the place in the reading order, not in the result. The first file
    // is absent, so the list starts with index 1 and the title number 2.
    EXPECT_EQ(list[0].title, QStringLiteral("第 2 章"));
    EXPECT_EQ(list[0].index, 1);
    EXPECT_EQ(list[1].index, 2);
    const QList<EpubChapterModel> strict = chapters(path);
    ASSERT_EQ(strict.size(), 2) << "the strict reader passes over the missing file too";
    EXPECT_EQ(strict[0].title, QStringLiteral("Глава 2"));
}

TEST_F(EpubParsersTest, ChapterTextHonoursItsDeclaredEncoding)
{
    const QString cyrillic = QStringLiteral("Привет, мир");
    QStringEncoder cp1251("windows-1251");
    // The 11 characters become 11 bytes, one each, and these are not valid UTF-8. Without a usable
    // declaration the reader falls back to Latin-1, which shows each byte as one character:
    // "Ïðèâåò, ìèð".
    const QByteArray encoded = cp1251(cyrillic);
    struct Case {
        const char *name;
        QByteArray head;
        QString expected;
    } cases[] = {
        { "xml declaration", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>", cyrillic },
        { "meta charset", "<html><head><meta charset=\"CP1251\"/></head>", cyrillic },
        { "no declaration", "<html>", QString::fromLatin1(encoded) },
        { "unknown name", "<?xml version=\"1.0\" encoding=\"x-no-such\"?>", QString::fromLatin1(encoded) },
    };
    for (const Case &c : cases) {
        EpubBuilder b;
        b.addChapter(QStringLiteral("ch.xhtml"), QStringLiteral("Ч"), c.head + "<p>" + encoded + "</p>");
        // Each case gets its own file, named after the case with the spaces replaced.
        const QString path = write(b, QString::fromLatin1(c.name).replace(' ', '_') + QStringLiteral(".epub"));
        const QList<EpubChapterModel> list = chapters(path);
        ASSERT_EQ(list.size(), 1) << c.name;
        EXPECT_TRUE(list[0].content.contains(c.expected)) << c.name << ": " << list[0].content.toStdString();
    }
}

TEST_F(EpubParsersTest, BackslashEntryNamesStillGiveChaptersAndCover)
{
    EpubBuilder b = EpubBuilder::sample();
    // Entry names then use "\" where the manifest's links use "/". The tolerant reader has to
    // bring both to one form, for the chapters and for the cover.
    b.backslashNames = true;
    b.cover = EpubBuilder::png();
    const QString path = write(b);
    QList<EpubFallbackService::LogLine> log;
    EXPECT_EQ(EpubFallbackService::chaptersBlocking(path, log).size(), 3);
    const std::optional<EpubBookModel> book = EpubFallbackService::parseBlocking(path, log);
    ASSERT_TRUE(book);
    ASSERT_TRUE(book->coverPath);
    EXPECT_TRUE(QFileInfo(*book->coverPath).isFile());
    EXPECT_EQ(chapters(path).size(), 3) << "the strict reader refuses the names, the tolerant one reads them";
}

TEST_F(EpubParsersTest, APngCoverBecomesJpegFromTheStrictReaderAndStaysPngFromTheTolerantOne)
{
    EpubBuilder b = EpubBuilder::sample();
    b.cover = EpubBuilder::png();
    const QString path = write(b);
    const std::optional<EpubBookModel> book = parse(path);
    ASSERT_TRUE(book && book->coverPath);
    EXPECT_EQ(QFileInfo(*book->coverPath).fileName(), epubPathHashText(path) + QStringLiteral(".jpg"));
    // This check has to come before the tolerant read below, which writes its cover to the same
    // path and replaces the JPEG. The format is found from the content, so the ".jpg" name does
    // not settle it.
    EXPECT_EQ(QImageReader(*book->coverPath).format(), QByteArray("jpeg"));
    QList<EpubFallbackService::LogLine> log;
    const std::optional<EpubBookModel> tolerant = EpubFallbackService::parseBlocking(path, log);
    ASSERT_TRUE(tolerant && tolerant->coverPath);
    EXPECT_EQ(*tolerant->coverPath, *book->coverPath) << "same file name";
    EXPECT_EQ(QImageReader(*tolerant->coverPath).format(), QByteArray("png")) << "bytes unchanged";
}

TEST_F(EpubParsersTest, HostileAndBrokenFilesAreRefusedWithoutACrash)
{
    // A reference to the limits of the whole process, so the assignment below takes effect for the
    // archives opened in this test. The copy after it is what tear-down puts back, and it is
    // captured by value because the locals are gone by then.
    EpubLimits &limits = EpubArchive::defaultLimits();
    const EpubLimits saved = limits;
    limits.maxEntryBytes = 4 * 1024 * 1024;
    atTearDown([saved] { EpubArchive::defaultLimits() = saved; });

    EpubBuilder bomb = EpubBuilder::sample();
    // The 12 MB entry is three times the limit of 4 MB set above. The archive itself stays tiny,
    // so the size of the file gives no hint and the limit has to apply to the inflated data.
    bomb.chapters[0].body = QByteArray(12 * 1024 * 1024, 'a'); // a few kB compressed
    EpubBuilder emptySpine;
    EpubBuilder noContainer = EpubBuilder::sample();
    noContainer.withContainer = false;
    QByteArray truncated = EpubBuilder::sample().build();
    // A zip archive keeps its directory at the end, so the first half has entry data but no list
    // of what it holds.
    truncated.truncate(truncated.size() / 2);
    // Only the package document is replaced, with one whose title element is never closed. The
    // archive and its container stay valid, so it is the XML parser that has to refuse.
    QList<WordbookZipWriter::Entry> brokenXml = WordbookZipWriter::read(EpubBuilder::sample().build());
    for (auto &e : brokenXml)
        if (e.first.endsWith(QStringLiteral("content.opf")))
            e.second = "<package><metadata><dc:title>x</metadata>";
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "not a zip", "just some text, not an archive" },
        { "truncated", truncated },
        { "no container", noContainer.build() },
        { "broken xml", WordbookZipWriter::build(brokenXml) },
        { "bomb", bomb.build() },
    };
    for (const auto &c : cases) {
        const QString path
            = writeBytes(c.bytes, QString::fromLatin1(c.name).replace(' ', '_') + QStringLiteral(".epub"));
        EXPECT_FALSE(parse(path)) << c.name;
        EXPECT_TRUE(chapters(path).isEmpty()) << c.name;
    }
    // A book without chapters is valid and differs from the refused ones: it gets a record with a
    // count of zero, while a path with no file gives none.
    const QString empty = write(emptySpine, QStringLiteral("empty_spine.epub"));
    const std::optional<EpubBookModel> book = parse(empty);
    ASSERT_TRUE(book) << "an empty book still has its record";
    EXPECT_EQ(book->totalChapters, 0);
    EXPECT_TRUE(chapters(empty).isEmpty());
    EXPECT_FALSE(parse(QDir(home).filePath(QStringLiteral("missing.epub"))));
}

TEST_F(EpubParsersTest, AFiveMegabyteParagraphImportsAndPagesStepByStep)
{
    EpubBuilder b;
    QByteArray paragraph;
    // The phrase has 23 characters in 41 bytes, so 5 MB of UTF-8 makes about 2.9 million
    // characters. That is why the text is checked against two million below.
    while (paragraph.size() < 5 * 1024 * 1024)
        paragraph += "слово и ещё одно слово ";
    b.addChapter(
        QStringLiteral("big.xhtml"), QStringLiteral("Большая"), "<html><body><p>" + paragraph + "</p></body></html>");
    const QString path = write(b);
    ASSERT_TRUE(parse(path));
    const QList<EpubChapterModel> list = chapters(path);
    ASSERT_EQ(list.size(), 1);
    const QString text = EpubPaginator::_extractPlainText(list[0].content);
    EXPECT_GT(text.size(), 2'000'000);
    const EpubPaginator p(16, 1.6, 20, 1.0);
    QList<EpubPaginator::PageEntry> pages;
    EpubPaginator::Cursor cursor;
    // Only five pages are cut. Cutting the whole chapter would hide the cost of a single step,
    // which is what the counter measures.
    for (int i = 0; i < 5 && !cursor.done; ++i)
        p.step(cursor, text, QSizeF(700, 900), list[0].title, true, pages);
    ASSERT_EQ(pages.size(), 5);
    EXPECT_EQ(p.engine().layoutCalls(), 5) << "each page lays out a page-sized slice once, not the paragraph";
    // Five pages have to end within the first 20,000 characters, which shows that the pages are of
    // normal size and the few layouts were not bought with huge ones.
    EXPECT_LT(pages[4].startOffset + pages[4].text.size(), 20'000);
}

TEST(EpubLinkRepairTest, SafeDecodeAndNormalisedPaths)
{
    // A lone percent sign is dropped when the rest then decodes, as in "100%.html". When no repair
    // works the text comes back unchanged: "%E4" is no complete UTF-8 character, and "50%%" can't
    // be repaired either. A plus sign stays, because it stands for a space in form data and not in
    // paths.
    const struct {
        const char *in;
        const char *out;
    } decodes[] = {
        { "ch%20one.html", "ch one.html" },
        { "100%.html", "100.html" },
        { "bad%E4.html", "bad%E4.html" },
        { "50%%", "50%%" },
        { "a+b.html", "a+b.html" },
    };
    for (const auto &d : decodes)
        EXPECT_EQ(EpubFallbackService::_safeDecodeUri(QString::fromUtf8(d.in)), QString::fromUtf8(d.out)) << d.in;
    EXPECT_EQ(EpubFallbackService::_safeDecodeUri(QStringLiteral("第一章.html")), QStringLiteral("第一章.html"));
    QList<EpubFallbackService::LogLine> log;
    // The log argument is optional, and the calls above leave it out. Here it shows that the
    // repair that failed left one line.
    EpubFallbackService::_safeDecodeUri(QStringLiteral("50%%"), &log);
    EXPECT_EQ(log.size(), 1) << "only the failed repair is logged";

    EXPECT_EQ(EpubFallbackService::_normalizePath(QStringLiteral("OEBPS/Text/../Images/c.jpg")),
        QStringLiteral("OEBPS/Images/c.jpg"));
    EXPECT_EQ(EpubFallbackService::_normalizePath(QStringLiteral("a\\\\b/./c")), QStringLiteral("a/b/c"));
    EXPECT_EQ(EpubFallbackService::_normalizePath(QStringLiteral("../../etc/passwd")), QStringLiteral("etc/passwd"))
        << "a climb past the root stays inside the archive";
    // Links count from the folder of the package document. For "content.opf" that is the root of
    // the archive, so the link is already the entry name.
    EXPECT_EQ(EpubFallbackService::resolve(QStringLiteral("content.opf"), QStringLiteral("text/ch1.xhtml")),
        QStringLiteral("text/ch1.xhtml"));
    // The first ".." removes "OEBPS" and the second finds nothing left to remove, which leaves
    // "x.html".
    EXPECT_EQ(EpubFallbackService::resolve(QStringLiteral("OEBPS/content.opf"), QStringLiteral("../../x.html")),
        QStringLiteral("x.html"));
}

TEST_F(EpubParsersTest, AClimbingLinkReadsTheEntryInsideTheArchiveAndNothingOutside)
{
    // A file beside the archive that a link climbing out would name.
    QFile outside(QDir(home).filePath(QStringLiteral("documents/secret.xhtml")));
    QDir().mkpath(QFileInfo(outside).absolutePath());
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("<p>outside</p>");
    outside.close();
    EpubBuilder b;
    // The link climbs two levels, while the entry lies at the root of the archive under the bare
    // name. The two files differ only in their text, so the checks below show which one was read.
    b.addChapter(QStringLiteral("../../secret.xhtml"), QStringLiteral("S"), EpubBuilder::xhtml("s", "<p>inside</p>"),
        QStringLiteral("secret.xhtml"));
    const QString path = write(b);
    QList<EpubFallbackService::LogLine> log;
    const QList<EpubChapterModel> list = EpubFallbackService::chaptersBlocking(path, log);
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list[0].content.contains(QStringLiteral("inside")));
    EXPECT_FALSE(list[0].content.contains(QStringLiteral("outside")));
}

TEST_F(EpubParsersTest, TolerantTitleFallbacksAndEmptyTitle)
{
    EpubBuilder b = EpubBuilder::sample();
    QList<WordbookZipWriter::Entry> entries = WordbookZipWriter::read(b.build());
    // Without the "dc:" prefix the elements are not the ones the tolerant reader looks for, so it
    // falls back to its placeholder title and author.
    for (auto &e : entries)
        if (e.first.endsWith(QStringLiteral("content.opf")))
            e.second.replace("dc:title", "title").replace("dc:creator", "creator");
    const QString path = writeBytes(WordbookZipWriter::build(entries), QStringLiteral("unprefixed.epub"));
    QList<EpubFallbackService::LogLine> log;
    const std::optional<EpubBookModel> book = EpubFallbackService::parseBlocking(path, log);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->title, QStringLiteral("未知标题"));
    EXPECT_EQ(book->author, QStringLiteral("未知作者"));
    // This works on the entries already changed above, so the element to remove is now "title"
    // without a prefix. The result has no title of either form.
    for (auto &e : entries)
        if (e.first.endsWith(QStringLiteral("content.opf")))
            e.second.replace("<title>Война и мир</title>", "");
    const QString untitled = writeBytes(WordbookZipWriter::build(entries), QStringLiteral("untitled.epub"));
    const std::optional<EpubBookModel> strict = parse(untitled);
    ASSERT_TRUE(strict);
    EXPECT_EQ(strict->title, QStringLiteral("")) << "no title: an empty title from the strict reader";
}

} // namespace

namespace {

/// Both readers' chapters of one file: the strict one, and the tolerant one on its own.
struct BothReaders {
    QList<EpubChapterModel> strict;
    QList<EpubChapterModel> tolerant;
};

// The first list comes through the service. For a file the strict reader refuses it therefore
// holds the tolerant reader's chapters, so equal lists do not prove that both readers accepted the
// file.
BothReaders readBoth(const QString &path)
{
    EpubService service;
    return { runTask(service.getChapters(path)), runTask(EpubFallbackService::getChapters(path)) };
}

// For tests that change the shared limits: they are saved before the test body and put back at
// tear-down, so a failed assertion that leaves the body early can't pass a low limit on to the
// next test.
class EpubBoundsTest : public EpubParsersTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since it makes the data root that the helpers write
        // to.
        EpubParsersTest::SetUp();
        const EpubLimits saved = EpubArchive::defaultLimits();
        atTearDown([saved] { EpubArchive::defaultLimits() = saved; });
    }
};

TEST(EpubVisibleTextTest, OnlyTheBodysTextIsShown)
{
    // Text in the head, in scripts, in style sheets and in templates is hidden, and so is the
    // title of a drawing. A script closed in its own tag hides nothing after it, and "header" must
    // not be taken for "head". A style element that never ends hides nothing either, or the rest
    // of the chapter would vanish with it.
    const struct {
        const char *html;
        const char *text;
    } cases[] = {
        // What pandoc writes: the file name as title, a style sheet in the head.
        { "<html><head><meta charset=\"utf-8\"/><title>ch001.xhtml</title><style>\nbody { margin: 0; }\n"
          "p { text-indent: 1em; }\n</style><link rel=\"stylesheet\" href=\"s.css\"/></head>"
          "<body><p>Первая глава.</p></body></html>",
            "Первая глава." },
        { "<HTML><HEAD><TITLE>Title</TITLE></HEAD><BODY><P>Текст</P></BODY></HTML>", "Текст" },
        { "<body><script type=\"text/javascript\">var a = 1 < 2;</script><p>До</p><noscript>нет</noscript>"
          "<template><p>шаблон</p></template><p>После</p></body>",
            "До|После" },
        { "<body><script src=\"a.js\"/><p>Видно</p></body>", "Видно" },
        { "<body><header><p>Шапка</p></header><p>Текст</p></body>", "Шапка|Текст" },
        { "<body><style>p{}<p>Без конца</p><style>и ещё</body>", "p{}Без конца|и ещё" },
        { "<body><svg><title>подпись</title></svg><p>Рисунок</p></body>", "Рисунок" },
    };
    // Expected paragraphs are written "|"-separated; each shows indented.
    for (const auto &c : cases) {
        QStringList paragraphs = QString::fromUtf8(c.text).split(QLatin1Char('|'));
        for (QString &p : paragraphs)
            p.prepend(QStringLiteral("\u3000\u3000"));
        EXPECT_EQ(EpubPaginator::_extractPlainText(QString::fromUtf8(c.html)), paragraphs.join(QStringLiteral("\n\n")))
            << c.html;
    }
}

TEST_F(EpubParsersTest, APandocChapterShowsNoFileNameOrStyleSheetFromEitherReader)
{
    EpubBuilder b;
    // The title in the head is the file's name, as some converters write it. If the head were
    // shown, the chapter would open with "ch001.xhtml" and the style rules.
    b.addChapter(QStringLiteral("text/ch001.xhtml"), QStringLiteral("Глава 1"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
        "<meta charset=\"utf-8\" /><title>ch001.xhtml</title><style>\ncode{white-space: pre-wrap;}\n"
        "span.smallcaps{font-variant: small-caps;}\n</style><link rel=\"stylesheet\" type=\"text/css\" "
        "href=\"../styles/stylesheet1.css\" /></head><body><section id=\"ch1\"><h1>Глава 1</h1>"
        "<p>Жили-были дед да баба.</p></section></body></html>");
    const BothReaders read = readBoth(write(b));
    for (const QList<EpubChapterModel> &list : { read.strict, read.tolerant }) {
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(EpubPaginator::_extractPlainText(list[0].content),
            QStringLiteral("\u3000\u3000Глава 1\n\n\u3000\u3000Жили-были дед да баба."));
    }
}

TEST_F(EpubBoundsTest, AFileNamedManyTimesIsReadOnceAndItsTextShared)
{
    // Only the first of the twenty calls passes the chapter's bytes. The others name the same
    // archive entry with an empty body, so the archive holds the file once while the manifest
    // lists it twenty times.
    EpubBuilder b;
    QByteArray body = "<html><body>";
    while (body.size() < 200 * 1024)
        body += "<p>Один и тот же длинный абзац текста.</p>";
    body += "</body></html>";
    // Twenty contents entries and twenty reading-order entries name one file.
    for (int i = 1; i <= 20; ++i)
        b.addChapter(QStringLiteral("text/one.xhtml#p%1").arg(i), QStringLiteral("Часть %1").arg(i),
            i == 1 ? body : QByteArray(), QStringLiteral("OEBPS/text/one.xhtml"));
    // The total limit holds the file a few times over, not twenty times.
    EpubArchive::defaultLimits().maxTotalBytes = 1024 * 1024;
    const QString path = write(b);
    // Twenty separate reads of 200 KB would need about 4 MB against the limit of 1 MB, so each
    // reader gets through only if it keeps the text after the first read.
    const BothReaders read = readBoth(path);
    for (const QList<EpubChapterModel> &list : { read.strict, read.tolerant }) {
        ASSERT_EQ(list.size(), 1) << "one file, one chapter";
        EXPECT_TRUE(list[0].content.contains(QStringLiteral("Один и тот же")));
    }
    EXPECT_EQ(read.strict[0].title, QStringLiteral("Часть 1")) << "the first entry that links to it";
    EpubService service;
    const EpubChapterList list = runTask(service.readChapters(path));
    ASSERT_EQ(list.contents.size(), 20) << "the drawer still lists every entry";
    // The fourth entry leads to chapter 0, as the other nineteen do, and only the fragment tells
    // them apart.
    EXPECT_EQ(list.contents[3], (EpubContentsEntry{ QStringLiteral("Часть 4"), 0, 0, QStringLiteral("p4") }));
    const std::optional<EpubBookModel> book = parse(path);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->totalChapters, 1);
}

TEST_F(EpubParsersTest, TheFirstNavigationItemInManifestOrderIsRead)
{
    EpubBuilder b = EpubBuilder::sample();
    QList<WordbookZipWriter::Entry> entries = WordbookZipWriter::read(b.build());
    QString decoys;
    // The decoys go in at the end of the manifest, after the real navigation item. There are
    // twelve because with a single one a lookup without a fixed order could still pick the right
    // item by chance. Their labels differ from the chapter titles, so a wrong pick shows in the
    // titles below.
    for (int i = 0; i < 12; ++i) {
        decoys += QStringLiteral("<item id=\"nav%1\" href=\"nav%1.xhtml\" media-type=\"application/xhtml+xml\" "
                                 "properties=\"nav\"/>")
                      .arg(i);
        entries.append({ QStringLiteral("OEBPS/nav%1.xhtml").arg(i),
            QStringLiteral("<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" "
                           "xmlns:epub=\"http://www.idpf.org/2007/ops\"><body><nav epub:type=\"toc\"><ol>"
                           "<li><a href=\"text/ch1.xhtml\">Ложное оглавление %1</a></li></ol></nav></body></html>")
                .arg(i)
                .toUtf8() });
    }
    for (auto &e : entries)
        if (e.first == QStringLiteral("OEBPS/content.opf"))
            e.second = QString::fromUtf8(e.second)
                           .replace(QStringLiteral("</manifest>"), decoys + QStringLiteral("</manifest>"))
                           .toUtf8();
    const QList<EpubChapterModel> list
        = chapters(writeBytes(WordbookZipWriter::build(entries), QStringLiteral("navs.epub")));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].title, QStringLiteral("Глава 1"));
    EXPECT_EQ(list[2].title, QStringLiteral("Глава 3"));
}

TEST_F(EpubBoundsTest, ABookPastTheChapterBoundOpensWithTheFirstChapters)
{
    // Nine chapters against a bound of four: the first four are read and the other five only
    // counted in leftOut. The shelf record has to report four as well, so that it agrees with the
    // chapters that can be opened.
    EpubArchive::defaultLimits().maxChapters = 4;
    EpubBuilder b;
    for (int i = 1; i <= 9; ++i)
        b.addChapter(QStringLiteral("text/ch%1.xhtml").arg(i), QStringLiteral("Глава %1").arg(i),
            EpubBuilder::xhtml(QStringLiteral("Глава %1").arg(i), QStringLiteral("<p>Текст %1</p>").arg(i)));
    const QString path = write(b);
    EpubService service;
    const EpubChapterList strict = runTask(service.readChapters(path));
    ASSERT_EQ(strict.chapters.size(), 4);
    EXPECT_EQ(strict.leftOut, 5);
    EXPECT_EQ(strict.chapters[3].title, QStringLiteral("Глава 4"));
    const EpubChapterList tolerant = runTask(EpubFallbackService::readChapters(path));
    ASSERT_EQ(tolerant.chapters.size(), 4);
    EXPECT_EQ(tolerant.leftOut, 5);
    const std::optional<EpubBookModel> book = parse(path);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->totalChapters, 4);

    // Within the bound nothing is left out.
    EpubArchive::defaultLimits().maxChapters = 9;
    // Nine chapters against a bound of nine, the edge case: the bound itself is still allowed, so
    // leftOut is 0.
    EXPECT_EQ(runTask(service.readChapters(path)).leftOut, 0);
}

} // namespace
namespace {

using testsupport::peakResidentKb;
using testsupport::resetPeakResident;

TEST_F(EpubBoundsTest, TheShelfRecordIsReadWithoutDecodingTheChapters)
{
    EpubBuilder b;
    QByteArray body = "<html><body>";
    while (body.size() < 20 * 1024 * 1024)
        body += "<p>Длинная книга, сохранённая одним файлом из простого текста.</p>";
    body += "</body></html>";
    b.addChapter(QStringLiteral("text/all.xhtml"), QStringLiteral("Весь текст"), body);
    const QString path = write(b);
    // The test's own 20 MB copy is given up before the baseline is taken, otherwise it would be
    // part of it and could hide what the read uses.
    body.clear();
    body.squeeze();
    // The peak is reset before the baseline is read. Without the reset, memory used earlier while
    // the book was built would already be in the peak, and the read would appear to cost nothing.
    if (!resetPeakResident() || peakResidentKb() < 0)
        GTEST_SKIP() << "no resident-set peak on this system";
    const long base = peakResidentKb();
    const std::optional<EpubBookModel> book = parse(path);
    const long grown = peakResidentKb() - base;
    ASSERT_TRUE(book);
    EXPECT_EQ(book->totalChapters, 1);
    // Decoding the chapter would hold its 20 MB of bytes and 40 MB of text.
    EXPECT_LT(grown, 15 * 1024) << grown << " KB";
}

TEST_F(EpubBoundsTest, AContentsDocumentOfManyEntriesCostsItsBytesNotATreeOfThem)
{
    // 300,000 contents entries in a book of a megabyte and a half.
    QString path;
    {
        // The inner block frees the entries and the long item string before the measurement
        // starts, leaving only the path.
        QList<WordbookZipWriter::Entry> entries = WordbookZipWriter::read(EpubBuilder::sample().build());
        QString items;
        for (int i = 0; i < 300000; ++i)
            items += QStringLiteral("<li><a href=\"text/ch1.xhtml#p%1\">Часть %1</a></li>").arg(i);
        for (auto &e : entries)
            if (e.first == QStringLiteral("OEBPS/nav.xhtml"))
                e.second
                    = (QStringLiteral("<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" "
                                      "xmlns:epub=\"http://www.idpf.org/2007/ops\"><body><nav epub:type=\"toc\"><ol>")
                        + items + QStringLiteral("</ol></nav></body></html>"))
                          .toUtf8();
        path = writeBytes(WordbookZipWriter::build(entries), QStringLiteral("huge_contents.epub"));
    }
    if (!resetPeakResident() || peakResidentKb() < 0)
        GTEST_SKIP() << "no resident-set peak on this system";
    const long base = peakResidentKb();
    const std::optional<EpubBookModel> book = parse(path);
    // Both the shelf record and the full chapter list are read before the peak is taken, so the
    // limit covers the costlier of the two.
    EpubService service;
    const EpubChapterList list = runTask(service.readChapters(path));
    const long grown = peakResidentKb() - base;
    ASSERT_TRUE(book);
    // All 300,000 entries link into the first chapter's file, but the number of chapters follows
    // the reading order and not the contents.
    EXPECT_EQ(book->totalChapters, 3) << "the chapters are the reading order's files";
    EXPECT_EQ(list.chapters.size(), 3);
    EXPECT_EQ(list.contents.size(), 5000) << "the contents stop at the bound";
    // The contents document inflates to 18 MB; a tree of it took over 300 MB.
    EXPECT_LT(grown, 100 * 1024) << grown << " KB";
}

} // namespace

namespace {

TEST(EpubTocReaderTest, NavAndNcxEntriesAsTheStrictReaderTakesThem)
{
    // Wraps a body in a document that declares the namespaces, so the cases can use "epub:type"
    // and the broken ones below fail for their own reason and not for an undeclared prefix.
    const auto nav = [](const char *body) {
        return QByteArray("<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" "
                          "xmlns:epub=\"http://www.idpf.org/2007/ops\"><body>")
            + body + "</body></html>";
    };
    struct Case {
        const char *what;
        QByteArray document;
        QStringList expected; ///< "label=href", nested entries "label=href@depth"
    };
    // A part heading without a link gives no entry, but what is nested in it keeps its depth: "N"
    // appears at depth 1 with no entry above it. Labels have their white space folded, and text
    // inside inline elements belongs to them.
    const Case navCases[] = {
        { "the toc nav wins over an earlier one",
            nav("<nav epub:type=\"landmarks\"><ol><li><a href=\"cover.xhtml\">Обложка</a></li></ol></nav>"
                "<nav epub:type=\"toc\"><ol><li><a href=\"a.xhtml\">  А \n б </a></li></ol></nav>"),
            { QStringLiteral("А б=a.xhtml") } },
        { "no toc nav: the first nav",
            nav("<nav><h2>x</h2><ol><li><a href=\"a.xhtml\">A</a></li></ol></nav><nav><ol><li><a "
                "href=\"b.xhtml\">B</a></li></ol></nav>"),
            { QStringLiteral("A=a.xhtml") } },
        { "items at every depth, their first link, heading spans left out, the first list only",
            nav("<nav epub:type=\"toc\"><ol><li><span>Часть</span><ol><li><a href=\"n.xhtml\">N</a></li></ol></li>"
                "<li><a href=\"a.xhtml#x\">A <em>1</em></a><a href=\"z.xhtml\">Z</a></li></ol>"
                "<ol><li><a href=\"later.xhtml\">L</a></li></ol></nav>"),
            { QStringLiteral("N=n.xhtml@1"), QStringLiteral("A 1=a.xhtml#x") } },
        { "a DocBook book: chapters under parts, sections under chapters",
            nav("<nav epub:type=\"toc\"><ol><li><a href=\"pr01.xhtml\">Preface</a></li>"
                "<li><a href=\"pt01.xhtml\">I. Basics</a><ol><li><a href=\"ch01.xhtml\">1. Start</a><ol>"
                "<li><a href=\"ch01.xhtml#s1\">1.1. Install</a></li></ol></li><li><a href=\"ch02.xhtml\">2. Use</a>"
                "</li></ol></li><li><a href=\"pt02.xhtml\">II. More</a><ol><li><a href=\"ch03.xhtml\">3. End</a>"
                "</li></ol></li></ol></nav>"),
            { QStringLiteral("Preface=pr01.xhtml"), QStringLiteral("I. Basics=pt01.xhtml"),
                QStringLiteral("1. Start=ch01.xhtml@1"), QStringLiteral("1.1. Install=ch01.xhtml#s1@2"),
                QStringLiteral("2. Use=ch02.xhtml@1"), QStringLiteral("II. More=pt02.xhtml"),
                QStringLiteral("3. End=ch03.xhtml@1") } },
    };
    for (const Case &c : navCases) {
        QStringList got;
        // The depth is added only when it is above zero. A section two levels down reads "1.1.
        // Install=ch01.xhtml#s1@2".
        for (const EpubTocEntry &e : EpubTocReader::readNav(c.document, QStringLiteral("nav"), 100).entries)
            got << e.label + QLatin1Char('=') + e.href + (e.depth > 0 ? QStringLiteral("@%1").arg(e.depth) : QString());
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // Four points: one with another nested in it, one with two content elements, and one without
    // any. They test the order, the choice of link and the skipping of points that lead nowhere.
    const QByteArray ncx = "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><navMap>"
                           "<navPoint><navLabel><text>Один</text></navLabel><content src=\"1.xhtml\"/>"
                           "<navPoint><navLabel><text>вложенный</text></navLabel><content src=\"n.xhtml\"/></navPoint>"
                           "</navPoint><navPoint><navLabel><text>Два</text></navLabel><content src=\"old.xhtml\"/>"
                           "<content src=\"2.xhtml\"/></navPoint><navPoint><navLabel><text>Без ссылки</text>"
                           "</navLabel></navPoint></navMap></ncx>";
    // With a bound of 1 the first point is kept and two are counted as left out. The point without
    // a link is in neither number, since it would have made no entry.
    const EpubToc toc = EpubTocReader::readNcx(ncx, QStringLiteral("ncx"), 1);
    ASSERT_EQ(toc.entries.size(), 1);
    EXPECT_EQ(toc.entries[0].label, QStringLiteral("Один"));
    EXPECT_EQ(toc.entries[0].href, QStringLiteral("1.xhtml"));
    EXPECT_EQ(toc.leftOut, 2) << "the nested and the second point are past the bound; the last links nowhere";
    const EpubToc all = EpubTocReader::readNcx(ncx, QStringLiteral("ncx"), 9);
    ASSERT_EQ(all.entries.size(), 3);
    EXPECT_EQ(all.entries[1].label, QStringLiteral("вложенный")) << "a point before those nested in it";
    EXPECT_EQ(all.entries[1].depth, 1);
    EXPECT_EQ(all.entries[2].href, QStringLiteral("2.xhtml")) << "the last content of the point";
    EXPECT_EQ(all.entries[2].depth, 0);

    // A contents document that can't be used has to throw and not give an empty list, so that the
    // caller can tell it from one without entries. The last case is well formed and refused only
    // for its 300 levels of nesting.
    const struct {
        const char *what;
        QByteArray document;
    } broken[] = {
        { "no nav", nav("<p>nothing</p>") },
        { "a nav without a list", nav("<nav epub:type=\"toc\"><p>x</p></nav>") },
        { "broken XML", "<html><body><nav><ol><li>" },
        { "too deep", QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300) },
    };
    for (const auto &b : broken)
        EXPECT_THROW(EpubTocReader::readNav(b.document, QStringLiteral("nav"), 100), EpubError) << b.what;
    EXPECT_THROW(EpubTocReader::readNcx("<ncx><docTitle/></ncx>", QStringLiteral("ncx"), 100), EpubError);
}

} // namespace

namespace {

TEST_F(EpubParsersTest, NeitherReaderShowsTheBytesOfAnEncryptedBook)
{
    // The chapters of this book are plain text. The rights file alone makes both readers refuse
    // it, so they don't have to judge whether the bytes look encrypted.
    EpubBuilder rights = EpubBuilder::sample();
    rights.extraEntries.append({ QStringLiteral("META-INF/rights.xml"), "<rights/>" });
    EpubBuilder fonts = EpubBuilder::sample();
    // Here the encryption file names only the method used for embedded fonts. The chapters are
    // readable as they are, so the book has to open.
    fonts.extraEntries.append({ QStringLiteral("META-INF/encryption.xml"),
        "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
        "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData><enc:EncryptionMethod "
        "Algorithm=\"http://www.idpf.org/2008/embedding\"/></enc:EncryptedData></encryption>" });
    const QString locked = write(rights, QStringLiteral("locked.epub"));
    const BothReaders read = readBoth(locked);
    EXPECT_TRUE(read.strict.isEmpty());
    EXPECT_TRUE(read.tolerant.isEmpty());
    EXPECT_FALSE(parse(locked));
    EXPECT_EQ(readBoth(write(fonts, QStringLiteral("fonts.epub"))).strict.size(), 3) << "font obfuscation is no lock";
}

} // namespace
namespace {

TEST(EpubXmlBudgetTest, ElementsPastTheBudgetAreCountedNotKept)
{
    QByteArray opf = "<package><manifest>";
    for (int i = 0; i < 20; ++i)
        opf += "<item id=\"i" + QByteArray::number(i) + "\" opf:href=\"a.xhtml\" xmlns:opf=\"x\"/>";
    opf += "</manifest><opf:spine xmlns:opf=\"x\">";
    for (int i = 0; i < 50; ++i)
        opf += "<opf:itemref idref=\"a\"><note>" + QByteArray::number(i) + "</note></opf:itemref>";
    opf += "</opf:spine></package>";
    // A budget has a name, whether it is matched with its prefix, and how many elements to keep.
    // With "opf:itemref" and 3, the first 3 of 50 stay and 47 are counted. A plain "itemref"
    // matched with its prefix fits none of them, so all 50 stay. Two budgets count separately.
    const struct {
        const char *what;
        EpubXmlBudgets budgets;
        qsizetype refsKept, refsLeftOut, itemsKept;
    } cases[] = {
        { "no budget", {}, 50, 0, 20 },
        { "by qualified name", { { QStringLiteral("opf:itemref"), true, 3 } }, 3, 47, 20 },
        { "by local name, two budgets",
            { { QStringLiteral("itemref"), false, 0 }, { QStringLiteral("item"), false, 5 } }, 0, 50, 5 },
        { "a qualified name that differs", { { QStringLiteral("itemref"), true, 0 } }, 50, 0, 20 },
    };
    for (const auto &c : cases) {
        const EpubXmlDocument doc = EpubXmlDocument::parse(opf, QStringLiteral("opf"), c.budgets);
        const EpubXmlElement *spine = doc.root().firstByLocalName(QStringLiteral("spine"));
        ASSERT_NE(spine, nullptr) << c.what;
        EXPECT_EQ(spine->childrenByLocalName(QStringLiteral("itemref")).size(), c.refsKept) << c.what;
        // Each reading-order entry holds one note, so the notes left must equal the entries left.
        // A note that outlived its dropped parent would be attached to the wrong element.
        EXPECT_EQ(doc.root().allByQualifiedName(QStringLiteral("note")).size(), c.refsKept) << "their content goes too";
        // Only the first budget's count is checked. Without budgets the name is empty, nothing is
        // stored under it, and the lookup gives 0.
        const QString refName = c.budgets.isEmpty() ? QString() : c.budgets.first().name;
        EXPECT_EQ(doc.leftOut.value(refName), c.refsLeftOut) << c.what;
        const QList<const EpubXmlElement *> items = doc.root().allByQualifiedName(QStringLiteral("item"));
        ASSERT_EQ(items.size(), c.itemsKept) << c.what;
        // A lookup by local name finds the prefixed attribute under "href", and a lookup by full
        // name needs "opf:href". Giving the full name to the local lookup finds nothing.
        EXPECT_EQ(items.first()->localAttribute(QStringLiteral("href")), QStringLiteral("a.xhtml"));
        EXPECT_EQ(items.first()->attribute(QStringLiteral("opf:href")), QStringLiteral("a.xhtml"));
        EXPECT_TRUE(items.first()->localAttribute(QStringLiteral("opf:href")).isNull());
    }
    // Left-out elements still count towards the nesting limit.
    const QByteArray deep = "<package><itemref>" + QByteArray("<x>").repeated(300) + QByteArray("</x>").repeated(300)
        + "</itemref></package>";
    // The budget of 0 drops the only itemref with all that is in it. The 300 levels inside still
    // have to be refused, or a deep document could get past the nesting limit within a skipped
    // element.
    EXPECT_THROW(
        EpubXmlDocument::parse(deep, QStringLiteral("deep"), { { QStringLiteral("itemref"), true, 0 } }), EpubError);
}

} // namespace
namespace {

TEST_F(EpubBoundsTest, APackageOfHundredsOfThousandsOfItemsIsReadWithinItsBounds)
{
    // 150,000 manifest items and reading-order entries, two files present: the strict reader
    // refuses it and the tolerant one reads the two.
    EpubBuilder b;
    // All 150,000 entries are listed in the package, but only the first two have bytes in the
    // archive, so nearly all the cost lies in the package document and not in the chapters.
    for (int i = 1; i <= 150000; ++i)
        b.addChapter(QStringLiteral("text/c%1.xhtml").arg(i), QStringLiteral("Часть %1").arg(i),
            i < 3 ? EpubBuilder::xhtml(QStringLiteral("x"), QStringLiteral("<p>Текст</p>")) : QByteArray());
    const QString path = write(b);
    if (!resetPeakResident() || peakResidentKb() < 0)
        GTEST_SKIP() << "no resident-set peak on this system";
    const long base = peakResidentKb();
    EpubService service;
    const EpubChapterList list = runTask(service.readChapters(path), 60000);
    const long grown = peakResidentKb() - base;
    ASSERT_EQ(list.chapters.size(), 2);
    // The count gives the default bound as 5,000 entries. Of those, 4,998 name a file that is not
    // in the archive; they are passed over and not counted as left out, which leaves the two
    // chapters above.
    EXPECT_EQ(list.leftOut, 145000) << "past the chapter bound the reading order is only counted";
    // The package document inflates to 16 MB; a tree of all its elements took over 250 MB.
    EXPECT_LT(grown, 150 * 1024) << grown << " KB";
}

} // namespace
