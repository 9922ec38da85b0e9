#include "widgets/window_fixture.h"

#include "design/design_tokens.h"
#include "widgets/keyboard_focus_ring.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

class KeyboardFocusRingTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        KeyboardFocusRing::install();
        second = new QPushButton(QStringLiteral("下一步"), button->parentWidget());
        second->setGeometry(40, 300, 160, 48);
        second->show();
        QApplication::setActiveWindow(window.get());
        testsupport::spinEvents(0);
    }

    QPushButton *second = nullptr;
};

TEST_F(KeyboardFocusRingTest, TabRingsTheFocusedControlAndAClickDoesNot)
{
    KeyboardFocusRing *ring = KeyboardFocusRing::current();
    ASSERT_NE(ring, nullptr);
    button->setFocus(Qt::MouseFocusReason);
    testsupport::spinEvents(0);
    EXPECT_EQ(ring->target(), nullptr) << "a click shows no ring";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    testsupport::spinEvents(0);
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_NE(focused, button);
    EXPECT_EQ(ring->target(), focused);
    const QRect control(focused->mapTo(window.get(), QPoint(0, 0)), focused->size());
    EXPECT_TRUE(ring->geometry().contains(control));
    // The ring itself is drawn in the primary colour just outside the control.
    const QImage shot = window->grab().toImage();
    const QColor edge = shot.pixelColor(control.center().x(), control.top() - KeyboardFocusRing::gap - 1);
    const QColor primary = DesignTokens::primary();
    EXPECT_LE(std::abs(edge.red() - primary.red()) + std::abs(edge.green() - primary.green())
            + std::abs(edge.blue() - primary.blue()),
        60)
        << edge.name().toStdString();

    // It follows the control, and goes when a click moves the focus.
    focused->move(focused->pos() + QPoint(10, 20));
    testsupport::spinEvents(0);
    EXPECT_TRUE(ring->geometry().contains(QRect(focused->mapTo(window.get(), QPoint(0, 0)), focused->size())));
    QTest::mouseClick(button, Qt::LeftButton);
    testsupport::spinEvents(0);
    EXPECT_EQ(ring->target(), nullptr);
}

// Qt hands the focus of a control that goes (hidden or deleted) to the next one as if Tab had
// been pressed; with no Tab key pressed, that is no reason for a ring.
TEST_F(KeyboardFocusRingTest, AClickedControlThatGoesHandsItsFocusOnWithoutARing)
{
    KeyboardFocusRing *ring = KeyboardFocusRing::current();
    ASSERT_NE(ring, nullptr);
    for (const bool deleted : { false, true }) {
        SCOPED_TRACE(deleted ? "deleted" : "hidden");
        auto *chip = new QPushButton(QStringLiteral("кот"), button->parentWidget());
        chip->setGeometry(240, 300, 120, 48);
        chip->show();
        testsupport::spinEvents(0);
        QTest::mouseClick(chip, Qt::LeftButton);
        chip->setFocus(Qt::MouseFocusReason);
        testsupport::spinEvents(0);
        ASSERT_EQ(QApplication::focusWidget(), chip);
        if (deleted)
            delete chip;
        else
            chip->hide();
        testsupport::spinEvents(0);
        if (!deleted)
            EXPECT_NE(QApplication::focusWidget(), nullptr) << "the focus went on";
        EXPECT_EQ(ring->target(), nullptr);
        if (!deleted)
            delete chip;
    }
    // A Tab pressed afterwards still rings.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    testsupport::spinEvents(0);
    EXPECT_NE(ring->target(), nullptr);
}

} // namespace
