/*
 * Tests a handwriting controller on its own and then behind a canvas widget that paints its
 * strokes, takes mouse input and is exported as a PNG. The model tests feed points through start,
 * update and end calls and read back the stroke and redo stacks. In the canvas tests the two
 * objects point at each other: the widget is built on the controller, and the controller keeps the
 * widget as the region to export. Exports run against a manual clock, so a test starts one without
 * waiting and then pumps that clock until the exporting flag falls.
 */
#include "framework/app_paths.h"
#include "handwriting_fixture.h"
#include "modules/handwriting/handwriting_export.h"
#include "modules/handwriting/handwriting_practice_controller.h"
#include "modules/handwriting/widgets/drawing_canvas.h"
#include "support/clock_pump.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Gives steps + 1 evenly spaced points with both ends included: from (0, 0) to (10, 10) in 4 steps
// the x values are 0, 2.5, 5, 7.5 and 10. The cast to qreal keeps the fraction, since 1 / 4 in
// integers would be 0. steps must be above zero because it is the divisor.
HandwritingStroke line(QPointF from, QPointF to, int steps = 4)
{
    HandwritingStroke points;
    for (int i = 0; i <= steps; ++i)
        points << from + (to - from) * (qreal(i) / steps);
    return points;
}

// Passes the first point to startStroke and the others to updateStroke, so no point is sent twice.
// The stroke must hold at least one point, because first() may not be called on an empty list.
void draw(HandwritingPracticeController &c, const HandwritingStroke &stroke)
{
    c.startStroke(stroke.first());
    for (qsizetype i = 1; i < stroke.size(); ++i)
        c.updateStroke(stroke.at(i));
    c.endStroke();
}

TEST(HandwritingPracticeModelTest, UndoRedoAndClearKeepTheirStacks)
{
    HandwritingPracticeController c;
    c.onInit();
    const HandwritingStroke a = line({ 0, 0 }, { 10, 10 });
    const HandwritingStroke b = line({ 5, 0 }, { 5, 30 });
    const HandwritingStroke cc = line({ 1, 1 }, { 2, 2 }, 1);
    const HandwritingStroke d = line({ 9, 9 }, { 40, 9 });
    draw(c, a);
    draw(c, b);
    draw(c, cc);
    c.undo();
    c.undo();
    // Two undos after a, b and cc take off cc and then b, which leaves a alone and puts b at the
    // end of the redo stack.
    EXPECT_EQ(c.strokes(), QList<HandwritingStroke>{ a });
    EXPECT_EQ(c.redoStack(), (QList<HandwritingStroke>{ cc, b })) << "the most recent undo last";
    // Redo takes from the end of its stack, so b returns before cc and the original drawing order
    // is restored.
    c.redo();
    EXPECT_EQ(c.strokes(), (QList<HandwritingStroke>{ a, b }));
    EXPECT_EQ(c.redoStack(), QList<HandwritingStroke>{ cc });
    draw(c, d);
    EXPECT_TRUE(c.redoStack().isEmpty()) << "a new stroke ends the redo history";
    // The redo stack is empty by now, so this call must leave a, b and d as they are and not bring
    // cc back.
    c.redo();
    EXPECT_EQ(c.strokes(), (QList<HandwritingStroke>{ a, b, d }));

    // A tap is a stroke of one point: it draws nothing but is one undo step.
    c.startStroke({ 3, 3 });
    c.endStroke();
    EXPECT_EQ(c.strokes().size(), 4);
    c.undo();
    EXPECT_EQ(c.strokes().size(), 3);

    c.endStroke(); // nothing in progress: nothing happens
    EXPECT_EQ(c.strokes().size(), 3);
    c.clearCanvas();
    EXPECT_TRUE(c.strokes().isEmpty());
    EXPECT_TRUE(c.redoStack().isEmpty());
    // Both calls meet empty stacks here and must do nothing.
    c.undo();
    c.redo();
    EXPECT_TRUE(c.strokes().isEmpty()) << "a reset cannot be undone";
}

TEST(HandwritingPracticeModelTest, SettersClampToTheirRanges)
{
    // Pairs a setter with its getter so that one loop can check three properties: given goes in
    // through set, and stored is what get must return afterwards.
    struct Case {
        const char *name;
        std::function<void(HandwritingPracticeController &, qreal)> set;
        std::function<qreal(const HandwritingPracticeController &)> get;
        qreal given;
        qreal stored;
    };
    auto brush = [](HandwritingPracticeController &c, qreal v) { c.changeBrushSize(v); };
    auto brushGet = [](const HandwritingPracticeController &c) { return c.brushSize(); };
    auto grid = [](HandwritingPracticeController &c, qreal v) { c.changeGridSize(v); };
    auto gridGet = [](const HandwritingPracticeController &c) { return c.gridSize(); };
    auto opacity = [](HandwritingPracticeController &c, qreal v) { c.changeBrushOpacity(v); };
    auto opacityGet = [](const HandwritingPracticeController &c) { return c.brushOpacity(); };
    // The rows pin the ranges 1 to 20 for the brush, a lower limit of 10 and an upper one of 50
    // for the grid, and 0.1 to 1.0 for opacity. A brush of 25 is stored as 20, for instance, while
    // 7.5 passes through without rounding.
    const Case cases[] = {
        { "brush over", brush, brushGet, 25, 20 },
        { "brush under", brush, brushGet, 0, 1 },
        { "brush inside", brush, brushGet, 7.5, 7.5 },
        { "grid over", grid, gridGet, 80, 50 },
        { "grid under", grid, gridGet, 3, 10 },
        { "opacity under", opacity, opacityGet, 0.05, 0.1 },
        { "opacity over", opacity, opacityGet, 1.7, 1.0 },
        { "opacity inside", opacity, opacityGet, 0.4, 0.4 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each row keeps a value stored by one case from making the next one
        // pass.
        HandwritingPracticeController controller;
        c.set(controller, c.given);
        EXPECT_DOUBLE_EQ(c.get(controller), c.stored);
    }
    // An untouched controller shows the defaults; onInit is not needed for them.
    HandwritingPracticeController c;
    EXPECT_DOUBLE_EQ(c.brushSize(), 3);
    EXPECT_DOUBLE_EQ(c.brushOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(c.gridSize(), 20);
    // Without an argument toggleGrid flips the state, with one it sets it. The calls go from off
    // to on, stay on for the explicit true, and then flip back to off.
    c.toggleGrid();
    EXPECT_TRUE(c.showGrid());
    c.toggleGrid(true);
    EXPECT_TRUE(c.showGrid());
    c.toggleGrid();
    EXPECT_FALSE(c.showGrid());

    c.changeBrushColor(QColor(0x8B0000));
    c.changeBrushOpacity(0.5);
    c.changeBrushSize(6);
    const QPen pen = c.currentBrush();
    // rgb() reports the colour without its alpha, so the colour can be compared exactly although
    // the opacity was changed too.
    EXPECT_EQ(pen.color().rgb(), QColor(0x8B0000).rgb());
    // QColor stores alpha in integer steps, so 0.5 comes back only approximately and needs a
    // tolerance.
    EXPECT_NEAR(pen.color().alphaF(), 0.5, 0.01);
    EXPECT_DOUBLE_EQ(pen.widthF(), 6);
    EXPECT_EQ(pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(pen.joinStyle(), Qt::RoundJoin);
}

TEST(HandwritingPracticeModelTest, TheExamplesGoRoundInOrder)
{
    HandwritingPracticeController c;
    c.onInit();
    EXPECT_EQ(c.currentText(), QStringLiteral("Привет"));
    // An assertion that stops the test, since the loop below counts on 15 texts to get back to the
    // first one.
    ASSERT_EQ(c.practiceTexts.size(), 15);
    c.nextPracticeText();
    EXPECT_EQ(c.currentText(), QStringLiteral("Спасибо"));
    // Fourteen steps here and the one above make 15, so the index passes the last text, 14, and
    // wraps to 0.
    for (int i = 1; i < 15; ++i)
        c.nextPracticeText();
    EXPECT_EQ(c.currentText(), QStringLiteral("Привет"));
    EXPECT_EQ(c.currentTextIndex(), 0);
}

/// Lightness of the image pixel under the logical point (x, y).
int lightnessAt(const QImage &image, qreal x, qreal y)
{
    // Pixels are addressed in device units while the callers think in logical ones: at a ratio of
    // 2 the point (50, 40) is read at pixel (100, 80).
    const qreal r = image.devicePixelRatio();
    return QColor(image.pixel(int(x * r), int(y * r))).lightness();
}

// Joins a controller to a 100 by 80 canvas without showing a window. The controller is created
// before the canvas, which receives a plain pointer to it, and is destroyed after it.
class DrawingCanvasTest : public HandwritingHarness {
protected:
    void SetUp() override
    {
        HandwritingHarness::SetUp();
        controller = std::make_unique<HandwritingPracticeController>();
        controller->onInit();
        canvas = std::make_unique<DrawingCanvas>(controller.get());
        canvas->resize(100, 80);
        // The export finds its picture through this pointer, which does not own the widget; a
        // later test sets it to null to make the export fail.
        controller->canvasKey = canvas.get();
    }
    void TearDown() override
    {
        // The canvas goes first because it was given a pointer to the controller.
        canvas.reset();
        controller.reset();
        HandwritingHarness::TearDown();
    }
    // Renders through the same capture function that the export code offers, so the pixel checks
    // need no visible window.
    QImage shot() const { return HandwritingExport::capture(canvas.get(), 1.0, false); }

    std::unique_ptr<HandwritingPracticeController> controller;
    std::unique_ptr<DrawingCanvas> canvas;
};

TEST_F(DrawingCanvasTest, AStrokeIsPaintedInTheCurrentBrushAndFollowsItsChanges)
{
    controller->changeBrushColor(QColor(Qt::black));
    controller->changeBrushSize(6);
    draw(*controller, line({ 10, 40 }, { 90, 40 }));
    QImage image = shot();
    // A 6 wide stroke centred on y = 40 covers about 37 to 43, so this point lies well inside it
    // and the one at y = 20 well outside.
    EXPECT_LT(lightnessAt(image, 50, 40), 30) << "on the stroke";
    EXPECT_GT(lightnessAt(image, 50, 20), 250) << "paper beside it";
    EXPECT_LT(lightnessAt(image, 10, 40), 80) << "the round cap covers the first point";

    // Two sampled points give a straight line too.
    draw(*controller, { QPointF(50, 5), QPointF(50, 75) });
    image = shot();
    // This point is 20 below the horizontal stroke, so only the new vertical one can have darkened
    // it.
    EXPECT_LT(lightnessAt(image, 50, 60), 30);

    // A new colour restyles every stroke already drawn.
    controller->changeBrushColor(QColor(0xFF0000));
    image = shot();
    // Channels are compared here because pure red has a middling lightness of 127, which would say
    // little about the hue.
    const QColor red = image.pixelColor(50, 40);
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green(), 40);

    // Half opacity: half way to the paper, darker where two strokes cross.
    controller->changeBrushColor(QColor(Qt::black));
    controller->changeBrushOpacity(0.5);
    image = shot();
    // Black at half opacity over white gives about 128. Where the strokes cross at (50, 40) the
    // second layer halves that again to about 64, which shows that strokes are blended one over
    // another and not merged into one shape.
    EXPECT_NEAR(lightnessAt(image, 30, 40), 128, 20);
    EXPECT_LT(lightnessAt(image, 50, 40), lightnessAt(image, 30, 40) - 30);
}

TEST_F(DrawingCanvasTest, TheGridHasMainLinesEveryCellAndGuidesInside)
{
    controller->toggleGrid(true);
    QImage image = shot();
    // With the default grid size of 20 the first cell has its centre guide at x = 10 and a
    // diagonal through (5, 5), so (5, 3) falls between the lines. Row 3 is used below because it
    // also keeps clear of the horizontal main line at the top.
    const QColor paper = image.pixelColor(5, 3);
    EXPECT_EQ(paper, QColor(Qt::white)) << "off every line";
    // Main lines at x = 0, 20, …, 100 (the last just outside a 100-wide canvas).
    for (int x : { 20, 40, 60, 80 }) {
        SCOPED_TRACE(x);
        // A thin line centred on x can fall on the pixel to either side of it, so the darker of
        // the two is taken.
        const int darkest = qMin(lightnessAt(image, x - 1, 3), lightnessAt(image, x, 3));
        EXPECT_LT(darkest, 255);
    }
    EXPECT_LT(lightnessAt(image, 10, 3), 255) << "centre guide line";
    EXPECT_LT(lightnessAt(image, 5, 5), 255) << "diagonal guide";
    // The main line is stronger than a guide line.
    EXPECT_LT(qMin(lightnessAt(image, 39, 3), lightnessAt(image, 40, 3)), lightnessAt(image, 30, 3));

    controller->toggleGrid();
    image = shot();
    EXPECT_EQ(image.pixelColor(40, 3), QColor(Qt::white)) << "grid off";

    setDark(true);
    image = shot();
    EXPECT_EQ(image.pixelColor(5, 3), QColor(0x3A3A4E)) << "dark canvas";
}

TEST_F(DrawingCanvasTest, MouseDragsDrawAndStayWithTheCanvas)
{
    QWidget host;
    host.resize(200, 200);
    // The host is a stack object that deletes its children when it goes, while the fixture's
    // unique_ptr also owns the canvas. The canvas must be detached again before the test body
    // ends, or it would be deleted twice.
    canvas->setParent(&host);
    // The offset makes the two coordinate systems differ: a point recorded relative to the host
    // would be (30, 30), not (10, 10).
    canvas->move(20, 20);
    host.show();
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(canvas.get(), QPoint(30, 12));
    QTest::mouseMove(canvas.get(), QPoint(60, 30));
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(60, 30));
    ASSERT_EQ(controller->strokes().size(), 1);
    EXPECT_EQ(controller->strokes().at(0).first(), QPointF(10, 10)) << "canvas coordinates";
    // The press and the two moves give three points; the release at the place of the last move
    // adds none.
    EXPECT_EQ(controller->strokes().at(0).size(), 3);
    EXPECT_TRUE(controller->currentPoints().isEmpty());
    canvas->setParent(nullptr);
}

TEST_F(DrawingCanvasTest, ExportWritesTheWholeCanvasAtThreeTimesItsSize)
{
    LogCapture log(HandwritingPracticeController::tag);
    draw(*controller, line({ 10, 40 }, { 90, 40 }));
    // Taken before the first tap as the lower bound for the time stamp in the file name.
    const qint64 tappedAt = manual->nowMs();
    fw::fireAndForget(controller->sharePractice(), QStringLiteral("share"));
    fw::fireAndForget(controller->sharePractice(), QStringLiteral("second tap"));
    ASSERT_TRUE(testsupport::pumpUntil(*manual, [&] { return !controller->isExporting(); }));
    ASSERT_EQ(shares.size(), 1) << "the second tap is ignored while the first runs";
    const HandwritingShareSheet::Call &call = shares.at(0);
    EXPECT_EQ(call.subject, QStringLiteral("俄语手写练习分享"));
    EXPECT_EQ(call.text, QStringLiteral("我的俄语手写练习 - Привет"));
    ASSERT_EQ(call.files.size(), 1);
    // The first group captures the folder and the second the digits of the time stamp, which are
    // checked separately below.
    const QRegularExpressionMatch name
        = QRegularExpression(QStringLiteral("^(.*)/handwriting_practice_(\\d+)\\.png$")).match(call.files.at(0));
    ASSERT_TRUE(name.hasMatch()) << call.files.at(0).toStdString();
    EXPECT_EQ(name.captured(1), fw::AppPaths::tempDir());
    // The stamp must be taken after the export's delay, not at the tap, so it lies between the tap
    // plus exportDelayMs and the present manual time.
    EXPECT_GE(name.captured(2).toLongLong(), tappedAt + HandwritingPracticeController::exportDelayMs);
    EXPECT_LE(name.captured(2).toLongLong(), manual->nowMs());
    QImageReader reader(call.files.at(0));
    EXPECT_EQ(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    // The 100 by 80 canvas times three.
    EXPECT_EQ(image.size(), QSize(300, 240));
    // At three times the size, pixel (150, 120) is canvas point (50, 40) on the stroke, and (150,
    // 20) is bare paper near the top.
    EXPECT_LT(QColor(image.pixel(150, 120)).lightness(), 90) << "the stroke";
    EXPECT_EQ(image.pixelColor(150, 20).alpha(), 255) << "the background is part of the picture";
    EXPECT_GT(log.countContaining(QStringLiteral("手写练习分享成功")), 0);

    // A failing sheet is only logged.
    shareFails = true;
    manual->advance(1000); // past the log's throttle of this tag
    fw::fireAndForget(controller->sharePractice(), QStringLiteral("failing sheet"));
    // The exporting flag has to fall on the failure path too, otherwise this wait cannot succeed.
    ASSERT_TRUE(testsupport::pumpUntil(*manual, [&] { return !controller->isExporting(); }));
    EXPECT_GT(log.countContaining(QStringLiteral("手写练习分享失败: sheet closed")), 0);
}

TEST_F(DrawingCanvasTest, ExportRefusesAnEmptyCanvasAndReportsAnUnwritableFolder)
{
    captureToastsWithoutWindow();
    controller->startStroke({ 5, 5 });
    controller->updateStroke({ 9, 9 }); // in progress only: still empty
    runTask(controller->sharePractice());
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("画板为空，无法分享")), 1);
    EXPECT_TRUE(shares.isEmpty());
    // Ending the stroke commits it, so the exports that follow get past the empty check. It is
    // also the one stroke counted further down.
    controller->endStroke();

    // The temporary folder is a regular file: nothing can be written under it.
    const QString temp = fw::AppPaths::tempDir();
    // The folder has to go before a file can take its name. Opening the file for writing creates
    // it, and closing it leaves it on disk to block the path.
    QDir(temp).removeRecursively();
    QFile blocker(temp);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    fw::fireAndForget(controller->sharePractice(), QStringLiteral("blocked"));
    ASSERT_TRUE(testsupport::pumpUntil(*manual, [&] { return !controller->isExporting(); }));
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("分享失败，请稍后重试")), 1);
    EXPECT_TRUE(shares.isEmpty());
    EXPECT_FALSE(controller->isExporting()) << "the next tap may try again";
    EXPECT_EQ(controller->strokes().size(), 1) << "the drawing is unchanged";

    // No capture region at all fails the same way.
    QFile::remove(temp);
    // The committed stroke is still present, so the refusal for an empty canvas does not apply to
    // this attempt.
    controller->canvasKey = nullptr;
    manual->advance(6000);
    fw::fireAndForget(controller->sharePractice(), QStringLiteral("no region"));
    ASSERT_TRUE(testsupport::pumpUntil(*manual, [&] { return !controller->isExporting(); }));
    EXPECT_TRUE(shares.isEmpty());
    EXPECT_FALSE(controller->isExporting());
}

TEST_F(DrawingCanvasTest, PicturesOfEarlierRunsGoAtTheNextStart)
{
    const QString temp = fw::AppPaths::tempDir();
    const qint64 now = manual->nowMs();
    // The first two names carry a number below the present time and must go. The other three stay:
    // one has a stamp 5 ms ahead of now, one has a foreign prefix, and one has no number and
    // another extension.
    const QStringList names = { QStringLiteral("handwriting_1700.png"), QStringLiteral("handwriting_practice_1800.png"),
        QStringLiteral("handwriting_%1.png").arg(now + 5), QStringLiteral("share_poster_12.png"),
        QStringLiteral("handwriting_notes.txt") };
    for (const QString &name : names) {
        QFile f(temp + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(HandwritingExport::removeStaleFiles(), 2);
    QStringList left = QDir(temp).entryList(QDir::Files);
    // Both lists are sorted because the directory listing and the name table follow different
    // orders.
    left.sort();
    QStringList expected = { names.at(2), names.at(3), names.at(4) };
    expected.sort();
    EXPECT_EQ(left, expected);
}

} // namespace
