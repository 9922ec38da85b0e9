#pragma once

#include <QObject>

namespace fw {

/// Whether the system prefers dark, and when that changes. Qt 6.4 has no colour-scheme signal,
/// so the real layer reads the platform palette's lightness and listens for theme and palette
/// changes; tests install a settable one.
class SystemColorScheme : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isDark() const = 0;

    /// The process-wide layer: the installed one, else the real one (made on first use).
    static SystemColorScheme &instance();
    /// Installs `scheme` (not owned) as the process-wide layer; null restores the real one.
    static void setInstance(SystemColorScheme *scheme);

Q_SIGNALS:
    /// The system's preference changed to `dark`.
    void changed(bool dark);
};

/// The real layer: the platform palette's window colour decides (darker than its text: dark).
/// It watches QEvent::ThemeChange and, while the app has not installed a palette of its own,
/// QEvent::ApplicationPaletteChange.
class PaletteColorScheme : public SystemColorScheme {
    Q_OBJECT
public:
    explicit PaletteColorScheme(QObject *parent = nullptr);
    bool isDark() const override { return m_dark; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void probe();
    static bool readPlatformDark();

    bool m_dark = false;
    bool m_probeQueued = false;
    bool m_probing = false;
};

} // namespace fw
