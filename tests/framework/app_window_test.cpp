/*
 * Drives a real AppWindow with synthetic keys and clicks and checks how its stacked layers share
 * space, mouse and back input. Pages lie at the bottom, then effects, modals and toasts; back
 * input is offered to an open overlay first, then to the page's guard, then to the navigator.
 * Overlays are opened by present, which returns a result that the tests keep, close or dismiss the
 * overlay for, and then await with runTask. The fixture starts each of its tests on /detail above
 * /home in a 1280 by 720 window without page animations, and the expected coordinates rest on that
 * size.
 */
#include "framework/app_window.h"
#include "framework/back_guard.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/toast_layer.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

using fw::AppWindow;
using fw::ModalOptions;
using fw::RouteContext;
using fw::RoutePage;
using testsupport::waitUntil;

namespace {

// A label asking for a given size, as dialogs, sheets and toasts do through their layouts.
class Block : public QLabel {
public:
    Block(const QString &text, QSize hint) : QLabel(text), m_hint(hint) { }
    QSize sizeHint() const override { return m_hint; }
    // QLabel would report a minimum based on its text; zero leaves sizeHint as the block's only
    // size request.
    QSize minimumSizeHint() const override { return { 0, 0 }; }

private:
    QSize m_hint;
};

// The label has no parent when returned; the tests hand it to a layer or set a parent themselves.
QLabel *block(const QString &text, const QString &style, QSize size)
{
    auto *label = new Block(text, size);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

// Clicks whatever widget is on top at `pos`, as a real click would (QTest sends to the widget it is given).
void clickAt(QWidget &window, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    // childAt skips hidden widgets and those transparent to the mouse, so the layer that would
    // really get the click is chosen. It returns null where no child lies, and then the window
    // itself is the target. The position must be mapped because mouseClick expects coordinates
    // local to the target.
    QWidget *target = window.childAt(pos);
    if (!target)
        target = &window;
    QTest::mouseClick(target, button, {}, target->mapFrom(&window, pos));
}

RoutePage colouredPage(const QString &name, const QString &colour)
{
    RoutePage page;
    page.name = name;
    // Name and colour are captured by value because the navigator calls this builder after
    // colouredPage has returned.
    page.page = [name, colour](const RouteContext &) {
        auto *label = new QLabel(name);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("background:%1; font-size:32px;").arg(colour));
        return label;
    };
    return page;
}

class AppWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Animations go off before the first navigation, and the routes are set before any name is
        // opened. offAllNamed followed by toNamed gives the stack /home, /detail that the tests
        // count on, so one back step is possible and a second is not.
        nav.setAnimationsEnabled(false);
        nav.setRoutes({ colouredPage("/home", "#e8f0fe"), colouredPage("/detail", "#fff4e0") });
        window.attachNavigator(&nav);
        nav.offAllNamed("/home");
        nav.toNamed("/detail");
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget *page() const { return nav.currentPage(); }
    QPoint centre() const { return window.rect().center(); }

    // Declared before the window, so it is destroyed after it: the window never outlives the
    // navigator attached to it.
    fw::Navigator nav;
    AppWindow window;
};

TEST(AppWindowMainTest, TheNextOldestWindowTakesOverWhenTheMainOneGoes)
{
    // A test replacing its window makes the new one before the old one goes: overlays must still
    // find a window to open in.
    ASSERT_EQ(AppWindow::current(), nullptr);
    auto first = std::make_unique<AppWindow>();
    auto second = std::make_unique<AppWindow>();
    auto third = std::make_unique<AppWindow>();
    EXPECT_EQ(AppWindow::current(), first.get());
    // Removing a window that is not the current one changes nothing. When the first goes next, the
    // third is the oldest left, since the second is already gone.
    second.reset();
    EXPECT_EQ(AppWindow::current(), first.get());
    first.reset();
    EXPECT_EQ(AppWindow::current(), third.get());
    third.reset();
    EXPECT_EQ(AppWindow::current(), nullptr);
}

TEST_F(AppWindowTest, LayersFillTheWindowInStackingOrder)
{
    EXPECT_EQ(AppWindow::current(), &window);
    EXPECT_EQ(window.size(), QSize(1280, 720));
    window.resize(1000, 600);
    const QList<QWidget *> layers{ window.routeHost(), window.effectsLayer(), window.modalLayer(),
        window.toastLayer() };
    // Direct children come in sibling order, which is also the painting order, so a growing index
    // proves the stacking.
    QList<QWidget *> children = window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    int previous = -1;
    for (QWidget *layer : layers) {
        EXPECT_EQ(layer->geometry(), QRect(0, 0, 1000, 600));
        // indexOf gives -1 for a widget that is not a direct child. As previous starts at -1, the
        // strict comparison also fails for a layer with another parent.
        const int index = int(children.indexOf(layer));
        EXPECT_GT(index, previous); // later siblings paint above earlier ones
        previous = index;
    }
    // With no overlay and no toast, the pages get the mouse through the upper layers.
    EXPECT_EQ(window.childAt(QPoint(500, 300)), page());
}

TEST_F(AppWindowTest, BackInputGoesBackInTheNavigator)
{
    struct Case {
        const char *name;
        std::function<void(QWidget *target)> send;
    };
    const QList<Case> cases{
        { "Esc", [](QWidget *t) { QTest::keyClick(t, Qt::Key_Escape); } },
        { "Alt+Left", [](QWidget *t) { QTest::keyClick(t, Qt::Key_Left, Qt::AltModifier); } },
        { "mouse back", [this](QWidget *) { clickAt(window, centre(), Qt::BackButton); } },
    };
    for (const Case &c : cases) {
        // Each case pops /detail, so the next one must push it again; the first finds it already
        // there from SetUp.
        if (!nav.canBack())
            nav.toNamed("/detail");
        ASSERT_EQ(nav.stackNames().size(), 2) << c.name;
        c.send(page()); // sent to the page: it bubbles up to the window
        EXPECT_EQ(nav.stackNames(), QStringList{ "/home" }) << c.name;
    }
    QTest::keyClick(page(), Qt::Key_Left); // plain Left is not back input
    QTest::keyClick(page(), Qt::Key_Escape); // the last route stays
    EXPECT_EQ(nav.stackNames(), QStringList{ "/home" });
}

TEST_F(AppWindowTest, BackInputDismissesAnOpenOverlayFirst)
{
    auto *dialog = block("dialog", "background:white;", { 200, 100 });
    // The result is kept and awaited only after the key press, because runTask would otherwise
    // wait for an overlay that nobody has closed.
    auto result = window.modalLayer()->present(dialog);
    QTest::keyClick(&window, Qt::Key_Escape);
    // A dismissed overlay completes without a value, which tells it apart from one closed with a
    // value.
    EXPECT_FALSE(runTask(std::move(result), 2000).has_value());
    EXPECT_EQ(nav.stackNames(), (QStringList{ "/home", "/detail" }));
    EXPECT_FALSE(window.modalLayer()->isVisible());

    ModalOptions sticky;
    sticky.backDismissible = false;
    window.modalLayer()->present(block("sticky", "background:white;", { 200, 100 }), sticky);
    clickAt(window, centre(), Qt::BackButton);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(window.modalLayer()->openCount(), 1);
    EXPECT_EQ(nav.stackNames(), (QStringList{ "/home", "/detail" })); // used up by the overlay

    // dismissAll removes the sticky overlay although back input may not. With nothing open, the
    // next Esc reaches the navigator and pops /detail.
    window.modalLayer()->dismissAll();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(nav.stackNames(), QStringList{ "/home" });
}

TEST_F(AppWindowTest, BackInputGoesToTheCurrentPagesGuardAfterTheOverlays)
{
    QWidget *detail = page();
    int asked = 0;
    // The guard only counts and does not navigate, so any change of the stack would mean that the
    // input went past it.
    fw::setBackGuard(detail, [&] { ++asked; });
    EXPECT_TRUE(fw::hasBackGuard(detail));

    // An open overlay still takes the request first; the guard is not asked.
    auto result = window.modalLayer()->present(block("dialog", "background:white;", { 200, 100 }));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(runTask(std::move(result), 2000).has_value());
    EXPECT_EQ(asked, 0);

    // Then every back input reaches the guard and the navigator stays where it is.
    QTest::keyClick(page(), Qt::Key_Escape);
    QTest::keyClick(page(), Qt::Key_Left, Qt::AltModifier);
    clickAt(window, centre(), Qt::BackButton);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(nav.stackNames(), (QStringList{ "/home", "/detail" }));

    // A guard that leaves pops exactly one page; the page below has no guard and goes back itself.
    fw::setBackGuard(detail, [&] {
        ++asked;
        nav.back();
    });
    QTest::keyClick(page(), Qt::Key_Escape);
    // Calling nav.back() inside the guard does not ask the guard again: the count goes from 3 to 4
    // once, and one page is popped.
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(nav.stackNames(), QStringList{ "/home" });
    EXPECT_TRUE(waitUntil([&] { return !fw::hasBackGuard(detail); }, 2000)); // gone with its page

    nav.toNamed("/detail");
    QWidget *again = page();
    fw::setBackGuard(again, [&] { ++asked; });
    fw::setBackGuard(again, {}); // an empty guard removes it
    QTest::keyClick(page(), Qt::Key_Escape);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(nav.stackNames(), QStringList{ "/home" });
}

TEST_F(AppWindowTest, SnackbarsDockToTheirEdgeAtTheirMargin)
{
    fw::ToastLayer *toasts = window.toastLayer();
    // QPointers, because the layer deletes each block when its time is up; they turn null then,
    // which the final wait relies on.
    QPointer<QLabel> top = block("top", "background:#222; color:white;", { 200, 48 });
    QPointer<QLabel> topToast = block("top toast", "background:#333; color:white;", { 200, 40 });
    QPointer<QLabel> bottom = block("bottom", "background:#222; color:white;", { 200, 48 });
    toasts->showSnackbar(top, 400, fw::SnackbarEdge::Top, 10);
    toasts->show(topToast, Qt::AlignTop | Qt::AlignHCenter, 400);
    toasts->showSnackbar(bottom, 400, fw::SnackbarEdge::Bottom, 40);

    // The margin applies to the sides as well as the docked edge. At the top, 10 gives a width of
    // 1280 - 20 = 1260; at the bottom, 40 gives y = 720 - 40 - 48 = 632 and a width of 1200. The
    // height of 48 comes from the hint, while the hinted width of 200 is overridden.
    EXPECT_EQ(top->geometry(), QRect(10, 10, window.width() - 20, 48));
    EXPECT_GT(topToast->y(), top->geometry().bottom()); // the toast stacks inside the snackbar
    EXPECT_EQ(bottom->geometry(), QRect(40, window.height() - 40 - 48, window.width() - 80, 48));
    ASSERT_TRUE(waitUntil([&] { return top.isNull() && bottom.isNull() && topToast.isNull(); }, 3000));
}

TEST_F(AppWindowTest, ATopSnackbarSitsBelowThePagesTopBarWhileItShows)
{
    auto *bar = new QWidget(page());
    bar->setGeometry(0, 8, page()->width(), 64);
    fw::markTopBar(bar);
    bar->show();
    QWidget *lower = new QWidget(page()); // a marked bar far down the page is not along the top
    lower->setGeometry(0, 600, page()->width(), 64);
    fw::markTopBar(lower);
    lower->show();
    fw::ToastLayer *toasts = window.toastLayer();
    struct Case {
        const char *name;
        bool barShown;
        int expectedTop;
    };
    // The bar starts at 8 and is 64 high, so it ends at 72, and a gap of 8 puts the snackbar at
    // 80. With the bar hidden, the snackbar falls back to its margin of 10.
    for (const Case &c : { Case{ "below the bar", true, 8 + 64 + 8 }, Case{ "no bar: at its margin", false, 10 } }) {
        SCOPED_TRACE(c.name);
        bar->setVisible(c.barShown);
        QPointer<QLabel> snack = block("reminder", "background:#222; color:white;", { 200, 48 });
        toasts->showSnackbar(snack, 400, fw::SnackbarEdge::Top, 10);
        EXPECT_EQ(snack->geometry(), QRect(10, c.expectedTop, window.width() - 20, 48));
        // Dismissed before the next case, so that only one snackbar at a time is placed at the top
        // edge.
        toasts->dismiss(snack);
    }
    QPointer<QLabel> bottom = block("bottom", "background:#222; color:white;", { 200, 48 });
    toasts->showSnackbar(bottom, 400, fw::SnackbarEdge::Bottom, 40);
    // The lower bar is still shown and covers y 600 to 664. The snackbar at 632 lies across it and
    // still keeps its margin.
    EXPECT_EQ(bottom->y(), window.height() - 40 - 48) << "the bottom edge is not moved";
    toasts->dismiss(bottom);
}

TEST_F(AppWindowTest, ModalCompletesWithTheValueGivenToClose)
{
    auto *dialog = block("dialog", "background:white;", { 300, 160 });
    auto result = window.modalLayer()->present(dialog);
    EXPECT_TRUE(window.modalLayer()->hasOpen());
    // (1280 - 300) / 2 = 490 and (720 - 160) / 2 = 280.
    EXPECT_EQ(dialog->geometry(), QRect(490, 280, 300, 160)); // centred in 1280×720
    EXPECT_EQ(window.childAt(QPoint(10, 10)), dialog->parentWidget()); // the scrim takes the rest

    EXPECT_TRUE(window.modalLayer()->close(dialog, QStringLiteral("ok")));
    // A second close reports false and its value 1 is dropped; the result awaited below still
    // holds the first value.
    EXPECT_FALSE(window.modalLayer()->close(dialog, 1)); // already closed
    const std::optional<QVariant> value = runTask(std::move(result), 2000);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, QVariant(QStringLiteral("ok")));
    EXPECT_EQ(window.childAt(QPoint(10, 10)), page());
}

TEST_F(AppWindowTest, ScrimClickDismissesOnlyWhenAllowed)
{
    QPointer<QLabel> dialog = block("dialog", "background:white;", { 300, 160 });
    auto result = window.modalLayer()->present(dialog);
    clickAt(window, centre()); // on the content: stays
    EXPECT_TRUE(window.modalLayer()->hasOpen());
    // The dialog covers x from 490 and y from 280, so this point is on the scrim, while the window
    // centre used above is inside the dialog.
    clickAt(window, QPoint(20, 20));
    EXPECT_FALSE(runTask(std::move(result), 2000).has_value());
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }, 2000)); // the layer owned it

    ModalOptions fixed;
    fixed.barrierDismissible = false;
    auto kept = window.modalLayer()->present(block("fixed", "background:white;", { 300, 160 }), fixed);
    clickAt(window, QPoint(20, 20));
    // Lets pending events run, so that a dismissal arriving late would also be caught.
    testsupport::spinEvents(20);
    EXPECT_TRUE(window.modalLayer()->hasOpen());
    EXPECT_EQ(nav.stackNames(), (QStringList{ "/home", "/detail" }));
}

TEST_F(AppWindowTest, DialogOverBottomSheetClosesTopFirst)
{
    ModalOptions sheetStyle;
    sheetStyle.style = ModalOptions::Style::BottomSheet;
    sheetStyle.maxHeightRatio = 0.5;
    auto *sheet = block("sheet", "background:#ddd;", { 100, 500 });
    auto sheetResult = window.modalLayer()->present(sheet, sheetStyle);
    // The hint asks for 500 px, but 720 * 0.5 allows 360, so the sheet starts at y = 720 - 360.
    // Its hinted width of 100 is ignored.
    EXPECT_EQ(sheet->geometry(), QRect(0, 360, 1280, 360)); // full width, capped at half the height

    auto *dialog = block("dialog", "background:white;", { 200, 100 });
    auto dialogResult = window.modalLayer()->present(dialog);
    EXPECT_EQ(window.modalLayer()->topContent(), dialog);
    EXPECT_TRUE(window.modalLayer()->dismissTop());
    EXPECT_EQ(window.modalLayer()->topContent(), sheet);
    // Only the dialog's result is complete here; the sheet's stays pending until it is closed with
    // 7 below.
    EXPECT_FALSE(runTask(std::move(dialogResult), 2000).has_value());

    window.modalLayer()->close(sheet, 7);
    EXPECT_EQ(runTask(std::move(sheetResult), 2000), std::optional<QVariant>(7));
    EXPECT_FALSE(window.modalLayer()->hasOpen());
}

TEST_F(AppWindowTest, ToastsStackWithoutOverlapAndLeaveAfterTheirTime)
{
    fw::ToastLayer *toasts = window.toastLayer();
    QPointer<QLabel> shortOne = block("short", "background:#333; color:white;", { 200, 40 });
    QPointer<QLabel> longOne = block("long", "background:#333; color:white;", { 260, 40 });
    QPointer<QLabel> bottom = block("bottom", "background:#333; color:white;", { 200, 40 });
    QPointer<QLabel> snack = block("snack", "background:#222; color:white;", { 200, 48 });
    // The times differ on purpose: three blocks leave after 60 ms and the long one after 400,
    // which leaves time to see the survivor move up before it goes too.
    toasts->show(shortOne, Qt::AlignTop | Qt::AlignHCenter, 60);
    toasts->show(longOne, Qt::AlignTop | Qt::AlignHCenter, 400);
    toasts->show(bottom, Qt::AlignBottom | Qt::AlignRight, 60);
    toasts->showSnackbar(snack, 60);
    EXPECT_EQ(toasts->count(), 4);

    EXPECT_FALSE(shortOne->geometry().intersects(longOne->geometry()));
    EXPECT_FALSE(bottom->geometry().intersects(snack->geometry()));
    EXPECT_LT(shortOne->y(), longOne->y());
    EXPECT_GT(window.height() - bottom->geometry().bottom(), 0);
    // QRect::bottom() is y + height - 1, hence the extra 1: with the default margin of 24 the last
    // row is 720 - 24 - 1 = 695.
    EXPECT_EQ(snack->geometry().bottom(), window.height() - 24 - 1);
    EXPECT_EQ(snack->width(), window.width() - 48);
    EXPECT_EQ(window.childAt(longOne->geometry().center()), longOne.data());
    EXPECT_EQ(window.childAt(QPoint(10, 300)), page()); // between toasts the page gets the mouse

    ASSERT_TRUE(waitUntil([&] { return shortOne.isNull() && bottom.isNull() && snack.isNull(); }, 2000));
    EXPECT_FALSE(longOne.isNull());
    EXPECT_EQ(longOne->y(), 24); // the survivor moves up to the edge
    ASSERT_TRUE(waitUntil([&] { return longOne.isNull(); }, 2000));
    EXPECT_EQ(toasts->count(), 0);
    EXPECT_FALSE(toasts->isVisible());
}

TEST_F(AppWindowTest, SheetsWithTimesSlideInAndOutAndTheResultComesAtOnce)
{
    struct Case {
        int openMs;
        int closeMs;
    };
    // The first case has no times and must be at rest straight after present; the second must be
    // caught moving before it comes to rest.
    for (const Case c : { Case{ 0, 0 }, Case{ 300, 250 } }) {
        SCOPED_TRACE(c.openMs);
        ModalOptions options;
        options.style = ModalOptions::Style::BottomSheet;
        options.maxHeightRatio = 0.5;
        options.openDurationMs = c.openMs;
        options.closeDurationMs = c.closeMs;
        fw::ModalLayer *layer = window.modalLayer();
        QPointer<QLabel> sheet = block("sheet", "background:#ddd;", { 100, 500 });
        auto result = layer->present(sheet, options);
        const QRect resting(0, 360, 1280, 360);
        if (c.openMs == 0) {
            EXPECT_EQ(sheet->geometry(), resting);
            EXPECT_FALSE(layer->isAnimating());
        } else {
            EXPECT_GT(sheet->y(), resting.y()) << "it starts below its place";
            EXPECT_TRUE(layer->isAnimating());
            ASSERT_TRUE(waitUntil([&] { return !layer->isAnimating(); }, 3000));
            EXPECT_EQ(sheet->geometry(), resting);
        }

        // The result and the input are back at once; the sheet is deleted as without animation
        // and only its picture goes on moving out.
        layer->close(sheet, 7);
        EXPECT_EQ(runTask(std::move(result), 2000), std::optional<QVariant>(7));
        EXPECT_FALSE(layer->hasOpen());
        EXPECT_EQ(window.childAt(QPoint(10, 10)), page());
        EXPECT_TRUE(waitUntil([&] { return sheet.isNull(); }, 2000));
        // Reads the state while the closing picture should still be moving, so the checks since
        // close have to finish within its 250 ms.
        EXPECT_EQ(layer->isAnimating(), c.closeMs > 0);
        // The layer hides only once the picture is gone. Waiting for that also gives the next case
        // a layer at rest.
        ASSERT_TRUE(waitUntil([&] { return !layer->isAnimating() && !layer->isVisible(); }, 3000));
    }
}

TEST_F(AppWindowTest, ABackdropIsMadeOnceFromThePageUnderTheLayer)
{
    // A toast above the layer is not part of what lies under it.
    QLabel *toast = block("toast", "background:#333; color:white;", { 220, 44 });
    // Five seconds keep the toast up while the backdrop is taken, so its absence from the picture
    // is not due to it having left.
    window.toastLayer()->show(toast, Qt::AlignTop | Qt::AlignHCenter, 5000);
    testsupport::spinEvents(5);
    const QPoint toastCentre = toast->geometry().center();
    int made = 0;
    QImage seen;
    ModalOptions options;
    // A transparent barrier adds no tint, so the grabbed pixel can be compared with exact red.
    options.barrierColor = Qt::transparent;
    options.backdrop = [&](const QImage &under) {
        ++made;
        seen = under;
        QImage painted(under.size(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(QColor("#ff0000"));
        return painted;
    };
    auto *dialog = block("dialog", "background:white;", { 300, 160 });
    auto result = window.modalLayer()->present(dialog, options);
    // Checked without spinning the event loop: the backdrop is made inside present, before it
    // returns.
    ASSERT_EQ(made, 1);
    EXPECT_EQ(seen.size(), window.size());
    EXPECT_EQ(seen.pixelColor(20, 20), QColor("#fff4e0")) << "the page";
    EXPECT_EQ(seen.pixelColor(toastCentre), QColor("#fff4e0")) << "not the toast";
    window.resize(1000, 600);
    testsupport::spinEvents(5);
    EXPECT_EQ(made, 1) << "made once per open";
    const QImage shown = window.grab().toImage();
    // After the resize the dialog is centred in 1000 by 600 and starts at x = 350, so this point
    // shows the backdrop and not the content.
    EXPECT_EQ(shown.pixelColor(20, 300), QColor("#ff0000")) << "drawn over the whole layer";
    window.modalLayer()->close(dialog);
    runTask(std::move(result), 2000);
}

TEST(ModalLayerTest, WindowDestroyedWithAnOpenOverlayCompletesItAsDismissed)
{
    auto *window = new fw::AppWindow;
    window->show();
    // The result is held outside the window, so it can still be awaited after the window and its
    // layer are gone.
    auto result = window->modalLayer()->present(new QLabel(QStringLiteral("仍然打开")));
    delete window;
    EXPECT_FALSE(runTask(std::move(result), 2000).has_value());
}

TEST(ToastLayerTest, WindowClosedWhileADismissedToastAwaitsDeletionDoesNotCrash)
{
    auto *window = new fw::AppWindow;
    window->show();
    auto *toast = new QLabel(QStringLiteral("再见"));
    window->toastLayer()->show(toast, Qt::AlignTop | Qt::AlignHCenter, 5000);
    QPointer<QLabel> watch(toast);
    // dismiss only schedules the deletion, so the toast is still a child of the layer when the
    // window is deleted and must go with it.
    EXPECT_TRUE(window->toastLayer()->dismiss(toast));
    delete window; // the toast's deferred delete has not run yet
    EXPECT_TRUE(watch.isNull());
    // Runs what is still queued after the window is gone; a leftover event or timer touching the
    // toast would show up here.
    testsupport::spinEvents(10);
}

TEST_F(AppWindowTest, ScreenshotWithModalAndToast)
{
    auto *effect = block("effects layer", "background:rgba(255,0,0,60); color:#a00;", { 240, 60 });
    effect->setParent(window.effectsLayer());
    effect->move(40, 40);
    // A widget given a parent that is already visible stays hidden until it is shown explicitly.
    effect->show();
    ModalOptions sheetStyle;
    sheetStyle.style = ModalOptions::Style::BottomSheet;
    auto *sheet = block("底部弹窗 bottom sheet", "background:#f5f5f5; font-size:20px;", { 400, 200 });
    // The results are not kept, as nothing here closes these overlays; they stay open until the
    // window is destroyed.
    window.modalLayer()->present(sheet, sheetStyle);
    window.modalLayer()->present(
        block("对话框 dialog", "background:white; border-radius:12px; font-size:22px;", { 360, 180 }));
    window.toastLayer()->show(block("提示 toast", "background:#333; color:white; border-radius:8px;", { 220, 44 }),
        Qt::AlignTop | Qt::AlignHCenter, 5000);
    testsupport::spinEvents(20);

    const QString path = QDir(testenv::artefactDir("framework")).filePath("app_window_layers.png");
    const QImage image = window.grab().toImage();
    // Saved before the pixel check, so the picture is there to look at when that check fails.
    ASSERT_TRUE(testenv::savePng(image, path));
    EXPECT_EQ(image.size(), QSize(1280, 720));
    // The scrim dims the page: the page colour is darker beside the dialog than it is.
    const QColor dimmed = image.pixelColor(1000, 100);
    // The page colour has a lightness of about 239, so the dimmed pixel must be below about 179.
    // The point (1000, 100) is clear of the toast, the dialog, the sheet and the effects block,
    // and both overlays' scrims lie over it.
    EXPECT_LT(dimmed.lightness(), QColor("#fff4e0").lightness() - 60);
}

} // namespace
