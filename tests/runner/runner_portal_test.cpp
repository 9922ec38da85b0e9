// The title bar's scheme read from a desktop portal on a private session bus of its own, and the
// runner asking again while the desktop cannot answer.
#include "title_bar_theme.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The well-known bus name, object path and interface that the fake claims and signals under; a
// client looking for the desktop portal finds the fake only if all three match.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

/// A `dbus-daemon --session` of the test's own, stopped with the test.
class PrivateBus {
public:
    // The address stays empty if the daemon does not start or prints nothing in time, so a test
    // must check address() before it connects.
    PrivateBus()
    {
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        // With --nofork the daemon stays the direct child that terminate() reaches in the
        // destructor. The address goes to descriptor 1, the standard output read below.
        m_daemon.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
            QStringLiteral("--print-address=1") });
        m_daemon.start();
        if (!m_daemon.waitForStarted(5000))
            return;
        // Data may arrive in pieces, so this waits until a whole line is there; it gives up after
        // five silent seconds or when the daemon exits.
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) { }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

/// The portal's Settings interface: `Read` answers the colour scheme, wrapped twice as the portal
/// does; `change` sends the change signal.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit FakePortal(QDBusConnection bus) : m_bus(std::move(bus)) { }
    uint scheme = 0;
    // Counts each call of Read, also one for a group or key it does not know.
    int reads = 0;

    // Stores the code before signalling, so a Read that follows the signal gives the same value.
    // The signal carries the code wrapped once, while Read wraps it twice.
    void change(uint code)
    {
        scheme = code;
        QDBusMessage signal
            = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant(code)));
        m_bus.send(signal);
    }

public Q_SLOTS:
    // Exported as a D-Bus method under its C++ name, so the capital letter is part of the
    // interface.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        ++reads;
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return {};
        // For scheme 1 the reply is a variant holding a variant holding the unsigned number 1.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(scheme))));
    }

private:
    QDBusConnection m_bus;
};

// Writes into a vector that belongs to the test. The theme owns this hint, so the vector must be
// declared before the theme to outlive it.
struct SchemeLog : ThemeHint {
    explicit SchemeLog(std::vector<TitleBarScheme> *log) : log(log) { }
    void apply(QWidget *, TitleBarScheme scheme) override { log->push_back(scheme); }
    std::vector<TitleBarScheme> *log;
};

/// Unreadable until `answer` is set; then it answers it. Watches only once told to.
class LateSource : public ColorSchemeSource {
public:
    // Emits exactly one of the two signals before it returns, so no bus or event loop is needed
    // for an answer.
    void read() override
    {
        ++reads;
        if (answer)
            Q_EMIT known(*answer);
        else
            Q_EMIT unreadable();
    }
    bool watching() const override { return watches; }
    std::optional<TitleBarScheme> answer;
    bool watches = false;
    int reads = 0;
};

} // namespace

TEST(RunnerPortalTest, TheSchemeIsReadFromThePortalAndEveryChangeOfTheDesktopIsApplied)
{
    PrivateBus daemon;
    ASSERT_FALSE(daemon.address().isEmpty()) << "dbus-daemon did not start";
    // The portal and the client get separate named connections, so their messages travel through
    // the daemon as between two programs.
    QDBusConnection portalBus = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("fake-portal"));
    ASSERT_TRUE(portalBus.isConnected());
    FakePortal portal(portalBus);
    // The object goes in before the service name is claimed, so whoever sees the name also finds
    // the path.
    ASSERT_TRUE(portalBus.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portalBus.registerService(portalService));

    QDBusConnection clientBus = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("runner"));
    ASSERT_TRUE(clientBus.isConnected());
    {
        // The inner scope destroys the theme, then the source, before their connection is closed
        // below.
        PortalColorScheme source(clientBus);
        std::vector<TitleBarScheme> applied;
        TitleBarTheme theme(&source, std::make_unique<SchemeLog>(&applied));
        QWidget window;
        theme.ApplyTitleBarTheme(&window);
        // The portal lives on this same thread, so its Read can run only while this wait processes
        // events.
        ASSERT_TRUE(QTest::qWaitFor([&] { return applied.size() == 1; }, 5000));
        EXPECT_EQ(applied.back(), TitleBarScheme::Light);
        EXPECT_TRUE(source.watching()) << "the change signal is subscribed";

        // Codes 0 and 2 both mean light and 1 means dark. Starting from light, each step flips the
        // scheme, so each one must add an entry to the log.
        const std::pair<uint, TitleBarScheme> changes[] = { { 1, TitleBarScheme::Dark }, { 2, TitleBarScheme::Light },
            { 1, TitleBarScheme::Dark }, { 0, TitleBarScheme::Light } };
        for (const auto &[code, expected] : changes) {
            SCOPED_TRACE(code);
            const size_t before = applied.size();
            portal.change(code);
            ASSERT_TRUE(QTest::qWaitFor([&] { return applied.size() == before + 1; }, 5000));
            EXPECT_EQ(applied.back(), expected);
        }
        EXPECT_EQ(portal.reads, 1) << "changes come by signal, not by asking again";
    }
    // Connection names are shared by the whole process; dropping them leaves the names free for
    // another test.
    QDBusConnection::disconnectFromBus(QStringLiteral("runner"));
    portalBus.unregisterService(portalService);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
}

TEST(RunnerPortalTest, WhileTheDesktopCannotAnswerOrWillNotTellOfChangesItIsAskedAgain)
{
    LateSource source;
    std::vector<TitleBarScheme> applied;
    TitleBarTheme theme(&source, std::make_unique<SchemeLog>(&applied), nullptr, 20);
    QWidget window;
    theme.ApplyTitleBarTheme(&window);
    EXPECT_EQ(source.reads, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.reads >= 3; }, 2000)) << "unreadable: asked again";
    EXPECT_TRUE(applied.empty());

    // The portal comes, but without its change signal: the scheme applies and is asked again.
    source.answer = TitleBarScheme::Dark;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !applied.empty(); }, 2000));
    EXPECT_EQ(applied.back(), TitleBarScheme::Dark);
    source.answer = TitleBarScheme::Light;
    ASSERT_TRUE(QTest::qWaitFor([&] { return applied.back() == TitleBarScheme::Light; }, 2000));

    // Once it watches, the next answer ends the asking.
    source.watches = true;
    const int reads = source.reads;
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.reads > reads; }, 2000));
    EXPECT_FALSE(theme.retrying());
}

TEST(RunnerPortalTest, TheBusIsReachedOffTheWindowsThreadWhichGoesOnMeanwhile)
{
    // The opener waits until the test, back from `read`, lets it answer: a read that waited for the
    // bus would find it still closed when the safety limit ends that wait.
    QSemaphore answer;
    std::atomic<bool> waitedForTheTest{ false };
    std::atomic<QThread *> openedOn{ nullptr };
    PortalColorScheme source([&]() -> std::optional<QDBusConnection> {
        openedOn = QThread::currentThread();
        waitedForTheTest = answer.tryAcquire(1, 5000);
        return std::nullopt; // no bus here
    });
    std::vector<TitleBarScheme> applied;
    TitleBarTheme theme(&source, std::make_unique<SchemeLog>(&applied));
    QSignalSpy unreadable(&source, &ColorSchemeSource::unreadable);
    QWidget window;

    theme.ApplyTitleBarTheme(&window);
    EXPECT_EQ(unreadable.count(), 0) << "the answer comes later, never from within the read";
    answer.release();
    ASSERT_TRUE(unreadable.wait(5000));
    EXPECT_TRUE(waitedForTheTest) << "the read waited for the bus";
    EXPECT_NE(openedOn.load(), QThread::currentThread());
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(theme.retrying()) << "no bus yet: asked again later";
}

TEST(RunnerPortalTest, ASourceGoingWhileTheBusIsBeingReachedWaitsForIt)
{
    // Nobody lets this opener answer: it gives up after a while, and the source must not be gone
    // before it has (the pool thread would still be connecting while the application object goes).
    QSemaphore started;
    std::atomic<bool> done{ false };
    {
        PortalColorScheme source([&]() -> std::optional<QDBusConnection> {
            started.release();
            QSemaphore never;
            never.tryAcquire(1, 300);
            done = true;
            return std::nullopt;
        });
        source.read();
        ASSERT_TRUE(started.tryAcquire(1, 5000));
    }
    EXPECT_TRUE(done);
}

#include "runner_portal_test.moc"
