/*
 * Drives the notes sheet of the reader in a real window and checks its list, labels, deletion and
 * look. The usual path is to store notes through EpubNoteService, open the reader, open the sheet
 * with openSheet() and then read the cards. Notes have to be stored before the sheet opens if they
 * are to be listed. Note ages count back from the fixture's clock, while the counter of title
 * parses is static, so the tests compare it with a value taken beforehand.
 */
#include "epub_ui_fixture.h"

#include "modules/epub_reader/epub_reader_style.h"
#include "modules/epub_reader/services/epub_note_service.h"
#include "modules/epub_reader/widgets/epub_notes_bottom_sheet.h"
#include "utils/sp_service.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::runTask;

namespace {

class EpubNotesSheetTest : public EpubUiFixture {
protected:
    // Stores a note aged agoMs and returns it, so a test can change it and save it again under the
    // same id. A larger age means an older note. The length is a fixed 6, not measured from the
    // selected text. The check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    EpubNoteModel note(const EpubBookModel &book, const QString &id, int chapter, qint64 start, qint64 agoMs)
    {
        EpubNoteModel n;
        n.id = id;
        n.bookId = book.id;
        n.chapterIndex = chapter;
        n.startPosition = start;
        n.length = 6;
        n.selectedText = QStringLiteral("Это было давно");
        n.noteContent = QStringLiteral("Заметка ") + id;
        n.createTime = n.updateTime = clock->clock.now().addMSecs(-agoMs);
        EpubNoteService service;
        EXPECT_TRUE(runTask(service.saveNote(n)));
        return n;
    }

    // Polls the top of the modal layer until it holds a notes sheet that has left the loading
    // state. The result is null if something else, or nothing, is on top when the wait ends. After
    // a timeout it can also be a sheet still loading, so tests that need the list check
    // bodyState() too.
    EpubNotesBottomSheet *openSheet()
    {
        reader()->openNotesDrawer();
        EpubNotesBottomSheet *sheet = nullptr;
        testsupport::waitUntil([&] {
            sheet = qobject_cast<EpubNotesBottomSheet *>(window->modalLayer()->topContent());
            return sheet && sheet->bodyState() != EpubNotesBottomSheet::BodyState::loading;
        });
        testsupport::spinEvents(10);
        return sheet;
    }

    // The visibility check skips hidden buttons with the same text. Null means no such button is
    // showing.
    QAbstractButton *dialogButton(const QString &text)
    {
        for (QAbstractButton *b : window->modalLayer()->findChildren<QAbstractButton *>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }

    // Clicks in the horizontal middle, 6 px above the lower edge: for a card of 400 x 100 that is
    // (200, 94).
    static void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() - 6)); }
};

TEST_F(EpubNotesSheetTest, TheAgeOfANote)
{
    // A fixed time passed in by hand keeps the table independent of any clock. The rows sit at the
    // edges of the steps: 59 s is still "just now" and 60 s the first minute, 90 minutes count as
    // one hour, and 23 h 59 min stays at 23 hours. 30 hours before 15:00 is 09:00 of the day
    // before, and from the seventh day on the date is shown.
    const QDateTime now(QDate(2024, 3, 12), QTime(15, 0));
    const struct {
        qint64 agoSeconds;
        QString expected;
    } cases[] = {
        { 0, QStringLiteral("刚刚") },
        { 59, QStringLiteral("刚刚") },
        { 60, QStringLiteral("1分钟前") },
        { 90 * 60, QStringLiteral("1小时前") },
        { 23 * 3600 + 59 * 60, QStringLiteral("23小时前") },
        { 30 * 3600, QStringLiteral("昨天") },
        { 6 * 86400, QStringLiteral("6天前") },
        { 7 * 86400, QStringLiteral("2024-03-05") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(EpubNotesBottomSheet::_formatTime(now.addSecs(-c.agoSeconds), now), c.expected) << c.agoSeconds;
}

TEST_F(EpubNotesSheetTest, ABookWithoutNotesShowsTheEmptyState)
{
    openReader(storedBook(2, 10));
    EpubNotesBottomSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->bodyState(), EpubNotesBottomSheet::BodyState::empty);
    EXPECT_EQ(sheet->countText(), QStringLiteral("共 0 条笔记"));
    const QString shot
        = screenshot(QStringLiteral("epub_reader"), QStringLiteral("notes_empty_700_light"), nullptr, 60);
    EXPECT_TRUE(hasContent(shot));
}

TEST_F(EpubNotesSheetTest, NotesOfAllChaptersOldestFirstWithTitlesParsedOncePerFile)
{
    const EpubBookModel book = storedBook(3, 30);
    // Saved out of age order, so the expected a, b, c can only come from sorting. Chapter 7 lies
    // beyond the three chapters of the book and gets the numbered label, 7 + 1 = 8.
    note(book, QStringLiteral("b"), 2, 40, 3 * 3600 * 1000);
    note(book, QStringLiteral("a"), 0, 10, 2 * 86400 * 1000);
    note(book, QStringLiteral("c"), 7, 0, 30 * 1000);
    // Differs from the book in its id alone and shares the file. Its note must not raise the count
    // above 3.
    EpubBookModel other = book;
    other.id = QStringLiteral("other");
    note(other, QStringLiteral("x"), 0, 0, 0);
    openReader(book);
    const int parsesBefore = EpubNotesBottomSheet::titleParses();
    EpubNotesBottomSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->bodyState(), EpubNotesBottomSheet::BodyState::list);
    EXPECT_EQ(sheet->countText(), QStringLiteral("共 3 条笔记"));
    // The list can be shown before the titles are read, so the labels are checked only after this
    // wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet->chapterTitles.isEmpty(); }));
    const QList<EpubNoteCard *> cards = sheet->cards();
    ASSERT_EQ(cards.size(), 3);
    const QStringList ids{ cards[0]->note().id, cards[1]->note().id, cards[2]->note().id };
    EXPECT_EQ(ids, QStringList({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
    EXPECT_EQ(cards[0]->chapterLabel(), QStringLiteral("Глава 1")) << "relabelled once the titles arrive";
    EXPECT_EQ(cards[1]->chapterLabel(), QStringLiteral("Глава 3"));
    EXPECT_EQ(cards[2]->chapterLabel(), QStringLiteral("第 8 章")) << "a chapter without a title";
    EXPECT_EQ(cards[0]->timeLabel(), QStringLiteral("2天前"));
    EXPECT_EQ(cards[1]->timeLabel(), QStringLiteral("3小时前"));
    EXPECT_EQ(cards[2]->timeLabel(), QStringLiteral("刚刚"));
    EXPECT_EQ(EpubNotesBottomSheet::titleParses(), parsesBefore + 1);

    window->modalLayer()->dismissAll();
    testsupport::spinEvents(10);
    // A new sheet replaces the dismissed one, whose pointer must not be used any more. The
    // unchanged counter shows that parsed titles outlive the sheet.
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet->chapterTitles.isEmpty(); }));
    EXPECT_EQ(sheet->cards()[0]->chapterLabel(), QStringLiteral("Глава 1"));
    EXPECT_EQ(EpubNotesBottomSheet::titleParses(), parsesBefore + 1) << "the same file is not parsed again";

    // A changed file is read again.
    window->modalLayer()->dismissAll();
    QFile file(book.filePath);
    // ReadWrite opens the file without truncating it, and setFileTime() needs it open.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The content stays the same; a modification time 60 s ahead is enough to have the titles
    // parsed again.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet->chapterTitles.isEmpty(); }));
    EXPECT_EQ(EpubNotesBottomSheet::titleParses(), parsesBefore + 2);
}

TEST_F(EpubNotesSheetTest, ABookFileGoneLeavesTheChapterNumbersWithoutAMessage)
{
    const EpubBookModel book = storedBook(2, 30);
    note(book, QStringLiteral("a"), 1, 10, 1000);
    openReader(book);
    ASSERT_TRUE(finishBackgroundPass());
    takeToastsFromWindow(false);
    // Removed only after the background pass, so that the check is about the sheet's own look at
    // the file.
    ASSERT_TRUE(QFile::remove(book.filePath));
    EpubNotesBottomSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // The titles never arrive here, so there is no condition to wait for, just some time for a
    // message to turn up.
    testsupport::spinEvents(30);
    ASSERT_EQ(sheet->cards().size(), 1);
    EXPECT_EQ(sheet->cards()[0]->chapterLabel(), QStringLiteral("第 2 章"));
    EXPECT_TRUE(toastMessages().isEmpty()) << toastMessages().join(QLatin1Char(',')).toStdString();
}

TEST_F(EpubNotesSheetTest, TappingACardTurnsToTheNoteAndClosesTheSheet)
{
    const EpubBookModel book = storedBook(3, 30);
    openReader(book);
    ASSERT_TRUE(finishBackgroundPass());
    EpubReaderViewController *c = reader();
    // A note starting on the second page of the third chapter.
    qint64 start = 0;
    int target = -1;
    // Adds up the lengths of the chapter's earlier pages to get a position within the chapter. If
    // the first page is 400 long, the note starts at 405, five into the second page. This needs
    // the finished page list and its reading order.
    for (const EpubPageModel &p : c->pages()) {
        if (p.chapterIndex != 2)
            continue;
        if (p.pageIndexInChapter == 1) {
            target = p.globalPageIndex;
            start += 5;
            break;
        }
        start += p.length;
    }
    ASSERT_GE(target, 0);
    note(book, QStringLiteral("far"), 2, start, 1000);
    EpubNotesBottomSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->cards().size(), 1);
    tap(sheet->cards()[0]);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !window->modalLayer()->hasOpen(); }));
    EXPECT_EQ(c->currentPageIndex(), target);
    EXPECT_EQ(c->currentChapterIndex(), 2);
}

TEST_F(EpubNotesSheetTest, DeletingAsksKeepsOnNoAndOnYesRemovesReloadsAndSaysSo)
{
    const EpubBookModel book = storedBook(2, 30);
    note(book, QStringLiteral("a"), 0, 10, 5000);
    note(book, QStringLiteral("b"), 0, 60, 1000);
    openReader(book);
    ASSERT_TRUE(finishBackgroundPass());
    EpubReaderViewController *c = reader();
    // Both highlights must be loaded first, otherwise the count of 1 at the end would not prove a
    // reload.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c->chapterNotes.size() == 2; }));
    EpubNotesBottomSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->cards().size(), 2);
    EpubNoteService service;

    // Outside the question, then "取消": nothing changes.
    sheet->cards()[0]->deleteButton()->click();
    testsupport::spinEvents(20);
    // Two layers are open, the sheet and the question above it; dismissTop() takes away the
    // question alone.
    ASSERT_EQ(window->modalLayer()->openCount(), 2);
    window->modalLayer()->dismissTop();
    testsupport::spinEvents(20);
    sheet->cards()[0]->deleteButton()->click();
    testsupport::spinEvents(20);
    ASSERT_NE(dialogButton(QStringLiteral("取消")), nullptr);
    dialogButton(QStringLiteral("取消"))->click();
    testsupport::spinEvents(20);
    EXPECT_EQ(runTask(service.getNotesByBookId(book.id)).size(), 2);
    EXPECT_EQ(sheet->countText(), QStringLiteral("共 2 条笔记"));

    // A store that refuses the write: "删除失败", the note stays listed and stored.
    sp->setCommitHook([](int) { return false; });
    // Registered as well as the reset further down, because a failing ASSERT returns early and
    // would leave the store refusing writes.
    atTearDown([this] { sp->setCommitHook({}); });
    sheet->cards()[0]->deleteButton()->click();
    testsupport::spinEvents(20);
    ASSERT_NE(dialogButton(QStringLiteral("删除")), nullptr);
    dialogButton(QStringLiteral("删除"))->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return toastMessages().contains(QStringLiteral("删除失败")); }));
    EXPECT_EQ(sheet->countText(), QStringLiteral("共 2 条笔记"));
    sp->setCommitHook({});

    sheet->cards()[0]->deleteButton()->click();
    testsupport::spinEvents(20);
    dialogButton(QStringLiteral("删除"))->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return toastMessages().contains(QStringLiteral("笔记已删除")); }));
    testsupport::spinEvents(10);
    EXPECT_EQ(sheet->countText(), QStringLiteral("共 1 条笔记"));
    // The cards are fetched anew after each step, since a reload may replace them.
    ASSERT_EQ(sheet->cards().size(), 1);
    EXPECT_EQ(sheet->cards()[0]->note().id, QStringLiteral("b"));
    EXPECT_TRUE(window->modalLayer()->hasOpen()) << "the sheet stays open";
    const QList<EpubNoteModel> left = runTask(service.getNotesByBookId(book.id));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].id, QStringLiteral("b"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return c->chapterNotes.size() == 1; })) << "the highlights reload";
}

TEST_F(EpubNotesSheetTest, ScreenshotsOfTheNotesSheet)
{
    const EpubBookModel book = storedBook(2, 20);
    note(book, QStringLiteral("a"), 0, 10, 3 * 86400 * 1000);
    // Two hours old against three days, so this note is the second card.
    EpubNoteModel longer = note(book, QStringLiteral("b"), 1, 60, 2 * 3600 * 1000);
    longer.noteContent = QStringLiteral("Очень длинная заметка, которая занимает несколько строк. ").repeated(8);
    EpubNoteService service;
    ASSERT_TRUE(runTask(service.saveNote(longer)));
    for (bool dark : { false, true }) {
        setDark(dark);
        for (int width : { 700, 1400 }) {
            openReader(book, QSize(width, 900));
            EpubNotesBottomSheet *sheet = openSheet();
            ASSERT_NE(sheet, nullptr);
            ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet->chapterTitles.isEmpty(); }));
            const QString shot = screenshot(QStringLiteral("epub_reader"),
                QStringLiteral("notes_sheet_%1_%2").arg(width).arg(dark ? "dark" : "light"), nullptr, 60);
            const QImage image(shot);
            ASSERT_FALSE(image.isNull());
            // A spot 4 px inside the lower left corner, mapped to window coordinates because the
            // picture shows the whole window.
            const QPoint corner = sheet->mapTo(window.get(), QPoint(4, sheet->height() - 4));
            EXPECT_EQ(image.pixelColor(corner).rgb(),
                QColor::fromRgba(dark ? EpubReaderStyle::darkSurface : EpubReaderStyle::lightSurface).rgb());
            EXPECT_EQ(sheet->cards()[1]->chapterLabel(), QStringLiteral("Глава 2"));
            // In a window 900 px high this asks for about 666 px.
            EXPECT_GE(sheet->height(), int(0.74 * window->height()));
            window->modalLayer()->dismissAll();
            // The window is dropped after each round so that the next size starts from a new one.
            replaceAll(QStringLiteral("/blank"));
            window.reset();
            testsupport::spinEvents(0);
        }
    }
}

} // namespace
