/*
 * Checks the page curl at three levels: the painting and blur functions on plain images, the
 * turning widget with label pages, and the whole reader with the curl switched on. A page's
 * progress is 1 when it lies flat and 0 when it is turned away. _turnPage() feeds in a drag step,
 * setProgress() then puts the curl at an exact value, and _onDragFinish() decides between turning
 * and snapping back. Turns run asynchronously, so the tests wait for the animation to end before
 * reading the index, while the capture delay is driven by the fixture's clock.
 */
#include "epub_ui_fixture.h"

#include "modules/epub_reader/epub_reader_palette.h"
#include "modules/epub_reader/widgets/enhanced_page_flip_widget.h"
#include "modules/epub_reader/widgets/epub_reader_page_content.h"
#include "modules/epub_reader/widgets/epub_reader_page_view.h"
#include "modules/epub_reader/widgets/epub_reader_paper_page.h"

#include <QLabel>
#include <QPainter>

#include <numeric>

#include <gtest/gtest.h>

using testsupport::runTask;

namespace {

/// A page picture with detail in every column: stripes and a gradient.
QImage patterned(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // Red changes with each column and green with each row, so a shift by one pixel is noticed. At
    // (10, 4) the colour is red 70, green 20, blue 200.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x / 9 + y / 13) % 2) * 200));
    return image;
}

TEST(EnhancedPageFlipEffectTest, AtProgressOneThePageIsReproducedButForTheFaintFoldBand)
{
    for (const QSize size : { QSize(400, 300), QSize(1280, 720) }) {
        const QImage page = patterned(size.width(), size.height());
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        {
            // The inner scope ends the painter before the canvas is read.
            QPainter p(&canvas);
            EnhancedPageFlipEffect::paint(p, QSizeF(size), 1.0, page, Qt::white);
        }
        const int W = size.width();
        // The fold band at the right edge, 14 px being the least value before the factor. At a
        // width of 400 it is 0.65 * 26 = 16.9 px, so the exact comparison covers the columns below
        // 382; at 1280 it is 54.08 px and the limit 1224.
        const double band = 0.65 * std::max(0.065 * W, 14.0);
        const int bandStart = int(std::floor(W - band)) - 1;
        int differ = 0;
        // Left of the band the match has to be exact, pixel by pixel.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < bandStart; ++x)
                differ += canvas.pixel(x, y) != page.pixel(x, y);
        EXPECT_EQ(differ, 0) << size.width();
        // In the band: a little darker at most (the multiply shadow of 0.075), never brighter.
        int darker = 0;
        // Looks at the middle half of the rows only. A red of 200 may come out anywhere from 166
        // to 202.
        for (int y = size.height() / 4; y < size.height() * 3 / 4; ++y)
            for (int x = bandStart; x < W; ++x) {
                const QColor seen = canvas.pixelColor(x, y);
                const QColor was = page.pixelColor(x, y);
                EXPECT_LE(seen.red(), was.red() + 2);
                EXPECT_GE(seen.red(), int(was.red() * 0.9) - 14) << x;
                darker += seen.red() < was.red() || seen.green() < was.green();
            }
        EXPECT_GT(darker, 0) << "the fold band shows";
    }
}

TEST(EnhancedPageFlipEffectTest, TheBlurKeepsItsMassAndSpreadsAStep)
{
    // A single 1 in the middle has 20 zeros on either side, so a blur of radius 3 loses nothing at
    // the ends and the sum must stay 1. Entries 17 and 23 are equally far from the centre and must
    // match.
    QList<double> impulse(41, 0.0);
    impulse[20] = 1;
    const QList<double> soft = EnhancedPageFlipEffect::blurred(impulse, 3);
    EXPECT_NEAR(std::accumulate(soft.begin(), soft.end(), 0.0), 1.0, 1e-9);
    EXPECT_GT(soft[20], soft[23]);
    EXPECT_NEAR(soft[17], soft[23], 1e-12);
    EXPECT_EQ(EnhancedPageFlipEffect::blurred(impulse, 0), impulse);
    // Zero is a case of its own: the formula of the next line would give 0.5 there. For 8 it gives
    // about 5.119.
    EXPECT_DOUBLE_EQ(EnhancedPageFlipEffect::sigmaOf(0), 0);
    EXPECT_NEAR(EnhancedPageFlipEffect::sigmaOf(8), 0.57735 * 8 + 0.5, 1e-12);
}

TEST(EnhancedPageFlipEffectTest, HalfWayTheCurlLeavesTheRightOfTheFoldUntouched)
{
    // With progress 0.3, m = 0.85 * 0.7 = 0.595 and f = 1 - 0.18 - 0.595 = 0.225, which is where
    // the 135 px come from.
    const QSize size(600, 400);
    const QImage page = patterned(size.width(), size.height());
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        EnhancedPageFlipEffect::paint(p, QSizeF(size), 0.3, page, Qt::white);
    }
    // m = 0.595, r = 0.18, f = 0.225: the flat part ends at 135 px, the shadow right of it.
    const int fold = int(0.225 * size.width());
    EXPECT_LT(canvas.pixelColor(fold + 6, 200).lightness(), 250) << "the shadow past the fold";
    EXPECT_EQ(canvas.pixel(size.width() - 2, 200), qRgb(255, 255, 255)) << "far right: the page under it";
    // Row 200 of the pattern has green 232 throughout, so no pixel of the page itself is white and
    // a pixel that is not white was drawn. More than 67 of the 115 columns checked must be.
    int drawn = 0;
    for (int x = 0; x < fold - 20; ++x)
        drawn += canvas.pixel(x, 200) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, fold / 2) << "the bent page shows left of the fold";
}

// Runs the widget without a reader, on pages that are plain labels.
class EpubPageFlipTest : public EpubUiFixture {
protected:
    /// A turner of `count` plain pages in a shown window.
    EnhancedPageFlipWidget *turner(int count, int start = 0)
    {
        // The window is made once per test and shared by its turners, so each test deletes a
        // turner before building the next.
        if (!window)
            showBareWindow(QSize(400, 600));
        // Cleared for each turner, so the list holds only the reports of the current one.
        turned.clear();
        auto *w = new EnhancedPageFlipWidget(
            count,
            [](int page) -> QWidget * {
                auto *label = new QLabel(QStringLiteral("Страница %1").arg(page + 1));
                label->setAlignment(Qt::AlignCenter);
                return label;
            },
            start, Qt::white, [this](int index) { turned << index; }, window.get());
        // The captured picture is later expected to have exactly this size.
        w->setGeometry(0, 0, 400, 600);
        w->show();
        testsupport::spinEvents(5);
        return w;
    }

    // False when the page is still moving at the time limit. It watches the animation alone; a
    // test with a second turn under way checks isTurning() as well.
    bool settle(EnhancedPageFlipWidget *w)
    {
        return testsupport::waitUntil([&] { return !w->isAnimating(); }, 3000);
    }

    // Page indexes passed to the turner's callback, in the order they came.
    QList<int> turned;
};

TEST_F(EpubPageFlipTest, AReleaseAtNinetyFivePercentTurnsAndAtNinetySixSnapsBack)
{
    // 0.95 and 0.96 enclose the limit from both sides; 0.5 is a plain turn. An empty list means
    // that snapping back reports no page.
    const struct {
        double progress;
        int index;
        QList<int> reported;
    } cases[] = { { 0.95, 2, { 2 } }, { 0.96, 1, {} }, { 0.5, 2, { 2 } } };
    for (const auto &c : cases) {
        EnhancedPageFlipWidget *w = turner(4, 1);
        ASSERT_EQ(w->currentIndex(), 1);
        // The step sets the direction and the page being turned, which the release relies on. The
        // progress it leaves is then overwritten with the exact value of the case.
        w->_turnPage(-0.5);
        EXPECT_EQ(w->direction(), EnhancedPageFlipWidget::Direction::forward);
        EXPECT_EQ(w->enhancedFlipCurrentPage(), 1);
        w->setProgress(1, c.progress);
        fw::fireAndForget(w->_onDragFinish(), QStringLiteral("test"));
        ASSERT_TRUE(settle(w));
        testsupport::spinEvents(5);
        EXPECT_EQ(w->currentIndex(), c.index) << c.progress;
        EXPECT_EQ(turned, c.reported) << c.progress;
        EXPECT_EQ(w->direction(), EnhancedPageFlipWidget::Direction::none);
        // -1 stands for no page in motion.
        EXPECT_EQ(w->enhancedFlipCurrentPage(), -1);
        if (c.reported.isEmpty())
            EXPECT_DOUBLE_EQ(w->progressOf(1), 1.0) << "snapped back flat";
        else
            EXPECT_DOUBLE_EQ(w->progressOf(1), 0.0) << "turned away";
        delete w;
    }
}

TEST_F(EpubPageFlipTest, TwoTurnsAtOnceMakeOneTurnAndStayWithinThePages)
{
    // The ways the first turn can start: a call forward, a call back, or a drag let go on either
    // side of the limit.
    enum class First { next, previous, releaseTurning, releaseSnapping };
    const struct {
        First first;
        bool secondIsNext;
        int count, start, index;
        QList<int> reported;
    } cases[] = {
        { First::next, true, 3, 1, 2, { 2 } }, // on the second-to-last page
        { First::previous, false, 3, 1, 0, { 0 } },
        { First::releaseTurning, true, 3, 1, 2, { 2 } },
        { First::releaseSnapping, true, 4, 1, 1, {} },
    };
    for (const auto &c : cases) {
        // Put into the failure messages to tell which case broke: 0 is next, 3 is releaseSnapping.
        const int k = int(c.first);
        EnhancedPageFlipWidget *w = turner(c.count, c.start);
        if (c.first == First::next) {
            fw::fireAndForget(w->nextPage(), QStringLiteral("first"));
        } else if (c.first == First::previous) {
            // The page before lies turned away: turning back lays it down again.
            w->setProgress(c.start - 1, 0);
            fw::fireAndForget(w->previousPage(), QStringLiteral("first"));
        } else {
            w->_turnPage(-0.5);
            w->setProgress(c.start, c.first == First::releaseTurning ? 0.5 : 0.97);
            fw::fireAndForget(w->_onDragFinish(), QStringLiteral("first"));
        }
        // Without a running animation the second call would be an ordinary turn and the case would
        // prove nothing.
        ASSERT_TRUE(w->isAnimating()) << k;
        // The second turn, a key or a side tap, while the first one's animation runs.
        fw::fireAndForget(c.secondIsNext ? w->nextPage() : w->previousPage(), QStringLiteral("second"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !w->isAnimating() && !w->isTurning(); }, 3000)) << k;
        testsupport::spinEvents(5);
        EXPECT_EQ(w->currentIndex(), c.index) << k;
        EXPECT_EQ(turned, c.reported) << k;
        EXPECT_EQ(w->direction(), EnhancedPageFlipWidget::Direction::none) << k;
        EXPECT_EQ(w->enhancedFlipCurrentPage(), -1) << k;
        EXPECT_EQ(w->enhancedFlipCurrentPageIndex(), c.index) << k;
        delete w;
    }
}

TEST_F(EpubPageFlipTest, TheFirstMovementsDecideTheDirection)
{
    EnhancedPageFlipWidget *w = turner(3, 1);
    // A step of -0.1 leaves the direction open and the next one of -0.3 settles it. To the right,
    // 0.1 alone is enough, as the second half shows.
    w->_turnPage(-0.1);
    EXPECT_EQ(w->direction(), EnhancedPageFlipWidget::Direction::none);
    w->_turnPage(-0.3);
    EXPECT_EQ(w->direction(), EnhancedPageFlipWidget::Direction::forward);
    EXPECT_LT(w->progressOf(1), 1.0);
    delete w;

    // A rightward drag of any length turns back exactly one page and animates nothing meanwhile.
    w = turner(3, 2);
    w->_turnPage(0.1);
    EXPECT_EQ(w->direction(), EnhancedPageFlipWidget::Direction::backward);
    w->_turnPage(30);
    EXPECT_DOUBLE_EQ(w->progressOf(2), 1.0);
    fw::fireAndForget(w->_onDragFinish(), QStringLiteral("test"));
    // Waits for the report itself, since the drag back moved no progress that could be watched.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !turned.isEmpty(); }, 3000));
    EXPECT_EQ(turned, QList<int>{ 1 });
    EXPECT_EQ(w->currentIndex(), 1);
    EXPECT_FALSE(w->enhancedFlipImageData.contains(1)) << "the page now current is captured afresh";
    delete w;
}

TEST_F(EpubPageFlipTest, TheEndsAndASinglePageTurnNothing)
{
    EnhancedPageFlipWidget *w = turner(3, 2);
    // Far more than is needed for a turn, so only the end of the book can be what keeps the page
    // flat.
    w->_turnPage(-40);
    EXPECT_DOUBLE_EQ(w->progressOf(2), 1.0) << "the last page does not curl";
    fw::fireAndForget(w->_onDragFinish(), QStringLiteral("test"));
    ASSERT_TRUE(settle(w));
    // The task has to finish even though there is no page to turn to.
    runTask(w->nextPage());
    EXPECT_EQ(w->currentIndex(), 2);
    delete w;

    w = turner(3, 0);
    w->_turnPage(40);
    fw::fireAndForget(w->_onDragFinish(), QStringLiteral("test"));
    ASSERT_TRUE(settle(w));
    testsupport::spinEvents(5);
    EXPECT_EQ(w->currentIndex(), 0) << "back on the first page";
    delete w;

    // A single page is first and last at once, so neither the drags nor the release may move it.
    // The empty list covers this turner only, as building it cleared the earlier reports.
    w = turner(1, 0);
    w->_turnPage(-40);
    w->_turnPage(-40);
    fw::fireAndForget(w->_onDragFinish(), QStringLiteral("test"));
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(w->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(w->progressOf(0), 1.0);
    EXPECT_TRUE(turned.isEmpty());
    delete w;
}

TEST_F(EpubPageFlipTest, ADragCapturesThePageAfterEightyMillisecondsAndDrawsItCurled)
{
    EnhancedPageFlipWidget *w = turner(3, 0);
    // Only the current page and the one under it exist as widgets; page 2 has none yet.
    ASSERT_NE(w->liveView(0), nullptr);
    ASSERT_NE(w->liveView(1), nullptr) << "the page under it is live too";
    EXPECT_EQ(w->liveView(2), nullptr);
    w->_turnPage(-60);
    testsupport::spinEvents(5);
    // Stops one millisecond short of the delay and then adds the last one, which pins the moment
    // of the capture from both sides.
    clock->clock.advance(EnhancedPageFlipWidget::captureDelayMs - 1);
    testsupport::spinEvents(5);
    EXPECT_FALSE(w->enhancedFlipImageData.contains(0));
    clock->clock.advance(1);
    testsupport::spinEvents(5);
    ASSERT_TRUE(w->enhancedFlipImageData.contains(0));
    EXPECT_EQ(w->enhancedFlipImageData[0].size(), QSize(400, 600)) << "pixel ratio 1";
    EXPECT_EQ(w->liveView(0), nullptr) << "drawn from its picture now";
    delete w;
}

class EpubReaderCurlTest : public EpubUiFixture {
protected:
    // Switches the curl on only after the first layout is finished, then waits for the layout made
    // for the new page size and for its background pass. Page indexes read earlier would belong to
    // the old layout. Null is returned when the page or its turner is missing, so callers assert
    // on the result.
    EnhancedPageFlipWidget *curlReader(QSize size)
    {
        EpubReaderViewPage *page = openReader(storedBook(3, 12), size);
        EXPECT_TRUE(finishBackgroundPass());
        reader()->isPageFlip.set(true);
        // The curl draws pages on a smaller card: the book is laid out again for it.
        EXPECT_TRUE(testsupport::waitUntil([&] { return page && reader()->lastPageSize() == page->pageSize(); }));
        EXPECT_TRUE(finishBackgroundPass());
        testsupport::spinEvents(10);
        return page ? page->pageFlip() : nullptr;
    }
};

TEST_F(EpubReaderCurlTest, TheReaderTurnsPagesThroughTheCurlAndJumpsRebuildIt)
{
    EnhancedPageFlipWidget *flip = curlReader(QSize(700, 900));
    ASSERT_NE(flip, nullptr);
    // Turner and controller must agree on the number of pages and on the current one, or a turn
    // would report the wrong page.
    EXPECT_EQ(flip->pageCount(), reader()->pages.size());
    EXPECT_EQ(flip->currentIndex(), reader()->currentPageIndex());
    reader()->nextPage();
    ASSERT_TRUE(testsupport::waitUntil([&] { return flip->currentIndex() == 1 && !flip->isAnimating(); }, 3000));
    EXPECT_EQ(reader()->currentPageIndex(), 1);
    // The live page is the reader's page view with its text.
    auto *paper = qobject_cast<EpubReaderPaperPage *>(flip->liveView(1));
    ASSERT_NE(paper, nullptr);
    // The widget of a page is the paper, and the view with the text is inside it.
    auto *view = qobject_cast<EpubReaderPageView *>(paper->page());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pageIndex(), 1);

    reader()->goToChapter(2);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // Looked up again on each try: a jump rebuilds the turner, so the pointer taken at the
        // start may no longer be valid.
        EnhancedPageFlipWidget *now = currentPage<EpubReaderViewPage>()->pageFlip();
        return now && now->currentIndex() == reader()->currentPageIndex();
    }));
    EXPECT_EQ(reader()->pages()[reader()->currentPageIndex()].chapterIndex, 2);
}

TEST_F(EpubReaderCurlTest, AnotherBackgroundRepaintsThePaperAndTextAtOnce)
{
    ASSERT_NE(curlReader(QSize(700, 900)), nullptr);
    EpubReaderViewPage *page = currentPage<EpubReaderViewPage>();
    reader()->nextPage();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return page->pageFlip() && page->pageFlip()->currentIndex() == 1 && !page->pageFlip()->isAnimating(); }));
    // Each channel may be off by up to 23, which leaves room for smoothed edges and shading.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
            && std::abs(a.blue() - b.blue()) < 24;
    };
    for (const QRgb background : { EpubReaderPalette::night, EpubReaderPalette::eyeCare }) {
        const QColor wanted = QColor::fromRgba(background);
        runTask(reader()->setBackgroundColor(wanted));
        testsupport::spinEvents(10);
        // Fetched again after the change of colour, in case the turner was rebuilt.
        EnhancedPageFlipWidget *flip = page->pageFlip();
        ASSERT_NE(flip, nullptr);
        EXPECT_EQ(flip->currentIndex(), 1) << "still on the page being read";
        auto *paper = qobject_cast<EpubReaderPaperPage *>(flip->liveView(flip->currentIndex()));
        ASSERT_NE(paper, nullptr);
        auto *view = qobject_cast<EpubReaderPageView *>(paper->page());
        ASSERT_NE(view, nullptr);
        const QImage shot(
            screenshot(QStringLiteral("epub_reader"), QStringLiteral("curl_background_%1").arg(wanted.name().mid(1))));
        ASSERT_FALSE(shot.isNull());
        // Inside the card, in the page's padding above the text.
        const QPoint blank = view->mapTo(window.get(), QPoint(view->width() / 2, 8));
        EXPECT_TRUE(near(shot.pixelColor(blank), wanted))
            << "the paper shows " << shot.pixelColor(blank).name().toStdString() << ", not "
            << wanted.name().toStdString();
        // The text is drawn in the reader's colour for this background, and reads on it.
        const QColor text = reader()->textColor();
        // The text colour has to be readable on the paper by the palette's own limit, and not
        // merely differ from it.
        EXPECT_GE(EpubReaderPalette::contrast(text, wanted), EpubReaderPalette::minimumContrast);
        bool textShown = false;
        // The inset of 20 px at the top and sides and 60 px at the bottom keeps the search off the
        // edges of the view. Every second pixel is tried, and the first match ends both loops.
        const QRect body = QRect(view->mapTo(window.get(), QPoint(0, 0)), view->size()).adjusted(20, 20, -20, -60);
        for (int y = body.top(); y < body.bottom() && !textShown; y += 2)
            for (int x = body.left(); x < body.right() && !textShown; x += 2)
                textShown = near(shot.pixelColor(x, y), text);
        EXPECT_TRUE(textShown) << "the text shows in " << text.name().toStdString();
    }
}

TEST_F(EpubReaderCurlTest, AKeyDuringADragsReleaseTurnsOncePastItAndNeverPastTheEnd)
{
    const EnhancedPageFlipWidget *built = curlReader(QSize(700, 900));
    ASSERT_NE(built, nullptr);
    EpubReaderViewPage *page = currentPage<EpubReaderViewPage>();
    EpubReaderViewController *c = reader();
    const int count = int(c->pages.size());
    // With four pages or more, the page expected in the second case, 2, is not the last one, so
    // stopping there is not the work of the book's end.
    ASSERT_GE(count, 4);
    const struct {
        int from;
        double release; // the curl's progress when the drag lets go
        int expected;
    } cases[] = {
        { count - 2, 0.5, count - 1 }, // the release turns; the key finds the last page
        { 1, 0.97, 2 }, // the release snaps back; the key's turn follows it
    };
    for (const auto &t : cases) {
        // The stored index and the page controller are both moved, and the case starts only when
        // the turner shows that page too.
        c->currentPageIndex.set(t.from);
        c->pageController()->jumpToPage(t.from);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return page->pageFlip() && page->pageFlip()->currentIndex() == t.from;
        })) << t.from;
        EnhancedPageFlipWidget *flip = page->pageFlip();
        flip->_turnPage(-0.5);
        flip->setProgress(t.from, t.release);
        fw::fireAndForget(flip->_onDragFinish(), QStringLiteral("release"));
        // Called while the release is still being handled. Unlike a second call on the widget
        // itself, a key that meets a snap back in the reader is carried out afterwards, from 1 to
        // 2.
        c->nextPage();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                // Waits until the turner is at rest and agrees with the controller, taking the
                // current turner each time because it may have been replaced.
                EnhancedPageFlipWidget *now = page->pageFlip();
                return now && !now->isTurning() && !now->isAnimating() && now->currentIndex() == c->currentPageIndex();
            },
            5000))
            << t.from;
        EXPECT_EQ(c->currentPageIndex(), t.expected) << t.from;
        EXPECT_EQ(page->pageFlip()->currentIndex(), t.expected) << t.from;
        EXPECT_LT(c->currentPageIndex(), count);
    }
}

TEST_F(EpubReaderCurlTest, AGrowingPageListRebuildsTheTurnerAtTheCurrentPage)
{
    // Opened in the middle of the book: the first pass lays out the stored chapter first.
    EpubReaderViewPage *page = openReader(storedBook(4, 12, 2, 1), QSize(700, 900));
    ASSERT_NE(page, nullptr);
    // Switched on before the background pass ends, so the turner starts with an incomplete page
    // list.
    reader()->isPageFlip.set(true);
    testsupport::spinEvents(10);
    ASSERT_NE(page->pageFlip(), nullptr);
    // Kept as a number, because the turner it was read from may be replaced when the list grows.
    const int early = page->pageFlip()->pageCount();
    ASSERT_TRUE(finishBackgroundPass());
    EXPECT_GT(reader()->pages.size(), early) << "the list grew after the turner was built";
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return page->pageFlip() && page->pageFlip()->pageCount() == reader()->pages.size(); }));
    EXPECT_EQ(page->pageFlip()->currentIndex(), reader()->currentPageIndex());
    // The place is compared by chapter and page within it, since the overall index shifts when
    // earlier chapters are laid out. If they take up six pages, index 1 becomes 7 for the same
    // text.
    const EpubPageModel &shown = reader()->pages()[reader()->currentPageIndex()];
    EXPECT_EQ(shown.chapterIndex, 2);
    EXPECT_EQ(shown.pageIndexInChapter, 1);
}

TEST_F(EpubReaderCurlTest, ScreenshotsOfACurlAtThirtyAndSeventyPercent)
{
    for (bool dark : { false, true }) {
        setDark(dark);
        for (int width : { 700, 1400 }) {
            EnhancedPageFlipWidget *flip = curlReader(QSize(width, 900));
            ASSERT_NE(flip, nullptr);
            // The smallest drag that starts a curl here; the picture of the page is taken once the
            // clock has passed the delay.
            flip->_turnPage(-1);
            testsupport::spinEvents(5);
            clock->clock.advance(EnhancedPageFlipWidget::captureDelayMs);
            testsupport::spinEvents(10);
            ASSERT_TRUE(flip->enhancedFlipImageData.contains(flip->currentIndex()));
            for (int percent : { 30, 70 }) {
                // Replaces the progress of the drag, so both pictures are drawn from the same
                // captured page.
                flip->setProgress(flip->currentIndex(), percent / 100.0);
                testsupport::spinEvents(5);
                const QString shot = screenshot(QStringLiteral("epub_reader"),
                    QStringLiteral("curl_%1_%2_%3").arg(percent).arg(width).arg(dark ? "dark" : "light"));
                const QImage image(shot);
                ASSERT_FALSE(image.isNull());
                // Past the fold the page under it shows: its text has the reader's colours.
                const double m = 0.85 * (1 - percent / 100.0);
                // Where the flat part ends, as a share of the width: 0.225 at 30 percent and 0.565
                // at 70.
                const double f = 1 - 0.18 - m;
                EXPECT_TRUE(hasContent(shot)) << percent;
                // A quarter of the width past the fold: 332 px and 570 px in the window 700 px
                // wide. The cap of 0.97 would keep the point inside the picture for a fold further
                // right.
                const QPoint beyond(int(std::min(0.97, f + 0.25) * image.width()), image.height() / 2);
                EXPECT_NE(image.pixel(beyond), qRgb(0, 0, 0));
                // Below the bent page lies paper, not the window behind it.
                const QColor low = image.pixelColor(int(f * image.width() * 0.5), image.height() - 3);
                // The point lies halfway along the flat part, 3 px above the lower edge. The limit
                // holds for the dark theme as well.
                EXPECT_GT(low.lightness(), 150) << percent;
            }
            replaceAll(QStringLiteral("/blank"));
            // Each width starts with a new window; the route is replaced first, so the reader is
            // left before the window goes.
            window.reset();
            testsupport::spinEvents(0);
        }
    }
}

} // namespace
