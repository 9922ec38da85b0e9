// Importing a book onto the shelf as the shelf does it (the check before the copy, the copy, the
// record and the check that the reader can open it) for books the bench makes itself: 10 MB and
// 30 MB of Reroror text in 100 and 200 chapters, and a small book whose contents name 300,000
// entries. For each: the time, the longest stretch the UI thread is held, and the peak memory the
// import adds.
#include "bench_suite.h"
#include "framework/app_paths.h"
#include "framework/container.h"
#include "modules/epub_reader/epub_fixture.h"
#include "modules/epub_reader/services/epub_service.h"
#include "modules/epub_reader/services/epub_storage_service.h"
#include "modules/wordbook_words/wordbook_zip_writer.h"
#include "support/resident_memory.h"
#include "support/run_task.h"
#include "utils/sp_service.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <memory>

namespace {

QString g_home;

using testsupport::peakResidentKb;
using testsupport::resetPeakResident;

/// Prose of words drawn from syllables by a fixed sequence: text that compresses like a novel's.
QString prose(qint64 chars, quint32 &seed)
{
    static const char *syllables[] = { "ра", "ло", "ми", "ка", "ну", "те", "сво", "про", "жи", "ве", "ст", "до", "бы",
        "ча", "го", "ре", "ни", "за", "ту", "ль" };
    QString out;
    out.reserve(chars + 64);
    int inSentence = 0;
    while (out.size() < chars) {
        seed = seed * 1664525u + 1013904223u;
        const int length = 1 + int(seed >> 29);
        for (int k = 0; k < length; ++k) {
            seed = seed * 1664525u + 1013904223u;
            out += QString::fromUtf8(syllables[(seed >> 16) % 20]);
        }
        out += ++inSentence % 12 == 0 ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    return out;
}

QString writeBook(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(g_home).filePath(QStringLiteral("downloads/") + name + QStringLiteral(".epub"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

/// `chapters` chapters of prose, `textChars` characters in all, each file titled by its name as
/// pandoc writes them.
QString proseBook(const QString &name, int chapters, qint64 textChars)
{
    EpubBuilder b;
    quint32 seed = 7;
    for (int c = 0; c < chapters; ++c) {
        QString body = QStringLiteral("<h1>Глава %1</h1>").arg(c + 1);
        const QString text = prose(textChars / chapters, seed);
        for (qsizetype at = 0; at < text.size(); at += 600)
            body += QStringLiteral("<p>") + text.mid(at, 600) + QStringLiteral("</p>\n");
        const QString file = QStringLiteral("ch%1.xhtml").arg(c + 1, 3, 10, QLatin1Char('0'));
        b.addChapter(
            QStringLiteral("text/") + file, QStringLiteral("Глава %1").arg(c + 1), EpubBuilder::xhtml(file, body));
    }
    return writeBook(name, b.build());
}

/// A small book whose contents name `entries` parts of its first chapter.
QString contentsBook(const QString &name, int entries)
{
    QList<WordbookZipWriter::Entry> parts = WordbookZipWriter::read(EpubBuilder::sample().build());
    QString items;
    for (int e = 0; e < entries; ++e)
        items += QStringLiteral("<li><a href=\"text/ch1.xhtml#p%1\">Часть %1</a></li>").arg(e);
    for (auto &part : parts)
        if (part.first == QStringLiteral("OEBPS/nav.xhtml"))
            part.second
                = (QStringLiteral("<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" "
                                  "xmlns:epub=\"http://www.idpf.org/2007/ops\"><body><nav epub:type=\"toc\"><ol>")
                    + items + QStringLiteral("</ol></nav></body></html>"))
                      .toUtf8();
    return writeBook(name, WordbookZipWriter::build(parts));
}

/// The shelf's import of `source`, its copy removed afterwards; the chapters the reader gets.
QCoro::Task<qsizetype> importOnce(QString source)
{
    const std::optional<QString> refusal = co_await EpubService::importRefusal(source);
    if (refusal)
        co_return -1;
    EpubStorageService storage;
    const std::optional<QString> copy = co_await storage.copyEpubFile(source);
    if (!copy)
        co_return -1;
    EpubService service;
    const std::optional<EpubBookModel> book = co_await service.parseEpubFile(*copy);
    qsizetype chapters = -1;
    if (book) {
        const EpubChapterList read = co_await service.readChapters(*copy);
        chapters = read.chapters.size();
    }
    QFile::remove(*copy);
    co_return chapters;
}

void runImport(benchmark::State &state, const QString &book)
{
    qint64 longestGap = 0;
    long grownKb = 0;
    qsizetype chapters = 0;
    for (auto _ : state) {
        resetPeakResident();
        const long base = peakResidentKb();
        QElapsedTimer beat;
        beat.start();
        QTimer heart;
        heart.setInterval(2);
        qint64 longest = 0;
        QObject::connect(&heart, &QTimer::timeout, [&] { longest = qMax(longest, beat.restart()); });
        heart.start();
        chapters = testsupport::runTask(importOnce(book), 120000);
        heart.stop();
        longestGap = qMax(longestGap, qMax(longest, beat.elapsed()));
        grownKb = qMax(grownKb, peakResidentKb() - base);
    }
    state.counters["file_MB"] = double(QFileInfo(book).size()) / 1e6;
    state.counters["chapters"] = double(chapters);
    state.counters["longest_ui_gap_ms"] = double(longestGap);
    state.counters["peak_added_MB"] = double(grownKb) / 1024.0;
}

struct Books {
    QString ten, thirty, contents;
};

/// The store the shelf writes to and the three books, made on first use.
const Books &books()
{
    static const Books made = [] {
        g_home = fw::AppPaths::tempDir();
        auto prefs = std::make_unique<SpService>();
        testsupport::runTask(prefs->init());
        fw::Container::instance().put<SpService>(std::move(prefs));
        return Books{ proseBook(QStringLiteral("ten"), 100, 10'000'000),
            proseBook(QStringLiteral("thirty"), 200, 30'000'000), contentsBook(QStringLiteral("contents"), 300'000) };
    }();
    return made;
}

void BM_ImportTenMegabytesOfText(benchmark::State &state)
{
    runImport(state, books().ten);
}
BENCHMARK(BM_ImportTenMegabytesOfText)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImportThirtyMegabytesOfText(benchmark::State &state)
{
    runImport(state, books().thirty);
}
BENCHMARK(BM_ImportThirtyMegabytesOfText)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ImportThreeHundredThousandContentsEntries(benchmark::State &state)
{
    runImport(state, books().contents);
}
BENCHMARK(BM_ImportThreeHundredThousandContentsEntries)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

ZORVIK_BENCH_MAIN("epub_import")(int argc, char **argv)
{
    return bench::runInApp(argc, argv);
}
