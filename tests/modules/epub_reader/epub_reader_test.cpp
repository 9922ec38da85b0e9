/*
 * Drives the reader as its user would: stored books are opened on the real page, turned, resized,
 * searched by chapter and photographed, and the controller's state is compared with what the
 * widgets show. The controller holds the page list and the current place, the page follows them,
 * and the storage service receives the position. Opening lays out the saved chapter and its
 * neighbours, and the remaining chapters wait until the manual clock moves. Tests that need the
 * complete page list therefore finish the background pass first, and those that check the widgets
 * let pending events run.
 */
#include "epub_ui_fixture.h"

#include "support/held_thread_pool.h"

#include "modules/epub_reader/epub_reader_palette.h"
#include "modules/epub_reader/services/epub_storage_service.h"
#include "modules/epub_reader/widgets/epub_book_info_bottom_sheet.h"
#include "modules/epub_reader/widgets/epub_paged_view.h"
#include "modules/epub_reader/widgets/epub_reader_bars.h"
#include "modules/epub_reader/widgets/epub_reader_chapter_list.h"
#include "modules/epub_reader/widgets/epub_reader_page_view.h"
#include "modules/epub_reader/widgets/epub_reader_paper_page.h"

#include <QSet>
#include <QSlider>
#include <QTest>
#include <QVariantMap>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using testsupport::runTask;

namespace {

using EpubReaderTest = EpubUiFixture;

// Opens at chapter 5, page 3, and checks that the place survives the change from a partial page
// list to the full one. The place is known by chapter and page within it, while the global index
// is expected to change.
TEST_F(EpubReaderTest, ABookSavedAtAPageReopensThereAndKeepsItAfterTheBackgroundPass)
{
    const EpubBookModel book = storedBook(9, 40, 5, 3);
    EpubReaderViewPage *page = openReader(book);
    ASSERT_NE(page, nullptr);
    EpubReaderViewController *c = reader();
    EXPECT_EQ(chaptersOf(c->pages()), QSet<int>({ 4, 5, 6 })) << "the quick pass lays out the neighbours";
    const EpubPageModel shown = c->pages()[c->currentPageIndex()];
    EXPECT_EQ(shown.chapterIndex, 5);
    EXPECT_EQ(shown.pageIndexInChapter, 3);
    EXPECT_EQ(c->currentChapterIndex(), 5);
    ASSERT_NE(page->pagedView(), nullptr);
    EXPECT_EQ(page->pagedView()->shownPage(), c->currentPageIndex());
    // The partial list begins with chapter 4, so this index is the number of pages of chapter 4
    // plus 3.
    const int quickIndex = c->currentPageIndex();

    ASSERT_TRUE(finishBackgroundPass());
    EXPECT_EQ(chaptersOf(c->pages()).size(), 9);
    const EpubPageModel after = c->pages()[c->currentPageIndex()];
    EXPECT_EQ(after.chapterIndex, 5);
    EXPECT_EQ(after.pageIndexInChapter, 3);
    // Chapters 0 to 3 now stand in front, so the same page has a higher index by the number of
    // their pages.
    EXPECT_GT(c->currentPageIndex(), quickIndex) << "now numbered in the whole book";
    EXPECT_EQ(after.globalPageIndex, c->currentPageIndex());
    testsupport::spinEvents(20);
    EXPECT_EQ(page->pagedView()->shownPage(), c->currentPageIndex()) << "the view moved with it";
    // A page's stored number must equal its position in the list. Pages cut earlier have to be
    // renumbered when chapters are put in front of them.
    for (int i = 0; i < c->pages.size(); ++i)
        ASSERT_EQ(c->pages()[i].globalPageIndex, i);
}

// Separates the moment of the call from the work of the pool: with the workers held, nothing may
// be published, and once they run the pages up to the saved one come first, followed by the rest
// of the chapter and its neighbours.
TEST_F(EpubReaderTest, PagesAreCutOnWorkersAndTheFirstPageShowsBeforeTheChapterIsCut)
{
    // Chapters of about 400 KB each, opened in the middle one at its second page.
    const EpubBookModel book = storedBook(3, 3500, 1, 1);
    EpubReaderViewPage *page = openReader(book);
    ASSERT_NE(page, nullptr);
    EpubReaderViewController *c = reader();
    // The opening's own passes must be over before the recording starts, or their pages would be
    // taken for the first ones of the new layout.
    ASSERT_TRUE(finishBackgroundPass());
    // Keeps a copy of the list at each change, so the first published state can be examined after
    // later ones have replaced it.
    QList<QList<EpubPageModel>> published;
    QObject::connect(c->pages.notifier(), &fw::ObservableNotifier::changed, c, [&] { published.append(c->pages()); });

    // Laid out again at the size the page shows (another would be laid out anew for the page).
    const QSizeF size = page->pageSize();
    // No cutting worker runs until the checks: one that cut the first pages before the call
    // awaited them would let it go on at once, as a cut on the UI thread does.
    std::optional<testsupport::HeldThreadPool> held(std::in_place, EpubReaderViewController::cuttingPool());
    // The coroutine starts at once and runs up to its first suspension, so whatever it would do on
    // the UI thread has happened when this line is done.
    QCoro::Task<> task = c->initializePagination(size, true);
    EXPECT_FALSE(task.isReady()) << "the call waits on a worker, not on its own cutting";
    EXPECT_TRUE(published.isEmpty()) << "nothing was cut on the UI thread during the call";
    // Releases the pool before the task is awaited; with the workers still held, the wait below
    // could only time out.
    held.reset();
    runTask(std::move(task), 20000);
    ASSERT_FALSE(published.isEmpty());
    const QList<EpubPageModel> first = published.first();
    // The saved page has index 1, so the pages 0 and 1 of its chapter are what the first list
    // needs.
    ASSERT_EQ(first.size(), 2) << "the chapter's pages up to the saved one show first";
    EXPECT_EQ(first[1].chapterIndex, 1);
    // The first list has no pages of chapter 0 yet, so the index in the list equals the page
    // within the chapter.
    EXPECT_EQ(c->currentPageIndex(), 1);

    ASSERT_TRUE(testsupport::waitUntil([&] { return !c->quickPassRunning(); }, 20000));
    const EpubPaginator p = c->paginator();
    // Cut without a title block, as for a chapter that is not the book's first.
    const auto expected = p._splitTextIntoPages(c->plainTextOf(1), size, std::nullopt, false);
    // With more than a hundred pages in the chapter, the two shown first were clearly a part of it
    // and not the whole.
    ASSERT_GT(expected.size(), 100);
    QList<EpubPageModel> chapter;
    for (const EpubPageModel &m : c->pages())
        if (m.chapterIndex == 1)
            chapter.append(m);
    ASSERT_EQ(chapter.size(), expected.size());
    for (int i = 0; i < chapter.size(); ++i)
        ASSERT_EQ(chapter[i].startOffset, expected[i].startOffset) << "page " << i;
    EXPECT_EQ(chaptersOf(c->pages()), QSet<int>({ 0, 1, 2 }));
    // Chapter 0 now stands in front of the shown page, so its index has moved; the chapter and the
    // page within it are what must stay.
    const EpubPageModel &shown = c->pages()[c->currentPageIndex()];
    EXPECT_EQ(shown.chapterIndex, 1);
    EXPECT_EQ(shown.pageIndexInChapter, 1) << "still on the page that showed first";
}

// Starts a layout at a small size and another at the page's own size right after it. A late result
// of the first would change the page total, the recorded size or the numbering, and the test
// checks these three.
TEST_F(EpubReaderTest, ANewerPaginationSupersedesOneStillCutting)
{
    const EpubBookModel book = storedBook(12, 600);
    EpubReaderViewPage *page = openReader(book, QSize(800, 900));
    ASSERT_NE(page, nullptr);
    EpubReaderViewController *c = reader();
    // The window is opened at the size of the second request, so the page has no reason to ask for
    // a layout of its own.
    ASSERT_EQ(page->pageSize(), QSizeF(800, 900));
    // Two layouts asked for at once: only the second may publish.
    fw::fireAndForget(c->initializePagination(QSizeF(400, 500), true), "first");
    runTask(c->initializePagination(QSizeF(800, 900), true), 20000);
    ASSERT_TRUE(finishBackgroundPass());
    // The expected total comes from cutting the twelve chapters directly at the larger size. The
    // title block is asked for at i == 0 and not for the others, as the reader does.
    const EpubPaginator p = c->paginator();
    int expected = 0;
    for (int i = 0; i < 12; ++i)
        expected
            += int(p._splitTextIntoPages(c->plainTextOf(i), QSizeF(800, 900), c->chapters()[i].title, i == 0).size());
    EXPECT_EQ(c->pages.size(), expected);
    EXPECT_EQ(c->lastPageSize(), QSizeF(800, 900));
    for (int i = 0; i < c->pages.size(); ++i)
        ASSERT_EQ(c->pages()[i].globalPageIndex, i);
}

// The values serve as indices into the mode names of the screenshot test, so a change of order
// here has to be made there too.
enum class TurnMode { horizontal, vertical, curl };

// Two flags describe three modes, with horizontal being neither. They are set one after the other,
// and a layout may follow from the change, so callers wait for the page size to settle before they
// look at pages.
void setTurnMode(EpubReaderViewController *c, TurnMode mode)
{
    c->isVerticalScroll.set(mode == TurnMode::vertical);
    c->isPageFlip.set(mode == TurnMode::curl);
}

// Runs through the turn modes and checks that three sizes agree: the one the page reports, the one
// the book was cut for, and the one of the widget that draws the page.
TEST_F(EpubReaderTest, EveryTurnModeCutsPagesAtTheSizeThatShowsThem)
{
    for (const TurnMode mode : { TurnMode::curl, TurnMode::horizontal, TurnMode::vertical }) {
        const int m = int(mode);
        EpubReaderViewPage *page = openReader(storedBook(2, 30), QSize(700, 900));
        ASSERT_NE(page, nullptr);
        setTurnMode(reader(), mode);
        // A new mode can change the size available to a page. Both conditions are needed: the last
        // layout must be for that size, and its quick pass must be over.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return reader()->lastPageSize() == page->pageSize() && !reader()->quickPassRunning(); }, 10000));
        testsupport::spinEvents(10);
        // The curl mode draws the page on paper with margins, which leaves 700 - 24 = 676 by 900 -
        // 30 = 870. The other two use the whole area.
        const QSizeF expected = mode == TurnMode::curl ? QSizeF(700 - 24, 900 - 30) : QSizeF(700, 900);
        EXPECT_EQ(page->pageSize(), expected) << "mode " << m;
        for (int turn = 0; turn < 4; ++turn) {
            EpubReaderPageView *view = shownPageView(page);
            ASSERT_NE(view, nullptr) << "mode " << m;
            EXPECT_EQ(QSizeF(view->size()), expected)
                << "mode " << m << ": the page is drawn at the size it was cut for";
            EXPECT_TRUE(textFitsAsShown(view)) << "mode " << m;
            // Read before the turn, because nextPage moves the current index at once while the
            // view follows later.
            const int next = reader()->currentPageIndex() + 1;
            reader()->nextPage();
            // The turn's animation runs on the manual clock, so it stands still until the clock is
            // moved beyond its length.
            clock->clock.advance(EpubPageController::turnMs + 500);
            // In curl mode the view may already carry the new index while the sheet is still
            // moving, so the end of the animation is part of the condition.
            ASSERT_TRUE(testsupport::waitUntil([&] {
                EpubReaderPageView *now = shownPageView(page);
                return now && now->pageIndex() == next && (!page->pageFlip() || !page->pageFlip()->isAnimating());
            })) << "mode "
                << m;
        }
        // Leaves the reader, so that the next mode starts with a new page and a new controller.
        replaceAll(QStringLiteral("/blank"));
        testsupport::spinEvents(5);
    }
}

// A change of window size is answered with one new layout after the size has held for the settle
// time, and the page then shown must contain the text that was at the top before. This is checked
// in the three turn modes.
TEST_F(EpubReaderTest, AResizeLaysTheBookOutAgainAtTheTextShownOnceItSettles)
{
    for (const TurnMode mode : { TurnMode::horizontal, TurnMode::vertical, TurnMode::curl }) {
        const int m = int(mode);
        EpubReaderViewPage *page = openReader(storedBook(2, 40), QSize(1400, 900));
        ASSERT_NE(page, nullptr);
        EpubReaderViewController *c = reader();
        setTurnMode(c, mode);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return c->lastPageSize() == page->pageSize() && !c->quickPassRunning(); }, 10000));
        ASSERT_TRUE(finishBackgroundPass());
        // Moves two pages into the second chapter, so that a layout which simply returned to the
        // start of the book or of the chapter could be told apart.
        c->goToChapter(1);
        for (int i = 0; i < 2; ++i)
            c->nextPage();
        clock->clock.advance(1000);
        testsupport::spinEvents(20);
        const EpubPageModel before = c->pages()[c->currentPageIndex()];
        ASSERT_EQ(before.chapterIndex, 1) << "mode " << m;
        const int versionBefore = c->paginationVersion();

        // The resize alone must not start a layout. The manual clock has not moved, so the settle
        // time cannot have passed yet.
        window->resize(QSize(700, 900));
        testsupport::spinEvents(20);
        EXPECT_EQ(c->paginationVersion(), versionBefore) << "mode " << m << ": nothing until the size holds";
        clock->clock.advance(EpubReaderViewPage::resizeSettleMs / 2);
        // The second resize comes halfway through the settle time and has to start the wait again.
        window->resize(QSize(720, 900));
        testsupport::spinEvents(10);
        // More than one full settle time has now passed since the first resize, but just half of
        // it plus ten milliseconds since the second. A timer that was not restarted would have
        // fired by now.
        clock->clock.advance(EpubReaderViewPage::resizeSettleMs / 2 + 10);
        testsupport::spinEvents(10);
        EXPECT_EQ(c->paginationVersion(), versionBefore) << "mode " << m << ": a resize that goes on waits again";
        clock->clock.advance(EpubReaderViewPage::resizeSettleMs);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return c->paginationVersion() > versionBefore && !c->quickPassRunning(); }, 10000))
            << "mode " << m;
        EXPECT_EQ(c->paginationVersion(), versionBefore + 1) << "mode " << m << ": laid out once";
        EXPECT_EQ(c->lastPageSize(), page->pageSize()) << "mode " << m;
        testsupport::spinEvents(20);
        const EpubPageModel now = c->pages()[c->currentPageIndex()];
        EXPECT_EQ(now.chapterIndex, 1) << "mode " << m;
        // The page number may differ at the new size, so the place is compared by text offset. If
        // the old page began at offset 1200, a new page covering 900 to 1500 holds it: 900 is not
        // above 1200, and 1500 is beyond it.
        EXPECT_LE(now.startOffset, before.startOffset) << "mode " << m;
        EXPECT_GT(now.startOffset + now.length, before.startOffset)
            << "mode " << m << ": the page holds the text that showed before";
        EXPECT_TRUE(textFitsAsShown(shownPageView(page))) << "mode " << m;
        replaceAll(QStringLiteral("/blank"));
        testsupport::spinEvents(5);
        // Back to the starting width, so that the next mode begins from the same window.
        window->resize(QSize(1400, 900));
    }
}

// Takes a short book through the ways to turn a page, namely tap zones, arrow key, wheel and
// direct calls, and checks that a turn is stored and that a turn beyond either end has no effect.
TEST_F(EpubReaderTest, TurnsSaveThePositionAndTheEndsChangeNothing)
{
    const EpubBookModel book = storedBook(2, 3);
    EpubReaderViewPage *page = openReader(book);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(finishBackgroundPass());
    EpubReaderViewController *c = reader();
    ASSERT_EQ(c->currentPageIndex(), 0);
    // Already on the first page, so the call must leave the index at zero and not go below it.
    c->previousPage();
    EXPECT_EQ(c->currentPageIndex(), 0);
    // A tap near the right edge turns forward; one in the middle, as used further down, shows or
    // hides the bars.
    page->tapAt(page->width() * 0.9);
    EXPECT_EQ(c->currentPageIndex(), 1);
    EpubStorageService storage;
    // The save runs on its own after the turn, so the stored record is read again until it has the
    // new chapter and page.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto stored = runTask(storage.getBookById(book.id));
        return stored && stored->currentChapterIndex == c->pages()[1].chapterIndex
            && stored->currentPosition == c->pages()[1].pageIndexInChapter;
    }));
    page->tapAt(page->width() * 0.5);
    EXPECT_TRUE(c->showToolbar());
    page->tapAt(page->width() * 0.5);
    EXPECT_FALSE(c->showToolbar());
    QTest::keyClick(page, Qt::Key_Left);
    EXPECT_EQ(c->currentPageIndex(), 0) << "the left arrow turns back";
    // Qt counts 120 units for one notch of a wheel, and a negative vertical value means towards
    // the user, which turns forward here.
    QWheelEvent down(QPointF(10, 10), page->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(page, &down);
    EXPECT_EQ(c->currentPageIndex(), 1) << "the wheel turns like the side zones";
    // A selection changes the meaning of the next tap: the same spot that turned the page above
    // must now just drop the selection.
    c->handleTextSelection(QStringLiteral("x"), 1, 2);
    page->tapAt(page->width() * 0.9);
    EXPECT_EQ(c->currentPageIndex(), 1) << "a tap with a selection only clears it";
    EXPECT_FALSE(c->hasSelection());

    while (c->currentPageIndex() < c->pages.size() - 1)
        c->nextPage();
    // The last turn has to come to rest and its save has to finish before the record is read, or
    // that save could be mistaken for one made by the extra turn.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->pagedView()->isMoving(); }));
    testsupport::spinEvents(50);
    const auto before = runTask(storage.getBookById(book.id));
    // Moves the time on, so that a save made by the extra turn would carry a later reading time
    // than the record read before it.
    clock->clock.advance(5000);
    c->nextPage();
    testsupport::spinEvents(50);
    const auto afterLast = runTask(storage.getBookById(book.id));
    ASSERT_TRUE(before && afterLast);
    EXPECT_EQ(afterLast->lastReadTime, before->lastReadTime) << "no save past the last page";
}

// Checks the controls that jump rather than turn: the chapter buttons, the slider of the bottom
// bar and the rows of the drawer.
TEST_F(EpubReaderTest, ChapterJumpsBarsAndDrawer)
{
    const EpubBookModel book = storedBook(6, 10);
    EpubReaderViewPage *page = openReader(book);
    ASSERT_NE(page, nullptr);
    EpubReaderViewController *c = reader();
    ASSERT_TRUE(finishBackgroundPass());
    page->bottomBar()->press(QStringLiteral("下一章"));
    EXPECT_EQ(c->currentChapterIndex(), 1);
    page->bottomBar()->press(QStringLiteral("上一章"));
    // The first press returns from chapter 1 to chapter 0; the second has no chapter before it and
    // must change nothing.
    page->bottomBar()->press(QStringLiteral("上一章"));
    EXPECT_EQ(c->currentChapterIndex(), 0);
    const int count = int(c->pages.size());
    // The slider gives a fraction of the way from the first page to the last. With 21 pages, 0.5 *
    // 20 = 10, so page index 10 is opened and the label reads 11/21.
    page->bottomBar()->releaseAt(0.5);
    EXPECT_EQ(c->currentPageIndex(), int(std::lround(0.5 * (count - 1))));
    EXPECT_EQ(page->bottomBar()->positionText(), QStringLiteral("%1/%2").arg(c->currentPageIndex() + 1).arg(count));

    // The bars are shown first so that their hiding by the drawer can be seen.
    c->showToolbar.set(true);
    c->openDrawer();
    EXPECT_TRUE(page->drawerOpen());
    EXPECT_FALSE(c->showToolbar()) << "opening the drawer hides the bars";
    page->drawer()->tapChapter(3);
    EXPECT_EQ(c->currentChapterIndex(), 3);
    EXPECT_EQ(c->pages()[c->currentPageIndex()].pageIndexInChapter, 0);
    // The drawer is checked after pending events have run, since its closing need not be complete
    // when the tap returns.
    testsupport::spinEvents(10);
    EXPECT_FALSE(page->drawerOpen());
}

// Uses 1200 chapters to show that the drawer's cost depends on the rows on screen and not on the
// length of the book: few child widgets, few painted rows, and a moved highlight without a model
// reset.
TEST_F(EpubReaderTest, TheDrawerOfAThousandChaptersPaintsOnlyItsVisibleRowsAndMovesItsHighlightInPlace)
{
    const EpubBookModel book = storedBook(1200, 1, 600, 0);
    EpubReaderViewPage *page = openReader(book, QSize(700, 900));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(finishBackgroundPass());
    EpubReaderViewController *c = reader();
    c->openDrawer();
    ASSERT_TRUE(page->drawerOpen());
    EpubReaderDrawer *drawer = page->drawer();
    testsupport::spinEvents(10);
    EXPECT_LT(drawer->findChildren<QWidget *>().size(), 40) << "no widget per chapter";
    EpubChapterListView *list = drawer->chapterList();
    ASSERT_NE(list, nullptr);
    // Throws away the rows counted while the drawer opened, so that the next reading belongs to
    // the one repaint below.
    list->takePaintedRows();
    list->viewport()->repaint();
    const int visible = list->takePaintedRows();
    // The lower bound matters as well: a list that painted nothing would otherwise pass the upper
    // one.
    EXPECT_GT(visible, 5);
    EXPECT_LT(visible, 40) << "a frame paints the rows on screen, not 1200";
    // Opened at the current chapter, highlighted.
    const QRect current = list->rowRect(600);
    EXPECT_TRUE(list->viewport()->rect().intersects(current));
    EXPECT_TRUE(list->chapterModel()->index(600).data(EpubChapterListModel::CurrentRole).toBool());

    // A chapter change moves the highlight: two rows change, nothing is rebuilt.
    c->goToChapter(601);
    testsupport::spinEvents(10);
    EXPECT_EQ(list->chapterModel()->resets(), 0);
    EXPECT_EQ(list->chapterModel()->currentRow(), 601);
    EXPECT_FALSE(list->chapterModel()->index(600).data(EpubChapterListModel::CurrentRole).toBool());
    EXPECT_EQ(drawer->chapterList(), list);

    // The picture shows the window, so points in the list are mapped to window coordinates before
    // they are looked up in it.
    const QString shot = screenshot(QStringLiteral("epub_reader"), QStringLiteral("drawer_long"));
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    // The highlighted row is drawn on the accent tint across the drawer, not on its plain surface.
    const QPoint inRow = list->viewport()->mapTo(window.get(), list->rowRect(601).topLeft() + QPoint(4, 4));
    // Both points have the same offset from their row's corner, so the highlight is what can make
    // them differ.
    const QPoint inOther = list->viewport()->mapTo(window.get(), list->rowRect(602).topLeft() + QPoint(4, 4));
    // Widget coordinates are logical while QImage::pixel counts real pixels, so the points are
    // scaled by the picture's pixel ratio.
    EXPECT_NE(image.pixel(inRow * image.devicePixelRatio()), image.pixel(inOther * image.devicePixelRatio()));

    // A tap on a row jumps there and closes the drawer.
    const QRect target = list->rowRect(603);
    // Row 603 has to be in view already, because a click outside the viewport would not reach it.
    ASSERT_TRUE(list->viewport()->rect().contains(target.center()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, target.center());
    testsupport::spinEvents(10);
    EXPECT_EQ(c->currentChapterIndex(), 603);
    EXPECT_FALSE(page->drawerOpen());
}

// Covers two ways in which opening fails, a route without a book and a book whose file is gone.
// Both must show a message and close the reader by themselves, and the stored position must stay
// as it was.
TEST_F(EpubReaderTest, WithoutTheBookArgumentOrItsFileTheReaderSaysSoAndLeaves)
{
    showWindow(routes(), QSize(700, 900));
    push(QStringLiteral("/epub-reader/view"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastMessages().contains(QStringLiteral("书籍信息缺失")); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return currentPage<EpubReaderViewPage>() == nullptr; }));

    const EpubBookModel book = storedBook(3, 3, 1, 0);
    // The record stays in storage while its file is deleted, so the failure comes from loading the
    // chapters and not from looking up the book.
    QFile::remove(book.filePath);
    takeToastsFromWindow(false);
    push(QStringLiteral("/epub-reader/view"), QVariantMap{ { QStringLiteral("book"), QVariant::fromValue(book) } });
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastMessages().contains(QStringLiteral("加载书籍失败")); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return currentPage<EpubReaderViewPage>() == nullptr; }));
    EpubStorageService storage;
    const auto stored = runTask(storage.getBookById(book.id));
    ASSERT_TRUE(stored);
    // The book was stored at chapter 1. A reader that saved its own starting place on the way out
    // would have replaced it with another.
    EXPECT_EQ(stored->currentChapterIndex, 1) << "nothing was saved";
}

// Changes the font size and repaginates. The reader returns to the same page number within the
// chapter, unlike after a resize, where it looks for the same text.
TEST_F(EpubReaderTest, ASettingChangeRepaginatesAtTheSamePage)
{
    const EpubBookModel book = storedBook(3, 30, 1, 2);
    openReader(book);
    EpubReaderViewController *c = reader();
    ASSERT_TRUE(finishBackgroundPass());
    const int pagesBefore = int(c->pages.size());
    // Larger letters put less text on a page, so the number of pages has to differ from the one
    // noted above.
    c->fontSize.set(24);
    runTask(c->applyReaderSettingsAndRepaginate(true));
    EXPECT_GT(c->pages.size(), 0);
    EXPECT_NE(int(c->pages.size()), pagesBefore);
    const EpubPageModel shown = c->pages()[c->currentPageIndex()];
    EXPECT_EQ(shown.chapterIndex, 1);
    EXPECT_EQ(shown.pageIndexInChapter, 2);
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("已重新分页")));
    // A separate service object reads the settings back, which shows that the new size was stored
    // and not just held by the controller.
    EpubReaderSettingsService settings;
    EXPECT_EQ(runTask(settings.getSettings()).fontSize, 24);
    // Lets the pass started by the new layout come to its end before the fixture is taken down.
    ASSERT_TRUE(finishBackgroundPass());
}

// A background file that cannot be decoded must not leave the page blank or in another colour: the
// chosen colour has to show as if no picture were set.
TEST_F(EpubReaderTest, ABrokenBackgroundImageLeavesTheBackgroundColour)
{
    const EpubBookModel book = storedBook(1, 2);
    EpubReaderViewPage *page = openReader(book);
    ASSERT_NE(page, nullptr);
    // The name ends like a picture's, so the failure shows up when the content is decoded and not
    // when the file is looked up.
    const QString junk = QDir(home).filePath(QStringLiteral("documents/epub_backgrounds/broken.jpg"));
    QDir().mkpath(QFileInfo(junk).absolutePath());
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    reader()->backgroundColor.set(QColor(0x20, 0x40, 0x60));
    reader()->backgroundImagePath.set(junk);
    testsupport::spinEvents(20);
    const QImage shot = page->grab().toImage();
    // The sample lies three pixels from the right edge at half the height, where the background
    // can be read without a letter in the way.
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() / 2), QColor(0x20, 0x40, 0x60));
}

// Takes pictures of the reader in the light and dark themes at three widths. Along the way it
// checks what the pictures depend on: the footer's text, the position of the top bar, and that the
// plain page is not empty.
TEST_F(EpubReaderTest, ScreenshotsOfTheReaderWithAndWithoutBarsAndTheDrawer)
{
    const EpubBookModel book = storedBook(4, 20);
    for (bool dark : { false, true }) {
        setDark(dark);
        for (int width : { 700, 1024, 1400 }) {
            const QString suffix = QStringLiteral("%1_%2").arg(width).arg(dark ? "dark" : "light");
            EpubReaderViewPage *page = openReader(book, QSize(width, 820));
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(finishBackgroundPass());
            EpubReaderViewController *c = reader();
            testsupport::spinEvents(20);
            auto *view = page->pagedView()->currentPageView();
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->footerText(), QStringLiteral("1/%1").arg(c->pages.size()));
            const QString plainShot = screenshot(QStringLiteral("epub_reader"), QStringLiteral("reader_") + suffix);
            EXPECT_TRUE(hasContent(plainShot));
            c->toggleToolbar();
            // The bar slides in from above, so a y of zero means that it has arrived and the
            // picture will show it completely.
            EXPECT_TRUE(testsupport::waitUntil([&] { return page->topBar()->y() == 0; }));
            EXPECT_EQ(page->topBar()->titleText(), QStringLiteral("Война и мир"));
            EXPECT_TRUE(view->footerText().isEmpty()) << "the footer hides while the bars show";
            screenshot(QStringLiteral("epub_reader"), QStringLiteral("reader_bars_") + suffix);
            c->openDrawer();
            screenshot(QStringLiteral("epub_reader"), QStringLiteral("reader_drawer_") + suffix);
            page->closeDrawer();
            // The information sheet and the single paper page are taken at one width per theme, as
            // further widths would add little.
            if (width == 1024) {
                c->openBookInfo();
                screenshot(QStringLiteral("epub_reader"), QStringLiteral("reader_info_sheet_") + suffix, nullptr, 60);
                // The sheet lies over the reader, so it is dismissed before the next pictures are
                // made.
                window->modalLayer()->dismissAll();
                auto *paper = new EpubReaderPaperPage(new EpubReaderPageView(0), c->backgroundColor());
                paper->resize(420, 640);
                const QString paperShot
                    = screenshot(QStringLiteral("epub_reader"), QStringLiteral("paper_page_") + suffix, paper);
                EXPECT_TRUE(hasContent(paperShot));
                // The paper page was made without a parent and no one else is given it to keep, so
                // the test deletes it.
                delete paper;
            }
            c->showToolbar.set(false);
            replaceAll(QStringLiteral("/blank"));
            // The window is dropped after each round, so that the next openReader builds one at
            // the new width.
            window.reset();
            testsupport::spinEvents(0);
        }
    }
}

/// Whether `image` has ink (a pixel far from `paper`) inside `box`.
bool inkIn(const QImage &image, const QRect &box, const QColor &paper)
{
    // The box is clipped because pixelColor needs coordinates inside the image. A box that lies
    // wholly outside leaves nothing to scan, and the answer is false.
    const QRect r = box.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The distance is the sum of the differences in red, green and blue. On white paper a
            // grey of 200 gives 3 * 55 = 165 and counts as ink, while one of 210 gives 3 * 45 =
            // 135 and does not, so faint edges of letters are passed over.
            if (std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green())
                    + std::abs(c.blue() - paper.blue())
                > 150)
                return true;
        }
    return false;
}

// Looks for pages whose last line is cut off. For each mode, width and theme it works out where
// the last line of text must lie, then checks that the place is inside the page and that the
// picture has ink there.
TEST_F(EpubReaderTest, ScreenshotsOfEveryTurnModeShowEachPagesLastLineAboveItsBottomEdge)
{
    // In the order of TurnMode, whose value is used as the index.
    const char *modeNames[] = { "paged", "vertical", "curl" };
    for (bool dark : { false, true }) {
        setDark(dark);
        for (int width : { 700, 1400 }) {
            for (const TurnMode mode : { TurnMode::horizontal, TurnMode::vertical, TurnMode::curl }) {
                const std::string where
                    = std::string(modeNames[int(mode)]) + " " + std::to_string(width) + (dark ? " dark" : " light");
                // Stored afresh at its first page: a turn of the last round moved the position on.
                EpubReaderViewPage *page = openReader(storedBook(2, 30), QSize(width, 820));
                ASSERT_NE(page, nullptr);
                EpubReaderViewController *c = reader();
                setTurnMode(c, mode);
                // In the dark the learner reads on the night page.
                if (dark)
                    runTask(c->setBackgroundColor(QColor::fromRgba(EpubReaderPalette::night)));
                ASSERT_TRUE(testsupport::waitUntil(
                    [&] { return c->lastPageSize() == page->pageSize() && !c->quickPassRunning(); }, 10000))
                    << where;
                ASSERT_TRUE(finishBackgroundPass());
                testsupport::spinEvents(20);
                // Two pages are examined: the first one as it opened, and the second after a turn,
                // since a page reached by turning is placed by the animation.
                for (int shown = 0; shown < 2; ++shown) {
                    // Taken before the turn below moves the current index; the first round has no
                    // use for it.
                    const int next = c->currentPageIndex() + 1;
                    if (shown == 1) {
                        c->nextPage();
                        clock->clock.advance(EpubPageController::turnMs + 500);
                        ASSERT_TRUE(testsupport::waitUntil([&] {
                            EpubReaderPageView *v = shownPageView(page);
                            return v && v->pageIndex() == next && (!page->pageFlip() || !page->pageFlip()->isTurning());
                        })) << where
                            << " at " << c->currentPageIndex() << " flip "
                            << (page->pageFlip() ? page->pageFlip()->currentIndex() : -1) << " view "
                            << (shownPageView(page) ? shownPageView(page)->pageIndex() : -1);
                        testsupport::spinEvents(20);
                    }
                    EpubReaderPageView *view = shownPageView(page);
                    ASSERT_NE(view, nullptr) << where;
                    EXPECT_TRUE(textFitsAsShown(view)) << where << " page " << shown;
                    const QString name = QStringLiteral("turn_%1_%2_%3_p%4")
                                             .arg(QString::fromLatin1(modeNames[int(mode)]))
                                             .arg(width)
                                             .arg(dark ? "dark" : "light")
                                             .arg(shown + 1);
                    const QImage shot(screenshot(QStringLiteral("epub_reader"), name));
                    ASSERT_FALSE(shot.isNull());
                    // The page's last line: its band is inked and lies above the page's bottom edge.
                    const EpubPageModel &model = c->pages()[view->pageIndex()];
                    const EpubReaderPageContent *content = view->content();
                    const double pitch = c->paginator().engine().style().lineHeight();
                    // The last line with text (a page may end on the blank line between paragraphs).
                    QString inked = model.text().toString();
                    while (!inked.isEmpty() && inked.back().isSpace())
                        inked.chop(1);
                    // The line count is the height of the text divided by the height of one line.
                    // With a line of 30 and a text of 600 this gives 20, and rounding absorbs
                    // small fractions in the two values.
                    const int lines
                        = int(std::lround(c->paginator().engine().heightOf(inked, content->width()) / pitch));
                    // With no line at all, the position below would be computed one line above the
                    // content.
                    ASSERT_GE(lines, 1) << where;
                    // The last line starts after the lines before it: with 20 lines of 30 that is
                    // 19 * 30 = 570 below the top of the content.
                    const QPoint top = content->mapTo(window.get(), QPoint(0, int((lines - 1) * pitch)));
                    const QRect lastLine(top, QSize(content->width(), int(pitch)));
                    const QRect pageRect(view->mapTo(window.get(), QPoint(0, 0)), view->size());
                    // Compared with the page's own rectangle, because content that runs over the
                    // edge would still have a valid position in the window.
                    EXPECT_LT(lastLine.bottom(), pageRect.bottom()) << where << " page " << shown;
                    EXPECT_TRUE(window->rect().contains(lastLine)) << where;
                    EXPECT_TRUE(inkIn(shot, lastLine, c->backgroundColor()))
                        << where << " page " << shown << ": the last line shows";
                    // And the text reads on its page.
                    EXPECT_GE(EpubReaderPalette::contrast(c->textColor(), c->backgroundColor()), 4.5) << where;
                }
                replaceAll(QStringLiteral("/blank"));
                window.reset();
                testsupport::spinEvents(0);
            }
        }
    }
}

/// The archive with one entry's compressed bytes garbled, so reading that entry fails.
QByteArray withBrokenEntry(QByteArray zip, const QByteArray &entryName)
{
    // The first place where the name occurs is taken to be the entry's local header, because the
    // ZIP directory that repeats the names comes at the end of the archive.
    const qsizetype name = zip.indexOf(entryName);
    // A local header has 30 fixed bytes and then the name, so it starts 30 bytes before the name.
    const qsizetype header = name - 30;
    // A name that is not found gives -1 and is caught by the first test, so mid is not reached
    // with a wrong start. The signature confirms that this is a local header. The empty result
    // tells the caller that nothing was changed.
    if (name < 30 || zip.mid(header, 4) != QByteArray("PK\x03\x04", 4))
        return {};
    // The length of the extra field is stored at offset 28 with the low byte first. The bytes 0x04
    // 0x01 mean 4 + 256 = 260. The casts to quint8 keep a byte above 127 from becoming negative.
    const int extra = quint8(zip[header + 28]) | (quint8(zip[header + 29]) << 8);
    const qsizetype data = name + entryName.size() + extra;
    // Changes up to 20 bytes, starting four bytes into the entry's data and stopping at the end of
    // the archive. Lengths and offsets stay as they were, so the archive still opens and its other
    // entries can be read.
    for (qsizetype i = data + 4; i < data + 24 && i < zip.size(); ++i)
        zip[i] = char(zip[i] ^ 0x5A);
    return zip;
}

// Counts the reads of chapter entries from loading to a second layout: none for loading, one for
// the first page, the neighbours during the quick pass, the rest in the background, and none again
// afterwards.
TEST_F(EpubReaderTest, TheFirstPageReadsOnlyItsChapterAndTheOthersAreReadOnceWhenNeeded)
{
    const EpubBookModel stored = storedBook(8, 40, 5, 1);
    EpubReaderViewController c;
    ASSERT_TRUE(runTask(c.loadChapters(stored.filePath), 20000));
    ASSERT_EQ(c.chapters.size(), 8);
    ASSERT_TRUE(c.chapterTexts());
    EXPECT_EQ(c.chapterTexts()->entryReads(), 0) << "the package and the contents only";
    c.book.set(stored);
    // Left empty until the first page list is published, so a count of zero reads can be told from
    // no publication at all.
    std::optional<int> readsAtFirstPage;
    QObject::connect(c.pages.notifier(), &fw::ObservableNotifier::changed, &c, [&] {
        if (!readsAtFirstPage)
            readsAtFirstPage = c.chapterTexts()->entryReads();
    });
    runTask(c.initializePagination(QSizeF(700, 900), true), 20000);
    ASSERT_TRUE(readsAtFirstPage);
    EXPECT_EQ(*readsAtFirstPage, 1) << "the first page needs its own chapter only";
    EXPECT_TRUE(c.chapterTexts()->isRead(5));
    const EpubPageModel shown = c.pages()[c.currentPageIndex()];
    EXPECT_EQ(shown.chapterIndex, 5);
    EXPECT_EQ(shown.pageIndexInChapter, 1);
    EXPECT_TRUE(shown.text().contains(QStringLiteral("Глава 6, абзац")))
        << shown.text().left(80).toString().toStdString();

    // The neighbours follow; the rest waits for the background pass (held by the manual clock).
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.quickPassRunning(); }, 20000));
    // The two sides must agree for each chapter: 4, 5 and 6 are read, and the other five are not.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c.chapterTexts()->isRead(i), i >= 4 && i <= 6) << "chapter " << i;
    ASSERT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return !c.backgroundPassRunning(); }, 30000, 20));
    EXPECT_EQ(chaptersOf(c.pages()).size(), 8);
    EXPECT_EQ(c.chapterTexts()->entryReads(), 8) << "each chapter read once";
    // A second layout reuses the texts.
    runTask(c.initializePagination(QSizeF(600, 800), true), 20000);
    ASSERT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return !c.backgroundPassRunning(); }, 30000, 20));
    EXPECT_EQ(c.chapterTexts()->entryReads(), 8);
}

// Builds a book whose contents name one file twenty times with different anchors. The file must
// become a single chapter that is read and laid out once, while the contents keep their twenty
// entries.
TEST_F(EpubReaderTest, AFileTheContentsNameManyTimesIsReadOnce)
{
    EpubBuilder b;
    QString body;
    for (int p = 0; p < 300; ++p)
        body += QStringLiteral("<p id=\"a%1\">Абзац %1. Это было давно, в одном старом городе у реки.</p>").arg(p);
    // The entries point at the anchors a0, a10 and so on up to a190. The first one brings the
    // file's bytes, and the others name the same path with no bytes of their own.
    for (int i = 0; i < 20; ++i)
        b.addChapter(QStringLiteral("text/one.xhtml#a%1").arg(i * 10), QStringLiteral("Часть %1").arg(i + 1),
            i == 0 ? EpubBuilder::xhtml(QStringLiteral("Книга"), body) : QByteArray(),
            QStringLiteral("OEBPS/text/one.xhtml"));
    const QString file = b.writeTo(QDir(home).filePath(QStringLiteral("documents/epub_books/one.epub")));
    EpubReaderViewController c;
    ASSERT_TRUE(runTask(c.loadChapters(file), 20000));
    ASSERT_EQ(c.chapters.size(), 1) << "one file, one chapter, read once";
    ASSERT_EQ(c.contents.size(), 20) << "every entry still in the drawer";
    EpubBookModel book;
    book.filePath = file;
    c.book.set(book);
    runTask(c.initializePagination(QSizeF(700, 900), true), 20000);
    ASSERT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return !c.backgroundPassRunning(); }, 30000, 20));
    EXPECT_EQ(chaptersOf(c.pages()), QSet<int>({ 0 }));
    EXPECT_EQ(c.chapterTexts()->entryReads(), 1);
    const QString text = c.plainTextOf(0);
    // The dot after 17 keeps the search from matching paragraphs 170 to 179, so a count above one
    // would mean that the text was repeated.
    EXPECT_EQ(text.count(QStringLiteral("Абзац 17.")), 1) << "the file's text once";
}

// With the background pass held back by the clock, most chapters have no pages yet. Each case
// moves to some chapter by another way and checks that the reader arrives at the right page, shows
// its text, and keeps the list numbered without gaps.
TEST_F(EpubReaderTest, JumpsAndTurnsIntoChaptersNotCutYetShowTheirText)
{
    const EpubBookModel book = storedBook(9, 30);
    EpubReaderViewPage *page = openReader(book);
    ASSERT_NE(page, nullptr);
    EpubReaderViewController *c = reader();
    ASSERT_TRUE(c->backgroundPassRunning()) << "the manual clock holds the background pass";
    // The book opens at chapter 0, which has one neighbour, so two chapters are cut at the start.
    ASSERT_EQ(chaptersOf(c->pages()), QSet<int>({ 0, 1 }));

    struct Case {
        const char *how;
        std::function<int()> act; ///< the chapter it should reach
        int pageInChapter; ///< -1: the chapter's last page
    };
    const auto swipeForward = [&] {
        // The pointer goes from x 500 to x 200. A movement to the left goes forward, and the
        // release is sent with no button held, as Qt reports it.
        for (const auto &[type, x] :
            { std::pair{ QEvent::MouseButtonPress, 500.0 }, { QEvent::MouseButtonRelease, 200.0 } }) {
            QMouseEvent e(type, QPointF(x, 5), page->mapToGlobal(QPointF(x, 5)), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            QCoreApplication::sendEvent(page, &e);
        }
    };
    // Stands on the last page cut once the current chapter's neighbours are in (without a chapter
    // change, which would cut the next one); the chapter after it is not cut yet.
    const auto toLastPageCut = [&] {
        // The following chapter may still be in work after the last case, and the page list must
        // include it before its last page can be taken as the end.
        const int after = c->currentChapterIndex() + 1;
        EXPECT_TRUE(testsupport::waitUntil([&] { return c->hasPagesOf(after); }, 20000));
        c->currentPageIndex.set(int(c->pages.size()) - 1);
        // With chapters 0 and 1 cut, the last page belongs to chapter 1, so the result is 2.
        const int next = c->pages()[c->pages.size() - 1].chapterIndex + 1;
        EXPECT_FALSE(c->hasPagesOf(next));
        return next;
    };
    // In this order each one reaches a chapter not cut before it (a chapter change cuts the
    // neighbours too).
    const Case cases[] = {
        { "a swipe past the last page cut",
            [&] {
                const int next = toLastPageCut();
                swipeForward();
                return next;
            },
            0 },
        { "the next page across the chapter's end",
            [&] {
                const int next = toLastPageCut();
                c->nextPage();
                return next;
            },
            0 },
        { "the drawer's jump",
            [&] {
                c->openDrawer();
                page->drawer()->tapChapter(6);
                return 6;
            },
            0 },
        { "the previous page across the chapter's start",
            [&] {
                c->previousPage();
                return 5;
            },
            -1 },
        { "a jump past every chapter cut",
            [&] {
                c->goToChapter(8);
                return 8;
            },
            0 },
    };
    // The actions run here and not when the table is built, because each one depends on the place
    // where the case before it ended.
    for (const Case &k : cases) {
        const int chapter = k.act();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                // The index is checked against the list before it is used, since the list may be
                // replaced while the wait is going on.
                const int i = c->currentPageIndex();
                return i >= 0 && i < c->pages.size() && c->pages()[i].chapterIndex == chapter;
            },
            20000))
            << k.how;
        const EpubPageModel shown = c->pages()[c->currentPageIndex()];
        EXPECT_EQ(c->currentChapterIndex(), chapter) << k.how;
        // The number of pages in the chapter is needed for the backward turn, which must land on
        // the last of them and not on the first.
        int inChapter = 0;
        for (const EpubPageModel &p : c->pages())
            inChapter += p.chapterIndex == chapter;
        EXPECT_EQ(shown.pageIndexInChapter, k.pageInChapter < 0 ? inChapter - 1 : k.pageInChapter) << k.how;
        if (k.pageInChapter == 0)
            EXPECT_TRUE(shown.text().contains(QStringLiteral("Глава %1, абзац 1.").arg(chapter + 1))) << k.how;
        // Chapters are put into the middle of the list as they are reached, and every page behind
        // them has to be renumbered each time.
        for (int i = 0; i < c->pages.size(); ++i)
            ASSERT_EQ(c->pages()[i].globalPageIndex, i) << k.how;
        ASSERT_NE(page->pagedView(), nullptr);
        EXPECT_TRUE(
            testsupport::waitUntil([&] { return page->pagedView()->shownPage() == c->currentPageIndex(); }, 5000))
            << k.how << ": the view shows " << page->pagedView()->shownPage();
    }
    ASSERT_TRUE(finishBackgroundPass());
    EXPECT_EQ(chaptersOf(c->pages()).size(), 9);
    // Nine chapters and nine reads: a chapter cut for a jump is not read again by the background
    // pass.
    EXPECT_EQ(c->chapterTexts()->entryReads(), 9);
    EXPECT_EQ(c->pages()[c->currentPageIndex()].chapterIndex, 8) << "still where the reader is";
}

// Damages one chapter inside an otherwise good archive. The book must still be parsed, opened and
// laid out in full, with a message in place of that chapter's text and with the chapter after it
// unharmed.
TEST_F(EpubReaderTest, AChapterThatCannotBeReadSaysSoWhereItOpensAndTheBookStillOpens)
{
    const QString file = QDir(home).filePath(QStringLiteral("documents/epub_books/broken.epub"));
    // The entry ch3.xhtml is the third chapter and so has index 2, which is where the test goes
    // below.
    const QByteArray zip = withBrokenEntry(longBook(4, 30).build(), "OEBPS/text/ch3.xhtml");
    // An empty result means that the entry was not found, and a test with an undamaged or empty
    // book would prove nothing.
    ASSERT_FALSE(zip.isEmpty());
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(zip);
    out.close();
    EpubService service;
    // Parsing has to succeed although one chapter cannot be read, and the record made from it is
    // stored, since the reader is opened with a stored book.
    std::optional<EpubBookModel> book = runTask(service.parseEpubFile(file));
    ASSERT_TRUE(book);
    EpubStorageService storage;
    ASSERT_TRUE(runTask(storage.saveBook(*book)));

    EpubReaderViewPage *page = openReader(*book);
    ASSERT_NE(page, nullptr);
    EpubReaderViewController *c = reader();
    ASSERT_FALSE(c->pages.isEmpty()) << "the book opens at its first chapter";
    EXPECT_TRUE(c->pages()[c->currentPageIndex()].text().contains(QStringLiteral("Глава 1, абзац 1.")));
    // The message for a book that fails to load must not appear because of a single chapter.
    EXPECT_FALSE(toastMessages().contains(QStringLiteral("加载书籍失败")));
    c->goToChapter(2);
    // The jump goes to a chapter that the quick pass did not cut, so the change of chapter is
    // waited for and not expected at once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c->currentChapterIndex() == 2; }, 20000));
    const EpubPageModel shown = c->pages()[c->currentPageIndex()];
    EXPECT_TRUE(shown.text().contains(EpubReaderViewController::unreadableChapterText))
        << shown.text().toString().toStdString();
    // The page's view follows the controller later, so its index is awaited before the drawn text
    // is read.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            EpubReaderPageView *view = shownPageView(page);
            return view && view->pageIndex() == c->currentPageIndex();
        },
        5000));
    EXPECT_TRUE(shownPageView(page)->content()->text().contains(EpubReaderViewController::unreadableChapterText));
    EXPECT_TRUE(hasContent(screenshot(QStringLiteral("epub_reader"), QStringLiteral("unreadable_chapter")), 0.002))
        << "the message is drawn";
    ASSERT_TRUE(finishBackgroundPass());
    // The unreadable chapter has a page like the others, so the numbering of chapters has no hole.
    EXPECT_EQ(chaptersOf(c->pages()), QSet<int>({ 0, 1, 2, 3 }));
    c->goToChapter(3);
    EXPECT_TRUE(c->pages()[c->currentPageIndex()].text().contains(QStringLiteral("Глава 4, абзац 1.")));
}

} // namespace
