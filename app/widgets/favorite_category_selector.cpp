#include "widgets/favorite_category_selector.h"

#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/completion.h"
#include "framework/navigator.h"
#include "framework/modal_layer.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/favorite_category_dialog.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
const QString kFavoriteCategorySelectorTag = QStringLiteral("FavoriteCategorySelector");

// Clears the open flag when the picker's coroutine leaves, whatever way it leaves.
class OpenFlag {
public:
    explicit OpenFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~OpenFlag() { m_flag = false; }
    OpenFlag(const OpenFlag &) = delete;
    OpenFlag &operator=(const OpenFlag &) = delete;

private:
    bool &m_flag;
};
// Ends the picker when its overlay is closed by the layer itself (dismissed) rather than a button.
QCoro::Task<> relayDismissal(QCoro::Task<std::optional<QVariant>> presenting, fw::Completion<std::optional<qint64>> outcome)
{
    co_await presenting;
    outcome.complete(std::nullopt);
}
} // namespace

bool FavoriteCategorySelector::_isShowing = false;

QCoro::Task<std::optional<qint64>> FavoriteCategorySelector::show(QList<FavoriteCategoryResponse> categories)
{
    if (_isShowing)
        co_return std::nullopt;
    if (categories.isEmpty()) {
        ToastUtils::showInfo(QStringLiteral("暂无可用的收藏分类，请先创建分类"));
        co_return std::nullopt;
    }
    fw::AppWindow *window = fw::AppWindow::current();
    QPointer<fw::ModalLayer> layer = window ? window->modalLayer() : nullptr;
    if (!layer) {
        LogUtils::printLog(
            kFavoriteCategorySelectorTag, QStringLiteral("没有可用的窗口，无法显示收藏分类选择"), {}, LogLevel::warn);
        co_return std::nullopt;
    }

    OpenFlag open(_isShowing);
    fw::Completion<std::optional<qint64>> outcome;
    auto *dialog = new FavoriteCategoryDialog(std::move(categories));
    QObject::connect(dialog, &FavoriteCategoryDialog::confirmed, dialog, [layer, dialog, outcome](qint64 id) mutable {
        outcome.complete(id);
        if (layer)
            layer->close(dialog, QVariant::fromValue(id));
    });
    QObject::connect(dialog, &FavoriteCategoryDialog::cancelled, dialog, [layer, dialog, outcome]() mutable {
        outcome.complete(std::nullopt);
        if (layer)
            layer->close(dialog);
    });
    // A window that goes away takes the dialog with it without ending its overlay: the dialog's
    // own end must still end the picker.
    QObject::connect(dialog, &QObject::destroyed, QCoreApplication::instance(),
                     [outcome]() mutable { outcome.complete(std::nullopt); });
    fw::ModalOptions options;
    options.barrierDismissible = false;
    options.backDismissible = false;
    fw::fireAndForget(relayDismissal(layer->present(dialog, options), outcome),
                      QStringLiteral("FavoriteCategorySelector.present"));
    auto waiting = fw::Completion<std::optional<qint64>>::wait(outcome);
    co_return co_await waiting;
}
