#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "framework/subscription.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

/// Base of the page controllers: a loading state, and the listeners, timers and reactive workers
/// that subclasses start and that are released when the controller closes.
class BaseController : public fw::Controller {
    Q_OBJECT
public:
    explicit BaseController(QObject *parent = nullptr);

    fw::Observable<bool> isLoading{false};
    fw::Observable<QString> loadingText;
    /// Cancelled, stopped and disposed, in this order, by `onClose`.
    std::vector<fw::Subscription> subscriptions;
    std::vector<QPointer<QTimer>> timers;
    std::vector<fw::Worker> workers;

    /// Shows the loading indicator; a given text (even an empty one) replaces `loadingText`.
    void showLoading(const std::optional<QString> &text = std::nullopt);
    /// Hides the indicator and empties its text.
    void hideLoading();

    void onInit() override;
    void onReady() override;
    void onClose() override;

    /// Starts a timer owned by this controller and listed in `timers`. Its calls never outlive
    /// the controller's close; after close the timer is made but not started.
    QTimer *addTimer(int ms, bool repeat, std::function<void()> fn);

    static void setEnsureHttpClient(std::function<void()> hook) { ensureHttpClient = std::move(hook); }

protected:
    static std::function<void()> ensureHttpClient;

private:
    void _disposeResources();
};

/// The release both controller bases share: each list in turn is moved out and walked, each item
/// released; a failure is logged under `logTag` and the walk goes on. Items added while a list is
/// walked are released in a further round, so the lists end empty.
void releaseControllerResources(const QString &logTag, std::vector<fw::Subscription> &subscriptions,
                                std::vector<QPointer<QTimer>> &timers, std::vector<fw::Worker> &workers);
