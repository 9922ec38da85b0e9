/*
 * Drives the handwriting generator page and the practice page with simulated mouse and text input,
 * and checks controllers, widgets and rendered pixels. Input reaches a page's controller, the
 * controller's state comes back through the widgets, and an export ends in the recording share
 * sheet of the harness. Time comes from a manual clock, so an export finishes only while a test
 * pumps that clock. Queued events have to be spun after an action before its effect is checked.
 * The ruling painter and the canvas inside a scroll area are also tested directly, without a
 * routed page.
 */
#include "config/routes.h"
#include "framework/app_paths.h"
#include "framework/app_window.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "handwriting_fixture.h"
#include "modules/handwriting/handwriting_binding.h"
#include "modules/handwriting/handwriting_controller.h"
#include "modules/handwriting/handwriting_page.h"
#include "modules/handwriting/handwriting_practice_controller.h"
#include "modules/handwriting/handwriting_practice_page.h"
#include "modules/handwriting/widgets/drawing_canvas.h"
#include "modules/handwriting/widgets/handwriting_paper.h"
#include "modules/handwriting/widgets/handwriting_text_view.h"
#include "modules/handwriting/widgets/practice_toolbar.h"
#include "support/clock_pump.h"
#include "support/frozen_animation_clock.h"
#include "support/log_capture.h"
#include "utils/screen_utils.h"
#include "widgets/ink_ripple.h"
#include "widgets/unified_app_bar.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Registers both pages with their own bindings, so a test gets a page and its controller by
// pushing a route, as the app does. The window, the clock and the list of shares belong to the
// fixture and are new for each test.
class HandwritingPagesTest : public HandwritingHarness {
protected:
    void SetUp() override
    {
        // The base goes first: it sets up the data root, the services, the manual clock and the
        // share sheet that the window and its pages are then built on.
        HandwritingHarness::SetUp();
        fw::RoutePage generator;
        generator.name = Routes::handwriting;
        generator.page = [](const fw::RouteContext &) -> QWidget * { return new HandwritingPage; };
        generator.bindings = { &HandwritingBinding::dependencies };
        fw::RoutePage practice;
        practice.name = Routes::handwritingPractice;
        practice.page = [](const fw::RouteContext &) -> QWidget * { return new HandwritingPracticePage; };
        practice.bindings = { &HandwritingPracticeBinding::dependencies };
        showWindow({ generator, practice });
    }

    // Pushes the route, lets the queued events run so that the page is built and laid out, then
    // asks for the current page as the wanted type. Callers check the result for null before they
    // use it.
    template <typename Page> Page *open(const QString &route)
    {
        push(route);
        testsupport::spinEvents(0);
        return currentPage<Page>();
    }

    // Clicks the middle of the widget and spins events so that the handlers have run on return. A
    // null widget, such as a failed findChild, is a fatal failure that leaves only this helper;
    // the test body carries on after it.
    static void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        testsupport::spinEvents(0);
    }

    // Looks the sheet up anew at each call. A choice may close the sheet, so a pointer kept from
    // before it must not be used afterwards.
    QWidget *topSheet() const { return window->modalLayer()->topContent(); }

    // Resizes the window and waits until the screen metrics agree with the new width. The metrics
    // settle on the manual clock, which stands still by itself, so the helper has to report the
    // change and move the time on.
    void resizeTo(int width, int height)
    {
        window->resize(width, height);
        testsupport::spinEvents(0);
        ScreenUtils &screen = ScreenUtils::instance();
        // The tablet range is half open: a width equal to tabletMinWidth counts as tablet, one
        // equal to desktopMinWidth does not. From there up both flags are false.
        const bool tablet = width >= ScreenUtils::tabletMinWidth && width < ScreenUtils::desktopMinWidth;
        const bool mobile = width < ScreenUtils::tabletMinWidth;
        // Each round goes 10 ms past the settling time, so a pending change can take effect. The
        // limit of 20 rounds turns metrics that never agree into a failed check below instead of
        // an endless loop.
        for (int i = 0; i < 20 && (screen.isTablet() != tablet || screen.isMobile() != mobile); ++i) {
            screen.didChangeMetrics();
            manual->advance(ScreenUtils::metricsSettleMs + 10);
            testsupport::spinEvents(0);
        }
        ASSERT_EQ(screen.isTablet(), tablet);
    }
};

// Paints each paper style onto a white image and reads pixels back, so any pixel that isn't white
// was put there by the painter.
TEST(PaperPainterTest, RulingStaysOffTheEdges)
{
    // The marked positions are the nominal ruling lines. The rows are compared with the picture;
    // the columns decide where the picture is scanned.
    struct Case {
        const char *name;
        PaperStyle style;
        QSize size;
        QList<int> markedRows;
        QList<int> markedColumns;
    };
    // Lined paper repeats every 32 px: on a height of 400 the last line is at 12 * 32 = 384, as
    // 416 would be outside. The grid repeats every 24 px: 48 is the last row on a height of 60 and
    // 96 the last column on a width of 100.
    const Case cases[] = {
        { "lined", PaperStyle::lined, QSize(60, 400), { 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384 }, {} },
        { "grid", PaperStyle::grid, QSize(100, 60), { 24, 48 }, { 24, 48, 72, 96 } },
        { "plain", PaperStyle::plain, QSize(60, 60), {}, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            PaperPainter::paint(p, c.size, c.style);
        }
        QList<int> rows;
        // One column is enough to find the horizontal lines. On the grid it is x = 13, between the
        // left edge and the vertical line at 24; a scan along a vertical line would find every row
        // marked.
        for (int y = 0; y < c.size.height(); ++y)
            if (image.pixelColor(c.markedColumns.isEmpty() ? 30 : 13, y) != QColor(Qt::white))
                rows << y;
        QList<int> expectedRows;
        for (int y : c.markedRows)
            expectedRows << y - 1 << y; // a 0.5-px line lands on the pixel rows around it
        // Keeps the marked rows that a nominal line accounts for. A line at 32 allows rows 31 and
        // 32, so a mark on row 40 would be dropped here and make the two counts differ.
        QList<int> lineRows;
        for (int y : rows)
            if (expectedRows.contains(y))
                lineRows << y;
        EXPECT_EQ(lineRows.size(), rows.size()) << "nothing off the ruling";
        // Either row of the pair will do, since the split of a thin line between its two
        // neighbouring rows is up to the rasteriser.
        for (int y : c.markedRows)
            EXPECT_TRUE(rows.contains(y) || rows.contains(y - 1)) << y;
        // A line at y = 0 would look like a border, so the ruling has to begin one full step down.
        EXPECT_FALSE(rows.contains(0));
    }
    // Dots every 24 px: none beyond x = 96 on a sheet 100 wide.
    QImage dots(100, 50, QImage::Format_ARGB32);
    dots.fill(Qt::white);
    {
        QPainter p(&dots);
        p.setRenderHint(QPainter::Antialiasing);
        PaperPainter::paint(p, dots.size(), PaperStyle::dotted);
    }
    // The dot at column 4 * 24 = 96, row 24 is the last one that fits across; the next would be
    // centred on 120. Columns 98 and 99 must therefore stay white, which also limits how far the
    // dot at 96 may spread.
    EXPECT_NE(dots.pixelColor(96, 24), QColor(Qt::white));
    for (int x = 98; x < 100; ++x)
        for (int y = 0; y < 50; ++y)
            EXPECT_EQ(dots.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}

// Follows the text both ways: typing goes from the editor to the controller and on to the paper,
// while the sample and clear chips have to bring the editor itself up to date.
TEST_F(HandwritingPagesTest, TheGeneratorShowsTheTextOnPaperAsItIsTyped)
{
    auto *page = open<HandwritingPage>(Routes::handwriting);
    ASSERT_NE(page, nullptr);
    HandwritingController *c = page->controller();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("手写体转换"));
    // isVisibleTo asks whether the widget would show if the page did, so the answer depends on the
    // page's own switching between the hint and the text, not on the state of the window.
    EXPECT_TRUE(page->emptyState()->isVisibleTo(page));
    EXPECT_FALSE(page->textView()->isVisibleTo(page));
    EXPECT_EQ(c->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(page->paper()->paperStyle(), PaperStyle::plain);

    // The text is inserted through the editor, not set on the controller, so that the editor's
    // change signal is part of what is tested.
    page->editor()->insertPlainText(QStringLiteral("Мир"));
    testsupport::spinEvents(0);
    EXPECT_EQ(c->inputText(), QStringLiteral("Мир"));
    EXPECT_EQ(page->textView()->text(), QStringLiteral("Мир"));
    EXPECT_FALSE(page->emptyState()->isVisibleTo(page));

    click(page->findChild<QWidget *>(QStringLiteral("handwritingSampleChip")));
    EXPECT_EQ(page->editor()->toPlainText(), HandwritingController::sampleText());
    EXPECT_EQ(page->textView()->text(), HandwritingController::sampleText());
    click(page->findChild<QWidget *>(QStringLiteral("handwritingClearChip")));
    EXPECT_TRUE(page->editor()->toPlainText().isEmpty());
    EXPECT_TRUE(page->emptyState()->isVisibleTo(page));

    // Sizes are held between 12 and 48: asking for 60 gives 48, and asking for 5 gives 12.
    c->changeFontSize(60);
    EXPECT_DOUBLE_EQ(c->fontSize(), 48);
    c->changeFontSize(5);
    EXPECT_DOUBLE_EQ(c->fontSize(), 12);
}

// Opens the four sheets in turn. A font, an ink colour or a paper style ends its sheet, while a
// paper colour leaves it open so that a style can still be picked in the same visit.
TEST_F(HandwritingPagesTest, SheetsCloseAfterAChoiceExceptThePaperColours)
{
    auto *page = open<HandwritingPage>(Routes::handwriting);
    ASSERT_NE(page, nullptr);
    HandwritingController *c = page->controller();

    page->openFontSheet();
    testsupport::spinEvents(0);
    ASSERT_NE(topSheet(), nullptr);
    click(topSheet()->findChild<QWidget *>(QStringLiteral("fontRow_GreatVibes")));
    EXPECT_EQ(c->selectedFont(), QStringLiteral("GreatVibes"));
    EXPECT_FALSE(window->modalLayer()->hasOpen());

    page->openColorSheet();
    testsupport::spinEvents(0);
    click(topSheet()->findChild<QWidget *>(QStringLiteral("inkDisc_#8b4513")));
    EXPECT_EQ(c->fontColor(), QColor(0x8B4513));
    EXPECT_FALSE(window->modalLayer()->hasOpen());

    page->openPaperSheet();
    testsupport::spinEvents(0);
    click(topSheet()->findChild<QWidget *>(QStringLiteral("paperColour_#fff8dc")));
    EXPECT_EQ(c->backgroundColor(), QColor(0xFFF8DC));
    EXPECT_TRUE(window->modalLayer()->hasOpen()) << "a paper colour leaves the sheet open";
    // Works on the sheet that the colour left open, without opening it again. The style is the
    // choice that closes it.
    click(topSheet()->findChild<QWidget *>(QStringLiteral("paperStyle_横线")));
    EXPECT_EQ(c->paperStyle(), PaperStyle::lined);
    EXPECT_EQ(page->paper()->paperStyle(), PaperStyle::lined);
    EXPECT_FALSE(window->modalLayer()->hasOpen());

    page->openSizeSheet();
    testsupport::spinEvents(0);
    // The label is looked up once and read again after the size changes, so the open sheet must
    // update this very label; a sheet rebuilt on each change would break the check.
    auto *value = topSheet()->findChild<QLabel *>(QStringLiteral("handwritingSizeValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), QStringLiteral("24 px"));
    c->changeFontSize(30);
    testsupport::spinEvents(0);
    EXPECT_EQ(value->text(), QStringLiteral("30 px"));
    // Nothing was chosen in the size sheet, so it is still open and has to be dismissed by hand.
    window->modalLayer()->dismissAll();
    testsupport::spinEvents(0);
}

// Exports twice in one test, once with two lines and once with blanks, and reads the shared files
// back as images. The share list is never emptied, so the expected count grows from one to two.
TEST_F(HandwritingPagesTest, ExportSharesTheGlyphsOnATransparentPictureAtThreeTimesTheSize)
{
    LogCapture log(HandwritingController::tag);
    auto *page = open<HandwritingPage>(Routes::handwriting);
    ASSERT_NE(page, nullptr);
    HandwritingController *c = page->controller();

    // With no text at all the export stops at a toast, and the share sheet is not reached.
    click(page->findChild<QWidget *>(QStringLiteral("handwritingShareButton")));
    EXPECT_EQ(takeToastsFromWindow(false), QStringList{ QStringLiteral("请先输入要分享的文本") });
    EXPECT_TRUE(shares.isEmpty());

    c->textController->setText(QStringLiteral("Первая строка\nВторая строка"));
    // A grid and a cream paper are set on purpose: had the paper been painted into the export, the
    // corner pixel checked below would not be transparent.
    c->changePaperStyle(PaperStyle::grid);
    c->changeBackgroundColor(QColor(0xFFF8DC));
    testsupport::spinEvents(0);
    click(page->findChild<QWidget *>(QStringLiteral("handwritingShareButton")));
    click(page->findChild<QWidget *>(QStringLiteral("handwritingShareButton"))); // ignored while running
    // The export runs over several turns of the event loop, so the clock is pumped until the
    // controller reports the end. A single share afterwards shows that the second click started
    // nothing.
    ASSERT_TRUE(testsupport::pumpUntil(*manual, [&] { return !c->isExporting(); }));
    ASSERT_EQ(shares.size(), 1);
    EXPECT_EQ(shares.at(0).subject, QStringLiteral("俄语手写体分享"));
    // Only the first line of the text goes into the message; the second appears in the picture
    // alone.
    EXPECT_EQ(shares.at(0).text, QStringLiteral("我的俄语手写体练习 - Первая строка"));
    ASSERT_EQ(shares.at(0).files.size(), 1);
    EXPECT_TRUE(QFileInfo(shares.at(0).files.at(0)).fileName().startsWith(QStringLiteral("handwriting_")));
    const QImage image(shares.at(0).files.at(0));
    ASSERT_FALSE(image.isNull());
    // Both sides are three times the size of the text view, so the glyphs have to be drawn at the
    // higher resolution or scaled up to it.
    EXPECT_EQ(image.size(), page->textView()->size() * 3);
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "no paper colour, no ruling";
    // Looks at every second pixel in both directions, about a quarter of the picture. An alpha
    // above 128 leaves out the faint edges of the antialiased glyphs.
    int inked = 0;
    int lowerHalfInk = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixelColor(x, y).alpha() > 128) {
                ++inked;
                if (y > image.height() / 2)
                    ++lowerHalfInk;
            }
    EXPECT_GT(inked, 100);
    EXPECT_GT(lowerHalfInk, 20) << "both lines are in the picture";
    EXPECT_GT(log.countContaining(QStringLiteral("手写体分享成功")), 0);

    // Blanks only: no toast, a picture without marks.
    c->textController->setText(QStringLiteral("   "));
    testsupport::spinEvents(0);
    manual->advance(10);
    click(page->findChild<QWidget *>(QStringLiteral("handwritingShareButton")));
    ASSERT_TRUE(testsupport::pumpUntil(*manual, [&] { return !c->isExporting(); }));
    // Text made of blanks is not treated as empty, so it passes the check that gave the toast at
    // the start and is shared as the second call.
    ASSERT_EQ(shares.size(), 2);
    EXPECT_TRUE(toastMessages().isEmpty());
}

// Makes saving fail by putting a plain file where the temp folder should be. No file can be
// created below a path that is itself a file, so the export has to take its error path.
TEST_F(HandwritingPagesTest, AnUnwritableTempFolderEndsTheExportWithTheErrorToast)
{
    auto *page = open<HandwritingPage>(Routes::handwriting);
    ASSERT_NE(page, nullptr);
    page->controller()->setDefaultText();
    testsupport::spinEvents(0);
    const QString temp = fw::AppPaths::tempDir();
    QDir(temp).removeRecursively();
    QFile blocker(temp);
    // Opening for writing creates the file, and closing it leaves it empty on disk. If this failed
    // the export could succeed, so the test stops here.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogCapture log(HandwritingController::tag);
    click(page->findChild<QWidget *>(QStringLiteral("handwritingShareButton")));
    ASSERT_TRUE(testsupport::pumpUntil(*manual, [&] { return !page->controller()->isExporting(); }));
    const QStringList toasts = takeToastsFromWindow(false);
    ASSERT_EQ(toasts.size(), 1);
    // The learner reads the app's words; the file's path and the writer's reason are for the log.
    EXPECT_EQ(toasts.at(0), QStringLiteral("分享时出现错误: 图片保存失败，请稍后重试"));
    // The log entry has the temp path followed by a slash, which means it names the file that
    // could not be written. It has to appear exactly once.
    EXPECT_EQ(log.countContaining(QStringLiteral("手写体导出失败: ") + temp + QLatin1Char('/')), 1);
    EXPECT_TRUE(shares.isEmpty());
    EXPECT_EQ(page->editor()->toPlainText(), HandwritingController::sampleText()) << "the page is unchanged";
    QFile::remove(temp);
}

// Draws three strokes and takes them through undo, redo, export and reset with the buttons of the
// capsule, then checks the next text and the space around the card.
TEST_F(HandwritingPagesTest, TheCapsuleUndoesRedoesAndResets)
{
    auto *page = open<HandwritingPracticePage>(Routes::handwritingPractice);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isTabletLayout());
    ASSERT_NE(page->capsule(), nullptr);
    HandwritingPracticeController *c = page->controller();
    DrawingCanvas *canvas = page->canvas();
    for (int i = 0; i < 3; ++i) {
        // The strokes start at x = 20, 50 and 80 and each runs 10 px right and 30 px down. Press,
        // move and release make one stroke, so the controller must count three.
        const QPoint from(20 + i * 30, 40);
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, from + QPoint(10, 30));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(10, 30));
    }
    ASSERT_EQ(c->strokes().size(), 3);
    click(page->capsuleButton(QStringLiteral("撤销")));
    EXPECT_EQ(c->strokes().size(), 2);
    click(page->capsuleButton(QStringLiteral("重做")));
    EXPECT_EQ(c->strokes().size(), 3);
    // Shared from the page: the whole rectangle, corners included, though the card rounds them.
    click(page->capsuleButton(QStringLiteral("分享")));
    ASSERT_TRUE(testsupport::pumpUntil(*manual, [&] { return !c->isExporting(); }));
    ASSERT_EQ(shares.size(), 1);
    // value(0) gives an empty path when the call carried no file, so the image is null and the
    // size check fails instead of the list access aborting.
    const QImage picture(shares.at(0).files.value(0));
    EXPECT_EQ(picture.size(), canvas->size() * 3);
    // The card clips the canvas to rounded corners on screen. A white corner pixel shows that the
    // clip was off while the picture was taken, and the mask check after it that it was put back.
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_FALSE(canvas->mask().isEmpty()) << "the clip is back on screen";

    click(page->capsuleButton(QStringLiteral("重置")));
    EXPECT_TRUE(c->strokes().isEmpty());
    // Reset also clears the way back: an undo after it must not bring strokes into view again.
    click(page->capsuleButton(QStringLiteral("撤销")));
    EXPECT_TRUE(c->strokes().isEmpty());
    EXPECT_EQ(c->canvasKey, canvas);

    click(page->findChild<QWidget *>(QStringLiteral("practiceNextText")));
    EXPECT_EQ(c->currentText(), QStringLiteral("Спасибо"));
    EXPECT_EQ(page->exampleLabel()->accessibleName(), QStringLiteral("Спасибо"));

    const QRect card = page->canvasCard()->geometry();
    EXPECT_EQ(card.top(), 100);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. In a parent 700
    // high, a card from 100 with height 500 has its bottom at 599, and 700 - 599 - 1 = 100.
    EXPECT_EQ(page->canvasCard()->parentWidget()->height() - card.bottom() - 1, 100);
}

// The card and the capsule cast their shadows onto the page around them (a widget cannot paint
// outside itself, so a sibling does), and a capsule button answers a press with spreading ink.
TEST_F(HandwritingPagesTest, TheCardAndCapsuleCastShadowsAndTheCapsuleInks)
{
    auto *page = open<HandwritingPracticePage>(Routes::handwritingPractice);
    ASSERT_NE(page, nullptr);
    testsupport::spinEvents(10);
    // With the animation clock frozen, the ink moves only when the test sets an animation's time,
    // so the pixel checks do not depend on how fast the machine is.
    testsupport::FrozenAnimationClock frozen;
    // The parent is grabbed because the shadows are painted there; a picture of the card or the
    // capsule alone would not contain them.
    QWidget *stage = page->canvasCard()->parentWidget();
    const QImage shot = stage->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    // Takes a point in widget coordinates and scales it by the device pixel ratio, because the
    // grabbed image may have more pixels than the widget has units.
    auto lightness = [&](QPoint at) { return shot.pixelColor((QPointF(at) * ratio).toPoint()).lightness(); };
    struct Caster {
        const char *name;
        QWidget *widget;
    };
    for (const Caster &c : { Caster{ "card", page->canvasCard() }, Caster{ "capsule", page->capsule() } }) {
        SCOPED_TRACE(c.name);
        const QRect box = c.widget->geometry();
        // Just under the shape the page is darker than on the same column beside the shadow.
        const QPoint under(box.center().x(), box.bottom() + 4);
        // Same row, but 2 px from the left edge of the stage. Comparing within a row keeps a
        // background that changes from top to bottom from passing for a shadow.
        const QPoint clear(2, box.bottom() + 4);
        EXPECT_LT(lightness(under), lightness(clear) - 3);
    }

    auto *undo = static_cast<QAbstractButton *>(page->capsuleButton(QStringLiteral("撤销")));
    ASSERT_NE(undo, nullptr);
    // The button before any press is the reference that both the inked and the faded picture are
    // compared with.
    const QImage calm = undo->grab().toImage();
    const QPoint at(undo->width() / 2, undo->height() / 2);
    auto *ink = undo->findChild<InkRipple *>();
    ASSERT_NE(ink, nullptr);
    QTest::mousePress(undo, Qt::LeftButton, {}, at);
    ASSERT_NE(ink->spreadAnimation(), nullptr);
    // At a tenth of the spreading time the ink should cover the surroundings of the press but not
    // yet reach x = 6 near the left edge.
    ink->spreadAnimation()->setCurrentTime(InkRipple::spreadMs / 10);
    const QImage inked = undo->grab().toImage();
    // Between the icon and the label, a little left of the press.
    const QPoint probe = (QPointF(at.x() - 8, at.y() + 3) * inked.devicePixelRatio()).toPoint();
    EXPECT_GT(inked.pixelColor(probe).lightness(), calm.pixelColor(probe).lightness()) << "ink near the press";
    const QPoint edge = (QPointF(6, at.y()) * inked.devicePixelRatio()).toPoint();
    EXPECT_EQ(inked.pixelColor(edge), calm.pixelColor(edge)) << "not yet at the far edge";
    // Let go early: the ink spreads on to the edges, then fades.
    QTest::mouseRelease(undo, Qt::LeftButton, {}, at);
    // Releasing before the spread is complete must not start to dim the ink. The fade is expected
    // only once the spread has reached 1.0.
    EXPECT_EQ(ink->strength(), 1.0);
    ink->spreadAnimation()->setCurrentTime(InkRipple::spreadMs);
    EXPECT_EQ(ink->spread(), 1.0);
    ASSERT_NE(ink->fadeAnimation(), nullptr);
    // Half way through the fade the strength must lie strictly between 0 and 1, which rules out
    // ink that simply switches off.
    ink->fadeAnimation()->setCurrentTime(InkRipple::fadeMs / 2);
    EXPECT_GT(ink->strength(), 0.0);
    EXPECT_LT(ink->strength(), 1.0);
    ink->fadeAnimation()->setCurrentTime(InkRipple::fadeMs);
    EXPECT_FALSE(ink->isVisible());
    const QImage after = undo->grab().toImage();
    EXPECT_EQ(after.pixelColor(probe), calm.pixelColor(probe)) << "the ink has faded";
}

// Goes through the four toolbar items by index: 0 opens a value in pt, 1 the brush colours, 2 a
// value in per cent, and 3 switches the grid at once without a popover.
TEST_F(HandwritingPagesTest, PopoversShowTheBrushAndTheGridControlsAgree)
{
    auto *page = open<HandwritingPracticePage>(Routes::handwritingPractice);
    ASSERT_NE(page, nullptr);
    HandwritingPracticeController *c = page->controller();
    PracticeToolbar *toolbar = page->toolbar();
    EXPECT_FALSE(toolbar->isVertical());

    click(toolbar->item(0));
    ASSERT_NE(topSheet(), nullptr);
    EXPECT_EQ(topSheet()->findChild<QLabel *>(QStringLiteral("practicePopoverValue"))->text(), QStringLiteral("3 pt"));
    window->modalLayer()->dismissAll();
    testsupport::spinEvents(0);
    click(toolbar->item(2));
    EXPECT_EQ(topSheet()->findChild<QLabel *>(QStringLiteral("practicePopoverValue"))->text(), QStringLiteral("100 %"));
    window->modalLayer()->dismissAll();
    testsupport::spinEvents(0);

    click(toolbar->item(1));
    click(topSheet()->findChild<QWidget *>(QStringLiteral("brushDisc_#6c5ce7")));
    EXPECT_EQ(c->brushColor(), QColor(0x6C5CE7));
    EXPECT_TRUE(window->modalLayer()->hasOpen()) << "the colour popover stays open";
    window->modalLayer()->dismissAll();
    testsupport::spinEvents(0);

    click(toolbar->item(3));
    EXPECT_TRUE(c->showGrid());
    page->openSettingsDialog();
    testsupport::spinEvents(0);
    // The switch is kept while the dialog stays open, because it has to follow grid changes made
    // elsewhere as well as cause them.
    auto *toggle = topSheet()->findChild<QCheckBox *>(QStringLiteral("practiceGridSwitch"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    toggle->click();
    testsupport::spinEvents(0);
    EXPECT_FALSE(c->showGrid());
    click(toolbar->item(3)); // under the dialog, by the controller's own path
    c->toggleGrid();
    testsupport::spinEvents(0);
    // Compares with the controller's present value, not with a fixed one, so the check is about
    // agreement, whatever state the two toggles leave behind.
    EXPECT_EQ(toggle->isChecked(), c->showGrid());
    click(topSheet()->findChild<QWidget *>(QStringLiteral("practiceSettingsDone")));
    EXPECT_FALSE(window->modalLayer()->hasOpen());

    click(page->findChild<QWidget *>(QStringLiteral("practiceHelp")));
    ASSERT_NE(topSheet(), nullptr);
    EXPECT_EQ(topSheet()->objectName(), QStringLiteral("practiceHelpDialog"));
    click(topSheet()->findChild<QWidget *>(QStringLiteral("practiceHelpStart")));
    EXPECT_FALSE(window->modalLayer()->hasOpen());
}

// Puts a canvas 600 px high into an area 300 px high, so there is room to scroll, and drags
// upwards as one would to scroll. The movement has to become a stroke and leave the scroll bar at
// 0.
TEST_F(HandwritingPagesTest, DragsOnTheCanvasNeverScrollAnEnclosingArea)
{
    HandwritingPracticeController controller;
    // No binding creates this controller, so the test calls its start-up hook itself before the
    // canvas uses it.
    controller.onInit();
    auto *canvas = new DrawingCanvas(&controller);
    canvas->setFixedSize(300, 600);
    QScrollArea area;
    area.resize(320, 300);
    // The area takes ownership of the canvas. As the area is declared after the controller it is
    // destroyed first, so the canvas is gone before the controller it points to.
    area.setWidget(canvas);
    area.show();
    testsupport::spinEvents(0);
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 200));
    // Moves through y = 190, 170 and so on down to 30, nine steps. The stroke must hold at least 8
    // points, which leaves some room for points that are merged.
    for (int y = 190; y > 20; y -= 20)
        QTest::mouseMove(canvas, QPoint(100, y));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
    ASSERT_EQ(controller.strokes().size(), 1);
    EXPECT_GE(controller.strokes().at(0).size(), 8);
}

TEST_F(HandwritingPagesTest, TheTabletLayoutStandsTheToolbarAtTheRightWithoutTheCapsule)
{
    // The width is set before the page is opened, so the page is built in its tablet form from the
    // start.
    resizeTo(800, 900);
    auto *page = open<HandwritingPracticePage>(Routes::handwritingPractice);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isTabletLayout());
    EXPECT_EQ(page->capsule(), nullptr);
    EXPECT_TRUE(page->toolbar()->isVertical());
    const QRect card = page->canvasCard()->geometry();
    // Without a capsule below it the card reaches down to 16 px from the bottom, where the phone
    // layout keeps 100.
    EXPECT_EQ(page->canvasCard()->parentWidget()->height() - card.bottom() - 1, 16);
    resizeTo(420, 760);
}

// Takes screenshots of both pages in each theme, with sheet and dialog open and closed, and then
// of the practice page at tablet width. The theme is set before a page is opened.
TEST_F(HandwritingPagesTest, ThePagesLookRightInBothThemes)
{
    for (bool dark : { false, true }) {
        setDark(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto *generator = open<HandwritingPage>(Routes::handwriting);
        ASSERT_NE(generator, nullptr);
        screenshot(QStringLiteral("handwriting"), QStringLiteral("generator_empty_") + theme);
        generator->controller()->setDefaultText();
        generator->controller()->changePaperStyle(PaperStyle::lined);
        for (const QString &font : { QStringLiteral("MarckScript"), QStringLiteral("GreatVibes") }) {
            generator->controller()->changeFont(font);
            screenshot(QStringLiteral("handwriting"), QStringLiteral("generator_%1_%2").arg(font, theme));
        }
        generator->openPaperSheet();
        screenshot(QStringLiteral("handwriting"), QStringLiteral("generator_paper_sheet_") + theme);
        window->modalLayer()->dismissAll();
        testsupport::spinEvents(0);

        auto *practice = open<HandwritingPracticePage>(Routes::handwritingPractice);
        ASSERT_NE(practice, nullptr);
        practice->controller()->toggleGrid(true);
        DrawingCanvas *canvas = practice->canvas();
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(40, 120));
        // Draws a wave in 24 steps of 10 px, from x = 40 to 280, at most 30 px above or below y =
        // 120. Step 5 gives x = 90 and 30 * sin(1.67), cut to 29, so y = 149.
        for (int i = 1; i <= 24; ++i)
            QTest::mouseMove(canvas, QPoint(40 + i * 10, 120 + int(30 * std::sin(i / 3.0))));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(280, 120));
        practice->controller()->changeBrushSize(5);
        screenshot(QStringLiteral("handwriting"), QStringLiteral("practice_standard_") + theme);
        practice->openSettingsDialog();
        screenshot(QStringLiteral("handwriting"), QStringLiteral("practice_settings_") + theme);
        window->modalLayer()->dismissAll();
        testsupport::spinEvents(0);
        // Two pages were pushed in this round, so two steps back are needed before the next theme
        // starts.
        nav().back();
        nav().back();
        testsupport::spinEvents(0);
    }
    resizeTo(900, 900);
    for (bool dark : { false, true }) {
        setDark(dark);
        auto *practice = open<HandwritingPracticePage>(Routes::handwritingPractice);
        ASSERT_NE(practice, nullptr);
        screenshot(QStringLiteral("handwriting"),
            QStringLiteral("practice_tablet_") + (dark ? QStringLiteral("dark") : QStringLiteral("light")));
        nav().back();
        testsupport::spinEvents(0);
    }
    resizeTo(420, 760);
}

} // namespace

// On lined paper every line of the text stands on a ruled line, and the lines show plainly on
// every paper colour, whatever the font size.
TEST_F(HandwritingPagesTest, LinedPaperRulesUnderEveryLineOfTheTextAndShowsPlainly)
{
    // A single page serves all the cases. It is resized and restyled in place, so the ruling also
    // has to follow changes made after the page was built.
    auto *page = open<HandwritingPage>(Routes::handwriting);
    ASSERT_NE(page, nullptr);
    HandwritingController *c = page->controller();
    c->setDefaultText();
    c->changePaperStyle(PaperStyle::lined);
    struct Case {
        int width;
        bool dark;
        qreal fontSize;
        QColor paper;
    };
    // Mixes two widths, both themes, three font sizes and three paper colours. The sizes lie
    // within the allowed 12 to 48, so each is used as given.
    const Case cases[] = { { 700, false, 24, QColor(Qt::white) }, { 700, true, 36, QColor(0xFFF8DC) },
        { 1400, false, 18, QColor(0xE6E6FA) }, { 1400, true, 24, QColor(Qt::white) } };
    for (const Case &k : cases) {
        const QString name
            = QStringLiteral("lined_%1_%2_%3").arg(k.width).arg(k.dark ? "dark" : "light").arg(k.fontSize);
        SCOPED_TRACE(name.toStdString());
        setDark(k.dark);
        resizeTo(k.width, 1000);
        c->changeFontSize(k.fontSize);
        c->changeBackgroundColor(k.paper);
        testsupport::spinEvents(0);
        HandwritingPaper *paper = page->paper();
        HandwritingTextView *text = page->textView();
        const QList<qreal> baselines = text->baselines();
        // With too few baselines the loop below would check little or nothing, so at least four
        // lines of text are required first.
        ASSERT_GE(baselines.size(), 4);
        const QImage sheet = paper->grab().toImage();
        // In the padding left of the text nothing but the paper and its ruling shows.
        const int x = text->mapTo(paper, QPoint()).x() / 2;
        // Measures how far a pixel's lightness is from that of the chosen paper, in either
        // direction, so a line may be darker or lighter than the sheet.
        const auto contrast = [&](int y) {
            const QColor seen = sheet.pixelColor(x, y);
            return std::abs(seen.lightness() - k.paper.lightness());
        };
        for (const qreal baseline : baselines) {
            // Baselines are given in the text view's coordinates and the picture in the paper's.
            // With the view 20 px down, a baseline of 31.6 is looked for at row 20 + 32 = 52.
            const int y = text->mapTo(paper, QPoint()).y() + qRound(baseline);
            int strongest = 0;
            // The line may be on the baseline's row or up to 3 px below it. The strongest of the
            // four rows counts, since rounding and antialiasing can shift or spread the line.
            for (int dy = 0; dy <= 3; ++dy)
                strongest = std::max(strongest, contrast(y + dy));
            EXPECT_GE(strongest, 35) << "a plain line just under the baseline at " << y;
            // Half a line pitch higher only bare paper may show: with a pitch of 40 and a baseline
            // at 100 that is row 80. A ruling with a pitch of its own would drift into these gaps.
            EXPECT_LT(contrast(y - qRound(text->linePitch() / 2)), 10) << "no line half way between two";
        }
        screenshot(QStringLiteral("handwriting"), name, page);
    }
}
