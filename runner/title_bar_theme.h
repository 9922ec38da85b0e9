#pragma once

#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

/// The desktop's colour-scheme preference as the title bar needs it.
enum class TitleBarScheme { Light, Dark };

/// Where the preference comes from. `read` answers later with `known` or `unreadable`; `known`
/// comes again whenever the desktop changes it.
class ColorSchemeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void read() = 0;

Q_SIGNALS:
    void known(TitleBarScheme scheme);
    void unreadable();
};

/// The freedesktop portal's "org.freedesktop.appearance" "color-scheme" over the session bus
/// (1 prefers dark; 0, no preference, and 2 are light), and its change signal.
class PortalColorScheme : public ColorSchemeSource {
    Q_OBJECT
public:
    using ColorSchemeSource::ColorSchemeSource;
    void read() override;

    /// The portal's value (a uint32, possibly wrapped in variants) as a scheme; false when it is
    /// not one.
    static bool schemeFromValue(const QVariant &value, TitleBarScheme *scheme);

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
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
/// preference cannot be read it changes nothing.
class TitleBarTheme : public QObject {
    Q_OBJECT
public:
    TitleBarTheme(ColorSchemeSource *source, std::unique_ptr<ThemeHint> hint, QObject *parent = nullptr);
    ~TitleBarTheme() override;

    void ApplyTitleBarTheme(QWidget *window);
    void forget(QWidget *window);

private:
    void onKnown(TitleBarScheme scheme);

    ColorSchemeSource *m_source;
    std::unique_ptr<ThemeHint> m_hint;
    QList<QPointer<QWidget>> m_windows;
    bool m_known = false;
    bool m_reading = false;
    TitleBarScheme m_scheme = TitleBarScheme::Light;
};
