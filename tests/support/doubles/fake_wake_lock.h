#pragma once

#include "framework/platform/wake_lock.h"

namespace fw {

/// Records what it was asked; `failNext` makes the next call report failure.
class FakeWakeLock : public WakeLock {
public:
    bool enable() override;
    bool disable() override;
    bool isEnabled() const override { return m_enabled; }

    bool failNext = false;
    int enableCalls = 0;
    int disableCalls = 0;

private:
    bool m_enabled = false;
};

} // namespace fw
