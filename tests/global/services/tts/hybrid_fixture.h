#pragma once

#include "base/http_utils.h"
#include "config/api.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "support/doubles/fake_audio_backend.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts/tts_cache_manager.h"
#include "global/services/tts/tts_engine_factory.h"
#include "global/services/tts/tts_settings_manager.h"
#include "support/fake_server.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTcpServer>

#include <memory>
#include <optional>
#include <stdexcept>

using testsupport::FakeServer;
using testsupport::Request;
using testsupport::Response;

/// Bytes that begin like an MP3 file (an empty ID3 tag, then frame headers);
/// `tag` makes two payloads tell apart.
inline QByteArray fakeMp3(char tag = 'a', int size = 400)
{
    QByteArray bytes("ID3\x04\x00\x00\x00\x00\x00\x00", 10);
    while (bytes.size() < size) {
        bytes.append(char(0xFF));
        bytes.append(char(0xFB));
        bytes.append(char(0x90));
        bytes.append(tag);
    }
    return bytes;
}

inline Response audioResponse(const QByteArray &bytes)
{
    return Response::text(bytes).withHeader("Content-Type", "audio/mpeg");
}

/// A loopback port nothing listens on.
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

/// The whole speech stack in the container on a manual clock: preferences,
/// engine factory, cache, a player on the fake backend, settings, the offline
/// service (no voices installed) and the hybrid service, with the three servers
/// as loopback fakes.
class HybridTtsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::freshZorvikHome();
        LogUtils::resetFilters();
        setEnv("ZORVIK_TTS_V2_BASE_URL", v2.baseUrl());
        setEnv("ZORVIK_TTS_BASE_URL", edge.baseUrl());
        // The client resets the application server's address when it is created: create it first.
        HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return true; });
        Api::baseUrl = api.baseUrl();
        scriptWorkingServers();
    }

    void TearDown() override
    {
        auto &c = fw::Container::instance();
        c.remove<HybridTtsService>({}, true);
        c.remove<SherpaOnnxTtsService>({}, true);
        c.remove<TtsSettingsManager>({}, true);
        c.remove<TtsAudioPlayer>({}, true);
        c.remove<TtsCacheManager>({}, true);
        c.remove<TtsEngineFactory>({}, true);
        c.remove<SpService>({}, true);
        testsupport::spinEvents(0);
        HttpUtils::instance().setConnectivityProbe({});
        Api::baseUrl = Api::defaultBaseUrl();
        for (const QByteArray &name : setVariables)
            qunsetenv(name.constData());
        LogUtils::resetFilters();
    }

    void setEnv(const QByteArray &name, const QString &value)
    {
        qputenv(name.constData(), value.toUtf8());
        setVariables << name;
    }

    /// Every server answers with audio: the second generation by URL and by
    /// stream, the first generation by URL, the cloud voice by an absolute URL on
    /// the application server.
    void scriptWorkingServers()
    {
        v2.on("POST", "/api/v1/tts/generate",
              Response::json(R"({"code":200,"message":"ok","data":{"audio_url":"/audio/v2.mp3"}})"));
        v2.on("GET", "/api/v1/audio/v2.mp3", audioResponse(v2Audio));
        v2.on("POST", "/api/v1/tts/generate-stream", audioResponse(v2Audio));
        edge.on("POST", "/api/tts", Response::json(R"({"success":true,"data":{"audio_url":"/files/e.mp3"}})"));
        edge.on("GET", "/files/e.mp3", audioResponse(edgeAudio));
        api.on("POST", "/api/tts/synthesize",
               Response::json(QByteArray(R"({"success":true,"code":2000,"message":"ok","data":{"audioUrl":")")
                              + api.baseUrl().toUtf8() + R"(/files/q.wav","fromCache":false}})"));
        api.on("GET", "/files/q.wav", audioResponse(qwenAudio));
    }

    /// Starts the stack; the engine is the stored default (edgeTtsV2) unless
    /// `engine` is given.
    void startServices(std::optional<TtsEngineType> engine = std::nullopt)
    {
        auto &c = fw::Container::instance();
        auto sp = std::make_unique<SpService>();
        runTask(sp->init());
        prefs = &c.put<SpService>(std::move(sp));
        factory = &c.put<TtsEngineFactory>(std::make_unique<TtsEngineFactory>());
        cache = &c.put<TtsCacheManager>(std::make_unique<TtsCacheManager>());
        auto backend = std::make_unique<fw::FakeAudioBackend>();
        fake = backend.get();
        player = &c.put<TtsAudioPlayer>(std::make_unique<TtsAudioPlayer>(std::move(backend)));
        settings = &c.put<TtsSettingsManager>(std::make_unique<TtsSettingsManager>(factory));
        sherpa = &c.put<SherpaOnnxTtsService>(std::make_unique<SherpaOnnxTtsService>());
        service = &c.put<HybridTtsService>(std::make_unique<HybridTtsService>());
        drive(service->ready());
        runTask(sherpa->initFuture());
        if (engine)
            settings->setEngineType(*engine);
    }

    /// Runs `task` to its end, moving the manual clock on by `stepMs` between
    /// turns of the event loop; throws when it needs more than `maxVirtualMs` of
    /// clock time or 20 s of wall time.
    template <typename T>
    T drive(QCoro::Task<T> task, qint64 stepMs = 2, qint64 maxVirtualMs = 60000)
    {
        std::optional<T> out;
        std::exception_ptr error;
        bool done = false;
        auto wrapper = testsupport::detail::capture<T>(std::move(task), &out, &error, &done);
        spinWhile(done, stepMs, maxVirtualMs);
        if (error)
            std::rethrow_exception(error);
        return std::move(*out);
    }
    void drive(QCoro::Task<> task, qint64 stepMs = 2, qint64 maxVirtualMs = 60000)
    {
        std::exception_ptr error;
        bool done = false;
        auto wrapper = testsupport::detail::captureVoid(std::move(task), &error, &done);
        spinWhile(done, stepMs, maxVirtualMs);
        if (error)
            std::rethrow_exception(error);
    }
    void spinWhile(const bool &done, qint64 stepMs, qint64 maxVirtualMs)
    {
        const qint64 start = clock.clock.nowMs();
        QElapsedTimer wall;
        wall.start();
        while (!done) {
            testsupport::spinEvents(1);
            if (done)
                break;
            if (clock.clock.nowMs() - start > maxVirtualMs)
                throw std::runtime_error("task needed more clock time than allowed");
            if (wall.elapsed() > 20000)
                throw std::runtime_error("task did not finish in wall-clock time");
            clock.clock.advance(stepMs);
        }
    }

    QStringList cacheFiles() const { return QDir(TtsEngineFactory::cacheFolder()).entryList(QDir::Files); }
    /// Local files handed to the backend, in order.
    QStringList playedFiles() const
    {
        QStringList out;
        for (const QUrl &url : fake->played())
            out << url.toLocalFile();
        return out;
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static Json bodyOf(const Request &request) { return Json::parse(request.body.toStdString()); }

    fw::ScopedManualClock clock;
    FakeServer v2;
    FakeServer edge;
    FakeServer api;
    const QByteArray v2Audio = fakeMp3('v');
    const QByteArray edgeAudio = fakeMp3('e');
    const QByteArray qwenAudio = fakeMp3('q');
    QList<QByteArray> setVariables;

    SpService *prefs = nullptr;
    TtsEngineFactory *factory = nullptr;
    TtsCacheManager *cache = nullptr;
    fw::FakeAudioBackend *fake = nullptr;
    TtsAudioPlayer *player = nullptr;
    TtsSettingsManager *settings = nullptr;
    SherpaOnnxTtsService *sherpa = nullptr;
    HybridTtsService *service = nullptr;
};
