/*
 * Turns Qt application states and window visibility into one lifecycle state and releases the wake
 * lock when the app is in the background without audio. Qt's state signal, the quit signal and the
 * window check all feed didChangeAppLifecycleState, which stores the state and then acts on it.
 * The window check is needed because hiding or minimizing windows is judged here from the windows
 * themselves. m_audioPlaying is the shared condition: while it is true the lock is not released.
 */
#include "global/services/app_lifecycle_service.h"

#include "framework/async.h"
#include "framework/container.h"
#include "framework/platform/wake_lock.h"
#include "global/services/background_audio_service.h"
#include "utils/log_utils.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace {
const QString kAppLifecycleServiceTag = QStringLiteral("AppLifecycleService");

} // namespace

QString appLifecycleStateName(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::resumed:
        return QStringLiteral("AppLifecycleState.resumed");
    case AppLifecycleState::inactive:
        return QStringLiteral("AppLifecycleState.inactive");
    case AppLifecycleState::hidden:
        return QStringLiteral("AppLifecycleState.hidden");
    case AppLifecycleState::paused:
        return QStringLiteral("AppLifecycleState.paused");
    case AppLifecycleState::detached:
        return QStringLiteral("AppLifecycleState.detached");
    }
    // Reached only by a value outside the enum, which is named as resumed.
    return QStringLiteral("AppLifecycleState.resumed");
}

QString appLifecycleNote(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::detached:
        return QStringLiteral("应用即将被销毁");
    case AppLifecycleState::resumed:
        return QStringLiteral("应用恢复到前台");
    case AppLifecycleState::inactive:
        return QStringLiteral("应用失去焦点");
    case AppLifecycleState::hidden:
        return QStringLiteral("应用被隐藏");
    // Paused has no note of its own and yields a null string.
    case AppLifecycleState::paused:
        break;
    }
    return {};
}

AppLifecycleService::AppLifecycleService(std::unique_ptr<fw::WakeLock> wakeLock, QObject *parent)
    : QObject(parent), m_wakeLock(wakeLock ? std::move(wakeLock) : fw::WakeLock::createDefault())
{
}

AppLifecycleService::~AppLifecycleService() = default;

AppLifecycleService *AppLifecycleService::to()
{
    return fw::Container::instance().tryFind<AppLifecycleService>();
}

// Suspended maps to paused, the state checkWindowsShown also uses when no window is showing. An
// unknown value counts as resumed.
AppLifecycleState AppLifecycleService::fromQt(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    return AppLifecycleState::resumed;
}

void AppLifecycleService::onInit()
{
    // The cast fails in a program without a GUI application; nothing is connected then and the
    // state keeps its initial value.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Without a window manager the window never becomes active; before any change arrives the
        // toolkit knows no real state, and that counts as resumed.
        if (app->applicationState() != Qt::ApplicationInactive)
            lifecycleState.set(fromQt(app->applicationState()));
        // The starting state above is stored directly, so background handling begins with the
        // first change and not at start-up.
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState s) { didChangeAppLifecycleState(fromQt(s)); });
        // The end of the event loop is the desktop's "detached".
        connect(app, &QCoreApplication::aboutToQuit, this,
                [this] { didChangeAppLifecycleState(AppLifecycleState::detached); });
        // A filter on the application object sees the events of every object in its thread, which
        // is why eventFilter first narrows by event type and then to windows.
        app->installEventFilter(this);
    }
    LogUtils::printLog(kAppLifecycleServiceTag, QStringLiteral("应用生命周期服务已初始化"), QStringLiteral("init"));
}

bool AppLifecycleService::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The queued flag merges a burst of events: a hide followed by a show in the same turn leads
    // to one check, made after both. The cheap type test comes first because this runs for every
    // event.
    if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowStateChange) && !m_windowCheckQueued
        && qobject_cast<QWindow *>(watched)) {
        // Settle first: a window being replaced hides before its successor shows.
        m_windowCheckQueued = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the check, so a window event caused by the check itself can queue
            // another one.
            m_windowCheckQueued = false;
            checkWindowsShown();
        });
    }
    // The event is passed on to the base class, so watching windows does not swallow anything.
    return QObject::eventFilter(watched, event);
}

void AppLifecycleService::checkWindowsShown()
{
    bool anyWindow = false;
    bool anyShown = false;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // Popups, tooltips and similar helper windows are left out: one still showing does not
        // keep the app in front, and one hiding does not send it back.
        const Qt::WindowType type = window->type();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        anyWindow = true;
        // A minimized window can still report itself visible, so both conditions are needed.
        if (window->isVisible() && !(window->windowStates() & Qt::WindowMinimized))
            anyShown = true;
    }
    const AppLifecycleState state = lifecycleState.value();
    // Windows close while the app quits, and that must not turn detached back into paused.
    if (state == AppLifecycleState::detached)
        return;
    // With two windows and one minimized, anyShown is true and nothing changes; minimizing the
    // second gives paused, and restoring either gives resumed. With no windows at all the state
    // stays. A shown window changes only paused, leaving inactive and hidden to Qt's own signal.
    if (anyWindow && !anyShown && state != AppLifecycleState::paused)
        didChangeAppLifecycleState(AppLifecycleState::paused);
    else if (anyShown && state == AppLifecycleState::paused)
        didChangeAppLifecycleState(AppLifecycleState::resumed);
}

void AppLifecycleService::didChangeAppLifecycleState(AppLifecycleState state)
{
    // Called from Qt signal handlers, which exceptions must not leave, so everything thrown here
    // ends in the log.
    try {
        lifecycleState.set(state);
        switch (state) {
        case AppLifecycleState::resumed:
            LogUtils::printLog(kAppLifecycleServiceTag, QStringLiteral("应用回到前台"), QStringLiteral("resumed"));
            break;
        // All three count as background, so going from inactive to paused runs the work twice; the
        // second release finds the lock already disabled and returns.
        case AppLifecycleState::inactive:
        case AppLifecycleState::hidden:
        case AppLifecycleState::paused:
            _onBackground();
            break;
        case AppLifecycleState::detached:
            LogUtils::printLog(kAppLifecycleServiceTag, QStringLiteral("应用已分离"), QStringLiteral("detached"));
            // Uses the last known audio state without asking the audio service again, so audio
            // marked as playing keeps the lock even here.
            _releaseWakeLockIfNeeded();
            break;
        }
    } catch (...) {
        LogUtils::printLog(kAppLifecycleServiceTag,
            QStringLiteral("处理生命周期变化失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("change"), LogLevel::error);
    }
}

void AppLifecycleService::_onBackground()
{
    LogUtils::printLog(
        kAppLifecycleServiceTag, QStringLiteral("应用进入后台，开始优化资源"), QStringLiteral("background"));
    try {
        // Refreshes the flag from the audio service; if none is registered, the last value given
        // to setAudioPlaying stands.
        if (auto *audio = fw::Container::instance().tryFind<BackgroundAudioService>())
            m_audioPlaying = audio->isPlaying.value();
    } catch (...) {
        LogUtils::printLog(kAppLifecycleServiceTag,
            QStringLiteral("检查音频状态失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("audioState"), LogLevel::warn);
        // An unreadable state counts as silence, so the lock is released rather than held on a
        // guess.
        m_audioPlaying = false;
    }
    if (!m_audioPlaying)
        _releaseWakeLockIfNeeded();
}

// Does nothing if the lock is off or audio is playing, so callers may repeat it freely. Failures
// are logged and not thrown.
void AppLifecycleService::_releaseWakeLockIfNeeded()
{
    try {
        if (!m_wakeLock->isEnabled() || m_audioPlaying)
            return;
        // A refusal is thrown to reach the same warning as an exception from the platform.
        if (!m_wakeLock->disable())
            throw std::runtime_error("wake lock refused to disable");
        LogUtils::printLog(
            kAppLifecycleServiceTag, QStringLiteral("已禁用wakelock以节省电量"), QStringLiteral("release"));
    } catch (...) {
        LogUtils::printLog(kAppLifecycleServiceTag,
            QStringLiteral("禁用wakelock失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("releaseError"), LogLevel::warn);
    }
}

void AppLifecycleService::setAudioPlaying(bool playing)
{
    // Stored before anything else because _releaseWakeLockIfNeeded reads it; with the old value
    // still true, stopping audio would not release the lock.
    m_audioPlaying = playing;
    // Audio starting in the background takes the lock and audio stopping there releases it at
    // once. In the foreground only the flag changes.
    if (playing && isInBackground()) {
        try {
            if (!m_wakeLock->enable())
                throw std::runtime_error("wake lock refused to enable");
        } catch (...) {
            LogUtils::printLog(kAppLifecycleServiceTag,
                QStringLiteral("启用wakelock失败: ") + fw::describeException(std::current_exception()),
                QStringLiteral("enableError"), LogLevel::warn);
        }
        return;
    }
    if (!playing && isInBackground())
        _releaseWakeLockIfNeeded();
}
