// A 1,000-word wordbook exported as page pictures and packed: rendering (per-page wait 0), the
// archive entries and the ZIP in memory, then written in one step. Reports the peak resident
// memory of the process too. The word fetch is left out: it waits on the network, not on us.
#include "bench_suite.h"
#include "global/services/pdf_export_service.h"
#include "modules/wordbook_words/wordbook_export_service.h"
#include "modules/wordbook_words/wordbook_zip_writer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoroTask>
#include <QFont>
#include <QSaveFile>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

// Makes distinct words from the index alone, so each run renders the same pages.
QList<RerororWordDto> exportBenchWords(int count)
{
    QList<RerororWordDto> words;
    for (int i = 0; i < count; ++i) {
        RerororWordDto w;
        w.wordId = QStringLiteral("w%1").arg(i);
        w.word = QStringLiteral("слово%1").arg(i);
        w.translation = QStringLiteral("单词释义 %1").arg(i);
        w.partOfSpeech = QStringLiteral("n.");
        w.examples = QStringLiteral("Это пример номер %1.").arg(i);
        w.exampleTranslation = QStringLiteral("这是第%1个例句。").arg(i);
        words.append(w);
    }
    return words;
}

void BM_ExportThousandWords(benchmark::State &state)
{
    const QList<RerororWordDto> words = exportBenchWords(int(state.range(0)));
    // Shared by all iterations: the archive name is built from the same arguments each time, and a
    // later commit replaces an existing file of that name.
    QTemporaryDir out;
    qint64 archiveBytes = 0;
    qsizetype images = 0;
    for (auto _ : state) {
        // `waitFor` runs an event loop until the coroutine has finished, which is why the
        // application object is created before the benchmarks start.
        const QList<QByteArray> pages
            = QCoro::waitFor(PdfExportService::generateWordbookImages(QStringLiteral("基础俄语词汇"), words, 0));
        QList<WordbookZipWriter::Entry> entries;
        for (int i = 0; i < pages.size(); ++i)
            entries.append({ WordbookExportService::entryName(i), pages[i] });
        const QByteArray zip = WordbookZipWriter::build(entries);
        QSaveFile file(out.filePath(WordbookExportService::archiveName(QStringLiteral("基础俄语词汇"), 1)));
        // The order matters: QSaveFile writes to a temporary file and only `commit()` puts it in
        // place. If opening fails or the write is short, the commit is never reached and the
        // partial file is discarded.
        if (!file.open(QIODevice::WriteOnly) || file.write(zip) != zip.size() || !file.commit())
            state.SkipWithError("archive not written");
        archiveBytes = zip.size();
        images = pages.size();
    }
    // Read after the loop because it is a high-water mark of the whole process: it never falls,
    // and it includes the set-up as well as the export.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["images"] = double(images);
    state.counters["archive_MB"] = double(archiveBytes) / (1024.0 * 1024.0);
    // Linux reports this value in KiB, so 524,288 becomes 512 MB.
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}
// A fixed count replaces the library's search for a suitable number of iterations, which would
// repeat this slow export.
BENCHMARK(BM_ExportThousandWords)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

ZORVIK_BENCH_MAIN("wordbook_export")(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    // Set before any page is rendered; Qt substitutes another font when this one is not installed.
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    bench::runBenchmarks(argc, argv);
    return 0;
}
