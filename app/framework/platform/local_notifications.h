#pragma once

#include <QString>

namespace fw {

/// The platform's local-notification service: shown now, shown every day at a time, cancelled.
/// This desktop has no such service, so `initialize` fails here; tests install a
/// FakeLocalNotifications through `setInstance`.
class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;

    /// Why this platform offers no service; empty where it offers one. Asked before `initialize`,
    /// so that a desktop without the service says so without unwinding an exception at every start.
    virtual QString unavailableReason() const;
    /// Prepares the service. Throws std::runtime_error when the platform offers none.
    virtual void initialize();
    /// Shows one notification now. Throws when the service is unusable.
    virtual void show(int id, const QString &title, const QString &body);
    /// Shows `body` every day at `hour`:`minute` local time until cancelled (replaces `id`).
    virtual void showDaily(int id, const QString &title, const QString &body, int hour, int minute);
    /// Removes the scheduled or shown notification `id`; unknown ids are fine.
    virtual void cancel(int id);

    /// The layer in use; the desktop one unless a test installed another.
    static LocalNotifications &instance();
    /// Installs `layer` (not owned); null restores the desktop layer.
    static void setInstance(LocalNotifications *layer);
};

} // namespace fw
