// Books in the shapes other tools make them (a DocBook manual, a Sphinx book, pandoc's wrapped
// source): every file of the reading order read once, titled from the contents at any depth.
#include "epub_ui_fixture.h"

#include "modules/epub_reader/services/epub_archive.h"
#include "modules/epub_reader/services/epub_chapter_texts.h"
#include "modules/epub_reader/services/epub_fallback_service.h"
#include "modules/epub_reader/services/epub_html_text.h"
#include "modules/epub_reader/services/epub_package_reader.h"
#include "modules/epub_reader/widgets/epub_reader_bars.h"
#include "modules/epub_reader/widgets/epub_reader_chapter_list.h"
#include "support/log_capture.h"

using testsupport::runTask;

namespace {

/// A book whose parts are written as given: files of the reading order under OEBPS/, a
/// navigation document and an NCX.
struct ShapedBook {
    // Written as the version attribute of the package. One case sets "2.0" with both contents
    // documents present, and its expected warning names the NCX while the titles come from the
    // navigation document.
    QString version = QStringLiteral("3.0");
    // The position in this list is the chapter index the tests expect: the same order gives the
    // manifest ids f0, f1 and so on, and the spine.
    QList<QPair<QString, QByteArray>> files; ///< href under OEBPS/, its markup
    QByteArray nav; ///< none when empty
    // Links inside the navigation document resolve against the folder of this path. With
    // "nav/nav.xhtml" a link to index.xhtml means OEBPS/nav/index.xhtml, which is no file of the
    // book, and several tests rely on that.
    QString navPath = QStringLiteral("nav.xhtml");
    QByteArray ncx; ///< none when empty

    // The argument is raw list markup, put inside the outer list unescaped, so nested entries are
    // written as an inner ol within their li.
    static QByteArray navOf(const QString &list)
    {
        return QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
            "xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>目录</title></head><body>"
            "<nav epub:type=\"toc\" id=\"toc\"><h1>目录</h1><ol>%1</ol></nav></body></html>")
            .arg(list)
            .toUtf8();
    }
    // Takes navPoint elements already built by point(), joined one after another for siblings.
    static QByteArray ncxOf(const QString &points)
    {
        return QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ncx xmlns=\"http://www.daisy.org/z3986/2005/"
            "ncx/\" version=\"2005-1\"><navMap>%1</navMap></ncx>")
            .arg(points)
            .toUtf8();
    }
    // Nesting comes from the inner argument: points passed there land inside this navPoint and so
    // sit one level deeper. Label and source go in unescaped, so they must already be valid XML.
    static QString point(const QString &label, const QString &src, const QString &inner = {})
    {
        return QStringLiteral("<navPoint><navLabel><text>%1</text></navLabel><content src=\"%2\"/>%3</navPoint>")
            .arg(label, src, inner);
    }

    // Builds the package from the fields as they stand, without checking that links lead anywhere.
    // Broken contents therefore reach the readers exactly as a test wrote them.
    QByteArray build() const
    {
        QString manifest, spine;
        // Manifest and spine are filled in the same pass, so every file is in the reading order
        // exactly once and its id matches its index.
        for (int i = 0; i < files.size(); ++i) {
            manifest += QStringLiteral("<item id=\"f%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>")
                            .arg(i)
                            .arg(files[i].first);
            spine += QStringLiteral("<itemref idref=\"f%1\"/>").arg(i);
        }
        // The navigation document goes into the manifest only, never the spine, so it does not
        // count as a chapter and the expected chapter numbers stay those of the files list.
        if (!nav.isEmpty())
            manifest += QStringLiteral(
                "<item id=\"nav\" href=\"%1\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>")
                            .arg(navPath);
        if (!ncx.isEmpty())
            manifest += QStringLiteral("<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>");
        // The four values are substituted by one arg call, which does not scan inserted text
        // again. A percent sequence in an href inside the manifest would survive, where chained
        // calls could replace it. The spine gets its toc attribute only when there is an NCX for
        // it to name.
        const QByteArray opf
            = QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" "
                "version=\"%1\" unique-identifier=\"uid\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                "<dc:title>Руководство</dc:title><dc:creator>Авторы</dc:creator><dc:identifier id=\"uid\">urn:x"
                "</dc:identifier><dc:language>ru</dc:language></metadata><manifest>%2</manifest><spine%3>%4</spine>"
                "</package>")
                  .arg(version, manifest, ncx.isEmpty() ? QString() : QStringLiteral(" toc=\"ncx\""), spine)
                  .toUtf8();
        // The EPUB container format wants the mimetype entry first in the archive, so it leads the
        // list. The container file then points to OEBPS/content.opf, which is why all hrefs are
        // relative to OEBPS/.
        QList<WordbookZipWriter::Entry> entries{ { QStringLiteral("mimetype"), "application/epub+zip" },
            { QStringLiteral("META-INF/container.xml"),
                "<?xml version=\"1.0\"?><container version=\"1.0\" "
                "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
                "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles>"
                "</container>" },
            { QStringLiteral("OEBPS/content.opf"), opf } };
        if (!nav.isEmpty())
            entries.append({ QStringLiteral("OEBPS/") + navPath, nav });
        if (!ncx.isEmpty())
            entries.append({ QStringLiteral("OEBPS/toc.ncx"), ncx });
        // The prefix matches the folder of the package document, so the href in the manifest and
        // the entry name in the archive meet: ch01.xhtml is stored as OEBPS/ch01.xhtml.
        for (const auto &[href, body] : files)
            entries.append({ QStringLiteral("OEBPS/") + href, body });
        return WordbookZipWriter::build(entries);
    }
};

QByteArray page(const QString &title, const QString &body)
{
    return EpubBuilder::xhtml(title, body);
}

// There is no head and so no title element, which leaves a reader only the first heading of the
// body to name the file by.
QByteArray untitled(const QString &body)
{
    return (
        QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>") + body + QStringLiteral("</body></html>"))
        .toUtf8();
}

/// A DocBook manual: a title page no entry names, every chapter nested under one of two parts,
/// sections under chapters, an index titled by its heading only, a colophon without a title.
ShapedBook docBookManual(int chapterOneParagraphs = 3)
{
    // The paragraph count sets how far down its chapter section 1.1 lies. The default of 3 is
    // enough for the title checks, while the drawer test passes 80 to push the section past the
    // chapter's first page.
    ShapedBook b;
    QString chapterOne = QStringLiteral("<h1>1. Start</h1>");
    for (int p = 0; p < chapterOneParagraphs; ++p)
        chapterOne += QStringLiteral("<p>Абзац %1 первой главы, набранный\n  в несколько строк\n  исходника.</p>\n")
                          .arg(p + 1);
    // The id s1 is the target of the contents link ch01.xhtml#s1. It stands after all the
    // paragraphs, so a jump that ignored the fragment would stop at a different place.
    chapterOne += QStringLiteral("<div class=\"section\"><h2 id=\"s1\">1.1. Install</h2>\n<p>Цель перехода: "
                                 "установка.</p></div>");
    // Ten files, indexes 0 to 9. The contents below do not name index.xhtml (0) and ix01.xhtml
    // (8), and the latter has its own file name as its title, so only its heading is of use.
    b.files = {
        { QStringLiteral("index.xhtml"),
            page(QStringLiteral("Debian 参考手册"), QStringLiteral("<h1>Debian 参考手册</h1>")) },
        { QStringLiteral("pr01.xhtml"),
            page(QStringLiteral("Preface"), QStringLiteral("<h1>Preface</h1><p>Предисловие.</p>")) },
        { QStringLiteral("pt01.xhtml"), page(QStringLiteral("Part I"), QStringLiteral("<h1>I. Basics</h1>")) },
        { QStringLiteral("ch01.xhtml"), page(QStringLiteral("Chapter 1"), chapterOne) },
        { QStringLiteral("ch02.xhtml"), page(QStringLiteral("Chapter 2"), QStringLiteral("<p>Вторая глава.</p>")) },
        { QStringLiteral("pt02.xhtml"), page(QStringLiteral("Part II"), QStringLiteral("<h1>II. More</h1>")) },
        { QStringLiteral("ch03.xhtml"), page(QStringLiteral("Chapter 3"), QStringLiteral("<p>Третья глава.</p>")) },
        { QStringLiteral("ch04.xhtml"), page(QStringLiteral("Chapter 4"), QStringLiteral("<p>Четвёртая глава.</p>")) },
        { QStringLiteral("ix01.xhtml"),
            QByteArray("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>ix01.xhtml</title></head><body>"
                       "<div><h2 class=\"title\">Index</h2><p>A, B</p></div></body></html>") },
        { QStringLiteral("colophon.xhtml"),
            QByteArray("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>Выходные данные.</p></body></html>") },
    };
    // Three levels deep, with two entries for ch01.xhtml: the chapter and its section. The
    // colophon's link holds just an image with an empty alt, so it has a target but no text to
    // serve as a label.
    b.nav = ShapedBook::navOf(
        QStringLiteral("<li><a href=\"pr01.xhtml\">Preface</a></li>"
                       "<li><a href=\"pt01.xhtml\">I. Basics</a><ol><li><a href=\"ch01.xhtml\">1. Start</a><ol>"
                       "<li><a href=\"ch01.xhtml#s1\">1.1. Install</a></li></ol></li><li><a href=\"ch02.xhtml\">2. "
                       "Use</a></li></ol></li>"
                       "<li><a href=\"pt02.xhtml\">II. More</a><ol><li><a href=\"ch03.xhtml\">3. End</a></li>"
                       "<li><a href=\"ch04.xhtml\">4. Last</a></li></ol></li>"
                       "<li><a href=\"colophon.xhtml\"><img src=\"logo.png\" alt=\"\"/></a></li>"));
    return b;
}

// One title per file in reading order. Index 0 uses its own title, 1 to 7 their contents entries,
// 8 its heading, and 9 has neither label, title nor heading, so it is named by its number counted
// from one: index 9 gives 10.
const QStringList docBookTitles{ QStringLiteral("Debian 参考手册"), QStringLiteral("Preface"),
    QStringLiteral("I. Basics"), QStringLiteral("1. Start"), QStringLiteral("2. Use"), QStringLiteral("II. More"),
    QStringLiteral("3. End"), QStringLiteral("4. Last"), QStringLiteral("Index"), QStringLiteral("第 10 章") };

QStringList titlesOf(const QList<EpubChapterModel> &chapters)
{
    QStringList out;
    for (const EpubChapterModel &c : chapters)
        out << c.title.value_or(QStringLiteral("<none>"));
    return out;
}

/// "label@depth→chapter#fragment" of each contents entry.
QStringList describe(const QList<EpubContentsEntry> &contents)
{
    // The arg calls are chained, so a label holding something like %2 would be filled in by the
    // next call. The labels in these tests hold no percent signs. For the section entry the result
    // is "1.1. Install@2→3#s1".
    QStringList out;
    for (const EpubContentsEntry &e : contents)
        out << QStringLiteral("%1@%2→%3%4")
                   .arg(e.label)
                   .arg(e.depth)
                   .arg(e.chapterIndex)
                   .arg(e.fragment ? QLatin1Char('#') + *e.fragment : QString());
    return out;
}

// What names a file no contents entry names: its own title, unless that is a file name, else its
// first heading.
TEST(EpubChapterTitleTest, AFileIsTitledByItsTitleElseItsFirstHeading)
{
    // An empty expected title means nothing usable was found. The rows cover collapsed whitespace,
    // decoded entities, a title that is a file name, an svg title that must not count, an empty h4
    // passed over for the h5, a head2 element that is no heading, and an h1 that is never closed.
    const struct {
        const char *html;
        const char *title;
    } cases[] = {
        { "<html><head><title>  Руководство\n  пользователя </title></head><body><h1>Другое</h1></body></html>",
            "Руководство пользователя" },
        { "<html><head><title>Tom &amp; Jerry &mdash; &#187;</title></head></html>", "Tom & Jerry \u2014 \u00BB" },
        { "<html><head><title>ch001.xhtml</title></head><body><h2 class=\"t\">Глава <em>1</em></h2></body></html>",
            "Глава 1" },
        { "<html><head><title></title></head><body><div><h3>\n  Третий\n  уровень</h3></div></body></html>",
            "Третий уровень" },
        { "<html><body><svg><title>рисунок</title></svg><p>Текст</p><h1>Заголовок</h1></body></html>", "Заголовок" },
        { "<html><body><header><p>шапка</p></header><h4></h4><h5>Пятый</h5></body></html>", "Пятый" },
        { "<html><body><p>Без заголовка</p><hr/><head2>нет</head2></body></html>", "" },
        { "<html><body><h1>Не закрыт", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(EpubHtmlText::titleOf(QString::fromUtf8(c.html)), QString::fromUtf8(c.title));
    }
}

// Adds two steps to the reader fixture: putting a shaped book on disk among the shelf's books, and
// registering it so that the reader page can be opened on it.
class EpubContentsTest : public EpubUiFixture {
protected:
    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. The
    // file is closed when f goes out of scope, so the book is complete on disk before the caller
    // gets the path.
    QString write(const ShapedBook &b, const QString &name)
    {
        const QString path = QDir(home).filePath(QStringLiteral("documents/epub_books/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b.build());
        return path;
    }

    // Parses the file and saves the result, the same model the caller then hands to openReader. If
    // parsing fails, the failure is recorded and an empty model returned, since the optional must
    // not be dereferenced.
    EpubBookModel stored(const QString &path)
    {
        EpubService service;
        std::optional<EpubBookModel> book = runTask(service.parseEpubFile(path));
        EXPECT_TRUE(book);
        if (!book)
            return {};
        EpubStorageService storage;
        EXPECT_TRUE(runTask(storage.saveBook(*book)));
        return *book;
    }
};

TEST_F(EpubContentsTest, ABookWhoseContentsNestEveryChapterUnderPartsIsReadWhole)
{
    const QString path = write(docBookManual(), QStringLiteral("manual.epub"));
    EpubService service;
    const EpubChapterList list = runTask(service.readChapters(path));
    // Chapter 3 has two entries, "1. Start" and "1.1. Install". The first in document order names
    // it, although the second is the deeper one.
    EXPECT_EQ(titlesOf(list.chapters), docBookTitles)
        << "every file of the reading order, titled by the first entry at any depth, else its own title or "
           "heading, else its number";
    // Nine entries for ten files: chapters 0 and 8 have none and chapter 3 has two. The entry with
    // no text takes the numbered title of the chapter it leads to.
    EXPECT_EQ(describe(list.contents),
        QStringList({ QStringLiteral("Preface@0→1"), QStringLiteral("I. Basics@0→2"), QStringLiteral("1. Start@1→3"),
            QStringLiteral("1.1. Install@2→3#s1"), QStringLiteral("2. Use@1→4"), QStringLiteral("II. More@0→5"),
            QStringLiteral("3. End@1→6"), QStringLiteral("4. Last@1→7"), QStringLiteral("第 10 章@0→9") }))
        << "the drawer lists the contents as the book gives them";
    // Stops the test here if the count is off, because the next line indexes into the list.
    ASSERT_EQ(list.chapters.size(), 10);
    EXPECT_TRUE(list.chapters[4].content.contains(QStringLiteral("Вторая глава.")));
    // The parse that fills the shelf must count chapters as the reader does: files of the reading
    // order, not the three top-level parts and preface of the contents.
    const std::optional<EpubBookModel> book = runTask(service.parseEpubFile(path));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->totalChapters, 10);

    // Opened for reading: the same titles, no chapter text read yet (the small untitled files
    // are read for their titles only).
    const EpubOpenedChapters opened = runTask(service.openChapters(path));
    EXPECT_EQ(titlesOf(opened.list.chapters), docBookTitles);
    ASSERT_TRUE(opened.texts);
    // The counter covers chapter texts handed out on demand, so looking into a file for its title
    // must leave it at zero.
    EXPECT_EQ(opened.texts->entryReads(), 0);
    // Chapter 8 is the index, a file no entry names. Null, not merely empty, shows that its markup
    // is not kept in the list even though its title had to come from its heading.
    EXPECT_TRUE(opened.list.chapters[8].content.isNull());
}

TEST_F(EpubContentsTest, AContentsDocumentThatLeadsNowhereGivesWayToTheOtherAndTheBookKeepsItsTitles)
{
    // The first file has a title element, the other two only a heading, so the fallback to the
    // files' own names is exercised both ways.
    const QList<QPair<QString, QByteArray>> files{
        { QStringLiteral("index.xhtml"), page(QStringLiteral("Книга"), QStringLiteral("<h1>Книга</h1>")) },
        { QStringLiteral("getting-set-up.xhtml"), untitled(QStringLiteral("<h1>Установка</h1><p>Т</p>")) },
        { QStringLiteral("first-steps.xhtml"), untitled(QStringLiteral("<h1>Первые шаги</h1><p>Т</p>")) },
    };
    const QString goodNav = QStringLiteral("<li><a href=\"index.xhtml\">Начало</a></li><li><a "
                                           "href=\"getting-set-up.xhtml\">Подготовка</a></li><li><a "
                                           "href=\"first-steps.xhtml\">Шаги</a></li>");
    // The third point is nested in the second, so three contents entries are found only if the NCX
    // is followed below its top level.
    const QString goodNcx = ShapedBook::point(QStringLiteral("Начало (NCX)"), QStringLiteral("index.xhtml"))
        + ShapedBook::point(QStringLiteral("Подготовка (NCX)"), QStringLiteral("getting-set-up.xhtml"),
            ShapedBook::point(QStringLiteral("Шаги (NCX)"), QStringLiteral("first-steps.xhtml")));
    // The book has no text/ folder, so this link matches no file of the reading order.
    const QString wrongNcx = ShapedBook::point(QStringLiteral("Начало (NCX)"), QStringLiteral("text/index.xhtml"));
    // The same three chapters have different names in each source, so the resulting titles show
    // which source was used.
    const QStringList fromNav{ QStringLiteral("Начало"), QStringLiteral("Подготовка"), QStringLiteral("Шаги") };
    const QStringList fromNcx{ QStringLiteral("Начало (NCX)"), QStringLiteral("Подготовка (NCX)"),
        QStringLiteral("Шаги (NCX)") };
    const QStringList fromFiles{ QStringLiteral("Книга"), QStringLiteral("Установка"), QStringLiteral("Первые шаги") };

    struct Case {
        const char *name;
        QString version;
        QString navPath;
        QByteArray nav, ncx;
        QStringList titles;
        // Expected number of contents entries. It can be 0 while titles still has three names,
        // because chapters come from the reading order and not from the contents.
        int contents;
        const char *logged; ///< part of the one warning line
    };
    // The last row keeps a partly good navigation document: the link to gone.xhtml is dropped, two
    // entries remain, and the third chapter falls back to its heading "Первые шаги" instead of the
    // entry's "Шаги".
    const Case cases[] = {
        // Sphinx: the navigation document sits in a folder of its own and links as if it did not.
        { "the nav links relative to the wrong folder", QStringLiteral("3.0"), QStringLiteral("nav/nav.xhtml"),
            ShapedBook::navOf(goodNav), ShapedBook::ncxOf(goodNcx), fromNcx, 3, "目录的链接都不指向阅读顺序中的文件" },
        { "the nav is not well-formed", QStringLiteral("3.0"), QStringLiteral("nav.xhtml"), "<html><body><nav><ol><li>",
            ShapedBook::ncxOf(goodNcx), fromNcx, 3, "目录无法读取" },
        { "an EPUB 2 NCX leads nowhere, its nav does", QStringLiteral("2.0"), QStringLiteral("nav.xhtml"),
            ShapedBook::navOf(goodNav), ShapedBook::ncxOf(wrongNcx), fromNav, 3, "OEBPS/toc.ncx" },
        { "neither leads anywhere: the files' own headings", QStringLiteral("3.0"), QStringLiteral("nav/nav.xhtml"),
            ShapedBook::navOf(goodNav), ShapedBook::ncxOf(wrongNcx), fromFiles, 0, "OEBPS/nav/nav.xhtml" },
        { "one link of three leads nowhere", QStringLiteral("3.0"), QStringLiteral("nav.xhtml"),
            ShapedBook::navOf(QString(goodNav).replace(QStringLiteral("first-steps"), QStringLiteral("gone"))), {},
            { QStringLiteral("Начало"), QStringLiteral("Подготовка"), QStringLiteral("Первые шаги") }, 2,
            "目录中有 1 个链接不指向阅读顺序中的文件，已忽略（第一个: OEBPS/gone.xhtml）" },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShapedBook b;
        b.version = c.version;
        b.files = files;
        b.navPath = c.navPath;
        b.nav = c.nav;
        b.ncx = c.ncx;
        // Each case gets a file name of its own, sphinx1.epub to sphinx5.epub, so no case reads a
        // book written by another.
        const QString path = write(b, QStringLiteral("sphinx%1.epub").arg(++n));
        // Made before the book is opened and anew for each case, so the count below concerns this
        // case's opening alone.
        LogCapture log;
        EpubService service;
        const EpubOpenedChapters opened = runTask(service.openChapters(path));
        EXPECT_EQ(titlesOf(opened.list.chapters), c.titles);
        EXPECT_EQ(opened.list.contents.size(), c.contents);
        // Exactly one line, so neither silence nor a repeated warning passes. The captured
        // messages are printed on failure.
        EXPECT_EQ(log.countContaining(QString::fromUtf8(c.logged)), 1)
            << log.messages().join(QLatin1Char('\n')).toStdString();
        // Contents that cannot be used, even the truncated markup of the second case, must not
        // make the strict reader throw.
        EXPECT_NO_THROW(EpubPackageReader::read(path)) << "the strict reader reads it";
    }
}

TEST_F(EpubContentsTest, TheTolerantReaderReadsTheTextsOnlyWhenAChapterNeedsThem)
{
    // A Chinese file name written as it is: the strict reader refuses the book.
    EpubBuilder b;
    b.addChapter(
        QStringLiteral("text/第一章.xhtml"), QStringLiteral("Первая"), EpubBuilder::xhtml("1", "<p>Текст один</p>"));
    b.addChapter(
        QStringLiteral("text/ch2.xhtml"), QStringLiteral("Вторая"), EpubBuilder::xhtml("2", "<p>Текст два</p>"));
    // The reading order names the second file again.
    b.addChapter(QStringLiteral("text/ch2.xhtml"), QStringLiteral("Снова"), QByteArray());
    const QString path = b.writeTo(QDir(home).filePath(QStringLiteral("documents/epub_books/tolerant.epub")));
    // Establishes the premise of the test: since the strict reader throws, the chapters opened
    // below must come by the tolerant way.
    EXPECT_THROW(EpubPackageReader::read(path), EpubError);
    EpubService service;
    const EpubOpenedChapters opened = runTask(service.openChapters(path));
    // Three chapters went into the builder but two of them share ch2.xhtml, so two remain. The
    // check also guards the index 1 used below.
    ASSERT_EQ(opened.list.chapters.size(), 2) << "a file named again is the chapter it already is";
    ASSERT_TRUE(opened.texts);
    EXPECT_EQ(opened.texts->entryReads(), 0) << "nothing read before a chapter is laid out";
    for (const EpubChapterModel &c : opened.list.chapters)
        EXPECT_TRUE(c.content.isNull());
    // Asking for the text is what triggers the read, and only for the chapter asked: the counter
    // goes from 0 to 1, not 2.
    EXPECT_TRUE(opened.texts->html(1).contains(QStringLiteral("Текст два")));
    EXPECT_EQ(opened.texts->entryReads(), 1);
    // Index 1 is named by its number, counted from one, and not by either name given to the
    // builder for that file.
    EXPECT_EQ(opened.list.chapters[1].title, QStringLiteral("第 2 章"));
}

TEST_F(EpubContentsTest, TheDrawerListsTheNestedContentsAndAJumpLandsOnTheEntrysFileAndPlace)
{
    // Eighty paragraphs make the first chapter longer than one page of the 600 by 800 view, which
    // the page check after the jump depends on.
    const EpubBookModel book = stored(write(docBookManual(80), QStringLiteral("manual.epub")));
    EpubReaderViewPage *view = openReader(book, QSize(600, 800));
    ASSERT_NE(view, nullptr);
    EpubReaderViewController *c = reader();
    ASSERT_EQ(c->chapters.size(), 10);
    // Chapters and contents are separate lists of different length, so a row of the drawer must
    // not be taken for a chapter index.
    ASSERT_EQ(c->contents.size(), 9);
    c->openDrawer();
    ASSERT_TRUE(view->drawerOpen());
    EpubChapterListModel *rows = view->drawer()->chapterList()->chapterModel();
    ASSERT_EQ(rows->rowCount(), 9) << "a row per contents entry";
    // Row 3 is the section nested two levels down: rows run in document order with parents before
    // their children, and the depth is carried as data of the row.
    EXPECT_EQ(rows->index(3).data(Qt::DisplayRole).toString(), QStringLiteral("1.1. Install"));
    EXPECT_EQ(rows->index(3).data(EpubChapterListModel::DepthRole).toInt(), 2);
    // The reader is at chapter 0, while the first entry leads to chapter 1.
    EXPECT_EQ(rows->currentRow(), -1) << "no entry stands for the title page before the first one";
    EXPECT_TRUE(hasContent(screenshot(QStringLiteral("epub_reader"), QStringLiteral("nested_contents_drawer")), 0.01));

    // The argument is a row of the contents. Row 3 leads to chapter 3 at #s1, and row 2 leads to
    // the same chapter without a fragment.
    view->drawer()->tapChapter(3);
    ASSERT_TRUE(testsupport::waitUntil([&] { return c->currentChapterIndex() == 3; }, 20000));
    // A second wait, because the chapter index alone does not show that the page with the section
    // has been reached.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return c->pages()[c->currentPageIndex()].text().contains(QStringLiteral("1.1. Install")); }, 20000))
        << "the page of the section, not the chapter's first: "
        << c->pages()[c->currentPageIndex()].text().left(80).toString().toStdString();
    // Greater than zero proves that the fragment was followed, since a plain chapter jump would
    // land on page 0.
    EXPECT_GT(c->pages()[c->currentPageIndex()].pageIndexInChapter, 0)
        << c->pages()[c->currentPageIndex()].text().toString().toStdString();
    // Lets pending events run so that the view can repaint before the screenshot is taken.
    testsupport::spinEvents(10);
    EXPECT_TRUE(hasContent(screenshot(QStringLiteral("epub_reader"), QStringLiteral("nested_contents_section")), 0.01))
        << "the section's page is drawn";
    c->openDrawer();
    ASSERT_TRUE(view->drawerOpen());
    rows = view->drawer()->chapterList()->chapterModel();
    // Rows 2 and 3 both lead to chapter 3. The mark goes to the first of them, even though the
    // reader stands in the section of row 3.
    EXPECT_EQ(rows->currentRow(), 2) << "the chapter's first entry";

    // An entry without a fragment opens its chapter at the first page.
    c->goToContentsEntry(6);
    // Entry 6 is "3. End", which leads to chapter 6. The numbers agree because the title page
    // without an entry is offset by the extra entry for section 1.1.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c->currentChapterIndex() == 6; }, 20000));
    EXPECT_EQ(c->pages()[c->currentPageIndex()].pageIndexInChapter, 0);
    EXPECT_TRUE(c->pages()[c->currentPageIndex()].text().contains(QStringLiteral("Третья глава.")));
}

TEST_F(EpubContentsTest, AWrappedSourceBookWithCodeAndEntitiesReadsAsItsParagraphs)
{
    ShapedBook b;
    // Mixes numeric, hexadecimal and named entities with line breaks inside a paragraph and a pre
    // block, so that joining lines and keeping them are both tested on one page.
    b.files = { { QStringLiteral("ch1.xhtml"),
        page(QStringLiteral("Глава"),
            QStringLiteral("<h1>Глава&#160;1 &#x2014; начало</h1>\n<p>Этот абзац pandoc перенёс\nна несколько "
                           "строк, как\nделает всегда. &laquo;Кавычки&raquo; и &mdash; тире, &#187;ещё&#171;.</p>\n"
                           "<pre><code>def main():\n    if a &lt; b:\n        print(&quot;да&quot;)\n</code></pre>\n"
                           "<p>После кода &amp;lt; остаётся текстом.</p>")) } };
    b.nav = ShapedBook::navOf(QStringLiteral("<li><a href=\"ch1.xhtml\">Глава 1</a></li>"));
    const EpubBookModel book = stored(write(b, QStringLiteral("wrapped.epub")));
    EpubReaderViewPage *view = openReader(book, QSize(600, 800));
    ASSERT_NE(view, nullptr);
    const QString text = reader()->pages()[0].text().toString();
    // Each line break of the source becomes a single space, and the paragraph is indented by two
    // ideographic spaces.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "\u3000\u3000Этот абзац pandoc перенёс на несколько строк, как делает всегда. «Кавычки» и — тире, »ещё«.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("def main():\n    if a < b:\n        print(\"да\")\n\n")))
        << "the code keeps its lines and indentation";
    // Entities are decoded once: &amp;lt; becomes the text &lt;, while a second pass would turn it
    // into a bare less-than sign.
    EXPECT_TRUE(text.contains(QStringLiteral("\u3000\u3000После кода &lt; остаётся текстом.")));
    EXPECT_TRUE(hasContent(screenshot(QStringLiteral("epub_reader"), QStringLiteral("wrapped_source_page")), 0.002));
}

TEST_F(EpubContentsTest, TheDrawerOfABookWithABrokenNavShowsTheNcxTitles)
{
    ShapedBook b;
    QString points;
    for (int i = 1; i <= 6; ++i) {
        // A single arg call fills both %1 markers, so heading and paragraph carry the same number.
        b.files.append({ QStringLiteral("part%1.xhtml").arg(i),
            page(QStringLiteral("p"), QStringLiteral("<h1>Раздел %1</h1><p>Текст раздела %1.</p>").arg(i)) });
        points += ShapedBook::point(QStringLiteral("%1. Раздел из NCX").arg(i), QStringLiteral("part%1.xhtml").arg(i));
    }
    // From this folder the link part1.xhtml resolves to OEBPS/nav/part1.xhtml, which is not in the
    // reading order, so the only entry of the navigation document leads nowhere.
    b.navPath = QStringLiteral("nav/nav.xhtml");
    b.nav = ShapedBook::navOf(QStringLiteral("<li><a href=\"part1.xhtml\">не туда</a></li>"));
    b.ncx = ShapedBook::ncxOf(points);
    const EpubBookModel book = stored(write(b, QStringLiteral("broken_nav.epub")));
    EpubReaderViewPage *view = openReader(book, QSize(600, 800));
    ASSERT_NE(view, nullptr);
    EpubReaderViewController *c = reader();
    c->openDrawer();
    ASSERT_TRUE(view->drawerOpen());
    EpubChapterListModel *rows = view->drawer()->chapterList()->chapterModel();
    // Six rows can only come from the NCX, as the navigation document has a single entry. The
    // assertion also guards the row indexes below.
    ASSERT_EQ(rows->rowCount(), 6);
    // Rows count from 0 but the labels from 1, so row 0 must read "1. Раздел из NCX". The files'
    // own headings lack that wording and would fail the check.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rows->index(i).data(Qt::DisplayRole).toString(), QStringLiteral("%1. Раздел из NCX").arg(i + 1));
    EXPECT_TRUE(hasContent(screenshot(QStringLiteral("epub_reader"), QStringLiteral("broken_nav_drawer")), 0.01));
}

} // namespace
