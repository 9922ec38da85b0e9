/*
 * Shows confirmation dialogs on the current window's modal layer and gives the user's answer to
 * the awaiting caller. The widgets come from factories in an installed kit; their buttons close
 * the dialog on the layer with true or false, and that value resumes the coroutine. The delete
 * dialog is the general one with fixed texts, while the slash-word dialog also stores a preference
 * that lets later calls skip the question. Install the kit before the first dialog, because
 * without a factory the methods log a warning and answer false.
 */
#include "utils/dialog_utils.h"

#include "design/design_tokens.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace {
const QString kDialogUtilsTag = QStringLiteral("DialogUtils");

DialogUtils::DialogKit &kit()
{
    static DialogUtils::DialogKit installed;
    return installed;
}

fw::ModalLayer *currentModalLayer()
{
    fw::AppWindow *window = fw::AppWindow::current();
    return window ? window->modalLayer() : nullptr;
}

fw::ModalOptions dialogOptions(bool barrierDismissible)
{
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::Dialog;
    options.barrierDismissible = barrierDismissible;
    // A dialog that a click outside may not close is not closed by Esc either.
    options.backDismissible = barrierDismissible;
    return options;
}

// An absent result stays absent, so a caller can tell a dialog closed without an answer from one
// that was cancelled, which gives false.
std::optional<bool> asAnswer(const std::optional<QVariant> &result)
{
    if (!result)
        return std::nullopt;
    return result->toBool();
}

// The guarded pointer turns a button press that arrives after the layer's destruction into a
// no-op.
void closeWith(QPointer<fw::ModalLayer> layer, QWidget *dialog, bool answer)
{
    if (layer)
        layer->close(dialog, answer);
}
} // namespace

// Replaces the kit as a whole: a factory left out of the new kit is gone, not kept from the old
// one.
void DialogUtils::setDialogKit(DialogKit kit)
{
    ::kit() = std::move(kit);
}

// The arguments are taken by value because the coroutine goes on after the caller's own strings
// and callback may have been destroyed.
QCoro::Task<std::optional<bool>> DialogUtils::showConfirmDialog(QString confirmText, QString message,
                                                                std::function<void()> onConfirm, QString title,
                                                                QString cancelText, bool isDanger,
                                                                bool barrierDismissible)
{
    QPointer<fw::ModalLayer> layer = currentModalLayer();
    // Without a window or factory the answer is false rather than empty, and onConfirm does not
    // run.
    if (!layer || !kit().confirm) {
        LogUtils::printLog(kDialogUtilsTag, QStringLiteral("没有可显示对话框的窗口: ") + title, {}, LogLevel::warn);
        co_return false;
    }
    ConfirmContent content;
    content.title = title;
    content.message = message;
    content.confirmText = confirmText;
    content.cancelText = cancelText;
    // A delete cannot be taken back: its button is the red one whoever asks.
    content.isDanger = isDanger || confirmText.startsWith(QStringLiteral("删除"));
    content.isDark = DesignTokens::isDark();
    // The button callbacks need the dialog, which exists only once the factory has returned. They
    // share this holder, which is filled by the assignment below and read at the time of the
    // click; it turns null if the widget is destroyed.
    auto dialog = std::make_shared<QPointer<QWidget>>();
    *dialog = kit().confirm(
        content, [layer, dialog] { closeWith(layer, *dialog, true); },
        [layer, dialog] { closeWith(layer, *dialog, false); });

    auto presented = layer->present(*dialog, dialogOptions(barrierDismissible));
    const std::optional<QVariant> result = co_await presented;
    const std::optional<bool> answer = asAnswer(result);
    // The dialog is gone by now: the callback may open the next one.
    if (answer == true && onConfirm) {
        // An exception from the callback is logged and goes no further: the user did confirm, so
        // the caller still gets true.
        try {
            onConfirm();
        } catch (const std::exception &e) {
            LogUtils::printLog(
                kDialogUtilsTag, QStringLiteral("确认回调出错: ") + QString::fromUtf8(e.what()), {}, LogLevel::error);
        } catch (...) {
            LogUtils::printLog(kDialogUtilsTag, QStringLiteral("确认回调出错"), {}, LogLevel::error);
        }
    }
    co_return answer;
}

QCoro::Task<std::optional<bool>> DialogUtils::showDeleteConfirmDialog(QString itemText,
                                                                      std::function<void()> onConfirm, int count)
{
    // Counts below 2 use the wording without a number. A count of 3 with the item text "单词" asks
    // "确定要删除选中的 3 个单词吗？".
    const bool batch = count >= 2;
    const QString title = batch ? QStringLiteral("批量删除") : QStringLiteral("确认删除");
    const QString message = batch ? QStringLiteral("确定要删除选中的 ") + QString::number(count) + QStringLiteral(" 个")
                                        + itemText + QStringLiteral("吗？\n删除后无法恢复。")
                                  : QStringLiteral("确定要删除") + itemText + QStringLiteral("吗？\n删除后无法恢复。");
    auto shown = showConfirmDialog(QStringLiteral("删除"), message, std::move(onConfirm), title,
                                   QStringLiteral("取消"), true, true);
    co_return co_await shown;
}

QCoro::Task<std::optional<bool>> DialogUtils::showSlashWordDialog(QString word)
{
    QPointer<fw::ModalLayer> layer = currentModalLayer();
    if (!layer || !kit().slashWord) {
        LogUtils::printLog(kDialogUtilsTag, QStringLiteral("没有可显示斩词确认的窗口: ") + word, {}, LogLevel::warn);
        co_return false;
    }
    // Once the preference is stored, the question counts as answered and no dialog appears. If the
    // store is absent or not initialized, the dialog is shown as if it were the first time.
    SpService *prefs = fw::Container::instance().tryFind<SpService>();
    if (prefs && prefs->isInitialized() && prefs->getBool(slashWordShownKey, false))
        co_return true;

    // The two buttons take different ways: cancel closes the dialog with false at once, while
    // confirm starts _confirmSlash, which writes the preference first and then closes the dialog
    // with true. Either closing ends the wait below.
    auto dialog = std::make_shared<QPointer<QWidget>>();
    *dialog = kit().slashWord(
        word, DesignTokens::isDark(),
        [dialog] { fw::fireAndForget(_confirmSlash(*dialog), QStringLiteral("DialogUtils.showSlashWordDialog")); },
        [layer, dialog] { closeWith(layer, *dialog, false); });
    auto presented = layer->present(*dialog, dialogOptions(true));
    const std::optional<QVariant> result = co_await presented;
    co_return asAnswer(result);
}

// Runs detached from the click that started it. The dialog may be destroyed during the write, so
// the raw pointer is put into a guarded one at once and not used after that.
QCoro::Task<> DialogUtils::_confirmSlash(QObject *dialogObject)
{
    QPointer<QWidget> dialog = qobject_cast<QWidget *>(dialogObject);
    if (!dialog)
        co_return;
    // One confirmation at a time: a second press while the store is busy does nothing.
    if (kit().setBusy)
        kit().setBusy(dialog, true);
    SpService *prefs = fw::Container::instance().tryFind<SpService>();
    if (prefs && prefs->isInitialized()) {
        auto stored = prefs->setBool(slashWordShownKey, true);
        const bool ok = co_await stored;
        // A failed write is only logged. The user's confirmation still holds and the dialog closes
        // with true; the cost is at most being asked again another time.
        if (!ok)
            LogUtils::printLog(kDialogUtilsTag, QStringLiteral("斩词确认未能保存"), {}, LogLevel::warn);
    } else {
        LogUtils::printLog(kDialogUtilsTag, QStringLiteral("偏好存储不可用，斩词确认未保存"), {}, LogLevel::warn);
    }
    // The user may have closed the dialog while the preference was being written.
    if (!dialog)
        co_return;
    // The layer is looked up afresh because the current window may have changed during the write.
    if (fw::ModalLayer *layer = currentModalLayer())
        layer->close(dialog, true);
}
