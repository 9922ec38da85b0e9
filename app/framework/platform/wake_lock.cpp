/*
 * Holds off the screen saver through a session-bus call whose returned cookie is both the proof of
 * the lock and the key to release it. The factory picks this lock when the service is registered,
 * and otherwise one that merely tracks a flag. Enable and disable test the cookie first, so
 * repeated calls send nothing.
 */
#include "framework/platform/wake_lock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace fw {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

/// A lock for machines without a screen saver: holds its flag and nothing else.
class NullWakeLock : public WakeLock {
public:
    bool enable() override
    {
        m_enabled = true;
        return true;
    }
    bool disable() override
    {
        m_enabled = false;
        return true;
    }
    bool isEnabled() const override { return m_enabled; }

private:
    bool m_enabled = false;
};

} // namespace

std::unique_ptr<WakeLock> WakeLock::createDefault()
{
    // Decided once per call: a lock already handed out does not change kind if the service appears
    // later.
    if (ScreenSaverWakeLock::available())
        return std::make_unique<ScreenSaverWakeLock>();
    return std::make_unique<NullWakeLock>();
}

ScreenSaverWakeLock::~ScreenSaverWakeLock()
{
    // Gives back a lock still held when the owner drops the object; without one this returns
    // before touching the bus.
    disable();
}

bool ScreenSaverWakeLock::available()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    QDBusReply<bool> reply = bus.interface()->isServiceRegistered(kService);
    return reply.isValid() && reply.value();
}

bool ScreenSaverWakeLock::enable()
{
    if (m_cookie != 0)
        return true;
    QDBusInterface screenSaver(kService, kPath, kService, QDBusConnection::sessionBus());
    if (!screenSaver.isValid())
        return false;
    screenSaver.setTimeout(callLimitMs);
    QDBusReply<unsigned int> reply =
        screenSaver.call(QStringLiteral("Inhibit"), QCoreApplication::applicationName(), QStringLiteral("audio playback"));
    // On an error or timeout the cookie stays 0, so a later enable() tries again.
    if (!reply.isValid())
        return false;
    m_cookie = reply.value();
    return true;
}

bool ScreenSaverWakeLock::disable()
{
    if (m_cookie == 0)
        return true;
    const unsigned int cookie = m_cookie;
    // Cleared before the call, so even a failed release leaves isEnabled() false, and a second
    // disable() returns true without retrying.
    m_cookie = 0;
    QDBusInterface screenSaver(kService, kPath, kService, QDBusConnection::sessionBus());
    if (!screenSaver.isValid())
        return false;
    screenSaver.setTimeout(callLimitMs);
    QDBusMessage reply = screenSaver.call(QStringLiteral("UnInhibit"), cookie);
    return reply.type() != QDBusMessage::ErrorMessage;
}

} // namespace fw
