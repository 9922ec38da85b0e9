// The favourite category picker: its results, its single-dialog rule and its open flag.
#include "widgets/widgets_b_fixture.h"

#include "framework/toast_layer.h"
#include "widgets/favorite_category_dialog.h"
#include "widgets/favorite_category_row.h"
#include "widgets/favorite_category_selector.h"
#include "widgets/toasts/toast_bar.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

namespace {

using Outcome = std::optional<std::optional<qint64>>;

// The outer optional of out stays empty until the picker ends, and the inner one then holds the
// chosen id or nothing. A test can so tell "still open" from "ended without a choice". The list is
// taken by value so that the coroutine frame owns it. out is a plain pointer, so the test's local
// must live until the result has been written.
QCoro::Task<> pick(QList<FavoriteCategoryResponse> categories, Outcome *out)
{
    auto showing = FavoriteCategorySelector::show(std::move(categories));
    *out = co_await showing;
}

FavoriteCategoryResponse category(qint64 id, QString name, QString description = {}, bool isDefault = false,
                                  int words = 0)
{
    FavoriteCategoryResponse c;
    c.id = id;
    c.categoryName = std::move(name);
    c.description = std::move(description);
    c.isDefault = isDefault;
    c.wordCount = words;
    return c;
}

// Each test gets an open window and three categories, and the teardown checks that the picker left
// nothing behind. The flag is read through a static call, not from the window, so it could carry
// over from one test to the next. A flag left set would make a later call return nothing.
class Picker : public widgetsb::WidgetsFixture {
protected:
    void SetUp() override
    {
        WidgetsFixture::SetUp();
        openWindow();
        categories = {category(7, "默认收藏", {}, true, 12), category(9, "动词", "常用动词", false, 3),
                      category(11, "旅行", "出门在外用得上的词", false, 0)};
    }
    // The check comes after the base teardown and one more turn of events, so it covers each test
    // here whatever way its dialog ended.
    void TearDown() override
    {
        WidgetsFixture::TearDown();
        testsupport::spinEvents(0);
        EXPECT_FALSE(FavoriteCategorySelector::isShowing()) << "the open flag outlived its dialog";
    }

    // Null when the modal layer's top content is not a picker dialog. It reads through window, so
    // it must not be called after window.reset().
    FavoriteCategoryDialog *dialog() const
    {
        return qobject_cast<FavoriteCategoryDialog *>(window->modalLayer()->topContent());
    }

    /// Starts the picker and returns once its dialog is on show.
    void start(Outcome &out)
    {
        // Nothing is awaited between this call and the two checks, so show() has to raise the flag
        // and open the dialog before it first suspends.
        fw::fireAndForget(pick(categories, &out), "picker test");
        ASSERT_TRUE(FavoriteCategorySelector::isShowing());
        ASSERT_NE(dialog(), nullptr);
    }

    // Waits for the outer optional only, so a picker that ended without a choice counts as
    // finished too.
    bool finished(const Outcome &out) { return testsupport::waitUntil([&] { return out.has_value(); }); }

    QList<FavoriteCategoryResponse> categories;
};

} // namespace

TEST_F(Picker, ConfirmReturnsTheSelectionFirstCategoryByDefault)
{
    struct Case {
        const char *name;
        int tapRow; // -1: no tap
        std::optional<qint64> expected;
    };
    // tapRow is an index into rows(), in the order of the categories: row 1 is id 9 and row 2 is
    // id 11. With no tap the preselected id 7 comes back.
    const QList<Case> cases = {{"untouched", -1, 7}, {"second row", 1, 9}, {"third row", 2, 11}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Outcome out;
        start(out);
        FavoriteCategoryDialog *shown = dialog();
        EXPECT_EQ(shown->selectedId.value(), 7);
        if (c.tapRow >= 0) {
            FavoriteCategoryRow *row = shown->rows().at(c.tapRow);
            QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
            testsupport::spinEvents(0);
            // The tap must also take the selection off the first row: after tapping row 1, rows 0
            // and 2 have to be unselected.
            for (int i = 0; i < shown->rows().size(); ++i)
                EXPECT_EQ(shown->rows()[i]->isSelected(), i == c.tapRow);
        }
        QTest::mouseClick(shown->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(finished(out));
        EXPECT_EQ(*out, c.expected);
        // The flag must be down by the time the caller has its result, so that the next round of
        // the loop can open a picker at once.
        EXPECT_FALSE(FavoriteCategorySelector::isShowing());
        EXPECT_FALSE(window->modalLayer()->hasOpen());
    }
}

TEST_F(Picker, EveryWayTheDialogEndsClearsTheOpenFlag)
{
    struct Case {
        const char *name;
        std::function<void()> end;
    };
    // The lambdas look up dialog() and window when they run, not when the list is built, so each
    // one acts on the dialog that its own round opened.
    const QList<Case> cases = {
        {"cancel", [this] { QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton); }},
        {"layer dismissed", [this] { window->modalLayer()->dismissAll(); }},
        {"window closed", [this] { window.reset(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The "window closed" case leaves window null and start() needs one. The check keeps the
        // cases independent of their order.
        if (!window)
            openWindow();
        Outcome out;
        start(out);
        c.end();
        ASSERT_TRUE(finished(out));
        // All three endings give the same empty inner result, so a caller can't tell a cancel from
        // a closed window.
        EXPECT_EQ(*out, std::nullopt);
        EXPECT_FALSE(FavoriteCategorySelector::isShowing());
    }
    // And the next call opens a dialog again.
    openWindow();
    Outcome again;
    start(again);
    QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(finished(again));
    EXPECT_EQ(*again, 7);
}

TEST_F(Picker, OnlyTheButtonsCloseIt)
{
    Outcome out;
    start(out);
    // A click on the scrim around the dialog, Esc, and the window's back input.
    QWidget *scrim = dialog()->parentWidget();
    // The point is in the scrim's own coordinates, close to its corner and so away from the
    // dialog.
    QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(dialog(), Qt::Key_Escape);
    window->modalLayer()->handleBack();
    // Time for a close to take effect, so that the checks below would notice one that came late.
    testsupport::spinEvents(20);
    EXPECT_TRUE(window->modalLayer()->hasOpen());
    EXPECT_FALSE(out.has_value());

    // Ends the coroutine before the test returns, since it still holds a pointer to out.
    QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(finished(out));
}

TEST_F(Picker, ASecondCallWhileOpenReturnsNothingAndTheFirstKeepsItsResult)
{
    Outcome first;
    start(first);
    Outcome second;
    // The second call ends by itself while the first dialog is still open. It neither queues
    // behind that dialog nor stacks another one on it.
    fw::fireAndForget(pick(categories, &second), "second picker");
    ASSERT_TRUE(finished(second));
    EXPECT_EQ(*second, std::nullopt);
    EXPECT_EQ(window->modalLayer()->openCount(), 1);

    FavoriteCategoryRow *row = dialog()->rows().at(2);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);
    // The refused call must not have disturbed the first one: row 2 is tapped after it, and the
    // first caller still receives 11.
    ASSERT_TRUE(finished(first));
    EXPECT_EQ(*first, 11);
}

TEST_F(Picker, AnEmptyListShowsTheInfoToastAndLeavesTheFlagClear)
{
    Outcome out;
    fw::fireAndForget(pick({}, &out), "empty picker");
    ASSERT_TRUE(finished(out));
    EXPECT_EQ(*out, std::nullopt);
    EXPECT_FALSE(FavoriteCategorySelector::isShowing());
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    // The toast is waited for separately, because the picker's result may be there before the
    // toast is.
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->toastLayer()->count() > 0; }));
    auto *bar = qobject_cast<ToastBar *>(window->toastLayer()->toasts().last());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->message(), QStringLiteral("暂无可用的收藏分类，请先创建分类"));
    EXPECT_EQ(bar->type(), ToastType::info);
}

TEST_F(Picker, WithoutAWindowNothingIsShownAndTheFlagStaysClear)
{
    // The window goes before the call, so the picker has nowhere to open its dialog and must end
    // at once instead of waiting for a choice.
    window.reset();
    Outcome out;
    fw::fireAndForget(pick(categories, &out), "windowless picker");
    ASSERT_TRUE(finished(out));
    EXPECT_EQ(*out, std::nullopt);
    EXPECT_FALSE(FavoriteCategorySelector::isShowing());
}

TEST_F(Picker, RowsAreStackedEightApartUnderTheTitle)
{
    Outcome out;
    start(out);
    const QList<FavoriteCategoryRow *> rows = dialog()->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->height(), FavoriteCategoryRow::rowHeight);
    // The gap is the second row's top less the first row's bottom, where the bottom is y plus
    // height.
    EXPECT_EQ(rows[1]->y() - rows[0]->y() - rows[0]->height(), 8);
    EXPECT_EQ(dialog()->findChild<QLabel *>("favoriteCategoryTitle")->text(), QStringLiteral("选择收藏分类"));
    QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(finished(out));
}
