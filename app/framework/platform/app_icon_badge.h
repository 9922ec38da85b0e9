#pragma once

namespace fw {

/// The count shown on the application icon. This desktop has no icon badge: the desktop layer
/// answers "not supported" and ignores counts; tests install a FakeAppIconBadge.
class AppIconBadge {
public:
    virtual ~AppIconBadge() = default;

    /// Throws std::runtime_error when the platform cannot tell.
    virtual bool isSupported();
    /// Shows `count`; 0 removes the badge. Throws when it cannot be set.
    virtual void setCount(int count);

    static AppIconBadge &instance();
    /// Installs `layer` (not owned); null restores the desktop layer.
    static void setInstance(AppIconBadge *layer);
};

} // namespace fw
