/*
 * Opens the app's dialogs in a real window, closes them by mouse or keyboard, and checks the
 * answer each one gives: true, false, or no value when it was dismissed. A dialog call returns a
 * task that is still pending while its card is open, so a test starts the task, finds the card on
 * the modal layer, acts on it and only then runs the task to its end. The fixture adds a fresh
 * preference store, in which the slash-word dialog remembers that it was confirmed.
 */
#include "feedback_fixture.h"

#include "design/design_tokens.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/dialog_utils.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/dialog_button.h"
#include "widgets/dialogs/slash_word_dialog.h"

#include <QDir>
#include <QLabel>

#include <functional>
#include <optional>
#include <vector>

using namespace feedbacktest;
using testsupport::spinEvents;
using testsupport::waitUntil;

namespace {

// Clicks whatever is on top at `pos` in the window, as a real click would.
void clickAt(QWidget &window, QPoint pos)
{
    // Looking up the target by position lets whatever covers a button take the click instead of
    // it. Where no child lies under the point, the window itself gets the click.
    QWidget *target = window.childAt(pos);
    if (!target)
        target = &window;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, pos));
}

QPoint centreInWindow(QWidget *widget)
{
    return widget->mapTo(widget->window(), widget->rect().center());
}

// A window plus an initialised preference store in a new data folder, so no test sees an answer
// remembered by another.
class DialogTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        const QString home = testenv::freshZorvikHome();
        auto store = std::make_unique<SpService>(QDir(home).filePath(QStringLiteral("prefs.sqlite")));
        // The container owns the store; prefs only borrows it and is valid until the service is
        // removed.
        prefs = &fw::Container::instance().put<SpService>(std::move(store));
        runTask(prefs->init());
    }

    void TearDown() override
    {
        // The test that runs without a store has already removed it when it gets here.
        fw::Container::instance().remove<SpService>();
        WindowFixture::TearDown();
    }

    fw::ModalLayer *layer() const { return window->modalLayer(); }
    template <typename D>
    D *openDialog() const
    {
        // Null when nothing is open or the top card is of another type, so each test asserts on it
        // before use.
        return qobject_cast<D *>(layer()->topContent());
    }

    SpService *prefs = nullptr;
};

enum class Action { confirmButton, cancelButton, scrim, escape, enter, enterOnCancel };

// One way of closing the dialog and its answer. In the rows that stay open the action itself gives
// no answer: the expected false comes from the cancel click that follows.
struct ResultCase {
    const char *name;
    Action action;
    bool barrierDismissible;
    std::optional<bool> expected; // nullopt: dismissed
    bool staysOpen;               // the action must not close the dialog
};

// Clicks go through the window by position, so they land on what is really on top there; keys are
// sent straight to the dialog or its button.
void perform(Action action, QWidget &window, DialogCard *dialog)
{
    switch (action) {
    case Action::confirmButton:
        clickAt(window, centreInWindow(dialog->confirmButton()));
        break;
    case Action::cancelButton:
        clickAt(window, centreInWindow(dialog->cancelButton()));
        break;
    case Action::scrim:
        // A point near the window's corner, outside the centred card.
        clickAt(window, QPoint(12, 12));
        break;
    case Action::escape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case Action::enter:
        QTest::keyClick(dialog, Qt::Key_Return);
        break;
    case Action::enterOnCancel:
        // Enter presses the button that has the keyboard focus.
        dialog->cancelButton()->setFocus();
        QTest::keyClick(dialog->cancelButton(), Qt::Key_Enter);
        break;
    }
}

TEST_F(DialogTest, ConfirmDialogAnswersByHowItWasClosed)
{
    const std::vector<ResultCase> cases = {
        {"confirm button", Action::confirmButton, true, true, false},
        {"cancel button", Action::cancelButton, true, false, false},
        {"enter confirms", Action::enter, true, true, false},
        {"enter on focused cancel", Action::enterOnCancel, true, false, false},
        {"click outside", Action::scrim, true, std::nullopt, false},
        {"escape", Action::escape, true, std::nullopt, false},
        {"click outside, not dismissible", Action::scrim, false, false, true},
        {"escape, not dismissible", Action::escape, false, false, true},
    };
    for (const ResultCase &c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        // Starts as true so that the check below passes only if the callback ran and found the
        // layer already empty.
        bool openDuringCallback = true;
        auto onConfirm = [&] {
            ++calls;
            openDuringCallback = layer()->hasOpen();
        };
        // The call runs as far as its first wait before it returns, so the dialog can be looked up
        // on the next line while the task is pending.
        auto task = DialogUtils::showConfirmDialog("好的", "要继续吗？", onConfirm, "提示", "取消", false,
                                                   c.barrierDismissible);
        auto *dialog = openDialog<ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        perform(c.action, *window, dialog);
        if (c.staysOpen) {
            // Lets the event loop turn, so that a close that was merely queued would show up
            // before the check.
            spinEvents(10);
            EXPECT_TRUE(layer()->hasOpen());
            // Only the buttons close it: cancel does.
            perform(Action::cancelButton, *window, dialog);
        }
        // If the dialog were still open here the task would have no answer to finish with, which
        // is why the rows that stay open press cancel first.
        const std::optional<bool> result = runTask(std::move(task));
        EXPECT_EQ(result, c.expected);
        EXPECT_FALSE(layer()->hasOpen());
        // Comparing the optional with true is deliberate: tested as a condition, an optional
        // holding false would count as set. A cancelled and a dismissed dialog both expect 0
        // calls.
        EXPECT_EQ(calls, c.expected == true ? 1 : 0);
        if (calls) {
            EXPECT_FALSE(openDuringCallback) << "the callback ran before the dialog closed";
        }
    }
}

TEST_F(DialogTest, ConfirmDialogShowsItsTextsCentredWithDefaultCancel)
{
    // The cancel caption is left out to get the default one, and the empty callback shows that
    // none is required.
    auto task = DialogUtils::showConfirmDialog("确定", "<b>不是标记</b>\n第二行", {}, "退出游戏");
    auto *dialog = openDialog<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), "退出游戏");
    EXPECT_EQ(dialog->messageLabel()->text(), "<b>不是标记</b>\n第二行");
    // With plain text the tags in the message appear as typed instead of turning the words bold.
    EXPECT_EQ(dialog->messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog->cancelButton()->text(), "取消");
    EXPECT_EQ(dialog->confirmButton()->text(), "确定");
    EXPECT_EQ(dialog->confirmButton()->fillColour(), DesignTokens::primary());
    EXPECT_EQ(dialog->cancelButton()->fillColour(), QColor::fromRgba(0xFFF5F5F5));

    // Centred in the window, buttons of equal width and of height 48, cancel on the left.
    EXPECT_NEAR(dialog->geometry().center().x(), window->width() / 2, 1);
    // One pixel of slack because QRect::center() works on the last pixel: for a width of 800
    // starting at 0 it gives 399, while 800 / 2 is 400.
    EXPECT_NEAR(dialog->geometry().center().y(), window->height() / 2, 1);
    const QRect cancel = dialog->cancelButton()->geometry();
    const QRect confirm = dialog->confirmButton()->geometry();
    EXPECT_EQ(cancel.height(), 48);
    EXPECT_EQ(cancel.width(), confirm.width());
    EXPECT_LT(cancel.right(), confirm.left());
    // The message's two lines fit: nothing is cut off.
    EXPECT_GE(dialog->messageLabel()->height(), 2 * dialog->messageLabel()->fontMetrics().height());

    clickAt(*window, centreInWindow(dialog->cancelButton()));
    EXPECT_EQ(runTask(std::move(task)), std::optional<bool>(false));
}

TEST_F(DialogTest, AFailingCallbackIsContainedAndTheAnswerStands)
{
    auto task = DialogUtils::showConfirmDialog("好", "内容", [] { throw std::runtime_error("boom"); }, "标题");
    auto *dialog = openDialog<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    clickAt(*window, centreInWindow(dialog->confirmButton()));
    // The exception thrown by the callback must not come out of the task: the user did confirm, so
    // the answer is still true.
    EXPECT_EQ(runTask(std::move(task)), std::optional<bool>(true));
}

struct DeleteCase {
    int count;
    QString title;
    QString message;
};

TEST_F(DialogTest, DeleteConfirmationTextsByCount)
{
    // A count of 0 or 1 gives the single wording without a number. From 2 on the title changes and
    // the count is put in front of the item's name, as in the row for 12.
    const std::vector<DeleteCase> cases = {
        {1, "确认删除", "确定要删除单词\"привет\"吗？\n删除后无法恢复。"},
        {0, "确认删除", "确定要删除单词\"привет\"吗？\n删除后无法恢复。"},
        {2, "批量删除", "确定要删除选中的 2 个单词\"привет\"吗？\n删除后无法恢复。"},
        {12, "批量删除", "确定要删除选中的 12 个单词\"привет\"吗？\n删除后无法恢复。"},
    };
    for (const DeleteCase &c : cases) {
        SCOPED_TRACE(c.count);
        int calls = 0;
        auto task = DialogUtils::showDeleteConfirmDialog("单词\"привет\"", [&] { ++calls; }, c.count);
        auto *dialog = openDialog<ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->titleLabel()->text(), c.title);
        EXPECT_EQ(dialog->messageLabel()->text(), c.message);
        EXPECT_EQ(dialog->confirmButton()->text(), "删除");
        EXPECT_EQ(dialog->cancelButton()->text(), "取消");
        EXPECT_EQ(dialog->confirmButton()->kind(), DialogButton::Kind::danger);
        // The danger button is painted red.
        const QImage image = shot();
        // The button's position is mapped to the window because the picture is sampled in window
        // coordinates.
        const QRect button(dialog->confirmButton()->mapTo(window.get(), QPoint()), dialog->confirmButton()->size());
        // Samples 14 px in from the left edge at mid-height, to read the button's fill and not its
        // centre, where a caption would be; a small colour difference is allowed.
        EXPECT_LE(colourDistance(image.pixelColor(button.left() + 14, button.center().y()), QColor::fromRgba(0xFFF44336)), 2);
        // Dismissible by a click outside: no answer, and nothing deleted.
        clickAt(*window, QPoint(12, 12));
        EXPECT_EQ(runTask(std::move(task)), std::nullopt);
        EXPECT_EQ(calls, 0);
    }
}

TEST_F(DialogTest, AConfirmButtonThatDeletesIsAlwaysTheDangerOne)
{
    struct KindCase {
        const char *confirm;
        bool askedDanger;
        DialogButton::Kind kind;
    };
    // Either sign is enough for the danger style: a caption with the word for delete in it, alone
    // or with a noun, even when danger was not asked for, or the flag with a caption such as the
    // one for leaving. With neither, the button stays primary.
    for (const KindCase &c : { KindCase{ "删除", false, DialogButton::Kind::danger },
             KindCase{ "删除书籍", false, DialogButton::Kind::danger },
             KindCase{ "好", false, DialogButton::Kind::primary },
             KindCase{ "退出", true, DialogButton::Kind::danger } }) {
        SCOPED_TRACE(c.confirm);
        auto task = DialogUtils::showConfirmDialog(c.confirm, "确定吗？", {}, "标题", "取消", c.askedDanger);
        auto *dialog = openDialog<ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->confirmButton()->kind(), c.kind);
        clickAt(*window, centreInWindow(dialog->cancelButton()));
        EXPECT_EQ(runTask(std::move(task)), std::optional<bool>(false));
    }
}

TEST(DialogWithoutWindow, AnswersFalseAtOnce)
{
    // These calls need a process without a window; one left over from an earlier test would open a
    // real dialog and keep the task waiting.
    ASSERT_EQ(fw::AppWindow::current(), nullptr);
    // The answer is a definite false, not the empty value of a dismissal.
    EXPECT_EQ(runTask(DialogUtils::showConfirmDialog("好", "内容", {}, "标题")), std::optional<bool>(false));
    EXPECT_EQ(runTask(DialogUtils::showDeleteConfirmDialog("单词", {})), std::optional<bool>(false));
    EXPECT_EQ(runTask(DialogUtils::showSlashWordDialog("слово")), std::optional<bool>(false));
}

TEST_F(DialogTest, SlashWordDialogIsAskedUntilConfirmedOnce)
{
    struct Step {
        Action action;
        std::optional<bool> expected;
        bool storedAfter;
    };
    // The confirming step has to be last: once it is stored no dialog opens any more, and the
    // lookup in a further step would find null.
    const std::vector<Step> steps = {
        {Action::cancelButton, false, false},
        {Action::scrim, std::nullopt, false},
        {Action::escape, std::nullopt, false},
        {Action::confirmButton, true, true},
    };
    for (const Step &step : steps) {
        auto task = DialogUtils::showSlashWordDialog("книга");
        auto *dialog = openDialog<SlashWordDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->titleLabel()->text(), "确认斩词");
        EXPECT_EQ(dialog->cancelButton()->text(), "再想想");
        EXPECT_EQ(dialog->confirmButton()->text(), "确认斩词");
        perform(step.action, *window, dialog);
        EXPECT_EQ(runTask(std::move(task)), step.expected);
        EXPECT_FALSE(layer()->hasOpen());
        // The default of false makes a key that was never written read as not yet confirmed, which
        // is what the first three steps expect.
        EXPECT_EQ(prefs->getBool(DialogUtils::slashWordShownKey, false), step.storedAfter);
    }
    // From now on: true at once, without a dialog.
    auto task = DialogUtils::showSlashWordDialog("слово");
    // Checked before the task is run, since an open dialog would leave it waiting for an answer.
    EXPECT_FALSE(layer()->hasOpen());
    EXPECT_EQ(runTask(std::move(task)), std::optional<bool>(true));
}

TEST_F(DialogTest, SlashWordBodyShowsTheWordAsText)
{
    auto task = DialogUtils::showSlashWordDialog("<img src=x>&");
    auto *dialog = openDialog<SlashWordDialog>();
    ASSERT_NE(dialog, nullptr);
    const QString body = dialog->bodyLabel()->text();
    // The word is put into a body that may carry markup, so its angle brackets and ampersand must
    // come out as entities; otherwise the word would be read as an image tag and vanish from the
    // sentence.
    EXPECT_TRUE(body.contains("&lt;img src=x&gt;&amp;")) << body.toStdString();
    EXPECT_FALSE(body.contains("<img"));
    EXPECT_TRUE(body.contains("标记为已掌握吗？"));
    EXPECT_TRUE(body.contains("斩词后不再在当前词书中出现不再进行复习。"));
    // The badge sits on the card's top edge, half outside it.
    EXPECT_NEAR(dialog->badgeRect().center().y(), dialog->cardRect().top(), 1);
    EXPECT_NEAR(dialog->badgeRect().center().x(), dialog->cardRect().center().x(), 1);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(runTask(std::move(task)), std::nullopt);
}

TEST_F(DialogTest, SlashConfirmationWithoutAStoreStillAnswersTrue)
{
    // Taken away before the dialog is asked for, so neither the question nor the confirmation
    // finds a store. The borrowed pointer is cleared with it because its object is gone.
    fw::Container::instance().remove<SpService>();
    prefs = nullptr;
    auto task = DialogUtils::showSlashWordDialog("дом");
    auto *dialog = openDialog<SlashWordDialog>();
    ASSERT_NE(dialog, nullptr);
    // A second press while the first is handled changes nothing.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // This still uses the dialog after the first click, so a confirmed card may close but must not
    // be deleted before the event loop turns.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(runTask(std::move(task)), std::optional<bool>(true));
    // Nothing was remembered: the next slash asks again.
    auto again = DialogUtils::showSlashWordDialog("дом");
    EXPECT_TRUE(layer()->hasOpen());
    // Closes the card without pressing anything, so the task ends with no value, just as after
    // Escape.
    layer()->dismissAll();
    EXPECT_EQ(runTask(std::move(again)), std::nullopt);
}

} // namespace
