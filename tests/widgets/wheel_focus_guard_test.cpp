/*
 * Sends synthetic wheel notches to a slider, a spin box and a combo box on a tall scrolled page
 * and checks which side moves, the control or the page. The fixture builds and shows the page,
 * wheelDown() delivers the notch, and scrolled() is read beside the control's own value. The two
 * fixture tests differ in where the focus is, so both place it just before the notch. The last
 * test asks controlOf() directly and shows no window.
 */
#include "support/run_task.h"
#include "widgets/wheel_focus_guard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace {

/// A tall page in a scroll area with one control near its top.
class WheelFocusGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WheelFocusGuard::install();
        area.resize(300, 200);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        slider = new QSlider(Qt::Horizontal);
        // The values start away from their ends (50 of 0 to 100, index 1 of three items), so a
        // notch either way can move them. At an end, a control that took the wheel could look as
        // if it had not.
        slider->setRange(0, 100);
        slider->setValue(50);
        spin = new QSpinBox;
        spin->setRange(0, 100);
        spin->setValue(50);
        combo = new QComboBox;
        combo->addItems({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
        combo->setCurrentIndex(1);
        column->addWidget(slider);
        column->addWidget(spin);
        column->addWidget(combo);
        // Makes the page far taller than the 200 pixel view. Without it the scroll bar would have
        // no range and scrolled() would stay 0.
        column->addSpacing(2000);
        area.setWidget(page);
        area.setWidgetResizable(true);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        // A widget has focus only while its window is active, and the hasFocus() checks depend on
        // that.
        QApplication::setActiveWindow(&area);
        testsupport::spinEvents(0);
    }

    /// One notch down over the middle of `target`, delivered as the window system would.
    static void wheelDown(QWidget *target)
    {
        const QPointF local = QPointF(target->rect().center());
        // An angle delta of 120 is one notch, and a negative y turns the wheel down the page.
        QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // QApplication passes a wheel event that a widget ignores on to its parents, which is how
        // the page can get it.
        QApplication::sendEvent(target, &event);
        testsupport::spinEvents(0);
    }

    int scrolled() const { return area.verticalScrollBar()->value(); }

    struct Control {
        const char *name;
        QWidget *target;
        std::function<int()> value;
    };
    /// The three kinds of control that take the wheel, each with the value the wheel would move.
    QList<Control> controls()
    {
        return {
            {"slider", slider, [this] { return slider->value(); }},
            {"spin box", spin, [this] { return spin->value(); }},
            {"combo box", combo, [this] { return combo->currentIndex(); }},
        };
    }

    QScrollArea area;
    QSlider *slider = nullptr;
    QSpinBox *spin = nullptr;
    QComboBox *combo = nullptr;
};

TEST_F(WheelFocusGuardTest, AnUnfocusedControlLeavesTheWheelToThePage)
{
    for (const Control &c : controls()) {
        SCOPED_TRACE(c.name);
        area.verticalScrollBar()->setValue(0);
        area.setFocus();
        testsupport::spinEvents(0);
        QWidget *target = c.target;
        const int before = c.value();
        wheelDown(target);
        EXPECT_EQ(c.value(), before) << "the control must not move";
        EXPECT_GT(scrolled(), 0) << "the page scrolls instead";
        EXPECT_FALSE(target->hasFocus()) << "the wheel gives no focus";
    }
}

TEST_F(WheelFocusGuardTest, AFocusedControlTakesTheWheel)
{
    for (const Control &c : controls()) {
        SCOPED_TRACE(c.name);
        area.verticalScrollBar()->setValue(0);
        c.target->setFocus();
        testsupport::spinEvents(0);
        ASSERT_TRUE(c.target->hasFocus());
        const int before = c.value();
        wheelDown(c.target);
        // Asks only for a change, since a downward notch lowers the spin box but takes the combo
        // box to a later item.
        EXPECT_NE(c.value(), before);
        EXPECT_EQ(scrolled(), 0);
    }
}

TEST(WheelFocusGuardControls, OnlySlidersSpinBoxesAndCombosAreGuarded)
{
    QScrollArea area;
    QSlider slider;
    QSpinBox spin;
    QWidget plain;
    EXPECT_EQ(WheelFocusGuard::controlOf(&slider), &slider);
    EXPECT_EQ(WheelFocusGuard::controlOf(&spin), &spin);
    EXPECT_EQ(WheelFocusGuard::controlOf(&plain), nullptr);
    // QScrollBar shares the QAbstractSlider base with QSlider, so matching on that base would
    // catch scroll bars too.
    EXPECT_EQ(WheelFocusGuard::controlOf(area.verticalScrollBar()), nullptr) << "a scroll bar is the scrolling";
}

} // namespace
