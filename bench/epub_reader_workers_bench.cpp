// The reader beside the rest of the app while it cuts a book: how long a job on Qt's shared pool
// (the speech player's file, a picture's decoding) waits while the reader cuts a book of 30 MB of
// text in 200 chapters; and how long the chapter drawer of a book of 5,000 chapters takes to open
// (the list placed and its first frame painted).
#include "bench_suite.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "modules/epub_reader/epub_reader_view_controller.h"
#include "modules/epub_reader/widgets/epub_reader_chapter_list.h"
#include "modules/wordbook_words/wordbook_zip_writer.h"
#include "support/run_task.h"
#include "utils/sp_service.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>

#include <atomic>
#include <memory>

// A named namespace: the bench files are compiled in batches, several in one unit.
namespace epub_reader_workers {

// Drives EpubReaderViewController through two benchmarks. The first has bookOf write an EPUB under
// g_home, then runs the sharedPoolWait coroutine to its end in each iteration and reports the wait
// as a counter. The second fills a controller by hand and times a list view over it. The main at
// the end sets things up in order: temporary directory, environment, application, preferences in
// the container, and g_home last before the run, because bookOf builds its paths from it and an
// empty value would mean the working directory.
QString g_home;

/// `chapters` chapters of about `chapterKb` kB of Reroror prose each, written once.
QString bookOf(int chapters, int chapterKb)
{
    const QString path = QDir(g_home).filePath(QStringLiteral("book_%1x%2.epub").arg(chapters).arg(chapterKb));
    // The file name carries both sizes, so each pair of arguments has one book and a repeated call
    // skips the building.
    if (QFile::exists(path))
        return path;
    const QByteArray paragraph = QStringLiteral("<p>Это было давно, в одном старом городе у широкой реки, где люди "
                                                "любили читать книги по вечерам и говорить о погоде.</p>\n")
                                     .toUtf8();
    QList<WordbookZipWriter::Entry> entries;
    // The EPUB container format wants the mimetype entry first in the archive, so it heads the
    // list.
    entries.append({ QStringLiteral("mimetype"), "application/epub+zip" });
    entries.append({ QStringLiteral("META-INF/container.xml"),
        "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
        "<rootfiles><rootfile full-path=\"content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles>"
        "</container>" });
    QString manifest, spine, nav;
    for (int c = 0; c < chapters; ++c) {
        QByteArray body = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>";
        body += QStringLiteral("<h1>Глава %1</h1>").arg(c + 1).toUtf8();
        // Counts UTF-8 bytes, in which a Cyrillic letter takes two, and includes the heading. For
        // 150 the loop stops at the first size of 153,600 bytes or more, at most one paragraph
        // over; 200 such chapters give about 30.7 million bytes.
        while (body.size() < qint64(chapterKb) * 1024)
            body += paragraph;
        body += "</body></html>";
        // The same name serves as archive entry, manifest href and navigation link, and the id c1,
        // c2 and so on ties the spine to the manifest. Changing one without the others breaks the
        // book.
        const QString name = QStringLiteral("c%1.xhtml").arg(c + 1);
        entries.append({ name, body });
        manifest += QStringLiteral("<item id=\"c%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>")
                        .arg(c + 1)
                        .arg(name);
        spine += QStringLiteral("<itemref idref=\"c%1\"/>").arg(c + 1);
        nav += QStringLiteral("<li><a href=\"%1\">第 %2 章</a></li>").arg(name).arg(c + 1);
    }
    // Listed in the manifest with the nav property but left out of the spine, so it supplies the
    // table of contents without being a chapter in the reading order.
    entries.append({ QStringLiteral("nav.xhtml"),
        QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\"><body>"
                       "<nav epub:type=\"toc\"><ol>%1</ol></nav></body></html>")
            .arg(nav)
            .toUtf8() });
    // The two-argument form of arg fills both places in one pass, so text inside the manifest is
    // not searched for further place markers.
    entries.append({ QStringLiteral("content.opf"),
        QStringLiteral("<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
                       "unique-identifier=\"u\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Книга"
                       "</dc:title><dc:identifier id=\"u\">x</dc:identifier></metadata><manifest>%1<item id=\"nav\" "
                       "href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/></manifest>"
                       "<spine>%2</spine></package>")
            .arg(manifest, spine)
            .toUtf8() });
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(WordbookZipWriter::build(entries));
    return path;
}

/// Starts the background pass over `file` and times a shared-pool job submitted at once.
QCoro::Task<double> sharedPoolWait(QString file)
{
    // Held by pointer so that the controller can be destroyed at a chosen moment, before the
    // coroutine returns.
    auto reader = std::make_unique<EpubReaderViewController>();
    co_await reader->loadChapters(file);
    co_await reader->initializePagination(QSizeF(1280, 720), true, 1.0);
    // Waits for the quick pass to end, so that the measurement falls in the background pass that
    // follows. Sleeping with co_await suspends the coroutine between checks instead of blocking
    // the thread.
    while (reader->quickPassRunning())
        co_await fw::Clock::instance().sleep(2);
    // The background pass queues every other chapter after its pause.
    co_await fw::Clock::instance().sleep(150);
    QElapsedTimer wait;
    wait.start();
    // Written by the pool's thread and read here, hence atomic.
    std::atomic<qint64> startedNs{ -1 };
    // The job records its own start, so the figure runs from just before submission to the moment
    // a pool thread picks it up. It refers to locals of this coroutine, which therefore must not
    // end before the job has.
    QFuture<void> job = QtConcurrent::run([&] { startedNs = wait.nsecsElapsed(); });
    // Checking once a millisecond does not coarsen the result, because the job has already noted
    // its time.
    while (!job.isFinished())
        co_await fw::Clock::instance().sleep(1);
    // Must be read before the controller is destroyed. If the pass has already ended, the wait
    // says nothing about a busy pool and -1 is returned; otherwise 2,500,000 ns becomes 2.5 ms.
    const bool stillCutting = reader->backgroundPassRunning();
    reader.reset();
    co_return stillCutting ? double(startedNs) / 1e6 : -1;
}

void BM_SharedPoolWaitWhileABookIsCut(benchmark::State &state)
{
    // Built ahead of the loop, so writing the archive is not timed.
    const QString file = bookOf(200, 150);
    double waitMs = 0;
    for (auto _ : state)
        waitMs = testsupport::runTask(sharedPoolWait(file), 120000);
    // The value of the last iteration, not a mean. This counter is the result to read: the
    // benchmark's own time also covers loading, pagination and the fixed sleep.
    state.counters["wait_ms"] = waitMs;
    state.counters["file_MB"] = double(QFileInfo(file).size()) / 1e6;
}
BENCHMARK(BM_SharedPoolWaitWhileABookIsCut)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DrawerOfFiveThousandChaptersOpens(benchmark::State &state)
{
    QList<EpubChapterModel> list;
    for (int i = 0; i < 5000; ++i)
        list.append({ QStringLiteral("第 %1 章 在一个古老的城市里").arg(i + 1), QString(), i, std::nullopt });
    // Filled directly, with no book loaded, and kept outside the loop, so that only the view's
    // work is measured. Chapter 2500 puts the scroll target in the middle of the list.
    EpubReaderViewController reader;
    reader.chapters.set(list);
    reader.currentChapterIndex.set(2500);
    for (auto _ : state) {
        QElapsedTimer opening;
        opening.start();
        EpubChapterListView view(&reader);
        view.resize(320, 720);
        view.scrollToCurrentOnceShown();
        view.show();
        // Lays out the items at once instead of leaving it to a later event; grab then paints into
        // a pixmap before returning, so both fall within the measured time.
        view.doItemsLayout();
        const QPixmap frame = view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        // Takes seconds: 8,000,000 ns is passed as 0.008. The view is destroyed after this line,
        // so its teardown is left out.
        state.SetIterationTime(double(opening.nsecsElapsed()) / 1e9);
    }
}
// UseManualTime makes the benchmark report the times set in the loop rather than its own clock.
BENCHMARK(BM_DrawerOfFiveThousandChaptersOpens)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace epub_reader_workers

ZORVIK_BENCH_MAIN("epub_reader_workers")(int argc, char **argv)
{
    // Declared first and so destroyed last: the directory is removed only after the application
    // object has gone.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    // Qt picks its platform plugin when the application is constructed, so this must come first. A
    // value already set is kept, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto prefs = std::make_unique<SpService>();
    testsupport::runTask(prefs->init());
    fw::Container::instance().put<SpService>(std::move(prefs));
    epub_reader_workers::g_home = home.path();
    bench::runBenchmarks(argc, argv);
    // Empties the container while the application object still exists.
    fw::Container::instance().reset();
    return 0;
}
