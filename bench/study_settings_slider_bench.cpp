// One step of the speech card's rate slider on the study settings screen (420 × 900): the card
// writes its whole working copy through the speech service, then the screen lays itself out
// again and paints.
#include "bench_suite.h"
#include "framework/container.h"
#include "framework/platform/system_color_scheme.h"
#include "global/services/study_settings_controller.h"
#include "global/services/theme_service.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts/tts_cache_manager.h"
#include "global/services/tts/tts_engine_factory.h"
#include "global/services/tts/tts_settings_manager.h"
#include "modules/mine/settings/study_settings_page.h"
#include "modules/mine/widgets/tts/hybrid_tts_settings_widget.h"
#include "modules/mine/widgets/tts/tts_parameter_selector.h"
#include "support/doubles/fake_audio_backend.h"
#include "support/doubles/fake_system_color_scheme.h"
#include "utils/sp_service.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>

#include <memory>

namespace {

// Drives the real settings page with services taken from the shared container, which main fills
// before the benchmarks run and empties afterwards. Each iteration moves the slider, delivers the
// layout requests this posted, and renders the page into an image, so one figure covers the change
// from input to pixels. The rate read back at the end shows whether the steps reached the store.
void BM_SpeechRateSliderStep(benchmark::State &state)
{
    StudySettingsPage page;
    page.resize(420, 900);
    page.show();
    // Lets the events posted by show() run now, so that the first timed step does not pay for
    // them.
    QCoreApplication::processEvents();
    auto *card = page.findChild<HybridTtsSettingsWidget *>();
    if (!card) {
        state.SkipWithError("no speech card");
        return;
    }
    QSlider *rate = card->parameterSelector()->slider(0);
    QImage target(420, 900, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // Step 1 sets 400, step 2 sets 600, step 3 sets 400 again. The alternation matters because
        // QSlider emits no valueChanged when the value stays the same.
        rate->setValue((++step % 2) ? 400 : 600); // positions in tenths: 40 and 60
        // Delivers just the pending layout requests, for all receivers, so the render below sees
        // the new geometry without a turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QPainter painter(&target);
        page.render(&painter);
        benchmark::DoNotOptimize(target.constBits());
    }
    SpService *sp = SpService::ready();
    // Reads -1 when there is no store and 0 when nothing was saved under the key.
    state.counters["stored_rate"] = sp ? sp->getDouble(TtsSettingsManager::rateKey, 0) : -1;
}
BENCHMARK(BM_SpeechRateSliderStep)->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("study_settings_slider")(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin while being constructed. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    {
        auto &c = fw::Container::instance();
        auto sp = std::make_unique<SpService>();
        QCoro::waitFor(sp->init());
        c.put<SpService>(std::move(sp));
        // A local that the theme service holds by pointer, so it has to outlive that service; the
        // reset at the end of this block sees to that.
        fw::FakeSystemColorScheme system;
        c.put<ThemeService>(std::make_unique<ThemeService>(&system));
        // The container owns the factory; the address taken here is passed on to the settings
        // manager below.
        auto *factory = &c.put<TtsEngineFactory>(std::make_unique<TtsEngineFactory>());
        c.put<TtsCacheManager>(std::make_unique<TtsCacheManager>());
        c.put<TtsAudioPlayer>(std::make_unique<TtsAudioPlayer>(std::make_unique<fw::FakeAudioBackend>()));
        c.put<TtsSettingsManager>(std::make_unique<TtsSettingsManager>(factory));
        auto &sherpa = c.put<SherpaOnnxTtsService>(std::make_unique<SherpaOnnxTtsService>());
        auto &tts = c.put<HybridTtsService>(std::make_unique<HybridTtsService>());
        // Both speech services finish starting before any timing, so their start-up work does not
        // run into the first iterations.
        QCoro::waitFor(tts.ready());
        QCoro::waitFor(sherpa.initFuture());
        c.put<StudySettingsController>(std::make_unique<StudySettingsController>());
        bench::runBenchmarks(argc, argv);
        // Empties the container while the fake colour scheme and the application still exist.
        c.reset();
    }
    return 0;
}
