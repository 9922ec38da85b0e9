#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

/// The desktop's colour-scheme preference as the title bar needs it.
enum class TitleBarScheme { Light, Dark };

/// Where the preference comes from. `read` answers later with `known` or `unreadable`; `known`
/// comes again whenever the desktop changes it.
class ColorSchemeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void read() = 0;
    /// Whether later changes will be told through `known`.
    virtual bool watching() const { return true; }

Q_SIGNALS:
    void known(TitleBarScheme scheme);
    void unreadable();
};

/// The freedesktop portal's "org.freedesktop.appearance" "color-scheme" over the session bus
/// (1 prefers dark; 0, no preference, and 2 are light), and its change signal. The bus is reached
/// on a pool thread: connecting waits for the bus's handshake (and starts Qt's bus thread), which
/// the window being opened need not wait for.
class PortalColorScheme : public ColorSchemeSource {
    Q_OBJECT
public:
    /// Reaches the bus, or tells there is none; called on a pool thread.
    using BusOpener = std::function<std::optional<QDBusConnection>()>;

    /// On the session bus, when one can be reached without starting one.
    explicit PortalColorScheme(QObject *parent = nullptr);
    /// On `bus`.
    explicit PortalColorScheme(const QDBusConnection &bus, QObject *parent = nullptr);
    /// On the bus `opener` reaches.
    explicit PortalColorScheme(BusOpener opener, QObject *parent = nullptr);
    /// Waits for a bus still being reached: the pool thread must not be connecting while the
    /// application object goes (a process that hands its links over ends at once).
    ~PortalColorScheme() override;
    void read() override;
    bool watching() const override { return m_watching; }

    /// The portal's value (a uint32, possibly wrapped in variants) as a scheme; false when it is
    /// not one.
    static bool schemeFromValue(const QVariant &value, TitleBarScheme *scheme);

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void readFrom(std::optional<QDBusConnection> found);
    bool watch(QDBusConnection &bus);

    BusOpener m_opener;
    QFuture<std::optional<QDBusConnection>> m_opened;
    bool m_opening = false;
    bool m_watching = false;
};

/// Where the window system takes the hint.
class ThemeHint {
public:
    virtual ~ThemeHint() = default;
    virtual void apply(QWidget *window, TitleBarScheme scheme) = 0;
};

/// The X11 window property "_GTK_THEME_VARIANT" ("dark" or "light"), which window managers read
/// for the title bar. Nothing on another platform.
class X11ThemeHint : public ThemeHint {
public:
    void apply(QWidget *window, TitleBarScheme scheme) override;
};

/// Applies the desktop's scheme to the windows it is given and again on every change; while the
/// preference cannot be read it changes nothing. While the source cannot be read or does not watch
/// for changes (no portal yet, a failed subscription), it asks again every `retryMs`.
class TitleBarTheme : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultRetryMs = 30000;

    TitleBarTheme(ColorSchemeSource *source, std::unique_ptr<ThemeHint> hint, QObject *parent = nullptr,
        int retryMs = defaultRetryMs);
    ~TitleBarTheme() override;

    void ApplyTitleBarTheme(QWidget *window);
    void forget(QWidget *window);
    /// Whether another read is due.
    bool retrying() const { return m_retry.isActive(); }

private:
    void onKnown(TitleBarScheme scheme);
    void onReadEnded();
    void reread();

    ColorSchemeSource *m_source;
    QTimer m_retry;
    std::unique_ptr<ThemeHint> m_hint;
    QList<QPointer<QWidget>> m_windows;
    bool m_known = false;
    bool m_reading = false;
    TitleBarScheme m_scheme = TitleBarScheme::Light;
};
