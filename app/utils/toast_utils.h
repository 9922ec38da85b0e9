#pragma once

#include <QColor>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

/// The kind of a toast; the order is its index.
enum class ToastType { success, error, warning, info, loading };

/// The enumerator's own name ("warning"); part of the duplicate key.
QString toastTypeName(ToastType type);

/// Fixed look of one toast kind (Material palette).
struct ToastTypeStyle {
    QColor colour; ///< shade 500: the icon; at 15 % opacity the bar's background
    QColor textColour; ///< shade 700: title and message
    QString defaultTitle;

    static ToastTypeStyle of(ToastType type);
};

/// The one way to show a short, self-dismissing message: a floating bar at the top of the window
/// with an icon, a title and a message. It never blocks input and returns nothing.
///
/// The same toast (title, message and kind) is not shown again within 5 s of the last time it
/// was really shown. With no window to show on, the call is logged and dropped.
class ToastUtils {
public:
    static constexpr std::chrono::milliseconds defaultDuration{ 3000 };
    static constexpr std::chrono::milliseconds loadingDuration{ 1000 };
    static constexpr qint64 duplicateWindowSeconds = 5;
    /// How long a bar takes to slide in, and again to leave.
    static constexpr int barAnimationMs = 600;

    /// Builds the bar of one toast (title, message, kind, duration in ms); the widget kit above
    /// this floor provides it at start-up. Without one, toasts are logged and dropped.
    using BarFactory
        = std::function<QWidget *(const QString &title, const QString &message, ToastType type, int durationMs)>;
    static void setBarFactory(BarFactory factory);

    static void showUnifiedToast(const QString &message, const QString &title, ToastType type,
        std::chrono::milliseconds duration = defaultDuration);

    static void showSuccess(const QString &message, const QString &title = QStringLiteral("成功"));
    static void showError(const QString &message, const QString &title = QStringLiteral("错误"));
    static void showInfo(const QString &message, const QString &title = QStringLiteral("提示"));
    /// Title "警告".
    static void showWarning(const QString &message);
    /// Title "加载中", shown for one second.
    static void showLoading(const QString &message);

    /// An error toast told once for a run of failures of one service (`episode` names it): a
    /// failure that comes back on every question would otherwise toast again past the 5 s
    /// window. Silent until `endEpisode(episode)`, which the service calls on its next success.
    static void showEpisodeError(const QString &episode, const QString &message);
    static void endEpisode(const QString &episode);

    /// Forgets the last toast and every open episode, so the next toast shows even if it repeats
    /// one (each test starts so).
    static void forgetLastToast();

    /// The shared instance, made on first use; it only exists for `show`.
    static ToastUtils &getIns();
    /// An info toast with the title "提示"; completes at once.
    QCoro::Task<> show(QString message);

private:
    ToastUtils() = default;
    static bool _isDuplicate(const QString &key, const QDateTime &now);

    static QString _lastToastKey;
    static QSet<QString> _openEpisodes;
    static std::optional<QDateTime> _lastToastTime;
};
