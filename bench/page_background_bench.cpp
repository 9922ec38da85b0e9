// Page background paint at 1280×720: the cached path a repaint takes, and the re-made
// background after a theme change.
#include "bench_suite.h"
#include "design/theme_watch.h"
#include "framework/container.h"
#include "framework/platform/system_color_scheme.h"
#include "global/services/theme_service.h"
#include "support/doubles/fake_system_color_scheme.h"
#include "utils/sp_service.h"
#include "widgets/app_background.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace {

// Renders a background widget that is never shown into an image of its own size, either unchanged
// or after a theme switch. Both benchmarks rely on what main sets up first: the application, then
// the preferences, then the ThemeService, which the second one fetches from the container. Main
// empties the container again before the objects lent to its services go away.
void paintInto(AppBackground &background, QImage &target)
{
    QPainter painter(&target);
    background.render(&painter);
}

void BM_PageBackgroundWarmCache(benchmark::State &state)
{
    AppBackground background;
    background.resize(1280, 720);
    QImage target(1280, 720, QImage::Format_ARGB32_Premultiplied);
    // This paint fills the cache outside the loop; without it the first timed pass would include
    // making the background.
    paintInto(background, target);
    for (auto _ : state) {
        paintInto(background, target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PageBackgroundWarmCache)->Unit(benchmark::kMillisecond);

void BM_PageBackgroundAfterThemeChange(benchmark::State &state)
{
    AppBackground background;
    background.resize(1280, 720);
    QImage target(1280, 720, QImage::Format_ARGB32_Premultiplied);
    ThemeService *theme = ThemeService::to();
    for (auto _ : state) {
        theme->toggleTheme(); // dark and light in turn: the cached background is re-made
        paintInto(background, target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PageBackgroundAfterThemeChange)->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("page_background")(int argc, char **argv)
{
    // A platform chosen by the caller is kept; offscreen is only the default, and it has to be set
    // before QApplication starts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    {
        auto sp = std::make_unique<SpService>();
        // Waits for the preferences to finish loading before the container takes them over, ahead
        // of the theme service.
        QCoro::waitFor(sp->init());
        fw::Container::instance().put<SpService>(std::move(sp));
        // The theme service gets a pointer to this local, so the container is reset inside the
        // same block, while it still exists.
        fw::FakeSystemColorScheme system;
        fw::Container::instance().put<ThemeService>(std::make_unique<ThemeService>(&system));
        bench::runBenchmarks(argc, argv);
        fw::Container::instance().reset();
    }
    return 0;
}
