// The home sidebar's repaints.
#include "support/app_harness.h"
#include "support/run_task.h"

#include "framework/picture.h"
#include "modules/home/views/home_sidebar.h"
#include "modules/home/views/home_tab_items.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

class HomeSidebarTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        startServices();
        quietUi();
    }
};

/// Collects what a widget is asked to repaint.
struct Repaints : QObject {
    QRegion region;
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            region += static_cast<QPaintEvent *>(event)->region();
            ++count;
        }
        return false;
    }
};

// A tab switch and a hover repaint the items they change, not the whole sidebar (nor the page
// behind it): the rest was drawn already. What the screen shows then is the sidebar drawn whole.
TEST_F(HomeSidebarTest, AChangeRepaintsOnlyItsItemsAndLeavesTheSidebarAsIfDrawnWhole)
{
    ASSERT_GE(homeTabItems().size(), 5);
    QWidget window;
    window.resize(400, 720);
    auto *bar = new HomeSidebar([](int) {}, &window);
    bar->setExpanded(true);
    bar->setGeometry(0, 0, bar->width(), 720);
    Repaints repaints;
    bar->installEventFilter(&repaints);
    window.show();
    // The first paint itself, not only a picture to show: on a loaded machine it can come after
    // the window has one, and then inside the first step.
    ASSERT_TRUE(testsupport::waitUntil([&] { return repaints.count > 0 && !fw::shownPicture(bar).isNull(); }, 2000));
    testsupport::spinEvents(0);
    auto settle = [&] {
        ASSERT_TRUE(testsupport::waitUntil([&] { return repaints.count > 0; }, 2000));
        testsupport::spinEvents(0);
    };
    const struct Step {
        const char *name;
        std::function<void()> change;
        QList<int> changed;
    } steps[] = {
        { "a tab switch", [&] { bar->setCurrentIndex(3); }, { 0, 3 } },
        { "a hover",
            [&] {
                const QPointF at = bar->itemRect(1).center();
                QMouseEvent move(
                    QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(bar, &move);
            },
            { 1 } },
        { "a switch to the hovered item", [&] { bar->setCurrentIndex(1); }, { 3, 1 } },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        repaints.region = {};
        repaints.count = 0;
        step.change();
        settle();
        for (int i = 0; i < homeTabItems().size(); ++i) {
            // A shadow reaches into the gap beside its item, no further than a neighbour's middle.
            if (step.changed.contains(i))
                EXPECT_TRUE(repaints.region.contains(bar->itemRect(i))) << "item " << i;
            else
                EXPECT_FALSE(repaints.region.contains(bar->itemRect(i).center())) << "item " << i;
        }
        EXPECT_FALSE(repaints.region.intersects(bar->logoRect().toAlignedRect()));

        const QImage partly = fw::shownPicture(bar).toImage();
        repaints.count = 0;
        bar->update();
        settle();
        const QImage whole = fw::shownPicture(bar).toImage();
        ASSERT_FALSE(whole.isNull());
        EXPECT_TRUE(partly == whole) << "the items drawn alone match the sidebar drawn whole";
    }
}

// The panel under the items is kept from one paint to the next: after a theme switch the
// sidebar shows what one first drawn in the new theme shows.
TEST_F(HomeSidebarTest, AfterAThemeSwitchThePanelIsTheNewThemes)
{
    auto shown = [](QWidget &window, HomeSidebar *&bar) {
        window.resize(400, 720);
        bar = new HomeSidebar([](int) {}, &window);
        bar->setExpanded(true);
        bar->setGeometry(0, 0, bar->width(), 720);
        bar->setCurrentIndex(2);
        window.show();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !fw::shownPicture(bar).isNull(); }, 2000));
        testsupport::spinEvents(0);
    };
    QWidget lightWindow;
    HomeSidebar *switched = nullptr;
    shown(lightWindow, switched);
    const QImage light = fw::shownPicture(switched).toImage();

    setDark(true);
    QWidget darkWindow;
    HomeSidebar *fresh = nullptr;
    shown(darkWindow, fresh);
    const QImage expected = fw::shownPicture(fresh).toImage();
    ASSERT_FALSE(expected.isNull());
    ASSERT_TRUE(testsupport::waitUntil([&] { return fw::shownPicture(switched).toImage() != light; }, 2000));
    testsupport::spinEvents(0);
    EXPECT_TRUE(fw::shownPicture(switched).toImage() == expected);
    // A switch and a hover afterwards draw in it too.
    for (HomeSidebar *bar : { switched, fresh }) {
        bar->setCurrentIndex(4);
        const QPointF at = bar->itemRect(0).center();
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    testsupport::spinEvents(50);
    EXPECT_TRUE(fw::shownPicture(switched).toImage() == fw::shownPicture(fresh).toImage());
    setDark(false);
}

} // namespace
