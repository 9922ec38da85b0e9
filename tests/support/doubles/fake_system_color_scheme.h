#pragma once

#include "framework/platform/system_color_scheme.h"

namespace fw {

/// A settable system preference for tests.
class FakeSystemColorScheme : public SystemColorScheme {
    Q_OBJECT
public:
    explicit FakeSystemColorScheme(bool dark = false, QObject *parent = nullptr)
        : SystemColorScheme(parent), m_dark(dark)
    {
    }
    bool isDark() const override { return m_dark; }
    /// Emits `changed` when the value really changes.
    void setDark(bool dark)
    {
        if (dark == m_dark)
            return;
        m_dark = dark;
        Q_EMIT changed(dark);
    }

private:
    bool m_dark;
};

} // namespace fw
