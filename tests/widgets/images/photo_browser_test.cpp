// Zoom and pan of the picture view, and paging, indicator and leaving of the photo browser.
#include "widgets/widgets_b_fixture.h"

#include "support/fake_server.h"
#include "widgets/photo_browser.h"
#include "widgets/photo_page_view.h"
#include "widgets/zoomable_image_view.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

using widgetsb::pngBytes;

namespace {

// Delivers one mouse event synchronously, so its effects can be checked on return. The position is
// local to the target. As Qt expects, a move names no button of its own, while press and release
// name the left one; `buttons` is what is held once the event has happened.
void send(QWidget *target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

/// Drags across `target` by `dx` in a few steps.
void drag(QWidget *target, QPointF from, qreal dx)
{
    send(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Positions are counted from the start, not from the previous step: for a dx of -80 the moves
    // land at -20, -40, -60 and -80. The release repeats the last position, so it adds no
    // distance.
    for (int i = 1; i <= 4; ++i)
        send(target, QEvent::MouseMove, from + QPointF(dx * i / 4, 0), Qt::LeftButton);
    send(target, QEvent::MouseButtonRelease, from + QPointF(dx, 0), Qt::NoButton);
}

// Sends a turn through the angle delta alone, leaving the pixel delta empty. Qt counts in eighths
// of a degree, so 120 is one notch of a common wheel; positive values zoom in here.
void wheel(QWidget *target, QPointF at, int delta)
{
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// The fill is needed because a QImage created from a size starts with uninitialised pixels.
QImage picture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

/// A 400 × 300 view with a 200 × 100 picture: fitted it shows 400 × 200.
class PictureView : public widgetsb::WidgetsFixture {
protected:
    // Every test starts from the fitted picture: the width allows a factor of 2 and the height 3,
    // so the smaller one wins.
    void SetUp() override
    {
        WidgetsFixture::SetUp();
        view.resize(400, 300);
        view.setImage(picture(QSize(200, 100)));
    }
    ZoomableImageView view;
};

using Browser = widgetsb::WidgetsFixture;

} // namespace

TEST_F(PictureView, ZoomOvershootsWithinItsLimitsAndSettlesIntoOneToTen)
{
    // `during` is the scale right after zoomAt, held between the overshoot limits 0.8 and 12;
    // `settled` is the scale after settle, held between 1 and 10. A factor of 20 thus gives 12 and
    // then 10, while 3 lies inside both ranges and stays.
    struct Case {
        qreal factor;
        qreal during;
        qreal settled;
    };
    const QList<Case> cases = {
        {20, 12, 10}, {11, 11, 10}, {3, 3, 3}, {0.5, 0.8, 1}, {0.9, 0.9, 1}, {1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.factor);
        // Back to scale 1, so that each factor is measured from the fitted picture and not from
        // where the last case ended.
        view.resetZoom();
        view.zoomAt(c.factor, QPointF(200, 150));
        EXPECT_DOUBLE_EQ(view.scale(), c.during);
        // The scale is read straight after this call, so false must bring the final value at once
        // instead of animating towards it.
        view.settle(false);
        EXPECT_DOUBLE_EQ(view.scale(), c.settled);
        // Whatever the zoom, the picture never leaves a gap inside the view on a side it overflows.
        const QRectF shown = view.imageRect();
        // At scale 1 the picture is exactly 400 wide, as wide as the view, so it takes the second
        // branch and must be centred on 200. Larger scales take the first and must cover both
        // sides.
        if (shown.width() > view.width())
            EXPECT_TRUE(shown.left() <= 0 && shown.right() >= view.width());
        else
            EXPECT_DOUBLE_EQ(shown.center().x(), 200);
    }
}

TEST_F(PictureView, WheelZoomSpringsBackAfterTheWheelStops)
{
    // The events are sent without returning to the event loop, so no timer or animation can spring
    // the scale back between notches, and the overshoot limit is still in place when it is read.
    for (int i = 0; i < 30; ++i)
        wheel(&view, QPointF(200, 150), 120);
    EXPECT_DOUBLE_EQ(view.scale(), ZoomableImageView::maxOvershootScale);
    ASSERT_TRUE(testsupport::waitUntil([&] { return qFuzzyCompare(view.scale(), ZoomableImageView::maxScale); }, 2000));

    // Starts from the settled maximum, so thirty notches have to cover the whole way down to the
    // lower overshoot limit.
    for (int i = 0; i < 30; ++i)
        wheel(&view, QPointF(200, 150), -120);
    EXPECT_DOUBLE_EQ(view.scale(), ZoomableImageView::minOvershootScale);
    ASSERT_TRUE(testsupport::waitUntil([&] { return qFuzzyCompare(view.scale(), ZoomableImageView::minScale); }, 2000));
    // The fitted picture has nothing to pan, so springing back must leave no offset behind.
    EXPECT_EQ(view.offset(), QPointF());
}

TEST_F(PictureView, ZoomKeepsThePointUnderTheCursorInPlace)
{
    // Left of the centre on purpose, as zooming about the centre would pass even if the anchor
    // were ignored. The fitted picture spans x 0 to 400 and y 50 to 250, so the point's share is
    // (0.25, 0.5); at twice the size the left edge must move to 100 - 0.25 × 800 = -100.
    const QPointF anchor(100, 150);
    const QRectF before = view.imageRect();
    const QPointF share((anchor.x() - before.left()) / before.width(), (anchor.y() - before.top()) / before.height());
    view.zoomAt(2, anchor);
    const QRectF after = view.imageRect();
    EXPECT_NEAR(after.left() + share.x() * after.width(), anchor.x(), 0.01);
    EXPECT_NEAR(after.top() + share.y() * after.height(), anchor.y(), 0.01);
}

TEST_F(PictureView, PanStaysWithinTheZoomedPictureAndHandsBackTheRest)
{
    // Fitted, nothing pans: the whole drag is left for the pager.
    EXPECT_EQ(view.panBy(QPointF(50, 40)), QPointF(50, 40));
    EXPECT_EQ(view.offset(), QPointF());

    view.zoomAt(3, QPointF(200, 150)); // 1200 × 600 in 400 × 300: 400 spare each way across, 150 down
    struct Step {
        QPointF delta;
        QPointF offset;
        QPointF unused;
    };
    // The steps build on each other. The second starts at 100 and asks for 1000, moves 300 to the
    // limit of 400 and hands back 700. The last takes x from 400 towards -500, stops at -400 and
    // returns -100, while y goes from -150 to 50 unhindered.
    const QList<Step> steps = {
        {{100, 0}, {100, 0}, {0, 0}},
        {{1000, 0}, {400, 0}, {700, 0}},
        {{0, -500}, {400, -150}, {0, -350}},
        {{-900, 200}, {-400, 50}, {-100, 0}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(s.delta.x()).arg(s.delta.y()).toStdString());
        EXPECT_EQ(view.panBy(s.delta), s.unused);
        EXPECT_EQ(view.offset(), s.offset);
    }
}

TEST_F(PictureView, DragAtTheEdgeIsReportedForPaging)
{
    QList<qreal> overscroll;
    QObject::connect(&view, &ZoomableImageView::horizontalOverscroll, &view, [&](qreal dx) { overscroll.append(dx); });
    drag(&view, QPointF(300, 150), -80);
    // The drag arrives as several moves, so only the sum of the reports is checked, not how it is
    // split among them.
    qreal total = 0;
    for (qreal dx : overscroll)
        total += dx;
    EXPECT_DOUBLE_EQ(total, -80);

    // Drops the reports of the first drag, so the list shows only what the zoomed picture lets
    // through.
    overscroll.clear();
    view.zoomAt(3, QPointF(200, 150));
    drag(&view, QPointF(300, 150), -80); // 400 spare: the picture takes it all
    EXPECT_TRUE(overscroll.isEmpty());
    EXPECT_DOUBLE_EQ(view.offset().x(), -80);
}

TEST_F(Browser, IndicatorCountsFromOneAndOnlyWithSeveralPictures)
{
    PhotoBrowser single({PhotoItem{}}, 0);
    single.resize(1280, 720);
    single.show();
    EXPECT_EQ(single.count(), 1);
    EXPECT_TRUE(single.indicatorText().isEmpty());
    // isVisibleTo asks whether the label itself is hidden within the browser, whatever the state
    // of the window around it.
    EXPECT_FALSE(single.findChild<QLabel *>("photoBrowserIndicator")->isVisibleTo(&single));
    // No address and no file: the broken-picture sign, still a page.
    EXPECT_EQ(single.pageAt(0)->loadState(), ZoomableImageView::LoadState::failed);

    PhotoBrowser three({PhotoItem{}, PhotoItem{}, PhotoItem{}}, 1);
    three.resize(1280, 720);
    three.show();
    // The index counts from zero and the text from one, so index 1 of three reads "2 / 3".
    EXPECT_EQ(three.currentIndex(), 1);
    auto *indicator = three.findChild<QLabel *>("photoBrowserIndicator");
    EXPECT_TRUE(indicator->isVisibleTo(&three));
    EXPECT_EQ(indicator->text(), QStringLiteral("2 / 3"));
    EXPECT_EQ(indicator->font().pixelSize(), 17);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height. Adding
    // 1 gives the true edge, 20 pixels above the bottom of the window.
    EXPECT_EQ(indicator->geometry().bottom() + 1, 720 - 20);
}

TEST_F(Browser, SwipesTurnPagesOnlyPastASixthOfTheWidth)
{
    PhotoBrowser browser({PhotoItem{}, PhotoItem{}, PhotoItem{}}, 0);
    browser.resize(1200, 700);
    browser.show();
    QList<int> reported;
    QObject::connect(&browser, &PhotoBrowser::currentIndexChanged, &browser, [&](int i) { reported.append(i); });

    struct Swipe {
        qreal dx;
        int page;
    };
    // Each entry holds the drag and the page expected after it, starting from where the previous
    // swipe ended. The threshold is 1200 / 6 = 200, so 150 springs back in either direction and
    // 300 turns the page.
    const QList<Swipe> swipes = {
        {-150, 0}, // short of 200
        {-300, 1}, {-300, 2},
        {-300, 2}, // no page after the last
        {300, 1},  {150, 1}, {300, 0},
        {300, 0}, // none before the first
    };
    for (const Swipe &s : swipes) {
        // The drag goes to the picture on show, not to the browser: being fitted, it cannot pan
        // and passes the whole distance on for paging.
        drag(browser.pageAt(browser.currentIndex()), QPointF(600, 350), s.dx);
        EXPECT_EQ(browser.currentIndex(), s.page) << "after a swipe of " << s.dx;
        // The strip slides home before the next swipe.
        ASSERT_TRUE(testsupport::waitUntil([&] { return browser.pageView()->dragOffset() == 0; }, 2000));
    }
    // Eight swipes give four reports: those that spring back or run against either end must not
    // announce an unchanged index.
    EXPECT_EQ(reported, (QList<int>{1, 2, 1, 0}));
}

TEST_F(Browser, AZoomedPicturePansBeforeThePageTurns)
{
    PhotoBrowser browser({PhotoItem{}, PhotoItem{}}, 0);
    browser.resize(1200, 700);
    browser.show();
    ZoomableImageView *first = browser.pageAt(0);
    // The item has no source, so the picture is set by hand. It has the size of the page, so at
    // scale 2 it is 2400 wide and overflows by 600 on each side.
    first->setImage(picture(QSize(1200, 700)));
    first->zoomAt(2, QPointF(600, 350)); // 600 spare to the right

    drag(first, QPointF(900, 350), -400);
    EXPECT_EQ(browser.currentIndex(), 0);
    EXPECT_DOUBLE_EQ(first->offset().x(), -400);

    // The picture stands at -400 and stops at -600, using 200 of the drag. The remaining 300 is
    // past the 200 needed to turn a page of this width.
    drag(first, QPointF(900, 350), -500); // 200 more reach the edge, 300 page
    EXPECT_EQ(browser.currentIndex(), 1);
    // The page left behind is shown fitted again when the user comes back.
    EXPECT_DOUBLE_EQ(first->scale(), 1);
}

TEST_F(Browser, PicturesLoadAroundThePageOnShow)
{
    testsupport::FakeServer server;
    QList<PhotoItem> items;
    for (int i = 0; i < 5; ++i) {
        const QString path = QStringLiteral("/page%1.png").arg(i);
        testsupport::Response r;
        r.body = pngBytes(QColor(10 * i, 0, 0));
        server.on("GET", path, r);
        items.append(PhotoItem{server.url(path).toString(), {}});
    }
    PhotoBrowser browser(items, 0);
    browser.resize(800, 600);
    // Both loads run at once; either may finish first.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return browser.pageAt(0)->loadState() != ZoomableImageView::LoadState::loading
            && browser.pageAt(1)->loadState() != ZoomableImageView::LoadState::loading;
    }));
    EXPECT_EQ(browser.pageAt(0)->loadState(), ZoomableImageView::LoadState::loaded);
    EXPECT_EQ(browser.pageAt(1)->loadState(), ZoomableImageView::LoadState::loaded);
    // Only the page on show and its neighbour were asked for; the other three addresses have had
    // no request.
    EXPECT_EQ(server.requestCount(), 2);

    // Page 2 brings in itself and page 3, while page 1 is already loaded, so two new requests make
    // 4.
    browser.pageView()->setCurrentPage(2, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return browser.pageAt(3)->loadState() == ZoomableImageView::LoadState::loaded; }));
    EXPECT_EQ(server.requestCount(), 4);
    // A page whose load has not begun also reports loading. The request count above is what shows
    // that page 4 has not been fetched.
    EXPECT_EQ(browser.pageAt(4)->loadState(), ZoomableImageView::LoadState::loading);
}

TEST_F(Browser, OpensOverTheWholeWindowAndTheBackArrowLeaves)
{
    fw::AppWindow &shown = openWindow(QSize(1000, 640));
    bool closed = false;
    // The flag is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures live in the lambda object, which is gone at the end of this statement
    // although the coroutine is still suspended. The task is kept in a variable for as long as the
    // test runs.
    auto opening = [](bool *flag) -> QCoro::Task<> {
        QList<PhotoItem> items{PhotoItem{}, PhotoItem{}};
        co_await PhotoBrowser::open(items, 0);
        *flag = true;
    }(&closed);
    // Checked without a wait: the coroutine runs up to its first suspension as soon as it is
    // called, so the browser is already open.
    ASSERT_TRUE(shown.modalLayer()->hasOpen());
    auto *browser = qobject_cast<PhotoBrowser *>(shown.modalLayer()->topContent());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->geometry(), QRect(0, 0, 1000, 640));
    const QImage shot = shown.grab().toImage();
    EXPECT_EQ(shot.pixelColor(500, 200), QColor(Qt::black));

    auto *back = browser->findChild<QWidget *>("photoBrowserBack");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pos(), QPoint(16, 40));
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    // The flag is set only after the awaited open() has finished, so this proves that leaving the
    // browser also resumes its caller.
    ASSERT_TRUE(testsupport::waitUntil([&] { return closed; }));
    EXPECT_FALSE(shown.modalLayer()->hasOpen());
}
