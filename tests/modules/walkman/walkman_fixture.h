#pragma once

#include "support/controller_harness.h"
#include "support/doubles/fake_asset_audio.h"
#include "support/doubles/fake_media_notification.h"
#include "support/doubles/fake_speech.h"
#include "support/doubles/fake_wake_lock.h"

#include "framework/container.h"
#include "global/services/app_audio_service.h"
#include "modules/walkman/services/walkman_data_loader.h"
#include "modules/walkman/walkman_controller.h"
#include "utils/sp_service.h"

#include <QCoreApplication>

/// A walkman controller over fakes: speech that lasts `speech->itemMs` of clock time, the
/// foreground queue on that speech with a fake notification, a fake wake lock, letter recordings
/// from `audio`, and the study plan on the fake server.
class WalkmanFixture : public ControllerHarness {
protected:
    void SetUp() override
    {
        ControllerHarness::SetUp();
        AppAudioService::resetHandler();
        speech = std::make_shared<FakeSpeech>();
        media = std::make_shared<fw::FakeMediaNotification>();
        atTearDown([] { AppAudioService::resetHandler(); });
    }

    /// The foreground service the app registers at start-up.
    AppAudioService &registerAudioService()
    {
        return fw::Container::instance().put<AppAudioService>(std::make_unique<AppAudioService>(speech, media));
    }

    /// A controller made and initialised as its binding would; `routeArguments` as the route's.
    WalkmanController &makeController()
    {
        auto lock = std::make_unique<fw::FakeWakeLock>();
        wakeLock = lock.get();
        WalkmanController &c = fw::Container::instance().put<WalkmanController>(
            std::make_unique<WalkmanController>(speech, std::move(lock)));
        atTearDown([] { fw::Container::instance().remove<WalkmanController>(QString(), true); });
        controller = &c;
        // onReady's first load runs now: without a book it only asks for one.
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
        return c;
    }

    /// `n` words "w0".. with translations, the total `total` (n when 0).
    static QByteArray wordsAnswer(int n, int total = 0, int firstId = 0, bool examples = false)
    {
        Json list = Json::array();
        for (int i = firstId; i < firstId + n; ++i) {
            Json w{ { "wordId", "id" + std::to_string(i) }, { "word", "слово" + std::to_string(i) },
                { "translation", "词" + std::to_string(i) } };
            if (examples) {
                w["examples"] = "пример" + std::to_string(i);
                w["exampleTranslation"] = "例" + std::to_string(i);
            }
            list.push_back(w);
        }
        Json data{ { "totalCount", total ? total : n }, { "words", list } };
        return QByteArray::fromStdString(Json{ { "code", 2000 }, { "message", "ok" }, { "data", data } }.dump());
    }

    void answerWords(const QByteArray &body)
    {
        server->on("POST", QStringLiteral("/api/learning/words"), testsupport::Response::json(body));
    }

    /// The first batch of book "b1" loaded through the loader.
    void loadBook(const QByteArray &answer)
    {
        answerWords(answer);
        controller->dataLoader()->bookId = QStringLiteral("b1");
        controller->dataLoader()->bookName = QStringLiteral("基础俄语");
        runTask(controller->dataLoader()->loadWords());
    }

    /// Moves virtual time on by `ms` in small steps, letting queued calls run between them.
    void run(qint64 ms, qint64 step = 10)
    {
        for (qint64 t = 0; t < ms; t += step) {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            clock->clock.advance(step);
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void setConfig(WalkmanConfig::Changes changes) { controller->updateConfig(controller->config().copyWith(changes)); }

    std::shared_ptr<FakeSpeech> speech;
    std::shared_ptr<fw::FakeMediaNotification> media;
    fw::FakeWakeLock *wakeLock = nullptr;
    WalkmanController *controller = nullptr;
    FakeAssetAudio audio;
};
