#pragma once

#include <memory>

namespace fw {

/// Keeps the screen from blanking while audio plays with nobody touching the app. Enabling twice
/// holds one lock; disabling without a lock does nothing. Failures come back as false.
class WakeLock {
public:
    virtual ~WakeLock() = default;
    virtual bool enable() = 0;
    virtual bool disable() = 0;
    virtual bool isEnabled() const = 0;

    /// The desktop's screen-saver inhibition over the session bus, or a lock that does nothing
    /// when no session bus answers.
    static std::unique_ptr<WakeLock> createDefault();
};

/// org.freedesktop.ScreenSaver Inhibit/UnInhibit. Each call waits at most `callLimitMs` for the
/// bus, so a machine without a screen saver never stalls playback.
class ScreenSaverWakeLock : public WakeLock {
public:
    static constexpr int callLimitMs = 300;

    ScreenSaverWakeLock() = default;
    ~ScreenSaverWakeLock() override;

    bool enable() override;
    bool disable() override;
    bool isEnabled() const override { return m_cookie != 0; }

    /// Whether a session bus is connected and the screen-saver service is there.
    static bool available();

private:
    unsigned int m_cookie = 0;
};

} // namespace fw
