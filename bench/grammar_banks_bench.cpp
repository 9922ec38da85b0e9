// The grammar question banks: reading every data file from cold, assembling the test of every
// topic the banks know, one assembly once the data is read (the start of a test), and the
// thirty topics of links 6 to 12 asked of those seven dispatchers from cold and once read.
#include "bench_suite.h"
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/services/grammar_bank_repository.h"
#include "modules/grammar/services/grammar_test_part_two.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

/// Every topic id a dispatch row of the supplementary bank or of links 6 to 12 names.
QStringList benchTopicIds()
{
    QStringList ids;
    for (const QString &name : GrammarBankRepository::instance().listNames()) {
        // Names have the form folder/topic; the part before the first slash decides whether the
        // entry counts.
        const QString folder = name.section(QLatin1Char('/'), 0, 0);
        // The supplement needs its own exact match, because the test that drops the main bank by
        // its prefix would drop it too. A name under grammar_test_style passes, while one under
        // grammar_exercise_types fails for lack of the prefix.
        if (folder == QStringLiteral("grammar_test_bank_supplement")
            || (folder.startsWith(QStringLiteral("grammar_test_"))
                && !folder.startsWith(QStringLiteral("grammar_test_bank"))
                && folder != QStringLiteral("grammar_test_extended")
                && folder != QStringLiteral("grammar_test_fallback"))) {
            const QString id = name.section(QLatin1Char('/'), 1);
            // A topic named by several folders is kept once, at its first place, so the assembly
            // benchmark starts each test once per pass.
            if (!ids.contains(id))
                ids << id;
        }
    }
    return ids;
}

void BM_GrammarBanksColdLoad(benchmark::State &state)
{
    for (auto _ : state) {
        // A new repository in each iteration, not the shared instance, so nothing this object has
        // read carries over to the next round.
        GrammarBankRepository repo;
        int questions = 0;
        for (const QString &name : repo.listNames())
            questions += int(repo.list(name).size());
        // After the question lists, each of the thirteen banks is asked for one topic, which
        // brings its dispatch data into the timing as well.
        for (const char *bank : { "grammar_test_bank", "grammar_test_bank_supplement", "grammar_test_extended",
                 "grammar_exercise_advanced", "grammar_exercise_types", "grammar_test_syntax",
                 "grammar_test_syntax_part2", "grammar_test_syntax_part3", "grammar_test_phonetics",
                 "grammar_test_style", "grammar_test_vocabulary", "grammar_test_others", "grammar_test_fallback" })
            questions += int(repo.dispatch(QString::fromLatin1(bank), QStringLiteral("tenses")).size());
        benchmark::DoNotOptimize(questions);
    }
}
BENCHMARK(BM_GrammarBanksColdLoad)->Unit(benchmark::kMillisecond);

/// The thirteen syntax topics through links 6 to 8, as the test builder asks them.
void benchSyntaxDispatch(bool cold, benchmark::State &state)
{
    static const QStringList ids{ QStringLiteral("parenthetical_words"), QStringLiteral("apposition"),
        QStringLiteral("detached_attributes"), QStringLiteral("detached_adverbials"),
        QStringLiteral("direct_indirect_speech"), QStringLiteral("elliptical_sentences"), QStringLiteral("inversion"),
        QStringLiteral("infinitive_sentences"), QStringLiteral("nominative_sentences"),
        QStringLiteral("two_part_one_part_sentences"), QStringLiteral("comparative_structures"),
        QStringLiteral("negative_structures"), QStringLiteral("conjunctions") };
    GrammarBankRepository::useRootForTests({});
    // Declared outside the loop so that the last pass's total is still there for the counter.
    qsizetype questions = 0;
    for (auto _ : state) {
        // The reset runs inside the timed loop, so its own cost is part of the cold figure.
        if (cold)
            GrammarBankRepository::useRootForTests({}); // nothing read yet: the first load is timed
        // Starts again at zero in each pass, so the counter shows the questions of one pass
        // whatever the number of iterations.
        questions = 0;
        for (const QString &id : ids) {
            GrammarQuestionList list = GrammarTestSyntax::getSyntaxTests(id);
            questions += list.size();
            benchmark::DoNotOptimize(list);
        }
    }
    state.counters["questions"] = double(questions);
}
void BM_GrammarSyntaxDispatchCold(benchmark::State &state)
{
    benchSyntaxDispatch(true, state);
}
BENCHMARK(BM_GrammarSyntaxDispatchCold)->Unit(benchmark::kMillisecond);
void BM_GrammarSyntaxDispatchWarm(benchmark::State &state)
{
    benchSyntaxDispatch(false, state);
}
BENCHMARK(BM_GrammarSyntaxDispatchWarm)->Unit(benchmark::kMicrosecond);

void BM_GrammarAssembleEveryTopic(benchmark::State &state)
{
    // Comes before benchTopicIds, which takes its names from the shared instance.
    GrammarBankRepository::useRootForTests({});
    const QStringList ids = benchTopicIds();
    // One controller serves all the topics, so its construction is not timed and each startTest
    // follows on the state left by the one before.
    GrammarController controller;
    for (auto _ : state) {
        for (const QString &id : ids) {
            controller.startTest(id);
            benchmark::DoNotOptimize(controller.testQuestions.size());
        }
    }
    // The reported time covers a whole pass over the topics; divide by this counter for one test.
    // With 50 topics, 5,000 µs would mean 100 µs each.
    state.counters["topics"] = double(ids.size());
}
BENCHMARK(BM_GrammarAssembleEveryTopic)->Unit(benchmark::kMicrosecond);

void BM_GrammarWarmAssembly(benchmark::State &state)
{
    // Drops whatever an earlier benchmark has read. The library may call this function several
    // times while it settles the number of iterations, so the reset and the first startTest are
    // repeated on each call, outside the timed loop.
    GrammarBankRepository::useRootForTests({});
    GrammarController controller;
    controller.startTest(QStringLiteral("verb_aspects")); // reads the files once
    for (auto _ : state) {
        controller.startTest(QStringLiteral("verb_aspects"));
        benchmark::DoNotOptimize(controller.testQuestions.size());
    }
}
BENCHMARK(BM_GrammarWarmAssembly)->Unit(benchmark::kMicrosecond);

/// Links 6 to 12 in chain order: each is asked while a topic holds fewer than 40 questions.
using BenchPartTwoLink = GrammarQuestionList (*)(const QString &);
// The order matters, since benchAskPartTwo stops early: moving a link changes which dispatchers
// are asked and so what is measured. An entry needs this exact signature, a topic id in and a
// question list out.
const BenchPartTwoLink kBenchPartTwoLinks[] = { &GrammarTestSyntax::getSyntaxTests,
    &GrammarTestSyntaxPart2::getSyntaxPart2Tests, &GrammarTestSyntaxPart3::getSyntaxPart3Tests,
    &GrammarTestPhonetics::getPhoneticsTests, &GrammarTestStyle::getStyleTests,
    &GrammarTestVocabulary::getVocabularyTests, &GrammarTestOthers::getOthersTests };

/// The thirty topic ids the part-two dispatch tables name, syntax first.
QStringList benchPartTwoIds()
{
    QStringList ids;
    for (const QString &name : GrammarBankRepository::instance().listNames()) {
        const QString folder = name.section(QLatin1Char('/'), 0, 0);
        // The prefix takes in the syntax folder and its part2 and part3 companions; the other four
        // are matched in full. Unlike benchTopicIds, this keeps an id as often as it is named.
        if (folder.startsWith(QStringLiteral("grammar_test_syntax"))
            || folder == QStringLiteral("grammar_test_phonetics") || folder == QStringLiteral("grammar_test_style")
            || folder == QStringLiteral("grammar_test_vocabulary") || folder == QStringLiteral("grammar_test_others"))
            ids << name.section(QLatin1Char('/'), 1);
    }
    return ids;
}

// Walks the chain for each topic and returns the sum of the questions gathered. The cold and warm
// benchmarks share it, so they differ only in whether the data has been read.
int benchAskPartTwo(const QStringList &ids)
{
    int questions = 0;
    for (const QString &id : ids) {
        int gathered = 0;
        for (BenchPartTwoLink link : kBenchPartTwoLinks) {
            // Checked before a link is asked, and no list is cut short, so a topic can end above
            // 40. With lists of 25 and 20 the sum is 45 and the third link is skipped; at 39 the
            // next link is still asked.
            if (gathered >= 40)
                break;
            gathered += int(link(id).size());
        }
        questions += gathered;
    }
    return questions;
}

void BM_GrammarPartTwoDispatchCold(benchmark::State &state)
{
    GrammarBankRepository::useRootForTests({});
    // Collected before the loop, so listing the names is not timed. The ids are plain strings and
    // stay valid through the resets that follow.
    const QStringList ids = benchPartTwoIds();
    int questions = 0;
    for (auto _ : state) {
        // Keeps the reset out of the figure, which then covers only the dispatch calls and the
        // reading they set off.
        state.PauseTiming();
        GrammarBankRepository::useRootForTests({}); // nothing read yet
        state.ResumeTiming();
        questions = benchAskPartTwo(ids);
        benchmark::DoNotOptimize(questions);
    }
    state.counters["topics"] = double(ids.size());
    state.counters["questions"] = double(questions);
}
BENCHMARK(BM_GrammarPartTwoDispatchCold)->Unit(benchmark::kMillisecond);

void BM_GrammarPartTwoDispatchWarm(benchmark::State &state)
{
    GrammarBankRepository::useRootForTests({});
    const QStringList ids = benchPartTwoIds();
    int questions = benchAskPartTwo(ids); // reads every file once
    for (auto _ : state) {
        questions = benchAskPartTwo(ids);
        benchmark::DoNotOptimize(questions);
    }
    // The same two counters as in the cold run: they should agree between the two, as both ask the
    // same ids through the same chain.
    state.counters["topics"] = double(ids.size());
    state.counters["questions"] = double(questions);
}
BENCHMARK(BM_GrammarPartTwoDispatchWarm)->Unit(benchmark::kMicrosecond);

} // namespace

ZORVIK_BENCH_MAIN("grammar_banks")(int argc, char **argv)
{
    // The core application is enough, as nothing here opens a window.
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
