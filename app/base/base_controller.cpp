/*
 * Gives page controllers a loading state and a common way to release what they start. Subclasses
 * put subscriptions, timers and workers into the three public lists; `onClose` hands these lists
 * to `releaseControllerResources`, which empties each through `drain` before the framework's own
 * close step runs. One static hook, shared by all controllers, runs at the start of each
 * construction.
 */
#include "base/base_controller.h"

#include "framework/async.h"
#include "utils/log_utils.h"

#include <utility>

// Empty until `setEnsureHttpClient` is called; controllers built before that skip the hook.
std::function<void()> BaseController::ensureHttpClient;

namespace {

// A release that keeps refilling its own list would never end; this many rounds is plenty.
constexpr int kMaxReleaseRounds = 8;

// Releases batch by batch until `list` stays empty. An item that throws is logged and doesn't stop
// the ones after it.
template <typename Item, typename Release>
void drain(std::vector<Item> &list, const QString &logTag, const QString &failureText, Release release)
{
    for (int round = 0; !list.empty(); ++round) {
        // Rounds 0 to 7 release their batch; whatever is listed after the eighth is logged and
        // cleared without a call to `release`.
        if (round == kMaxReleaseRounds) {
            LogUtils::printLog(logTag, failureText + QStringLiteral("list keeps growing during release"));
            list.clear();
            return;
        }
        // Moving the items out first lets a release callback append to `list` without invalidating
        // the loop below.
        std::vector<Item> batch = std::exchange(list, {});
        for (Item &item : batch) {
            try {
                release(item);
            } catch (...) {
                LogUtils::printLog(logTag, failureText + fw::describeException(std::current_exception()));
            }
        }
    }
}

} // namespace

void releaseControllerResources(const QString &logTag, std::vector<fw::Subscription> &subscriptions,
                                std::vector<QPointer<QTimer>> &timers, std::vector<fw::Worker> &workers)
{
    drain(subscriptions, logTag, QStringLiteral("取消订阅失败: "), [](fw::Subscription &s) { s.cancel(); });
    drain(timers, logTag, QStringLiteral("取消定时器失败: "), [](QPointer<QTimer> &t) {
        // The QPointer is null when the timer has already been deleted, so such an entry is
        // skipped.
        if (QTimer *timer = t.data()) {
            timer->stop();
            // Deferred deletion matters because the controller may be closed from within this
            // timer's own timeout callback.
            timer->deleteLater();
        }
    });
    drain(workers, logTag, QStringLiteral("取消Worker失败: "), [](fw::Worker &w) { w.dispose(); });
}

BaseController::BaseController(QObject *parent) : fw::Controller(parent)
{
    // Calling an empty std::function would throw, hence the test.
    if (ensureHttpClient)
        ensureHttpClient();
}

// Calls are not counted: a single `hideLoading` ends any number of `showLoading` calls.
void BaseController::showLoading(const std::optional<QString> &text)
{
    isLoading.set(true);
    if (text)
        loadingText.set(*text);
}

void BaseController::hideLoading()
{
    isLoading.set(false);
    loadingText.set(QString());
}

void BaseController::onInit()
{
    fw::Controller::onInit();
    // `metaObject()` is virtual, so the log shows the name of a subclass that declares Q_OBJECT.
    LogUtils::printLog(QString::fromLatin1(metaObject()->className()) + QStringLiteral(" onInit:"),
                       QStringLiteral("Controller initialized"));
}

void BaseController::onReady()
{
    fw::Controller::onReady();
    LogUtils::printLog(QString::fromLatin1(metaObject()->className()) + QStringLiteral(" onReady:"),
                       QStringLiteral("Controller is ready"));
}

void BaseController::onClose()
{
    // Must come before the base call, so that resources go while the controller is not yet through
    // its close step.
    _disposeResources();
    fw::Controller::onClose();
    LogUtils::printLog(QString::fromLatin1(metaObject()->className()) + QStringLiteral(" onClose:"),
                       QStringLiteral("Controller disposed"));
}

QTimer *BaseController::addTimer(int ms, bool repeat, std::function<void()> fn)
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(!repeat);
    timer->setInterval(ms);
    connect(timer, &QTimer::timeout, this, [this, fn = std::move(fn)] {
        // Covers a timeout that is delivered once the controller has closed.
        if (closed())
            return;
        // Qt doesn't support exceptions leaving a slot, so they are logged here; a repeating timer
        // keeps running.
        try {
            fn();
        } catch (...) {
            LogUtils::printLog(QString::fromLatin1(metaObject()->className()),
                               QStringLiteral("定时器回调失败: ") + fw::describeException(std::current_exception()),
                               {}, LogLevel::error);
        }
    });
    timers.emplace_back(timer);
    if (!closed())
        timer->start();
    return timer;
}

void BaseController::_disposeResources()
{
    releaseControllerResources(QStringLiteral("BaseController"), subscriptions, timers, workers);
}
