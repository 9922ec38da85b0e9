// The grammar course: assembling the 69-topic catalogue from the course files the first time
// (parse included) and again once they are read (each new controller does it), and the first
// paint of the detail pager on one topic.
#include "bench_suite.h"
#include "framework/container.h"
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/grammar_detail_page.h"
#include "modules/grammar/services/grammar_course_repository.h"
#include "support/doubles/fake_speech.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QPixmap>

#include <memory>

namespace {

// Times the building of the course catalogue, cold and warm, and the painting of one detail page.
// The cold run clears the shared course repository in each iteration; the warm run clears it once
// and reads it before its loop. Each benchmark passes its controller through this check, so that a
// partial catalogue is reported as an error instead of a fast time. SkipWithError does not leave
// the caller's loop, so callers must act on the false result.
bool benchCourseComplete(benchmark::State &state, const GrammarController &c)
{
    if (c.topics.size() == 69)
        return true;
    state.SkipWithError("the course data is not all there (fewer than 69 topics)");
    return false;
}

void BM_GrammarCatalogueCold(benchmark::State &state)
{
    for (auto _ : state) {
        // Inside the loop, so the reset is timed along with the parsing.
        GrammarCourseRepository::useRootForTests({}); // nothing parsed yet
        GrammarController c;
        c.onInit();
        if (!benchCourseComplete(state, c))
            break;
        benchmark::DoNotOptimize(c.topics.size());
    }
}
BENCHMARK(BM_GrammarCatalogueCold)->Unit(benchmark::kMillisecond);

void BM_GrammarCatalogueWarm(benchmark::State &state)
{
    GrammarCourseRepository::useRootForTests({});
    // Reads the course ahead of the loop, leaving only the assembly by a new controller to be
    // timed.
    GrammarCourseRepository::instance().topics(QStringLiteral("base"));
    for (auto _ : state) {
        GrammarController c;
        c.onInit();
        if (!benchCourseComplete(state, c))
            break;
        benchmark::DoNotOptimize(c.topics.size());
    }
}
BENCHMARK(BM_GrammarCatalogueWarm)->Unit(benchmark::kMillisecond);

void BM_GrammarDetailFirstPaint(benchmark::State &state)
{
    fw::Container &container = fw::Container::instance();
    // Installed before the first page is built, and taken out again only after the container has
    // been emptied.
    GrammarDetailPage::setSpeechForTests(std::make_shared<FakeSpeech>());
    GrammarController &c = container.put<GrammarController>(std::make_unique<GrammarController>());
    // onInit is not called here, so the topics must be in place once put returns. On failure the
    // loop is skipped but the cleanup below still runs, leaving no controller behind for the next
    // call.
    if (benchCourseComplete(state, c)) {
        for (auto _ : state) {
            // A new page in each iteration, so construction and first paint are both timed.
            GrammarDetailPage page(QStringLiteral("participles"));
            page.resize(1280, 800);
            // Applies the style without showing the page.
            page.ensurePolished();
            const QPixmap frame = page.grab();
            benchmark::DoNotOptimize(frame);
        }
    }
    container.reset();
    GrammarDetailPage::setSpeechForTests(nullptr);
}
BENCHMARK(BM_GrammarDetailFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("grammar_course")(int argc, char **argv)
{
    // Must precede the application object, which chooses the platform plugin; it replaces any
    // value already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    bench::runBenchmarks(argc, argv);
    return 0;
}
