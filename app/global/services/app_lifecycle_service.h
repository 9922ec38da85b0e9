#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "framework/platform/wake_lock.h"

#include <QObject>
#include <QString>

#include <memory>

/// The application's lifecycle as the toolkit states it.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

/// "AppLifecycleState.paused" and so on.
QString appLifecycleStateName(AppLifecycleState state);
/// The line a page's controller logs when the app moves to `state` ("应用被隐藏" and so on); empty
/// for paused, where a learning run saves instead.
QString appLifecycleNote(AppLifecycleState state);

/// Follows the application's lifecycle and ties the screen wake lock to audio: while audio plays
/// with the application not in front the lock is held; once nothing plays in the background it
/// goes. It never takes the lock while the application is in front (the audio services do).
class AppLifecycleService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    /// `wakeLock` null: the platform's default lock.
    explicit AppLifecycleService(std::unique_ptr<fw::WakeLock> wakeLock = nullptr, QObject *parent = nullptr);
    ~AppLifecycleService() override;

    /// The registered instance, or null.
    static AppLifecycleService *to();

    fw::Observable<AppLifecycleState> lifecycleState{AppLifecycleState::resumed};
    bool isAudioPlaying() const { return m_audioPlaying; }
    bool isInBackground() const { return lifecycleState.value() != AppLifecycleState::resumed; }

    /// Follows the application object's state from here on.
    void onInit() override;
    void didChangeAppLifecycleState(AppLifecycleState state);
    void setAudioPlaying(bool playing);

    fw::WakeLock &wakeLock() const { return *m_wakeLock; }
    static AppLifecycleState fromQt(Qt::ApplicationState state);

    /// This desktop has no paused state of its own: the app counts as paused while it has
    /// windows and every one of them is hidden or minimised, and resumes when one shows again.
    void checkWindowsShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _onBackground();
    void _releaseWakeLockIfNeeded();

    std::unique_ptr<fw::WakeLock> m_wakeLock;
    bool m_audioPlaying = false;
    bool m_windowCheckQueued = false;
};
