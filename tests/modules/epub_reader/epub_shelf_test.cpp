#include "epub_ui_fixture.h"

#include "design/icons.h"
#include "framework/navigator.h"
#include "support/file_dialog_driver.h"
#include "support/log_capture.h"
#include "support/missing_formats_module.h"
#include "widgets/unified_app_bar.h"

#include "modules/epub_reader/services/epub_archive.h"
#include "modules/epub_reader/services/epub_import_service.h"
#include "modules/epub_reader/services/epub_service.h"
#include "modules/epub_reader/services/epub_storage_service.h"
#include "modules/epub_reader/widgets/epub_book_card.h"
#include "modules/epub_reader/widgets/epub_book_info_bottom_sheet.h"
#include "modules/epub_reader/widgets/epub_reader_help_bottom_sheet.h"
#include "utils/sp_service.h"
#include "widgets/elided_text.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using testsupport::runTask;

namespace {

class EpubShelfTest : public EpubUiFixture { };

TEST_F(EpubShelfTest, AnImportAddsACardAtTheFrontAndTheSameNameTwiceKeepsTwoBooks)
{
    EpubReaderPage *page = openShelf();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->bodyState(), EpubReaderPage::BodyState::empty);
    ASSERT_NE(page->appBar(), nullptr);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("我的书架"));
    EXPECT_EQ(page->appBar()->titleIcon(), Icons::library_books) << "the books icon before the title";
    pickedPath = std::nullopt;
    page->floatingAddButton()->click();
    testsupport::spinEvents(20);
    EXPECT_TRUE(toastMessages().isEmpty()) << "a cancelled pick says nothing";

    EpubBuilder first = EpubBuilder::sample();
    first.title = QStringLiteral("Первая книга");
    ASSERT_TRUE(importThroughButton(bookFile(first, QStringLiteral("first.epub")), QStringLiteral("书籍导入成功")));
    takeToastsFromWindow(false);
    clock->clock.advance(1000);
    EpubBuilder second = EpubBuilder::sample();
    second.title = QStringLiteral("Вторая книга");
    ASSERT_TRUE(importThroughButton(bookFile(second, QStringLiteral("first.epub")), QStringLiteral("书籍导入成功")));
    ASSERT_EQ(page->cards().size(), 2);
    EXPECT_EQ(page->cards().first()->book().title, QStringLiteral("Вторая книга")) << "the newest import first";
    EXPECT_NE(page->cards()[0]->book().filePath, page->cards()[1]->book().filePath);
    EXPECT_TRUE(QFileInfo(page->cards()[0]->book().filePath).fileName().startsWith(QStringLiteral("first_")));
    EXPECT_EQ(page->bodyState(), EpubReaderPage::BodyState::grid);
}

TEST_F(EpubShelfTest, ImportThroughTheRealFileDialogAddsTheBook)
{
    ImagePicker::setPickOverride({});
    EpubReaderPage *page = openShelf();
    ASSERT_NE(page, nullptr);
    const QString file = bookFile(EpubBuilder::sample(), QStringLiteral("picked in dialog.epub"));
    ToastUtils::forgetLastToast();
    takeToastsFromWindow(false);
    // The app bar's "+".
    auto *add = page->findChild<QWidget *>(QStringLiteral("importButton"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    QFileDialog *dialog = testsupport::waitForFileDialog();
    ASSERT_NE(dialog, nullptr) << "+ opens the file dialog";
    ASSERT_TRUE(testsupport::typeIntoFileDialogAndAccept(dialog, file));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return toastMessages().contains(QStringLiteral("书籍导入成功")) && !shelf()->isLoading(); }, 20000))
        << "the picked book is imported";
    testsupport::spinEvents(10);
    ASSERT_EQ(page->cards().size(), 1);
    EXPECT_EQ(QFileInfo(page->cards().first()->book().filePath).fileName(), QStringLiteral("picked in dialog.epub"));
    EXPECT_TRUE(testsupport::fileDialogsGone());
}

TEST_F(EpubShelfTest, BadFilesShowTheParseFailureAndLeaveTheShelf)
{
    EpubReaderPage *page = openShelf();
    ASSERT_TRUE(importThroughButton(
        bookFile(EpubBuilder::sample(), QStringLiteral("good.epub")), QStringLiteral("书籍导入成功")));
    takeToastsFromWindow(false);
    const QString junk = QDir(home).filePath(QStringLiteral("downloads/junk.epub"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip at all");
    f.close();
    ASSERT_TRUE(importThroughButton(junk, QStringLiteral("EPUB 文件解析失败")));
    EXPECT_EQ(page->cards().size(), 1);
    takeToastsFromWindow(false);
    ASSERT_TRUE(importThroughButton(QDir(home).filePath(QStringLiteral("gone.epub")), QStringLiteral("文件复制失败")));
    EXPECT_EQ(page->cards().size(), 1);
}

/// The archive with ZIP encryption marked on its last entry (its central directory flag).
QByteArray withEncryptedEntry(QByteArray zip)
{
    const qsizetype central = zip.lastIndexOf(QByteArray("PK\x01\x02", 4));
    if (central >= 0)
        zip[central + 8] = char(zip[central + 8] | 1);
    return zip;
}

QString encryptionXml(const QString &algorithm)
{
    return QStringLiteral(
        "<?xml version=\"1.0\"?><encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
        "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData>"
        "<enc:EncryptionMethod Algorithm=\"%1\"/><enc:CipherData>"
        "<enc:CipherReference URI=\"OEBPS/text/ch1.xhtml\"/></enc:CipherData></enc:EncryptedData>"
        "</encryption>")
        .arg(algorithm);
}

TEST_F(EpubShelfTest, RefusedImportsSayWhyAndLeaveNothingInTheShelfFolder)
{
    EpubReaderPage *page = openShelf();
    ASSERT_NE(page, nullptr);
    const QDir downloads(QDir(home).filePath(QStringLiteral("downloads")));
    ASSERT_TRUE(QDir().mkpath(downloads.path()));
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(downloads.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const auto withEntry = [](const QString &name, const QString &text) {
        EpubBuilder b = EpubBuilder::sample();
        b.extraEntries.append({ name, text.toUtf8() });
        return b;
    };
    // Past the size limit (a sparse file: no 200 MB written).
    const QString huge = downloads.filePath(QStringLiteral("huge.epub"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(EpubArchive::defaultLimits().maxFileBytes + 1));
    }
    EpubBuilder noChapters = EpubBuilder::sample();
    noChapters.chapters.clear();
    noChapters.cover = EpubBuilder::png();
    EpubBuilder missingFiles = EpubBuilder::sample();
    missingFiles.cover = EpubBuilder::png();
    for (EpubBuilder::Chapter &c : missingFiles.chapters)
        c.body = QByteArray();
    const QString aes = QStringLiteral("http://www.w3.org/2001/04/xmlenc#aes128-cbc");

    struct Case {
        const char *what;
        QString path;
        QString toast;
    };
    const QString unreadable = QStringLiteral("EPUB 文件解析失败");
    const QString encrypted = QStringLiteral("该书籍已加密（受数字版权保护），无法导入");
    const Case cases[] = {
        { "past the size limit", huge, QStringLiteral("书籍文件过大（超过 200 MB），无法导入") },
        { "no archive", write(QStringLiteral("junk.epub"), QByteArray(5000, 'j')), unreadable },
        { "no chapter at all", bookFile(noChapters, QStringLiteral("empty.epub")), unreadable },
        { "no chapter file in the archive", bookFile(missingFiles, QStringLiteral("hollow.epub")), unreadable },
        { "encrypted entries listed",
            bookFile(
                withEntry(QStringLiteral("META-INF/encryption.xml"), encryptionXml(aes)), QStringLiteral("aes.epub")),
            encrypted },
        { "a rights file",
            bookFile(withEntry(QStringLiteral("META-INF/rights.xml"), QStringLiteral("<rights/>")),
                QStringLiteral("adept.epub")),
            encrypted },
        { "ZIP encryption", write(QStringLiteral("zipcrypto.epub"), withEncryptedEntry(EpubBuilder::sample().build())),
            encrypted },
    };
    const QDir shelfFolder(QDir(home).filePath(QStringLiteral("documents/epub_books")));
    const QDir covers(QDir(home).filePath(QStringLiteral("documents/epub_covers")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(importThroughButton(c.path, c.toast));
        EXPECT_FALSE(toastMessages().contains(QStringLiteral("书籍导入成功")));
        EXPECT_TRUE(shelfFolder.entryList(QDir::Files).isEmpty())
            << shelfFolder.entryList(QDir::Files).join(u' ').toStdString();
        EXPECT_TRUE(covers.entryList(QDir::Files).isEmpty());
        EXPECT_EQ(page->cards().size(), 0);
    }

    // Font obfuscation is no encryption of the text: that book imports.
    ASSERT_TRUE(importThroughButton(bookFile(withEntry(QStringLiteral("META-INF/encryption.xml"),
                                                 encryptionXml(QStringLiteral("http://www.idpf.org/2008/embedding"))),
                                        QStringLiteral("fonts.epub")),
        QStringLiteral("书籍导入成功")));
    EXPECT_EQ(page->cards().size(), 1);
}

TEST_F(EpubShelfTest, AnImportsCopyAndCoverTakeTheirNamesWithTheRecordAndACrashedImportsLeftoversGo)
{
    const QDir books(QDir(home).filePath(QStringLiteral("documents/epub_books")));
    const QDir covers(QDir(home).filePath(QStringLiteral("documents/epub_covers")));
    // What an import killed after its copy and before its record left behind, an hour ago.
    const auto leftover = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QByteArray(4096, 'x'));
            f.flush();
            f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
        }
    };
    leftover(books.filePath(QStringLiteral(".importing-big.epub")));
    leftover(books.filePath(QStringLiteral("big_1700000000000.epub")));
    leftover(covers.filePath(QStringLiteral("123456.jpg")));

    EpubBuilder b = EpubBuilder::sample();
    b.cover = EpubBuilder::png();
    const QString source = bookFile(b, QStringLiteral("covered.epub"));
    // The sweep at start runs while a new import is under way: that import's files stay.
    QCoro::Task<EpubImportService::Outcome> importing = EpubImportService::importFile(source);
    ASSERT_TRUE(EpubImportService::oldestRunningImport());
    const int removed = runTask(EpubImportService::removeLeftovers());
    const EpubImportService::Outcome outcome = runTask(std::move(importing), 20000);
    EXPECT_EQ(removed, 3);
    ASSERT_TRUE(outcome.book) << outcome.error.toStdString();
    EXPECT_FALSE(EpubImportService::oldestRunningImport());

    const EpubBookModel &book = *outcome.book;
    EXPECT_EQ(book.filePath, books.filePath(QStringLiteral("covered.epub")));
    EXPECT_EQ(book.id, EpubService::_generateBookId(book.filePath)) << "the id of the name it took";
    ASSERT_TRUE(book.coverPath);
    EXPECT_EQ(*book.coverPath, covers.filePath(book.id + QStringLiteral(".jpg")));
    const QDir::Filters all = QDir::Files | QDir::Hidden;
    EXPECT_EQ(books.entryList(all), QStringList{ QStringLiteral("covered.epub") });
    EXPECT_EQ(covers.entryList(all), QStringList{ book.id + QStringLiteral(".jpg") });
    EpubStorageService storage;
    const std::optional<EpubBookModel> stored = runTask(storage.getBookById(book.id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->coverPath, book.coverPath);
}

TEST_F(EpubShelfTest, WithoutTheFormatsModuleABookIsRefusedAndTheLogSaysWhy)
{
    EpubReaderPage *page = openShelf();
    ASSERT_NE(page, nullptr);
    const QString book = bookFile(EpubBuilder::sample(), QStringLiteral("sample.epub"));
    const QDir shelfFolder(QDir(home).filePath(QStringLiteral("documents/epub_books")));
    testsupport::MissingFormatsModule missing;
    LogCapture log(EpubService::tag);

    EXPECT_TRUE(importThroughButton(book, QStringLiteral("EPUB 文件解析失败")))
        << toastMessages().join(u'|').toStdString();
    EXPECT_EQ(log.countContaining(QStringLiteral("无法导入: 无法打开图书: 压缩包模块未能加载 (") + missing.path()), 1)
        << log.messages().join(u'\n').toStdString();
    EXPECT_EQ(page->cards().size(), 0);
    EXPECT_TRUE(shelfFolder.entryList(QDir::Files).isEmpty());
    // The reader's own opening of a book fails the same way, without a crash.
    EXPECT_THROW(EpubArchive::open(book), EpubError);
}

TEST_F(EpubShelfTest, ABookPastTheChapterBoundImportsAndSaysSoOnce)
{
    const EpubLimits saved = EpubArchive::defaultLimits();
    atTearDown([saved] { EpubArchive::defaultLimits() = saved; });
    EpubArchive::defaultLimits().maxChapters = 2;
    EpubReaderPage *page = openShelf();
    ASSERT_TRUE(
        importThroughButton(bookFile(longBook(5, 2), QStringLiteral("long.epub")), QStringLiteral("书籍导入成功")));
    EXPECT_EQ(toastMessages().count(QStringLiteral("本书章节过多，只读取前 2 章")), 1);
    ASSERT_EQ(page->cards().size(), 1);
    EXPECT_EQ(page->cards().first()->book().totalChapters, 2);
}

TEST_F(EpubShelfTest, AStoreThatRefusesWritesSaysSoAndKeepsTheStoredShelf)
{
    EpubReaderPage *page = openShelf();
    ASSERT_TRUE(importThroughButton(
        bookFile(EpubBuilder::sample(), QStringLiteral("kept.epub")), QStringLiteral("书籍导入成功")));
    takeToastsFromWindow(false);
    const QStringList stored = sp->getList(EpubStorageService::booksKey);
    sp->setCommitHook([](int) { return false; });
    atTearDown([this] { sp->setCommitHook({}); });
    ASSERT_TRUE(importThroughButton(
        bookFile(EpubBuilder::sample(), QStringLiteral("lost.epub")), QStringLiteral("保存书籍失败")));
    EXPECT_EQ(page->cards().size(), 1) << "the list is not reloaded after a failed save";
    sp->setCommitHook({});
    reopenPrefs();
    EXPECT_EQ(sp->getList(EpubStorageService::booksKey), stored) << "the stored shelf is as it was";
}

TEST_F(EpubShelfTest, TheCardShowsWhereTheLearnerStoppedOnComingBackFromTheReader)
{
    const EpubBookModel stored = storedBook(4, 3);
    EpubReaderPage *page = openShelf();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->cards().size(), 1);
    EXPECT_EQ(EpubBookCard::_getProgressText(page->cards().first()->book()), QStringLiteral("未读"));

    EpubBookCard *card = page->cards().first();
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] {
        return currentPage<EpubReaderViewPage>() && reader() && !reader()->pages.isEmpty()
            && !reader()->quickPassRunning();
    }));
    ASSERT_TRUE(finishBackgroundPass());
    reader()->goToChapter(2);
    EpubStorageService storage;
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] {
        for (const EpubBookModel &b : runTask(storage.getAllBooks()))
            if (b.id == stored.id)
                return b.currentChapterIndex == 2;
        return false;
    })) << "the reader saves the chapter";

    ASSERT_TRUE(fw::Navigator::instance().back());
    const auto shownText = [&] {
        return currentPage<EpubReaderPage>() == page && page->cards().size() == 1
            ? EpubBookCard::_getProgressText(page->cards().first()->book())
            : QString();
    };
    EXPECT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return shownText() == QStringLiteral("已读 75%"); }))
        << "the card shows " << shownText().toStdString() << " without reopening the shelf";
    EXPECT_EQ(page->bodyState(), EpubReaderPage::BodyState::grid);
    EXPECT_FALSE(shelf()->isLoading());
}

TEST_F(EpubShelfTest, DeletingABookAsksAndRemovesFileCoverRecordAndNotes)
{
    EpubReaderPage *page = openShelf();
    EpubBuilder b = EpubBuilder::sample();
    b.cover = EpubBuilder::png();
    ASSERT_TRUE(importThroughButton(bookFile(b, QStringLiteral("covered.epub")), QStringLiteral("书籍导入成功")));
    ASSERT_EQ(page->cards().size(), 1);
    const EpubBookModel book = page->cards().first()->book();
    ASSERT_TRUE(book.coverPath);
    EXPECT_TRUE(page->cards().first()->showsCoverImage());
    EpubNoteModel note;
    note.id = QStringLiteral("n1");
    note.bookId = book.id;
    note.createTime = note.updateTime = clock->clock.now();
    EpubNoteService notes;
    ASSERT_TRUE(runTask(notes.saveNote(note)));

    // Dismissing the question keeps the book.
    fw::fireAndForget(shelf()->deleteBook(book), QStringLiteral("test"));
    testsupport::spinEvents(20);
    ASSERT_TRUE(window->modalLayer()->hasOpen());
    window->modalLayer()->dismissTop();
    testsupport::spinEvents(20);
    EXPECT_TRUE(QFileInfo::exists(book.filePath));

    auto confirmDelete = [&] {
        fw::fireAndForget(shelf()->deleteBook(book), QStringLiteral("test"));
        testsupport::spinEvents(20);
        for (QAbstractButton *b : window->modalLayer()->findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("删除") && b->isVisible()) {
                b->click();
                return true;
            }
        return false;
    };
    // A shelf that cannot be changed: "删除失败", and the book is still whole to open.
    SpService::ready()->close();
    ASSERT_TRUE(confirmDelete());
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastMessages().contains(QStringLiteral("删除失败")); }));
    EXPECT_TRUE(QFileInfo::exists(book.filePath)) << "the card's file stays with its record";
    EXPECT_TRUE(QFileInfo::exists(*book.coverPath));
    reopenPrefs();
    testsupport::spinEvents(20);

    ASSERT_TRUE(confirmDelete());
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastMessages().contains(QStringLiteral("删除成功")); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->bodyState() == EpubReaderPage::BodyState::empty; }));
    EXPECT_FALSE(QFileInfo::exists(book.filePath));
    EXPECT_FALSE(QFileInfo::exists(*book.coverPath));
    EXPECT_TRUE(runTask(notes.getNotesByBookId(book.id)).isEmpty()) << "a later import of the name starts clean";
}

TEST(EpubBookCardTest, ProgressTextColourAndBar)
{
    // The text and the bar agree: a book read past its first page is never "未读".
    const struct {
        qint64 chapters, chapter, page;
        const char *text;
        double bar;
    } cases[] = {
        { 10, 0, 0, "未读", 0.1 },
        { 10, 0, 3, "已读 10%", 0.1 },
        { 10, 0, 8, "已读 10%", 0.1 },
        { 10, 4, 0, "已读 50%", 0.5 },
        { 10, 9, 5, "已读 100%", 1.0 },
        { 3, 0, 1, "已读 33%", 1.0 / 3.0 },
        { 0, 2, 0, "第3章", 0 },
        { 0, 0, 4, "第1章", 0 },
        { 0, 0, 0, "未读", 0 },
    };
    EpubBookModel b;
    b.title = QStringLiteral("T");
    for (const auto &c : cases) {
        b.totalChapters = c.chapters;
        b.currentChapterIndex = c.chapter;
        b.currentPosition = c.page;
        const std::string where = std::to_string(c.chapters) + " chapters at (" + std::to_string(c.chapter) + ", "
            + std::to_string(c.page) + ")";
        EXPECT_EQ(EpubBookCard::_getProgressText(b), QString::fromUtf8(c.text)) << where;
        EXPECT_DOUBLE_EQ(EpubBookCard::progressFraction(b), c.bar) << where;
    }
    EXPECT_EQ(EpubBookCard::bookColor(QStringLiteral("Одна")), EpubBookCard::bookColor(QStringLiteral("Одна")));
    b.coverPath = QStringLiteral("/no/such/cover.jpg");
    EXPECT_FALSE(EpubBookCard::_hasCover(b));
    b.coverPath = QStringLiteral("https://example.invalid/c.jpg");
    EXPECT_TRUE(EpubBookCard::_hasCover(b));
    EXPECT_EQ(EpubReaderPage::columnsFor(599), 3);
    EXPECT_EQ(EpubReaderPage::columnsFor(600), 5);
    EXPECT_EQ(EpubReaderPage::columnsFor(1200), 6);
}

TEST(EpubBookInfoTest, FormatsSizesLanguagesDescriptionsAndRows)
{
    EXPECT_EQ(EpubBookInfoBottomSheet::_formatFileSize(1023), QStringLiteral("1023 B"));
    EXPECT_EQ(EpubBookInfoBottomSheet::_formatFileSize(1024), QStringLiteral("1.0 KB"));
    EXPECT_EQ(EpubBookInfoBottomSheet::_formatFileSize(1048575), QStringLiteral("1024.0 KB"));
    EXPECT_EQ(EpubBookInfoBottomSheet::_formatFileSize(1048576), QStringLiteral("1.0 MB"));
    EXPECT_EQ(EpubBookInfoBottomSheet::_formatLanguage(QStringLiteral("ZH-cn")), QStringLiteral("ZH-cn"));
    EXPECT_EQ(EpubBookInfoBottomSheet::_formatLanguage(QStringLiteral("zh-CN")), QStringLiteral("简体中文"));
    EXPECT_EQ(EpubBookInfoBottomSheet::_cleanDescription(QStringLiteral(" <b>a</b> &amp;lt;x&#10;y ")),
        QStringLiteral("a <x\ny"));
    EXPECT_EQ(EpubBookInfoBottomSheet::_formatDateTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5))),
        QStringLiteral("2024-03-07 09:05"));
    EpubBookModel b;
    b.title = QStringLiteral("Only");
    b.author = QString();
    QStringList labels;
    for (const auto &row : EpubBookInfoBottomSheet::detailRows(b))
        labels.append(row.first);
    EXPECT_EQ(labels, QStringList({ "标题", "作者", "章节数", "文件大小", "导入时间" }));
}

TEST(EpubReaderHelpSheetTest, TheSourcesSectionListsFourSitesBeforeTheAccessNote)
{
    const QList<EpubReaderHelpBottomSheet::_SectionItem> sites = EpubReaderHelpBottomSheet::ebookSites();
    ASSERT_EQ(sites.size(), 4);
    for (const auto &site : sites) {
        EXPECT_FALSE(site.title.trimmed().isEmpty());
        EXPECT_FALSE(site.description.trimmed().isEmpty()) << site.title.toStdString();
        EXPECT_FALSE(site.description.contains(QLatin1Char('\n'))) << "one line: " << site.title.toStdString();
    }
    EpubReaderHelpBottomSheet sheet;
    QStringList shown;
    for (const QLabel *l : sheet.findChildren<QLabel *>())
        shown.append(l->text());
    const qsizetype heading = shown.indexOf(QStringLiteral("俄语电子书获取参考"));
    const qsizetype note = shown.indexOf(QStringLiteral("访问说明"));
    ASSERT_GE(heading, 0);
    ASSERT_GT(note, heading);
    for (const auto &site : sites) {
        const qsizetype at = shown.indexOf(site.title);
        EXPECT_GT(at, heading) << site.title.toStdString();
        EXPECT_LT(at, note) << site.title.toStdString() << " comes before the access note";
        EXPECT_EQ(shown.value(at + 1), site.description);
    }
}

TEST_F(EpubShelfTest, TheInformationSheetCutsALongTitleAndAuthorWithAnEllipsis)
{
    showBareWindow(QSize(700, 900));
    EpubBookModel b;
    QString title, author;
    for (int i = 0; i < 40; ++i) {
        title += QStringLiteral("Очень длинное название книги ");
        author += QStringLiteral("Автор Авторович ");
    }
    b.title = title;
    b.author = author;
    auto *sheet = new EpubBookInfoBottomSheet(b, window.get());
    sheet->resize(700, 800);
    sheet->setVisible(true);
    testsupport::spinEvents(10);
    const struct {
        const char *name;
        int lines;
    } capped[] = { { "bookTitle", 3 }, { "bookAuthor", 2 } };
    for (const auto &t : capped) {
        auto *text = sheet->findChild<ElidedText *>(QString::fromLatin1(t.name));
        ASSERT_NE(text, nullptr) << t.name;
        const QStringList lines = text->linesAt(text->width());
        EXPECT_EQ(lines.size(), t.lines) << t.name;
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << t.name << ": the last line ends in an ellipsis";
        EXPECT_TRUE(text->isElided());
        EXPECT_LE(text->height(), text->heightForWidth(text->width()));
    }
    delete sheet;
}

TEST_F(EpubShelfTest, ScreenshotsOfTheShelfEmptyFullAndItsSheets)
{
    const auto eachSize = [&](const std::function<void(EpubReaderPage *, const QString &, int)> &shoot) {
        for (bool dark : { false, true }) {
            setDark(dark);
            for (int width : { 700, 1024, 1400 }) {
                EpubReaderPage *page = openShelf(QSize(width, 800));
                ASSERT_NE(page, nullptr);
                takeToastsFromWindow(false);
                shoot(page, QStringLiteral("%1_%2").arg(width).arg(dark ? "dark" : "light"), width);
                replaceAll(QStringLiteral("/blank"));
                window.reset();
                testsupport::spinEvents(0);
            }
        }
    };
    eachSize([&](EpubReaderPage *page, const QString &suffix, int) {
        EXPECT_EQ(page->bodyState(), EpubReaderPage::BodyState::empty);
        EXPECT_TRUE(hasContent(screenshot(QStringLiteral("epub_reader"), QStringLiteral("shelf_empty_") + suffix)));
    });

    openShelf();
    for (int i = 0; i < 7; ++i) {
        EpubBuilder b = EpubBuilder::sample();
        b.title = QStringLiteral("Книга номер %1 с длинным названием").arg(i + 1);
        if (i == 2)
            b.cover = EpubBuilder::png(QSize(120, 180), QColor(0x33, 0x66, 0x99));
        clock->clock.advance(1000);
        ASSERT_TRUE(
            importThroughButton(bookFile(b, QStringLiteral("b%1.epub").arg(i)), QStringLiteral("书籍导入成功")));
    }
    EpubStorageService storage;
    const QList<EpubBookModel> books = runTask(storage.getAllBooks());
    runTask(storage.updateReadingProgress(books[1].id, 1, 0));
    replaceAll(QStringLiteral("/blank"));
    window.reset();

    eachSize([&](EpubReaderPage *page, const QString &suffix, int width) {
        ASSERT_EQ(page->bodyState(), EpubReaderPage::BodyState::grid);
        EXPECT_EQ(page->cards().size(), 7);
        EXPECT_EQ(page->columns(), EpubReaderPage::columnsFor(width));
        EXPECT_TRUE(page->cards().first()->book().title.contains(QStringLiteral("Книга номер 7"))) << "newest first";
        EXPECT_TRUE(hasContent(screenshot(QStringLiteral("epub_reader"), QStringLiteral("shelf_full_") + suffix)));
        if (width != 1024)
            return;
        EpubReaderHelpBottomSheet::show();
        EXPECT_TRUE(
            hasContent(screenshot(QStringLiteral("epub_reader"), QStringLiteral("help_sheet_") + suffix, nullptr, 60)));
        window->modalLayer()->dismissAll();
        page->showBookMenu(page->cards().first()->book());
        screenshot(QStringLiteral("epub_reader"), QStringLiteral("book_menu_") + suffix, nullptr, 60);
        EXPECT_NE(window->modalLayer()->topContent()->findChild<QWidget *>(QStringLiteral("删除书籍")), nullptr);
        window->modalLayer()->dismissAll();
        EpubBookInfoBottomSheet::show(page->cards().first()->book());
        EXPECT_TRUE(
            hasContent(screenshot(QStringLiteral("epub_reader"), QStringLiteral("info_sheet_") + suffix, nullptr, 60)));
        window->modalLayer()->dismissAll();
    });
}

} // namespace
