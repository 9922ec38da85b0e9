#include "widgets/favorite_category_selector.h"

#include "framework/app_window.h"
#include "framework/navigator.h"
#include "framework/modal_layer.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/favorite_category_dialog.h"

#include <QPointer>

namespace {
const QString kTag = QStringLiteral("FavoriteCategorySelector");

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
        LogUtils::printLog(kTag, QStringLiteral("没有可用的窗口，无法显示收藏分类选择"), {}, LogLevel::warn);
        co_return std::nullopt;
    }

    OpenFlag open(_isShowing);
    auto *dialog = new FavoriteCategoryDialog(std::move(categories));
    QObject::connect(dialog, &FavoriteCategoryDialog::confirmed, dialog, [layer, dialog](qint64 id) {
        if (layer)
            layer->close(dialog, QVariant::fromValue(id));
    });
    QObject::connect(dialog, &FavoriteCategoryDialog::cancelled, dialog, [layer, dialog] {
        if (layer)
            layer->close(dialog);
    });
    fw::ModalOptions options;
    options.barrierDismissible = false;
    options.backDismissible = false;
    auto presenting = layer->present(dialog, options);
    const std::optional<QVariant> result = co_await presenting;
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return result->value<qint64>();
}
