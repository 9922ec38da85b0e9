/*
 * Exercises the cutting of a book's text into pages, from the first page shown to the complete
 * page list. Pagination runs in two stages: a quick pass around the saved place, then a background
 * pass that waits on the fixture's manual clock. Tests therefore wait for the first stage, move or
 * pump the clock for the second, and then compare pages. Counters of cuts, entry reads, layouts
 * and held characters show how much work was done. Page offsets are checked against a direct cut
 * of the same text by the paginator, and the closing tests look at what widgets paint.
 */
#include "epub_ui_fixture.h"

#include "design/text_paint.h"
#include "modules/epub_reader/services/epub_html_text.h"
#include "modules/epub_reader/widgets/epub_reader_chapter_list.h"

#include <QPointer>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <atomic>

using testsupport::runTask;

namespace {

using EpubReaderCuttingTest = EpubUiFixture;

/// A reader of `file` on its own (no screen), at (`chapter`, `page`).
std::unique_ptr<EpubReaderViewController> readerOf(const QString &file, int chapter = 0, int page = 0)
{
    // The result is null when the chapters do not load, so callers assert on the pointer before
    // they use it.
    auto c = std::make_unique<EpubReaderViewController>();
    if (!runTask(c->loadChapters(file), 60000))
        return nullptr;
    // The book carries the saved place, so it has to be set before initializePagination, which
    // opens at that chapter and page.
    EpubBookModel book;
    book.filePath = file;
    book.currentChapterIndex = chapter;
    book.currentPosition = page;
    c->book.set(book);
    return c;
}

// Puts a small job on Qt's shared pool while the background pass has its chapters queued, and
// measures the job's wait in chapters cut rather than in time, so a slow machine does not change
// the verdict.
TEST_F(EpubReaderCuttingTest, OtherWorkOnTheAppsThreadsRunsAtOnceWhileABookIsCut)
{
    // About 30 MB of text in 200 chapters: each chapter is a job of the pagination.
    constexpr int chapterCount = 200;
    const QString file = longBook(chapterCount, 600).writeTo(QDir(home).filePath(QStringLiteral("big.epub")));
    const auto c = readerOf(file);
    ASSERT_TRUE(c);
    // The awaited call can return with the neighbouring chapters still being cut, so the end of
    // the quick pass is waited for separately before the clock moves.
    runTask(c->initializePagination(QSizeF(700, 900), true), 60000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c->quickPassRunning(); }, 60000));
    // The background pass starts after its pause and queues every other chapter at once.
    clock->clock.advance(100);
    ASSERT_TRUE(c->backgroundPassRunning());

    // The app's own background work (the speech player's file, a picture's decoding) goes to
    // Qt's shared pool; it must not queue behind the book.
    const qint64 before = EpubReaderViewController::cutsDone();
    std::atomic<qint64> cutWhenItRan{ -1 };
    QFuture<void> other = QtConcurrent::run([&] { cutWhenItRan = EpubReaderViewController::cutsDone(); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return other.isFinished(); }, 60000));
    // If the counter stood at 3 before and the job saw 10 when it ran, it waited for 7 cuts. The
    // limit is 200 / 4 = 50, far below the number of chapters queued.
    const qint64 waitedFor = cutWhenItRan - before;
    EXPECT_LT(waitedFor, chapterCount / 4) << "it waited for " << waitedFor << " chapters to be cut";
}

// Turns the page from inside the first notification of a new pagination, which is the earliest
// moment a turn is possible, and checks that the reader lands on the following page of the same
// chapter once the rest is cut.
TEST_F(EpubReaderCuttingTest, ATurnWhileTheOpeningChapterIsCutGoesOnWithinIt)
{
    // Long chapters: the saved page shows while the rest of its chapter is still to be cut.
    const QString file = longBook(3, 2500).writeTo(QDir(home).filePath(QStringLiteral("long.epub")));
    // The places cover the very start of the book, a later page of the first chapter, and a
    // chapter with another one before it, whose pages join the list ahead of the shown page.
    const struct {
        int chapter, page;
    } saved[] = { { 0, 0 }, { 0, 3 }, { 1, 2 } };
    for (const auto &at : saved) {
        SCOPED_TRACE("opened at chapter " + std::to_string(at.chapter) + " page " + std::to_string(at.page));
        const auto c = readerOf(file, at.chapter, at.page);
        ASSERT_TRUE(c);
        // The learner turns the moment the page shows: before any more of its chapter is cut.
        bool turned = false;
        bool restWasCut = true;
        QObject::connect(c->paginationVersion.notifier(), &fw::ObservableNotifier::changed, c.get(), [&] {
            if (turned)
                return;
            // Set before nextPage, because the turn or the later cuts may notify again and must
            // not cause a second turn.
            turned = true;
            // Asked before the turn, since nextPage may move the current index that the question
            // is about.
            restWasCut = !c->nextPageIsBeingCut(c->currentPageIndex());
            c->nextPage();
        });
        runTask(c->initializePagination(QSizeF(700, 900), true), 60000);
        ASSERT_TRUE(turned);
        EXPECT_FALSE(restWasCut) << "the turn came before the rest of the chapter";
        ASSERT_TRUE(testsupport::waitUntil([&] { return !c->quickPassRunning(); }, 60000));
        testsupport::spinEvents(5);
        // The index is looked up again here because the page list has grown since the turn, so the
        // same page may now have another number.
        const EpubPageModel shown = c->pages()[c->currentPageIndex()];
        EXPECT_EQ(shown.chapterIndex, at.chapter);
        // One turn from the saved page: a book opened at page 3 of chapter 0 must end at page 4 of
        // chapter 0, not at the start of chapter 1.
        EXPECT_EQ(shown.pageIndexInChapter, at.page + 1);
    }
}

// A long chapter may show its first page from a part of its text read ahead of the rest. The test
// checks when that shortcut is taken, and that the final pages are the same as those of a cut of
// the whole text in both cases.
TEST_F(EpubReaderCuttingTest, ALongChaptersFirstPageComesFromItsOpeningAndItsPagesFromItsWholeText)
{
    QString prose;
    for (int p = 0; p < 3000; ++p)
        prose += QStringLiteral("<p>Абзац %1. Это было давно, в одном старом городе у реки, где жили люди.</p>\n")
                     .arg(p + 1);
    // A script in the body whose end lies past what an opening holds: read alone, the opening
    // would show the markup it writes as paragraphs.
    QString script = QStringLiteral("<script>");
    // The loop runs until the script has at least 200,000 characters, which puts its closing tag
    // far behind the chapter's beginning.
    while (script.size() < 200'000)
        script += QStringLiteral("document.write('<p>script %1</p>');\n").arg(script.size());
    script += QStringLiteral("</script>");
    const struct {
        const char *name;
        QString body;
        bool openingServes;
    } cases[] = {
        { "prose", prose, true },
        { "a script that ends past the opening", QStringLiteral("<p>Начало.</p>") + script + prose, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray html = EpubBuilder::xhtml(QStringLiteral("Глава"), c.body);
        EpubBuilder b;
        b.addChapter(QStringLiteral("ch1.xhtml"), QStringLiteral("Глава 1"), html);
        const auto reader = readerOf(b.writeTo(QDir(home).filePath(QStringLiteral("one.epub"))));
        ASSERT_TRUE(reader);
        // Minus one stands for no page shown yet, so the handler below keeps the count of the
        // first notification and ignores later ones.
        int readsAtFirstPage = -1;
        QObject::connect(reader->paginationVersion.notifier(), &fw::ObservableNotifier::changed, reader.get(), [&] {
            if (readsAtFirstPage < 0)
                readsAtFirstPage = reader->chapterTexts()->entryReads();
        });
        const QSizeF size(700, 900);
        runTask(reader->initializePagination(size, true), 60000);
        ASSERT_TRUE(testsupport::pumpUntil(
            clock->clock, [&] { return !reader->backgroundPassRunning(); }, 60000, 20));
        // The count is checked just for the prose. With the script the opening cannot serve, so
        // the whole chapter may be read before a page shows.
        if (c.openingServes)
            EXPECT_EQ(readsAtFirstPage, 0) << "the first page waited for the whole chapter";

        // Every page as a cut of the whole text gives it, and of that text.
        const QString text = EpubHtmlText::plainText(QString::fromUtf8(html));
        const QList<EpubPaginator::PageEntry> whole
            = reader->paginator()._splitTextIntoPages(text, size, reader->chapters()[0].title, true);
        const QList<EpubPageModel> pages = reader->pages();
        // The loop indexes both lists with one counter, so a difference in length has to stop the
        // test here.
        ASSERT_EQ(pages.size(), whole.size());
        for (qsizetype i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i));
            EXPECT_EQ(pages[i].startOffset, whole[i].startOffset);
            EXPECT_EQ(pages[i].text(), whole[i].text);
            ASSERT_EQ(pages[i].chapterText, text);
        }
        EXPECT_FALSE(pages[0].text().contains(QStringLiteral("script")));
    }
}

// Gives many chapters the same HTML and checks that the text is laid out and stored once for them,
// while each chapter still gets its own pages with its own chapter number.
TEST_F(EpubReaderCuttingTest, ChaptersOfOneTextAreCutOnceAndPagesShareTheirChaptersText)
{
    QString body;
    for (int p = 0; p < 400; ++p)
        body += QStringLiteral("<p>Абзац %1. Это было давно, в одном старом городе у реки, где жили люди.</p>").arg(p);
    const QString html = QString::fromUtf8(EpubBuilder::xhtml(QStringLiteral("Книга"), body));
    // As the tolerant reader gives them: each chapter with its HTML.
    const auto readerWith = [&](int copies) {
        // No file is read here: the chapters are set directly with their HTML in place, and the
        // book is set empty so that pagination has one to work with.
        auto c = std::make_unique<EpubReaderViewController>();
        QList<EpubChapterModel> list;
        for (int i = 0; i < copies; ++i)
            list.append({ QStringLiteral("Часть %1").arg(i + 1), html, i, std::nullopt });
        c->chapters.set(list);
        c->book.set(EpubBookModel{});
        runTask(c->initializePagination(QSizeF(700, 900), true), 60000);
        EXPECT_TRUE(testsupport::pumpUntil(
            clock->clock, [&] { return !c->backgroundPassRunning(); }, 60000, 20));
        return c;
    };
    // The first chapter carries the title block, so two chapters are two cuts; twenty are too.
    const auto two = readerWith(2);
    const auto twenty = readerWith(20);
    // Counts the pages of chapter 1, which has no title block and so stands for each later
    // chapter.
    qsizetype perChapter = 0;
    for (const EpubPageModel &p : two->pages())
        perChapter += p.chapterIndex == 1;
    ASSERT_GT(perChapter, 10);
    // Eighteen chapters are added to the two. If chapter 1 took 15 pages, the longer book must
    // have 18 * 15 = 270 pages more.
    EXPECT_EQ(twenty->pages.size(), two->pages.size() + 18 * perChapter);
    EXPECT_EQ(twenty->layoutCalls(), two->layoutCalls()) << "each text is laid out once";

    const QString text = twenty->plainTextOf(7);
    qsizetype pagesOfSeven = 0;
    for (const EpubPageModel &p : twenty->pages()) {
        // The addresses of the characters are compared, not their contents: equal text in a
        // separate buffer would fail, which is how a copy for a page is noticed.
        ASSERT_EQ(p.chapterText.constData(), twenty->plainTextOf(p.chapterIndex).constData())
            << "page " << p.globalPageIndex << " holds a copy of its text";
        if (p.chapterIndex != 7)
            continue;
        ++pagesOfSeven;
        // A page holds a start and a length into its chapter's text, so the slice taken by hand
        // must equal what the page reports.
        EXPECT_EQ(p.text(), QStringView(text).mid(p.startOffset, p.length));
        EXPECT_FALSE(p.title);
    }
    EXPECT_EQ(pagesOfSeven, perChapter);
    EXPECT_EQ(twenty->plainTextOf(19).constData(), text.constData()) << "one plain text for the twenty";
}

// Follows what stays in memory after a complete pass: the HTML is released, the plain text is
// kept, and a second layout at another size needs no further read of the file.
TEST_F(EpubReaderCuttingTest, ACutBookHoldsItsTextOnceAndNotItsHtmlBesideIt)
{
    const QString file = longBook(12, 300).writeTo(QDir(home).filePath(QStringLiteral("held.epub")));
    const auto c = readerOf(file, 5, 0);
    ASSERT_TRUE(c);
    runTask(c->initializePagination(QSizeF(700, 900), true), 60000);
    ASSERT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return !c->backgroundPassRunning(); }, 60000, 20));
    // Shows that the pass reached every chapter, without which a held count of zero would prove
    // nothing.
    ASSERT_EQ(chaptersOf(c->pages()).size(), 12);
    EXPECT_EQ(c->chapterTexts()->heldChars(), 0) << "the HTML of the cut chapters is let go";
    // Twelve chapters give twelve reads, so no chapter was read twice on the way through the quick
    // and background passes.
    EXPECT_EQ(c->chapterTexts()->entryReads(), 12);
    // Another layout works from the kept text, without reading the book again.
    runTask(c->initializePagination(QSizeF(500, 700), true), 60000);
    ASSERT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return !c->backgroundPassRunning(); }, 60000, 20));
    EXPECT_EQ(c->chapterTexts()->entryReads(), 12);
    EXPECT_EQ(chaptersOf(c->pages()).size(), 12);
}

/// Counts the ends of the threads that touched it.
std::atomic<int> g_threadsEnded{ 0 };
// A thread_local object is built when its thread first uses it and destroyed when that thread
// ends, so the destructor reports the end. A thread that does not use the object adds nothing to
// the count.
struct ThreadEndCounter {
    bool touched = false;
    ~ThreadEndCounter() { g_threadsEnded.fetch_add(1); }
};
thread_local ThreadEndCounter t_threadEnd;

// Marks one thread of the cutting pool, then runs two complete paginations and checks that the
// marked thread ended, while the second layout still found threads to work on.
TEST_F(EpubReaderCuttingTest, TheCuttingThreadsEndWithTheWholePassAndTheNextPassStartsNewOnes)
{
    const QString file = longBook(12, 300).writeTo(QDir(home).filePath(QStringLiteral("threads.epub")));
    const auto c = readerOf(file, 5, 0);
    ASSERT_TRUE(c);
    // Each of the pool's threads would keep its shaping caches while it idles: a thread of the
    // pool made to note its end stands for them.
    QThreadPool *pool = EpubReaderViewController::cuttingPool();
    // The end of the marked thread is read as a difference from this value, so the counter need
    // not start at zero.
    const int ended = g_threadsEnded.load();
    // Writing the flag is the use that builds the thread's object; an empty job would leave
    // nothing to be destroyed.
    QFuture<void> touch = QtConcurrent::run(pool, [] { t_threadEnd.touched = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return touch.isFinished(); }, 10000));
    testsupport::spinEvents(5);
    EXPECT_EQ(g_threadsEnded.load(), ended) << "the thread ends only with a pass";

    // The first size lets a whole pass end the pool's threads, and the second needs new ones. All
    // twelve chapters must have pages after both.
    for (const QSizeF size : { QSizeF(700, 900), QSizeF(500, 700) }) {
        runTask(c->initializePagination(size, true), 60000);
        ASSERT_TRUE(testsupport::pumpUntil(
            clock->clock, [&] { return !c->backgroundPassRunning(); }, 60000, 20));
        EXPECT_EQ(chaptersOf(c->pages()).size(), 12);
    }
    // Exactly one more, because the threads that cut the book did not touch the counter and their
    // ends are not counted.
    EXPECT_EQ(g_threadsEnded.load(), ended + 1) << "the pool's idle thread outlived the whole pass";
}

// Checks first which texts call for shaping, then that a chapter's pages carry one answer for its
// whole text, even when the page shown first came from an opening that needs none.
TEST_F(EpubReaderCuttingTest, AChapterIsLaidOutShapedOnlyWhenItsTextNeedsIt)
{
    const struct {
        const char *name;
        QString text;
        bool needs;
    } texts[] = {
        { "Cyrillic and Latin", QStringLiteral("Это было давно, in a town by the river."), false },
        { "Chinese with the indent", QStringLiteral("\u3000\u3000从前有一座山。\n第二段"), false },
        { "a stress mark", QStringLiteral("Это за\u0301мок."), true },
        { "a soft hyphen", QStringLiteral("Пере\u00ADход"), true },
        { "a joiner", QStringLiteral("a\u200Db"), true },
        { "outside the basic plane", QStringLiteral("Смайл \U0001F600"), true },
        { "Arabic, which joins its letters", QStringLiteral("Read \u0643\u062A\u0627\u0628"), true },
        { "Hebrew", QStringLiteral("\u05E1\u05E4\u05E8"), true },
        { "Thai", QStringLiteral("\u0E20\u0E32\u0E29\u0E32"), true },
        { "Greek, Korean, kana, fullwidth", QStringLiteral("λόγος 한국어 かな！"), false },
    };
    for (const auto &t : texts)
        EXPECT_EQ(EpubTextEngine::needsShaping(t.text), t.needs) << t.name;

    // The second chapter's opening has no mark, its end has: its first page, cut from the
    // opening, is measured again with the whole text, the way it is drawn.
    QString prose;
    for (int p = 0; p < 3000; ++p)
        prose += QStringLiteral("<p>Абзац %1. Это было давно, в одном старом городе у реки, где жили люди.</p>\n")
                     .arg(p + 1);
    EpubBuilder b;
    b.addChapter(QStringLiteral("ch1.xhtml"), QStringLiteral("Глава 1"),
        EpubBuilder::xhtml(QStringLiteral("Глава 1"), QStringLiteral("<p>Короткая глава без знаков.</p>")));
    b.addChapter(QStringLiteral("ch2.xhtml"), QStringLiteral("Глава 2"),
        EpubBuilder::xhtml(QStringLiteral("Глава 2"), prose + QStringLiteral("<p>Старый за\u0301мок.</p>")));
    const auto reader = readerOf(b.writeTo(QDir(home).filePath(QStringLiteral("marks.epub"))), 1, 0);
    ASSERT_TRUE(reader);
    // Starts as true so that the check after the call fails if no pagination was ever published.
    bool firstShownShaped = true;
    QObject::connect(reader->paginationVersion.notifier(), &fw::ObservableNotifier::changed, reader.get(),
        [&] { firstShownShaped = reader->pages().constFirst().shaped; });
    // The same size goes to the reader and to the direct cut below, since page offsets can be
    // compared for one size only.
    const QSizeF size(700, 900);
    runTask(reader->initializePagination(size, true), 60000);
    EXPECT_FALSE(firstShownShaped) << "the opening alone has no mark";
    ASSERT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return !reader->backgroundPassRunning(); }, 60000, 20));

    const QString text = reader->plainTextOf(1);
    // The last argument is false here because chapter 1 is not the book's first and carries no
    // title block.
    const QList<EpubPaginator::PageEntry> whole
        = reader->paginator()._splitTextIntoPages(text, size, reader->chapters()[1].title, false);
    QList<EpubPageModel> second;
    for (const EpubPageModel &p : reader->pages()) {
        // The short first chapter has no marks and stays unshaped, so the answer for chapter 1
        // does not spread to the rest of the book.
        if (p.chapterIndex == 0)
            EXPECT_FALSE(p.shaped) << "page " << p.globalPageIndex;
        else
            second.append(p);
    }
    ASSERT_EQ(second.size(), whole.size());
    for (qsizetype i = 0; i < second.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        EXPECT_TRUE(second[i].shaped);
        EXPECT_EQ(second[i].startOffset, whole[i].startOffset);
        EXPECT_EQ(second[i].length, whole[i].text.size());
    }
}

// The footer shows the page number and the total. The total grows while the shown page stays the
// same, so the view has to be painted again without being replaced.
TEST_F(EpubReaderCuttingTest, ThePageCountFollowsThePagesAsTheBookIsCut)
{
    const EpubBookModel book = storedBook(8, 200);
    EpubReaderViewPage *page = openReader(book);
    ASSERT_NE(page, nullptr);
    EpubReaderViewController *c = reader();
    const QPointer<EpubReaderPageView> view = shownPageView(page);
    ASSERT_TRUE(view);
    // The count after the quick pass, kept to prove below that the background pass really added
    // pages.
    const qsizetype quick = c->pages.size();
    EXPECT_EQ(view->footerText(), QStringLiteral("1/%1").arg(quick));

    // Recording begins before the pass runs, because the repaint to be caught happens while the
    // pass publishes its pages.
    TextPaint::startRecording();
    ASSERT_TRUE(finishBackgroundPass());
    testsupport::spinEvents(10);
    const QList<TextPaint::Run> painted = TextPaint::takeRecorded();
    ASSERT_GT(c->pages.size(), quick);
    ASSERT_EQ(shownPageView(page), view) << "still the same page";
    const QString whole = QStringLiteral("1/%1").arg(c->pages.size());
    bool shown = false;
    // One matching run is enough: totals painted on the way to the final one are allowed.
    for (const TextPaint::Run &run : painted)
        shown = shown || (run.widget == view && run.text == whole);
    EXPECT_TRUE(shown) << "the footer was not painted again with " << whole.toStdString();
}

// Checks that a very long chapter list gets its row height from a few measured titles, that the
// height still has room for a title of two lines, and that it shrinks when no such title is left.
TEST_F(EpubReaderCuttingTest, TheDrawerOfFiveThousandChaptersSizesItsRowsOnceAndKeepsLongTitles)
{
    // Numbered titles, and one long enough to need two lines.
    QList<EpubChapterModel> list;
    for (int i = 0; i < 5000; ++i)
        list.append({ QStringLiteral("第 %1 章").arg(i + 1), QStringLiteral("<p>%1</p>").arg(i), i, std::nullopt });
    // Row 4321 holds the title numbered 4322, since rows count from zero and titles from one.
    list[4321].title = QStringLiteral("第 4322 章 一个很长很长的标题，长到在抽屉里一行放不下，要折成第二行才能看完");
    // Declared before the view, which holds a pointer to it, so that the view is destroyed first.
    EpubReaderViewController c;
    c.chapters.set(list);
    c.currentChapterIndex.set(4321);
    EpubChapterListView view(&c);
    view.resize(300, 700);
    view.show();
    view.doItemsLayout();
    testsupport::spinEvents(5);
    EXPECT_LT(view.takeMeasuredTitles(), 40) << "the rows are sized without measuring every title";
    const QRect shortRow = view.rowRect(0);
    const QRect longRow = view.rowRect(4321);
    EXPECT_EQ(shortRow.height(), longRow.height()) << "rows of one size";
    // QRect::bottom() is the last pixel inside the rectangle, so a row that follows without a gap
    // starts one pixel further down.
    EXPECT_EQ(view.rowRect(1).top(), shortRow.bottom() + 1);

    // The long title keeps its two lines inside its row.
    view.scrollTo(view.chapterModel()->index(4321));
    testsupport::spinEvents(5);
    // Recording starts after the scroll has settled, so that one repaint is captured and no line
    // is counted twice.
    TextPaint::startRecording();
    view.viewport()->repaint();
    const QList<TextPaint::Run> runs = TextPaint::takeRecorded();
    const QRect row = view.rowRect(4321);
    int lines = 0;
    // Runs are matched to the row by their centre. A line that sticks out at the edge is still
    // counted for this row and then fails the stricter check that its whole box lies inside.
    for (const TextPaint::Run &run : runs) {
        if (run.artwork || !row.contains(run.box.center()))
            continue;
        ++lines;
        EXPECT_TRUE(row.contains(run.box)) << "a line of the title runs out of its row";
    }
    EXPECT_EQ(lines, 2);
    screenshot(QStringLiteral("epub_reader"), QStringLiteral("drawer_uniform_rows"), &view);

    // A book of short titles only has one-line rows.
    list[4321].title = QStringLiteral("第 4322 章");
    c.chapters.set(list);
    view.doItemsLayout();
    EXPECT_LT(view.rowRect(0).height(), shortRow.height());
}

} // namespace
