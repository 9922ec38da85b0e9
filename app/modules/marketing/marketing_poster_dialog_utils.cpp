/*
 * Puts a poster on the window's modal layer, once the poster service agrees. showPosterDialog()
 * gives way to another open dialog, goes ahead if there is a window, and otherwise waits once and
 * looks again. _showDialogInternal() makes the last check, then marks the poster as showing,
 * presents it and marks it closed. Both log an exception instead of passing it on.
 */
#include "modules/marketing/marketing_poster_dialog_utils.h"

#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/modal_layer.h"
#include "modules/marketing/marketing_poster_dialog.h"
#include "modules/marketing/marketing_poster_service.h"
#include "utils/log_utils.h"

#include <QPointer>

#include <exception>

namespace {
void utilsLog(const QString &message, const QString &secTag = {})
{
    LogUtils::printLog(QStringLiteral("MarketingPosterDialogUtils"), message, secTag);
}

// Without a service no poster counts as showing.
bool showingPoster()
{
    MarketingPosterService *service = MarketingPosterService::to();
    return service && service->isShowingPoster();
}
} // namespace

QCoro::Task<> MarketingPosterDialogUtils::showPosterDialog(MarketingPosterModel poster)
{
    std::exception_ptr error;
    try {
        utilsLog(QStringLiteral("显示营销海报弹窗: ") + poster.title, QStringLiteral("show"));
        // An open dialog stops the poster unless the service says a poster is what is showing;
        // that case goes on to the check in _showDialogInternal().
        if (MarketingPosterService::isDialogOpen() && !showingPoster()) {
            utilsLog(QStringLiteral("检测到已有对话框打开，跳过显示营销海报"), QStringLiteral("busy"));
            co_return;
        }
        if (fw::AppWindow::current()) {
            QCoro::Task<> show = _showDialogInternal(poster);
            co_await std::move(show);
            co_return;
        }
        utilsLog(QStringLiteral("上下文未就绪，延迟显示营销海报"), QStringLiteral("not-ready"));
        QCoro::Task<> pause = fw::Clock::instance().sleep(notReadyRetryMs);
        co_await std::move(pause);
        // Looked at again because a dialog may have opened during the wait. Here any open dialog
        // cancels, with no exception for a poster.
        if (MarketingPosterService::isDialogOpen()) {
            utilsLog(QStringLiteral("延迟显示时检测到已有对话框，取消显示"), QStringLiteral("late-busy"));
        } else if (fw::AppWindow::current()) {
            // Not awaited, so this coroutine ends without waiting for the dialog, unlike the
            // direct path above.
            fw::fireAndForget(_showDialogInternal(poster), QStringLiteral("MarketingPosterDialogUtils.late"));
        } else {
            utilsLog(QStringLiteral("延迟后上下文仍未就绪，取消显示营销海报"), QStringLiteral("gave-up"));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        utilsLog(QStringLiteral("显示营销海报弹窗失败: ") + fw::describeException(error), QStringLiteral("error"));
}

QCoro::Task<> MarketingPosterDialogUtils::_showDialogInternal(MarketingPosterModel poster)
{
    MarketingPosterService *service = MarketingPosterService::to();
    if (!service || !service->shouldShowPoster()) {
        utilsLog(QStringLiteral("显示前检查不通过，取消显示营销海报"), QStringLiteral("refused"));
        co_return;
    }
    // The service can go away while the dialog is up, so it is followed by a guarded pointer
    // across the waits.
    QPointer<MarketingPosterService> guard(service);
    std::exception_ptr error;
    try {
        QCoro::Task<> mark = service->markPosterShowing();
        co_await std::move(mark);
        fw::AppWindow *window = fw::AppWindow::current();
        // The throw lands in the handler below, so the showing mark set just before is still taken
        // back at the end.
        if (!window)
            throw std::runtime_error("没有窗口");
        fw::ModalOptions options;
        QColor barrier(Qt::black);
        barrier.setAlphaF(0.5f);
        options.barrierColor = barrier;
        options.barrierDismissible = true;
        auto shown = window->modalLayer()->present(new MarketingPosterDialog(poster), options);
        co_await std::move(shown);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        utilsLog(QStringLiteral("显示营销海报弹窗失败: ") + fw::describeException(error), QStringLiteral("error"));
    // Reached after success and failure alike; returning early from the handler would leave the
    // poster marked as showing.
    if (guard)
        guard->markPosterClosed();
}
