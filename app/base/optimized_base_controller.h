#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "framework/subscription.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <vector>

/// The controller base with an error state (listening training). Its resources are released on
/// close as BaseController's are; its lifecycle logs only the close.
class OptimizedBaseController : public fw::Controller {
    Q_OBJECT
public:
    explicit OptimizedBaseController(QObject *parent = nullptr) : fw::Controller(parent) {}

    std::vector<fw::Subscription> subscriptions;
    std::vector<QPointer<QTimer>> timers;
    std::vector<fw::Worker> workers;
    fw::Observable<bool> isLoading{false};
    fw::Observable<QString> loadingText;
    fw::Observable<bool> hasError{false};
    fw::Observable<QString> errorMessage;

    /// Shows the loading indicator with `text` and clears the error flag (the message stays).
    void showLoading(const QString &text = {});
    void hideLoading();
    void clearError();

    void onClose() override;

private:
    void _disposeResources();
};
