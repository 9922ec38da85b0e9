/*
 * Shows snackbars in a real window and checks their text, place, lifetime and stacking through the
 * window's toast layer. Each bar is held in a QPointer, which turns null when the bar is
 * destroyed, so the tests can wait for it to go without touching a dead object.
 */
#include "widgets/window_fixture.h"

#include "design/design_tokens.h"
#include "framework/toast_layer.h"
#include "support/test_env.h"
#include "widgets/toasts/app_snackbar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>

namespace {

class AppSnackbarTest : public WindowFixture { };

// A missing label gives an empty string, so comparing with non-empty text also proves that the
// label exists.
QString labelText(const QWidget *bar, const char *name)
{
    const auto *label = bar->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

TEST_F(AppSnackbarTest, ShowsTitleAndMessageAtTheAskedEdgeAndLeavesAfterItsTime)
{
    struct Case {
        fw::SnackbarEdge edge;
        int margin;
    };
    // The two margins differ, so a margin fixed in the code could not pass both cases. In a window
    // 1280 wide, they would leave bars of 1248 and 1220.
    for (const Case &c : { Case{ fw::SnackbarEdge::Bottom, 16 }, Case{ fw::SnackbarEdge::Top, 30 } }) {
        SnackbarOptions options;
        options.title = QStringLiteral("分享失败");
        options.message = QStringLiteral("分享功能暂时不可用，请稍后重试");
        options.colour = DesignTokens::error();
        options.edge = c.edge;
        options.margin = c.margin;
        options.durationMs = 150;
        QPointer<AppSnackbar> bar = AppSnackbar::show(options);
        ASSERT_TRUE(bar);
        EXPECT_EQ(window->toastLayer()->toasts(), QList<QWidget *>{ bar.data() });
        EXPECT_EQ(labelText(bar, "snackbarTitle"), options.title);
        EXPECT_EQ(labelText(bar, "snackbarMessage"), options.message);
        EXPECT_EQ(bar->width(), window->width() - 2 * c.margin);
        if (c.edge == fw::SnackbarEdge::Top)
            EXPECT_EQ(bar->y(), c.margin);
        else
            EXPECT_EQ(bar->geometry().bottom() + 1, window->height() - c.margin);
        // The bar must be at least as tall as its wrapped text needs at this width.
        EXPECT_GE(bar->height(), bar->heightForWidth(bar->width()));
        // Taken before the wait below, while the bar is still there.
        if (c.edge == fw::SnackbarEdge::Bottom)
            screenshot(QStringLiteral("widgets"), QStringLiteral("snackbar_bottom"), window.get(), 0);
        // The first bar has to be gone before the next case, which expects its own bar to be the
        // only toast.
        ASSERT_TRUE(testsupport::waitUntil([&] { return bar.isNull(); }, 3000));
    }
}

TEST_F(AppSnackbarTest, AClickDismissesItAtOnce)
{
    SnackbarOptions options;
    options.title = QStringLiteral("提示");
    options.colour = DesignTokens::primary();
    // A minute is far longer than the wait below, so only the click can explain the bar's leaving.
    options.durationMs = 60'000;
    QPointer<AppSnackbar> bar = AppSnackbar::show(options);
    ASSERT_TRUE(bar);
    QTest::mouseClick(bar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar.isNull(); }, 2000));
    EXPECT_EQ(window->toastLayer()->count(), 0);
}

TEST_F(AppSnackbarTest, TheSameWordsAgainReplaceTheBarShownAndOtherWordsStack)
{
    SnackbarOptions copied;
    copied.title = QStringLiteral("已复制");
    copied.message = QStringLiteral("привет");
    copied.colour = DesignTokens::primary();
    // Long enough for the second bar to outlast the wait for the first and still be listed at the
    // end.
    copied.durationMs = 2000;
    QPointer<AppSnackbar> first = AppSnackbar::show(copied);
    ASSERT_TRUE(first);
    QPointer<AppSnackbar> second = AppSnackbar::show(copied);
    ASSERT_TRUE(second);
    EXPECT_EQ(window->toastLayer()->toasts(), QList<QWidget *>{ second.data() });
    // The layer drops the first bar from its list at once, but the widget itself may take a little
    // longer to be destroyed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.isNull(); }, 2000));
    EXPECT_EQ(second->geometry().bottom() + 1, window->height() - copied.margin) << "the new bar sits at the edge";

    // Another word, or the same words at the other edge, is news of its own.
    SnackbarOptions other = copied;
    other.message = QStringLiteral("пока");
    QPointer<AppSnackbar> third = AppSnackbar::show(other);
    SnackbarOptions atTop = copied;
    atTop.edge = fw::SnackbarEdge::Top;
    QPointer<AppSnackbar> fourth = AppSnackbar::show(atTop);
    // Bars at both edges share one list, in the order they were shown. The extra parentheses keep
    // the macro from splitting its argument at the commas inside the braces.
    EXPECT_EQ(window->toastLayer()->toasts(), (QList<QWidget *>{ second.data(), third.data(), fourth.data() }));
}

} // namespace
