/*
 * Switches the observable loading and error state of a controller and releases its subscriptions,
 * timers and workers on close.
 */
#include "base/optimized_base_controller.h"

#include "base/base_controller.h"
#include "utils/log_utils.h"

void OptimizedBaseController::showLoading(const QString &text)
{
    isLoading.set(true);
    hasError.set(false);
    loadingText.set(text);
}

// Leaves hasError alone, so an error set during loading survives the end of loading.
void OptimizedBaseController::hideLoading()
{
    isLoading.set(false);
    loadingText.set(QString());
}

void OptimizedBaseController::clearError()
{
    hasError.set(false);
    errorMessage.set(QString());
}

void OptimizedBaseController::onClose()
{
    // Resources go first, before the base class closes.
    _disposeResources();
    fw::Controller::onClose();
    // The meta-object gives the runtime class name, so the log names the derived controller.
    LogUtils::printLog(QString::fromLatin1(metaObject()->className()) + QStringLiteral(" onClose:"),
                       QStringLiteral("Controller disposed"));
}

void OptimizedBaseController::_disposeResources()
{
    releaseControllerResources(QStringLiteral("OptimizedBaseController"), subscriptions, timers, workers);
}
