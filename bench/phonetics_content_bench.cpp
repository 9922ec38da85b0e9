// The pronunciation hub's content: building the 130 syllables, ten rules and twenty questions,
// and laying out the syllable table (20 consonant rows by 9 vowel columns) as the hub shows it.
#include "bench_suite.h"
#include "framework/container.h"
#include "modules/pronunciation/pronunciation_controller.h"
#include "modules/pronunciation/pronunciation_panels.h"
#include "modules/pronunciation/services/pronunciation_service.h"
#include "support/doubles/fake_speech.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFont>

#include <memory>

namespace {

// All three lists are built anew in each iteration, so the time reported is the sum of the three
// builds and not that of any single one.
void BM_PronunciationContent(benchmark::State &state)
{
    const PronunciationService service;
    for (auto _ : state) {
        auto combinations = service.getPronunciationCombinations();
        auto rules = service.getPronunciationRules();
        auto questions = service.getPracticeQuestions();
        // The sizes are checked on every pass, so a build that lost entries is reported as an
        // error instead of as a faster time.
        if (combinations.size() != 130 || rules.size() != 10 || questions.size() != 20)
            state.SkipWithError("incomplete content");
        benchmark::DoNotOptimize(combinations);
        benchmark::DoNotOptimize(rules);
        benchmark::DoNotOptimize(questions);
    }
}
BENCHMARK(BM_PronunciationContent)->Unit(benchmark::kMicrosecond);

void BM_SyllableTableLayout(benchmark::State &state)
{
    // Both objects are registered before any page exists, because the page's constructor is handed
    // neither of them.
    fw::Container &container = fw::Container::instance();
    container.put<PronunciationService>(std::make_unique<PronunciationService>());
    container.put<PronunciationController>(std::make_unique<PronunciationController>(std::make_shared<FakeSpeech>()));
    for (auto _ : state) {
        // The page is local to the iteration, so construction, styling, painting and destruction
        // are all timed.
        PronunciationCombinationPage page;
        page.resize(1000, 1400);
        // The page is never shown, so the styling Qt would otherwise apply before the first show
        // is requested explicitly.
        page.ensurePolished();
        const QPixmap frame = page.grab();
        benchmark::DoNotOptimize(frame);
    }
    // The container is shared by the whole process; emptying it lets the next benchmark register
    // its own instances.
    container.reset();
}
BENCHMARK(BM_SyllableTableLayout)->Unit(benchmark::kMillisecond);

// One step of play-all as the table sees it: the playing cell moves on.
void BM_SyllableTablePlaybackStep(benchmark::State &state)
{
    fw::Container &container = fw::Container::instance();
    container.put<PronunciationService>(std::make_unique<PronunciationService>());
    auto &c = container.put<PronunciationController>(
        std::make_unique<PronunciationController>(std::make_shared<FakeSpeech>()));
    PronunciationCombinationPage page;
    page.resize(1000, 1400);
    // Delivers the events queued by building and resizing the page, so they are not charged to the
    // first timed step.
    QCoreApplication::processEvents();
    c.isPlayingAudio.set(true);
    int i = 0;
    for (auto _ : state) {
        // The index wraps after the last syllable: step 129 uses entry 129 and step 130 returns to
        // entry 0. The list must therefore hold at least 130 entries.
        const QString s = c.combinations().at(i % 130).syllable;
        c.currentPlayingText.set(QStringLiteral("正在播放: ") + s);
        // Runs inside the timed loop so that work queued by the text change counts towards the
        // step that caused it.
        QCoreApplication::processEvents();
        ++i;
    }
    container.reset();
}
BENCHMARK(BM_SyllableTablePlaybackStep)->Unit(benchmark::kMicrosecond);

} // namespace

ZORVIK_BENCH_MAIN("phonetics_content")(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is being
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    bench::runBenchmarks(argc, argv);
    return 0;
}
