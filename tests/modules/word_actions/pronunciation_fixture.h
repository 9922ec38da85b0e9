/*
 * Sets up the ground for the pronunciation tests: builders for the server's JSON and two fixtures,
 * one on top of the other. The lower fixture replaces the data folder, clock, server and network
 * probe and then starts the services. The upper one adds a window, player, recorder and microphone
 * permission before it registers the controller. Time moves only when a test moves it, so work
 * that waits on the clock has to go through `advance` or `pumpTask`.
 */
#pragma once

#include "support/app_harness.h"

#include "base/json.h"
#include "framework/container.h"
#include "global/services/tts/tts_audio_player.h"
#include "modules/word_actions/word_pronunciation_api.h"
#include "modules/word_actions/word_pronunciation_binding.h"
#include "modules/word_actions/word_pronunciation_controller.h"
#include "support/clock_pump.h"
#include "support/doubles/fake_audio_backend.h"
#include "support/doubles/fake_audio_recorder.h"
#include "support/doubles/fake_microphone_permission.h"

#include <memory>

#include <QByteArray>
#include <QString>

namespace pronunciationtest {

using testsupport::Response;

// `success` follows from the code: 2000 gives true, and 4000 gives false. A default `Json()` as
// data is sent as null.
inline QByteArray envelope(const Json &data, int code = 2000, const char *message = "ok")
{
    return QByteArray::fromStdString(
        Json{ { "success", code == 2000 }, { "code", code }, { "message", message }, { "data", data } }.dump());
}

/// A recording as the server sends it.
inline Json record(qint64 id, const char *userId = "u2", const char *nickname = "Ivan")
{
    // The address is relative and built from the id, so id 7 gives "/audio/7.m4a". The word id is
    // the same text as `kWordA`.
    return Json{ { "id", id }, { "wordId", "0123456789abcdef01234567" }, { "userId", userId }, { "nickname", nickname },
        { "audioUrl", "/audio/" + std::to_string(id) + ".m4a" }, { "duration", 3 },
        { "uploadTime", "2026-12-01T08:30:00" } };
}

// Ids run upwards from `from`: `records(5, 3)` holds 5, 6 and 7. A count of 0 gives an empty array
// and not null.
inline Json records(qint64 from, int count)
{
    Json out = Json::array();
    for (int i = 0; i < count; ++i)
        out.push_back(record(from + i));
    return out;
}

// Meant for requests that carry JSON. A test that expects no body looks at `body` itself.
inline Json bodyOf(const testsupport::Request &r)
{
    return Json::parse(r.body.toStdString());
}

// Equal to the word id that `record` writes, so its records belong to this word and not to
// `kWordB`.
inline const QString kWordA = QStringLiteral("0123456789abcdef01234567");
inline const QString kWordB = QStringLiteral("fedcba9876543210fedcba98");

/// A fake application server without retries, a manual clock and the start-up services.
class PronunciationFixture : public testsupport::AppHarness {
protected:
    // The services start last, so that they find the new data folder, the manual clock, the fake
    // server and the probe already in place.
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
    }
    // Counts POST requests only, which is the method the tests register for these paths.
    int count(const QString &path) const { return server->requestCount("POST", path); }
};

/// As PronunciationFixture, plus a window (toasts, dialogs, "/login"), a player on a fake audio
/// backend, a fake recorder and microphone permission, and the controller as the tab registers it.
class ControllerFixture : public PronunciationFixture {
protected:
    void SetUp() override
    {
        PronunciationFixture::SetUp();
        quietUi();
        showWindow({ stubRoute(QStringLiteral("/login"), QStringLiteral("LoginStub")) });
        fw::Container &c = fw::Container::instance();
        // The container owns the player, and the fixture keeps a plain pointer that is valid until
        // the player is removed at teardown.
        player = &c.put<TtsAudioPlayer>(std::make_unique<TtsAudioPlayer>(std::make_unique<fw::FakeAudioBackend>()));
        recorders = std::make_unique<fw::FakeAudioRecorderInstaller>();
        // Teardown reverses the set-up: the controller goes first, then the player, and the
        // recorder installer last.
        atTearDown([this] {
            fw::Container::instance().remove<WordPronunciationController>({}, true);
            fw::Container::instance().remove<TtsAudioPlayer>({}, true);
            recorders.reset();
        });
        // Registers the controller once the player and the recorder installer are there for it to
        // use.
        WordPronunciationBinding::dependencies();
    }
    WordPronunciationController &controller() { return fw::Container::instance().find<WordPronunciationController>(); }
    // The cast holds because `SetUp` built the player on exactly this type of backend.
    fw::FakeAudioBackend &backend() { return *static_cast<fw::FakeAudioBackend *>(player->backend()); }
    // Reads through `latest`, so it may only be called once a recorder has been made.
    fw::FakeAudioRecorder &recorder() { return *recorders->latest; }
    void signInAs(const char *userId, const char *nickname = "我自己")
    {
        signIn(QStringLiteral("tok-pronunciation-abcdefghijklmnop"),
            UserInfoBean{ .userId = QString::fromUtf8(userId),
                .email = QStringLiteral("me@example.com"),
                .avatar = QStringLiteral("https://cdn.example/me.png"),
                .nickname = QString::fromUtf8(nickname) });
        testsupport::spinEvents(5);
    }
    void advance(qint64 ms)
    {
        // Moving the clock does not run anything by itself, so the events that have become due are
        // processed afterwards.
        clock->clock.advance(ms);
        testsupport::spinEvents(5);
    }
    /// Runs `task` to its end while the manual clock moves on (the player waits on it).
    void pumpTask(QCoro::Task<> task)
    {
        // The flag is set only after the inner task has ended normally. If that task throws, the
        // flag stays false and the wait below fails.
        bool done = false;
        // The lambda captures nothing and takes the task and the flag as parameters. Parameters
        // are kept in the coroutine's frame, whereas captures would be gone with the lambda.
        const auto watch = [](QCoro::Task<> inner, bool *flag) -> QCoro::Task<> {
            co_await std::move(inner);
            *flag = true;
        };
        QCoro::Task<> watched = watch(std::move(task), &done);
        ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return done; }));
        runTask(std::move(watched));
    }
    /// Both word queries answered with `all` and `mine`.
    void answerLists(const Json &all, const Json &mine, int delayMs = 0)
    {
        server->on("POST", WordPronunciationApi::wordQueryPath, Response::json(envelope(all)).withDelay(delayMs));
        server->on("POST", WordPronunciationApi::myQueryPath, Response::json(envelope(mine)).withDelay(delayMs));
    }
    static QList<qint64> idsOf(const QList<WordPronunciationModel> &list)
    {
        // A record without an id appears as -1, so the list keeps its length and order.
        QList<qint64> out;
        for (const WordPronunciationModel &r : list)
            out.append(r.id.value_or(-1));
        return out;
    }

    TtsAudioPlayer *player = nullptr;
    std::unique_ptr<fw::FakeAudioRecorderInstaller> recorders;
    fw::FakeMicrophonePermission microphone;
};

} // namespace pronunciationtest
