/*
 * Turns a message into a bar on the current window's toast layer, built by a factory that must be
 * installed first. The typed helpers end in `showUnifiedToast`, which drops a quick repeat of the
 * last toast and logs when there is nowhere to show one. Episodes add a second gate: an error
 * tagged with an episode is raised once until that episode ends. The last toast and the open
 * episodes are static, so the whole process shares them.
 */
#include "utils/toast_utils.h"

#include "design/palette.h"
#include "framework/app_window.h"
#include "framework/clock.h"
#include "framework/navigator.h"
#include "framework/toast_layer.h"
#include "utils/log_utils.h"

namespace {
const QString kToastUtilsTag = QStringLiteral("ToastUtils");
// The layer removes a bar on its own only if the bar never got to leave (a backstop).
constexpr int kLayerBackstopMs = 2 * ToastUtils::barAnimationMs + 1000;

// Built on first call, so setting it does not depend on the order in which static objects are
// initialised across files. It stays empty until `setBarFactory`, and toasts are then only logged.
ToastUtils::BarFactory &barFactory()
{
    static ToastUtils::BarFactory factory;
    return factory;
}
} // namespace

void ToastUtils::setBarFactory(BarFactory factory)
{
    barFactory() = std::move(factory);
}

QString ToastUtils::_lastToastKey;
std::optional<QDateTime> ToastUtils::_lastToastTime;
QSet<QString> ToastUtils::_openEpisodes;

QString toastTypeName(ToastType type)
{
    switch (type) {
    case ToastType::success:
        return QStringLiteral("success");
    case ToastType::error:
        return QStringLiteral("error");
    case ToastType::warning:
        return QStringLiteral("warning");
    case ToastType::info:
        return QStringLiteral("info");
    case ToastType::loading:
        return QStringLiteral("loading");
    }
    return QStringLiteral("info");
}

ToastTypeStyle ToastTypeStyle::of(ToastType type)
{
    switch (type) {
    case ToastType::success:
        return { QColor(Palette::green500), QColor(Palette::green700), QStringLiteral("成功") };
    case ToastType::error:
        return { QColor(Palette::red500), QColor(Palette::red700), QStringLiteral("错误") };
    case ToastType::warning:
        return { QColor(Palette::orange500), QColor(Palette::orange700), QStringLiteral("警告") };
    case ToastType::info:
        return { QColor(Palette::blue500), QColor(Palette::blue700), QStringLiteral("提示") };
    case ToastType::loading:
        return { QColor(Palette::purple500), QColor(Palette::purple700), QStringLiteral("加载中") };
    }
    return of(ToastType::info);
}

// Open episodes go too, so the next `showEpisodeError` for any of them reaches `showError` again.
void ToastUtils::forgetLastToast()
{
    _lastToastKey.clear();
    _openEpisodes.clear();
    _lastToastTime.reset();
}

// Only the latest toast is compared: A, B, A in quick succession lets all three through.
bool ToastUtils::_isDuplicate(const QString &key, const QDateTime &now)
{
    if (key != _lastToastKey || !_lastToastTime)
        return false;
    const qint64 elapsedMs = _lastToastTime->msecsTo(now);
    // A clock set back must not silence this toast until it catches up again.
    if (elapsedMs < 0)
        return false;
    // Whole seconds, rounded down: 1999 ms counts as 1, so a repeat passes from the exact end of
    // the window.
    return elapsedMs / 1000 < duplicateWindowSeconds;
}

void ToastUtils::showUnifiedToast(
    const QString &message, const QString &title, ToastType type, std::chrono::milliseconds duration)
{
    try {
        fw::AppWindow *window = fw::AppWindow::current();
        if (!window || !window->toastLayer() || !barFactory()) {
            // Keyed by the message: the log's throttle would otherwise drop a different toast that
            // follows within its window, and the log is the only trace of a toast nobody saw.
            LogUtils::printLog(kToastUtilsTag,
                QStringLiteral("没有可显示提示的窗口，已忽略: ") + title + QStringLiteral(" ") + message, message,
                LogLevel::warn);
            return;
        }
        const QString key = title + QLatin1Char('_') + message + QLatin1Char('_') + toastTypeName(type);
        const QDateTime now = fw::Clock::instance().now();
        if (_isDuplicate(key, now))
            return;
        // A dropped repeat returns before this, so the window runs from the last toast let
        // through, and a steady stream of repeats still surfaces now and then.
        _lastToastKey = key;
        _lastToastTime = now;

        // A negative duration counts as 0. For 2000 the layer gets 3000 plus twice the bar
        // animation, giving the bar time to leave by itself first.
        const int durationMs = int(std::max<qint64>(0, duration.count()));
        QWidget *bar = barFactory()(title, message, type, durationMs);
        window->toastLayer()->show(bar, Qt::AlignTop | Qt::AlignHCenter, durationMs + kLayerBackstopMs);
    } catch (const std::exception &e) {
        LogUtils::printLog(
            kToastUtilsTag, QStringLiteral("显示提示失败: ") + QString::fromUtf8(e.what()), {}, LogLevel::error);
    } catch (...) {
        LogUtils::printLog(kToastUtilsTag, QStringLiteral("显示提示失败"), {}, LogLevel::error);
    }
}

void ToastUtils::showSuccess(const QString &message, const QString &title)
{
    showUnifiedToast(message, title, ToastType::success);
}

void ToastUtils::showError(const QString &message, const QString &title)
{
    showUnifiedToast(message, title, ToastType::error);
}

// The episode is marked open even if `showUnifiedToast` then drops the toast as a repeat or finds
// no window; it stays silent until `endEpisode` or `forgetLastToast`.
void ToastUtils::showEpisodeError(const QString &episode, const QString &message)
{
    if (_openEpisodes.contains(episode))
        return;
    _openEpisodes.insert(episode);
    showError(message);
}

void ToastUtils::endEpisode(const QString &episode)
{
    _openEpisodes.remove(episode);
}

void ToastUtils::showInfo(const QString &message, const QString &title)
{
    showUnifiedToast(message, title, ToastType::info);
}

void ToastUtils::showWarning(const QString &message)
{
    showUnifiedToast(message, QStringLiteral("警告"), ToastType::warning);
}

void ToastUtils::showLoading(const QString &message)
{
    showUnifiedToast(message, QStringLiteral("加载中"), ToastType::loading, loadingDuration);
}

ToastUtils &ToastUtils::getIns()
{
    static ToastUtils instance;
    return instance;
}

// Nothing is awaited, so the task finishes once the toast is requested, not when the bar goes
// away.
QCoro::Task<> ToastUtils::show(QString message)
{
    showInfo(message);
    co_return;
}
