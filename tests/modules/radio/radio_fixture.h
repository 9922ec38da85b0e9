#pragma once

#include "support/clock_pump.h"
#include "support/controller_harness.h"
#include "support/doubles/fake_media_notification.h"
#include "support/doubles/fake_speech.h"
#include "support/doubles/fake_stream_player.h"
#include "support/doubles/fake_wake_lock.h"
#include "support/fake_server.h"

#include "framework/container.h"
#include "global/services/app_audio_service.h"
#include "modules/radio/radio_controller.h"
#include "modules/radio/services/radio_background_service.h"
#include "modules/radio/services/radio_browser_api_service.h"
#include "modules/radio/services/radio_sleep_timer_service.h"
#include "modules/radio/services/radio_stream_guard.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

/// A port on 127.0.0.1 that refuses connections (listened on once, then closed).
inline quint16 refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

/// Makes `mirror` a directory whose station search is down (503) and whose by-name search finds
/// every name asked for, with the stream `streamBase` + "/" + a number of the name; counts the
/// by-name searches in `asked` when given.
inline void answerEveryName(testsupport::FakeServer &mirror, const QString &streamBase, int *asked = nullptr)
{
    mirror.on("GET", QStringLiteral("/json/stations/search"), testsupport::Response::text(503, "down"));
    mirror.onHandler(
        "GET", QStringLiteral("/json/stations/byname/*"), [streamBase, asked](const testsupport::Request &r) {
            if (asked)
                ++*asked;
            const QString name = r.path.mid(RadioBrowserApiService::byNamePath.size());
            const QString url = streamBase + QLatin1Char('/') + QString::number(qHash(name));
            Json list = Json::array();
            list.push_back(
                Json{ { "name", name.toStdString() }, { "url_resolved", url.toStdString() }, { "lastcheckok", 1 } });
            return testsupport::Response::json(QByteArray::fromStdString(list.dump()));
        });
}

/// A loopback server that takes connections and never writes a byte (a host that never answers,
/// also for a TLS handshake).
class SilentServer : public QObject {
public:
    SilentServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                socket->setParent(this);
        });
    }
    quint16 port() const { return server.serverPort(); }
    QTcpServer server;
};

/// A loopback stream host with a broken certificate: a TLS client hello gets plain bytes back (the
/// handshake fails), a plain HTTP request the scripted answer of its twin.
class BrokenTlsServer : public QObject {
public:
    explicit BrokenTlsServer(QByteArray contentType, int status = 200)
        : m_type(std::move(contentType)), m_status(status)
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
    int tlsHellos = 0;
    int plainRequests = 0;
    QTcpServer server;

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray data = socket->readAll();
        if (!data.isEmpty() && quint8(data.at(0)) == 0x16) {
            ++tlsHellos;
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        if (!data.contains("\r\n\r\n"))
            return;
        ++plainRequests;
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " OK\r\nContent-Type: " + m_type
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }
    QByteArray m_type;
    int m_status;
};

/// The radio over fakes: stream players that follow a script, a wake lock and a media notification
/// that record, the directory on loopback mirrors, a manual clock at 22:00 local time (the night
/// window: no region probe) unless a test sets another.
class RadioFixture : public ControllerHarness {
public:
    // 2026-03-02 22:00:00 UTC; local time is UTC here.
    static constexpr qint64 nightMs = 1'772'488'800'000;
    static constexpr qint64 noonMs = nightMs - 10 * 3600 * 1000;

protected:
    void SetUp() override
    {
        ControllerHarness::SetUp();
        clock->clock.setUtcOffsetSeconds(0);
        clock->clock.setNowMs(nightMs);
        fw::FakeStreamPlayer::install();
        // Every stream host of these tests is a loopback fake.
        RadioStreamGuard::allowLoopbackForTests(true);
        AppAudioService::resetHandler();
        speech = std::make_shared<FakeSpeech>();
        media = std::make_shared<fw::FakeMediaNotification>();
        fw::Container::instance().put<AppAudioService>(std::make_unique<AppAudioService>(speech, media));
        atTearDown([] {
            fw::Container::instance().remove<RadioController>(QString(), true);
            fw::Container::instance().remove<RadioBrowserApiService>(QString(), true);
            fw::Container::instance().remove<RadioBackgroundService>(QString(), true);
            fw::Container::instance().remove<RadioSleepTimerService>(QString(), true);
            fw::Container::instance().remove<AppAudioService>(QString(), true);
            AppAudioService::resetHandler();
            fw::FakeStreamPlayer::uninstall();
            RadioStreamGuard::allowLoopbackForTests(false);
        });
    }

    /// The three radio services as the binding registers them; mirrors all at `mirrors` (refused
    /// ports when empty).
    void registerServices(QStringList mirrors = {})
    {
        if (mirrors.isEmpty())
            for (int i = 0; i < 6; ++i)
                mirrors << QStringLiteral("http://127.0.0.1:%1").arg(refusedPort());
        auto &c = fw::Container::instance();
        api = &c.put<RadioBrowserApiService>(std::make_unique<RadioBrowserApiService>(mirrors), {}, true);
        auto lock = std::make_unique<fw::FakeWakeLock>();
        wakeLock = lock.get();
        background
            = &c.put<RadioBackgroundService>(std::make_unique<RadioBackgroundService>(std::move(lock)), {}, true);
        timer = &c.put<RadioSleepTimerService>(std::make_unique<RadioSleepTimerService>(), {}, true);
    }

    RadioController &makeController()
    {
        controller = &fw::Container::instance().put<RadioController>(std::make_unique<RadioController>());
        return *controller;
    }

    /// The controller with its first directory load finished.
    RadioController &makeLoadedController()
    {
        makeController();
        EXPECT_TRUE(pumpUntil(
            [this] { return controller->apiStationsLoaded.value() && !controller->isLoadingFromApi.value(); }));
        return *controller;
    }

    template <typename Pred> bool pumpUntil(Pred pred, int wallMs = 15000, qint64 stepMs = 10)
    {
        return testsupport::pumpUntil(clock->clock, pred, wallMs, stepMs);
    }

    /// Moves the clock on by `ms` in `stepMs` steps, letting sockets and queued calls run between.
    void advance(qint64 ms, qint64 stepMs = 10)
    {
        const qint64 end = clock->clock.nowMs() + ms;
        while (clock->clock.nowMs() < end) {
            testsupport::spinEvents(1);
            clock->clock.advance(std::min(stepMs, end - clock->clock.nowMs()));
        }
        testsupport::spinEvents(1);
    }

    /// Chooses `s` as a card tap does and lets the switch's pause pass.
    void choose(const RadioStation &s)
    {
        fw::fireAndForget(controller->selectStation(s), QStringLiteral("test.selectStation"));
        advance(RadioController::switchPauseMs + 10);
    }

    static RadioStation station(const QString &id, const QString &url, RadioCategory category = RadioCategory::music)
    {
        return RadioStation(
            id, QStringLiteral("电台 ") + id, url, QStringLiteral("描述 ") + id, std::nullopt, category);
    }

    static QList<QUrl> primaryStarts() { return fw::FakeStreamPlayer::startedOn(fw::StreamPlayer::Role::primary); }
    static QList<QUrl> fallbackStarts() { return fw::FakeStreamPlayer::startedOn(fw::StreamPlayer::Role::fallback); }

    std::shared_ptr<FakeSpeech> speech;
    std::shared_ptr<fw::FakeMediaNotification> media;
    RadioBrowserApiService *api = nullptr;
    RadioBackgroundService *background = nullptr;
    RadioSleepTimerService *timer = nullptr;
    fw::FakeWakeLock *wakeLock = nullptr;
    RadioController *controller = nullptr;
};
