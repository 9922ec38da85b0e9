/*
 * Reads the desktop's light or dark preference from the settings portal over D-Bus and passes it
 * on as an X11 window property. ApplyTitleBarTheme remembers a window and, while no scheme is
 * known, asks the source to read; the source opens the bus on a pool thread, subscribes to
 * changes, sends an asynchronous call and answers with known or unreadable. A known scheme goes to
 * the remembered windows still alive, whether it came from a read or a change signal. As long as
 * the scheme or the subscription is missing, the end of a read starts the retry timer.
 */
#include "title_bar_theme.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPromise>
#include <QThreadPool>

#include <memory>

#include <xcb/xcb.h>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");
// A portal that does not answer in this time is as good as none.
constexpr int portalLimitMs = 1000;

// Waits for the X server's reply, so each call costs a round trip. The 0 (only_if_exists) makes
// the server create a missing atom; the reply is malloc'ed by xcb and belongs to the caller.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
}

} // namespace

/// Whether a session bus can be reached without starting one: libdbus would otherwise autolaunch a
/// daemon through X11 just to ask for a title-bar colour.
static bool sessionBusKnown()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// The lambda runs in read()'s pool task, so constructing the object does not touch the bus.
PortalColorScheme::PortalColorScheme(QObject *parent)
    : PortalColorScheme(
        [] { return sessionBusKnown() ? std::optional(QDBusConnection::sessionBus()) : std::nullopt; }, parent)
{
}

PortalColorScheme::PortalColorScheme(const QDBusConnection &bus, QObject *parent)
    : PortalColorScheme([bus] { return std::optional(bus); }, parent)
{
}

PortalColorScheme::PortalColorScheme(BusOpener opener, QObject *parent)
    : ColorSchemeSource(parent), m_opener(std::move(opener))
{
}

// Waits for a bus opening still under way; without any read the future is invalid and there is
// nothing to wait for.
PortalColorScheme::~PortalColorScheme()
{
    if (m_opened.isValid())
        m_opened.waitForFinished();
}

bool PortalColorScheme::watch(QDBusConnection &bus)
{
    // The slot's argument type is looked up by name when connecting: Qt 6.4 does not register
    // QDBusVariant by itself, and without it the subscription fails without a word.
    qRegisterMetaType<QDBusVariant>();
    const bool ok = bus.connect(portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
        SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    if (!ok)
        qWarning(
            "title bar: no subscription to the portal's setting changes: %s", qPrintable(bus.lastError().message()));
    return ok;
}

void PortalColorScheme::read()
{
    if (m_opening)
        return; // the answer of the read under way serves this one too
    m_opening = true;
    using Found = std::optional<QDBusConnection>;
    auto *opened = new QFutureWatcher<Found>(this);
    // Connected before setFuture, so a future that finishes early is still noticed. A future that
    // ended without a result counts as no bus.
    connect(opened, &QFutureWatcherBase::finished, this, [this, opened] {
        opened->deleteLater();
        m_opening = false;
        readFrom(opened->future().resultCount() > 0 ? opened->result() : Found());
    });
    // Shared: the pool takes a copyable task. Gone with this object, the watcher hears nothing.
    auto promise = std::make_shared<QPromise<Found>>();
    m_opened = promise->future();
    opened->setFuture(m_opened);
    // Connecting to a bus can block, hence the pool. The task holds its own copy of the opener and
    // does not use this object.
    QThreadPool::globalInstance()->start([promise, opener = m_opener] {
        promise->start();
        promise->addResult(opener());
        promise->finish();
    });
}

void PortalColorScheme::readFrom(std::optional<QDBusConnection> found)
{
    if (!found || !found->isConnected()) {
        Q_EMIT unreadable();
        return;
    }
    QDBusConnection bus = *found;
    // Subscribing comes before reading, so a change made between the two is not missed. After a
    // failure m_watching stays false and the next read tries again.
    if (!m_watching)
        m_watching = watch(bus);
    QDBusMessage call
        = QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, QStringLiteral("Read"));
    call << appearance << colorScheme;
    // A portal that exceeds the limit arrives here as an error reply and ends as unreadable.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, portalLimitMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        TitleBarScheme scheme;
        if (reply.isError() || !schemeFromValue(reply.argumentAt(0), &scheme)) {
            Q_EMIT unreadable();
            return;
        }
        Q_EMIT known(scheme);
    });
}

// Leaves `scheme` untouched when it returns false. Example: a variant holding a variant holding
// uint 1 is unwrapped at depths 0 and 1, the loop breaks at depth 2, and 1 gives Dark; 0 and 2
// give Light.
bool PortalColorScheme::schemeFromValue(const QVariant &value, TitleBarScheme *scheme)
{
    QVariant v = value;
    // The portal wraps the value once (ReadOne) or twice (Read); a bounded unwrap covers both.
    for (int depth = 0; depth < 4; ++depth) {
        if (v.canConvert<QDBusVariant>() && v.metaType() == QMetaType::fromType<QDBusVariant>()) {
            v = v.value<QDBusVariant>().variant();
            continue;
        }
        if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const QDBusArgument arg = v.value<QDBusArgument>();
            if (arg.currentType() != QDBusArgument::VariantType)
                return false;
            QDBusVariant inner;
            arg >> inner;
            v = inner.variant();
            continue;
        }
        break;
    }
    if (v.metaType().id() != QMetaType::UInt && v.metaType().id() != QMetaType::Int)
        return false;
    // A negative int wraps to a large number (-1 becomes 4294967295) and so fails the range check
    // too.
    const uint code = v.toUInt();
    if (code > 2)
        return false;
    *scheme = code == 1 ? TitleBarScheme::Dark : TitleBarScheme::Light;
    return true;
}

// The portal sends this signal for other settings as well, hence the filter. A value that cannot
// be read leaves the last scheme in force.
void PortalColorScheme::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != appearance || key != colorScheme)
        return;
    TitleBarScheme scheme;
    if (schemeFromValue(value.variant(), &scheme))
        Q_EMIT known(scheme);
}

void X11ThemeHint::apply(QWidget *window, TitleBarScheme scheme)
{
    // The property means something only to X11 window managers; on other platforms, such as
    // Wayland, the call does nothing.
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_atom_t property = internAtom(connection, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    const QByteArray variant = scheme == TitleBarScheme::Dark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
    // Format 8 means the length counts bytes: 4 for "dark", 5 for "light". winId() creates the
    // native window if there is none yet.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), property, utf8, 8,
        uint32_t(variant.size()), variant.constData());
    // xcb buffers requests; unflushed, the change could sit in the client until something else is
    // sent.
    xcb_flush(connection);
}

TitleBarTheme::TitleBarTheme(ColorSchemeSource *source, std::unique_ptr<ThemeHint> hint, QObject *parent, int retryMs)
    : QObject(parent), m_source(source), m_hint(std::move(hint))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryMs);
    connect(&m_retry, &QTimer::timeout, this, &TitleBarTheme::reread);
    connect(m_source, &ColorSchemeSource::known, this, &TitleBarTheme::onKnown);
    connect(m_source, &ColorSchemeSource::unreadable, this, &TitleBarTheme::onReadEnded);
}

void TitleBarTheme::onReadEnded()
{
    m_reading = false;
    // Even with a scheme known, a missing subscription keeps the reads going at the retry
    // interval, as changes would otherwise go unnoticed.
    if (!m_source->watching() || !m_known)
        m_retry.start();
}

void TitleBarTheme::reread()
{
    if (m_reading)
        return;
    m_reading = true;
    m_source->read();
}

TitleBarTheme::~TitleBarTheme() = default;

void TitleBarTheme::ApplyTitleBarTheme(QWidget *window)
{
    if (!window)
        return;
    // Remembered before the scheme is looked at, so a window that comes too early is served by
    // onKnown later; the check keeps repeated calls from listing it twice.
    if (!m_windows.contains(window))
        m_windows << window;
    if (m_known) {
        m_hint->apply(window, m_scheme);
        return;
    }
    if (!m_reading) {
        // Set before the call, so that a source answering from inside read() can clear it again.
        m_reading = true;
        m_source->read();
    }
}

void TitleBarTheme::forget(QWidget *window)
{
    m_windows.removeAll(window);
}

void TitleBarTheme::onKnown(TitleBarScheme scheme)
{
    // Must precede onReadEnded, which would otherwise start a retry after the first successful
    // answer.
    m_known = true;
    onReadEnded();
    m_scheme = scheme;
    // QPointer turns null when its widget is destroyed, so windows that went without forget() drop
    // out here.
    m_windows.removeIf([](const QPointer<QWidget> &w) { return w.isNull(); });
    for (const QPointer<QWidget> &w : std::as_const(m_windows))
        m_hint->apply(w, scheme);
}
