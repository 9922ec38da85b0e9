#pragma once

#include "support/app_harness.h"

#include "framework/app_window.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/toast_layer.h"
#include "global/auth_service.h"
#include "global/secure_token_store.h"
#include "global/services/study_settings_controller.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts/tts_cache_manager.h"
#include "global/services/tts/tts_engine_factory.h"
#include "global/services/tts/tts_settings_manager.h"
#include "global/services/tts_preload_manager.h"
#include "global/user_manager.h"
#include "support/doubles/fake_audio_backend.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/sp_service.h"
#include "widgets/toasts/toast_bar.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

/// A fresh data folder with the preferences, the token store and a signed-out AuthService, the
/// way start-up leaves them, a shown main window for toasts, and a manual clock. `restart` keeps
/// the files and builds everything again, as a new start of the app would.
class SettingsTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        ToastBar::setAnimationsEnabled(false);
        atTearDown([] { ToastBar::setAnimationsEnabled(true); });
        showBareWindow(QSize(900, 700));
        start();
        atTearDown([this] { stop(); });
    }

    void start()
    {
        startPrefs();
        loadTokenStore();
        fw::Container::instance().put<AuthService>(std::make_unique<AuthService>());
    }

    void stop() { stopServices(); }

    void restart()
    {
        stop();
        start();
    }

    SpService &sp() { return fw::Container::instance().find<SpService>(); }
    AuthService &auth() { return fw::Container::instance().find<AuthService>(); }

    StudySettingsController &registerController(bool permanent = false)
    {
        return fw::Container::instance().put<StudySettingsController>(std::make_unique<StudySettingsController>(),
                                                                      {}, permanent);
    }
    StudySettingsController *controller() { return fw::Container::instance().tryFind<StudySettingsController>(); }

    /// The speech stack as start-up registers it, over a silent fake audio output; no network.
    void startSpeech()
    {
        auto &c = fw::Container::instance();
        auto *factory = &c.put<TtsEngineFactory>(std::make_unique<TtsEngineFactory>());
        c.put<TtsCacheManager>(std::make_unique<TtsCacheManager>());
        c.put<TtsAudioPlayer>(std::make_unique<TtsAudioPlayer>(std::make_unique<fw::FakeAudioBackend>()));
        ttsSettings = &c.put<TtsSettingsManager>(std::make_unique<TtsSettingsManager>(factory));
        sherpa = &c.put<SherpaOnnxTtsService>(std::make_unique<SherpaOnnxTtsService>());
        tts = &c.put<HybridTtsService>(std::make_unique<HybridTtsService>());
        c.put<TtsPreloadManager>(std::make_unique<TtsPreloadManager>());
        runTask(tts->ready());
        runTask(sherpa->initFuture());
    }

    /// Signs `userId` in the way the sign-in screen does, and lets the delayed reload run.
    void signIn(const QString &userId)
    {
        auth().login(QStringLiteral("token-") + userId + QStringLiteral("-abcdefghijklmnop"));
        runTask(UserManager::instance().saveLoginUserInfo(UserInfoBean{.userId = userId}));
        settle();
    }

    void signOut()
    {
        runTask(auth().signOut());
        settle();
    }

    /// Lets deferred observers and the clock's short delays run.
    void settle()
    {
        testsupport::spinEvents(0);
        clock.clock.advance(AuthService::studySettingsReloadDelayMs);
        testsupport::spinEvents(0);
    }

    /// Messages of the toasts on screen, oldest first; removes them and moves the clock past the
    /// repeat window so the same toast may show again.
    QStringList takeToasts()
    {
        const QStringList out = takeToastsFromWindow(false);
        clock.clock.advance(6000);
        return out;
    }

    /// The keys of the preferences store that start with `prefix`.
    QStringList keysStartingWith(const QString &prefix)
    {
        QStringList out;
        for (const QString &key : sp().getKeys())
            if (key.startsWith(prefix))
                out << key;
        out.sort();
        return out;
    }

    fw::ScopedManualClock clock;
    HybridTtsService *tts = nullptr;
    TtsSettingsManager *ttsSettings = nullptr;
    SherpaOnnxTtsService *sherpa = nullptr;
};
