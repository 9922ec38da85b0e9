// The EPUB reader on a generated 10 MB book (about 4 million characters of Reroror prose in 60
// chapters): opening to the chapter list, the first page (chapter list plus the quick pass over
// three chapters), the whole background pass, layout calls per page, the longest stretch the UI
// thread is held while a book is imported, and the peak memory these add.
// Then the reader itself on books of 2, 10 and 30 MB of text in 60 to 200 chapters and of 1 and
// 5 MB in one chapter, at 1280×720 and the default font: the time to the first painted page (and
// how many chapters were read for it), to the whole book laid out, and the longest gap of a 2 ms
// timer on the UI thread meanwhile; and the same for books in the shapes of real ones (nested
// contents, wrapped source, a navigation document that leads nowhere), each beside its floor: the
// archive opened, the first chapter inflated and a page of it laid out once.
#include "bench_suite.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/platform/malloc_arenas.h"
#include "modules/epub_reader/epub_reader_view_controller.h"
#include "modules/epub_reader/services/epub_archive.h"
#include "modules/epub_reader/services/epub_paginator.h"
#include "modules/epub_reader/services/epub_service.h"
#include "modules/epub_reader/services/epub_storage_service.h"
#include "modules/epub_reader/widgets/enhanced_page_flip_widget.h"
#include "modules/epub_reader/widgets/epub_reader_page_content.h"
#include "modules/epub_reader/widgets/epub_reader_page_view.h"
#include "modules/wordbook_words/wordbook_zip_writer.h"
#include "support/run_task.h"
#include "support/ui_gap_meter.h"
#include "utils/sp_service.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QXmlStreamReader>

#include <ctime>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>

namespace {

QString g_book;
const QSizeF pageArea(700, 860);

/// A line of /proc/self/status in kB ("VmHWM:" the peak, "VmRSS:" what is resident now).
qint64 statusKb(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    return 0;
}

qint64 peakKb()
{
    return statusKb("VmHWM:");
}

/// Sets the peak (VmHWM) back to what is resident now, so the next peak is one opening's.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

/// An EPUB 3 archive of `bodies` (one chapter each, XHTML body markup, "Глава N" in the contents).
QByteArray epubArchive(const QList<QByteArray> &bodies, const QString &title, const QString &creator)
{
    QList<WordbookZipWriter::Entry> entries;
    entries.append({ QStringLiteral("mimetype"), "application/epub+zip" });
    entries.append({ QStringLiteral("META-INF/container.xml"),
        "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
        "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
        "</rootfiles></container>" });
    QString manifest, spine, nav;
    for (int c = 0; c < bodies.size(); ++c) {
        const QString name = QStringLiteral("ch%1.xhtml").arg(c + 1);
        entries.append({ QStringLiteral("OEBPS/") + name,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>"
            "Глава</title></head><body>"
                + bodies.at(c) + "</body></html>" });
        manifest += QStringLiteral("<item id=\"c%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>")
                        .arg(c + 1)
                        .arg(name);
        spine += QStringLiteral("<itemref idref=\"c%1\"/>").arg(c + 1);
        nav += QStringLiteral("<li><a href=\"%1\">Глава %2</a></li>").arg(name).arg(c + 1);
    }
    const QString creatorTag
        = creator.isEmpty() ? QString() : QStringLiteral("<dc:creator>%1</dc:creator>").arg(creator);
    entries.append({ QStringLiteral("OEBPS/content.opf"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><package xmlns=\"http://www.idpf.org/2007/opf\" "
                       "version=\"3.0\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>%1"
                       "</dc:title>%2<dc:language>ru</dc:language></metadata><manifest>%3"
                       "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>"
                       "</manifest><spine>%4</spine></package>")
            .arg(title, creatorTag, manifest, spine)
            .toUtf8() });
    entries.append({ QStringLiteral("OEBPS/nav.xhtml"),
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" "
            "xmlns:epub=\"http://www.idpf.org/2007/ops\"><body><nav epub:type=\"toc\"><ol>%1</ol></nav></body></html>")
            .arg(nav)
            .toUtf8() });
    return WordbookZipWriter::build(entries);
}

QString makeBook(const QString &folder)
{
    static const char *sentences[] = { "Это было давно, в одном старом городе у широкой реки.",
        "Люди там любили читать книги по вечерам и говорить о погоде.",
        "Молодой учитель каждый день ходил пешком через мост к школе.",
        "Зимой снег лежал до апреля, а летом ночи были светлыми и короткими.",
        "Никто не знал, откуда пришёл этот странный человек с чемоданом." };
    QList<QByteArray> bodies;
    for (int c = 0; c < 60; ++c) {
        QString body = QStringLiteral("<h1>Глава %1</h1>").arg(c + 1);
        qint64 chars = 0;
        int s = c;
        while (chars < 66'000) {
            QString paragraph;
            for (int k = 0; k < 6; ++k)
                paragraph += QString::fromUtf8(sentences[(s++) % 5]) + QLatin1Char(' ');
            chars += paragraph.size();
            body += QStringLiteral("<p>") + paragraph + QStringLiteral("</p>\n");
        }
        bodies.append(body.toUtf8());
    }
    const QString path = QDir(folder).filePath(QStringLiteral("big.epub"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(epubArchive(bodies, QStringLiteral("Большая книга"), QStringLiteral("Автор")));
    return path;
}

/// Runs `task` while a 2 ms heartbeat measures the longest gap of the UI thread.
template <typename T> qint64 longestGapWhile(QCoro::Task<T> task)
{
    testsupport::UiGapMeter gap;
    gap.start();
    testsupport::runTask(std::move(task), 60000);
    gap.stop();
    return gap.longestMs();
}

/// CPU time of the whole process (the worker threads included), in milliseconds.
double processCpuMs()
{
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

void BM_OpenToChapterList(benchmark::State &state)
{
    qint64 chars = 0;
    const double cpuBefore = processCpuMs();
    for (auto _ : state) {
        EpubService service;
        const QList<EpubChapterModel> chapters = testsupport::runTask(service.getChapters(g_book), 60000);
        chars = 0;
        for (const EpubChapterModel &c : chapters)
            chars += c.content.size();
        benchmark::DoNotOptimize(chapters);
    }
    state.counters["process_cpu_ms"] = (processCpuMs() - cpuBefore) / double(state.iterations());
    state.counters["html_chars"] = double(chars);
    state.counters["file_MB"] = double(QFileInfo(g_book).size()) / 1e6;
}
BENCHMARK(BM_OpenToChapterList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstPage(benchmark::State &state)
{
    qint64 calls = 0, pages = 0;
    const double cpuBefore = processCpuMs();
    for (auto _ : state) {
        EpubService service;
        const QList<EpubChapterModel> chapters = testsupport::runTask(service.getChapters(g_book), 60000);
        const EpubPaginator p(16, 1.6, 20, 1.0);
        pages = 0;
        for (int c : { 29, 28, 30 }) {
            const QString text = EpubPaginator::_extractPlainText(chapters[c].content);
            pages += p._splitTextIntoPages(text, pageArea, chapters[c].title, false).size();
        }
        calls = p.engine().layoutCalls();
    }
    state.counters["process_cpu_ms"] = (processCpuMs() - cpuBefore) / double(state.iterations());
    state.counters["quick_pages"] = double(pages);
    state.counters["layouts_per_page"] = pages ? double(calls) / double(pages) : 0;
}
BENCHMARK(BM_FirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BackgroundPass(benchmark::State &state)
{
    EpubService service;
    const QList<EpubChapterModel> chapters = testsupport::runTask(service.getChapters(g_book), 60000);
    QList<QString> texts;
    for (const EpubChapterModel &c : chapters)
        texts.append(EpubPaginator::_extractPlainText(c.content));
    qint64 pages = 0, calls = 0, longestChapterUs = 0;
    for (auto _ : state) {
        const EpubPaginator p(16, 1.6, 20, 1.0);
        pages = 0;
        longestChapterUs = 0;
        QElapsedTimer chapter;
        // One chapter after another on this thread, as one worker cuts them.
        for (int c = 0; c < texts.size(); ++c) {
            QList<EpubPaginator::PageEntry> out;
            EpubPaginator::Cursor cursor;
            chapter.start();
            p.cut(cursor, texts[c], pageArea, chapters[c].title, c == 0, out);
            longestChapterUs = qMax(longestChapterUs, chapter.nsecsElapsed() / 1000);
            pages += out.size();
        }
        calls = p.engine().layoutCalls();
    }
    state.counters["pages"] = double(pages);
    state.counters["layouts_per_page"] = pages ? double(calls) / double(pages) : 0;
    state.counters["longest_chapter_ms"] = double(longestChapterUs) / 1000.0;
}
BENCHMARK(BM_BackgroundPass)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportHoldsTheUiThread(benchmark::State &state)
{
    qint64 longest = 0;
    for (auto _ : state) {
        const auto copyAndParse = [](QString source) -> QCoro::Task<bool> {
            EpubStorageService storage;
            const std::optional<QString> copy = co_await storage.copyEpubFile(source);
            if (!copy)
                co_return false;
            EpubService service;
            const std::optional<EpubBookModel> book = co_await service.parseEpubFile(*copy);
            QFile::remove(*copy);
            co_return book.has_value();
        };
        longest = longestGapWhile(copyAndParse(g_book));
    }
    state.counters["longest_ui_gap_ms"] = double(longest);
}
BENCHMARK(BM_ImportHoldsTheUiThread)->Unit(benchmark::kMillisecond)->Iterations(3);

/// One frame of the page curl at 1280×720, at the progress given in hundredths.
void BM_CurlFrame(benchmark::State &state)
{
    QImage page(1280, 720, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor::fromRgb(0xF5, 0xF5, 0xDC));
    {
        QPainter p(&page);
        p.setPen(Qt::black);
        for (int y = 40; y < 700; y += 28)
            p.drawText(40, y, QStringLiteral("Это было давно, в одном старом городе у реки, где жили люди."));
    }
    QImage canvas(1280, 720, QImage::Format_ARGB32_Premultiplied);
    const double progress = state.range(0) / 100.0;
    for (auto _ : state) {
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        EnhancedPageFlipEffect::paint(p, QSizeF(1280, 720), progress, page, QColor::fromRgb(0xF5, 0xF5, 0xDC));
        p.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_CurlFrame)->Arg(30)->Arg(70)->Arg(100)->Unit(benchmark::kMillisecond);

/// The spans of a page of 2000 characters under 50 notes and the read-aloud range.
void BM_PageSpansWith50Notes(benchmark::State &state)
{
    const QString text = QStringLiteral("\u3000\u3000Это было давно, в одном старом городе у реки. ").repeated(40);
    QList<EpubNoteModel> notes;
    for (int i = 0; i < 50; ++i) {
        EpubNoteModel n;
        n.id = QString::number(i);
        n.startPosition = 1000 + (i * 37) % 1900;
        n.length = 5 + (i * 13) % 60;
        n.colorValue = 0xFFFF9800;
        notes.append(n);
    }
    for (auto _ : state) {
        const QList<EpubTextSpan> spans
            = EpubReaderPageContent::_buildFormattedTextWithHighlights(text, 1000, notes, true, 1500, 1700);
        benchmark::DoNotOptimize(spans.size());
    }
}
BENCHMARK(BM_PageSpansWith50Notes)->Unit(benchmark::kMicrosecond);

/// A book the reader benchmarks open: so many bytes of text (UTF-8) in so many chapters.
struct SizedBook {
    int megabytes;
    int chapters;
};
const SizedBook sizedBooks[] = { { 2, 60 }, { 10, 100 }, { 30, 200 }, { 1, 1 }, { 5, 1 } };
QString g_home;

/// What a first page is painted on: the window's surface, which exists before any book opens
/// (a fresh pixmap per page would cost its allocation and fill, some 3 ms at this size).
QImage &windowSurface()
{
    static QImage surface(1280, 720, QImage::Format_ARGB32_Premultiplied);
    return surface;
}

/// The first file of the book's reading order, as the package names it.
QString firstSpineEntry(EpubArchive &archive)
{
    const auto attributeOf = [](const QByteArray &xml, QLatin1String element, QLatin1String attribute,
                                 const std::function<bool(const QXmlStreamAttributes &)> &take) {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element
                && take(reader.attributes()))
                return reader.attributes().value(attribute).toString();
        return QString();
    };
    const auto any = [](const QXmlStreamAttributes &) { return true; };
    const QString opf = attributeOf(archive.read(QStringLiteral("META-INF/container.xml")), QLatin1String("rootfile"),
        QLatin1String("full-path"), any);
    const QByteArray package = archive.read(opf);
    const QString first = attributeOf(package, QLatin1String("itemref"), QLatin1String("idref"), any);
    const QString href = attributeOf(package, QLatin1String("item"), QLatin1String("href"),
        [&](const QXmlStreamAttributes &a) { return a.value(QLatin1String("id")) == first; });
    const qsizetype slash = opf.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? href : opf.left(slash + 1) + href;
}

/// The floor of a first page: the archive opened, its package read for the first file of the
/// reading order, that file inflated and decoded, a page's worth of it laid out once at the page's
/// width (no text rules, no cut) and painted on the window's surface, in milliseconds.
double floorFirstPageMs(const QString &file)
{
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<EpubArchive> archive = EpubArchive::open(file, EpubArchive::defaultLimits());
    const QString text = QString::fromUtf8(archive->read(firstSpineEntry(*archive)));
    // A page's worth of it through one layout, as any reader's first page costs at least.
    QTextLayout layout(text.left(4000), EpubBodyStyle{}.font());
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1280 - 40);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    QImage &page = windowSurface();
    page.fill(Qt::white);
    QPainter painter(&page);
    layout.draw(&painter, QPointF(20, 20));
    painter.end();
    benchmark::DoNotOptimize(page.constBits());
    return double(clock.nsecsElapsed()) / 1e6;
}

/// The long Reroror text, cut into chapters of paragraphs, written as an EPUB once per size.
QString sizedBook(const SizedBook &size)
{
    static std::map<std::pair<int, int>, QString> made;
    const auto key = std::make_pair(size.megabytes, size.chapters);
    if (const auto it = made.find(key); it != made.end())
        return it->second;
    // Sentences drawn from a vocabulary, so the text packs about as tightly as a real book's.
    static const QStringList words = QStringLiteral(
        "это было давно в одном старом городе у широкой реки люди там любили читать книги по вечерам и "
        "говорить о погоде молодой учитель каждый день ходил пешком через мост к школе зимой снег лежал до "
        "апреля а летом ночи были светлыми короткими никто не знал откуда пришёл этот странный человек с "
        "чемоданом старая библиотека на площади открывалась рано утром ещё рассвета дети бегали по двору "
        "громко смеялись пока мать позвала их обедать дорога шла лесом мимо озера где рыбаки сидели молча "
        "ветер гнал облака над полем сестра писала письма брату в далёкий северный край")
                                         .split(QLatin1Char(' '));
    QRandomGenerator rng(20261218u + quint32(size.megabytes * 1000 + size.chapters));
    const auto sentence = [&] {
        const int n = rng.bounded(5, 16);
        QString out;
        for (int i = 0; i < n; ++i) {
            QString w = words[rng.bounded(int(words.size()))];
            if (i == 0)
                w[0] = w[0].toUpper();
            out += w;
            out += i + 1 == n ? QStringLiteral(". ") : rng.bounded(8) == 0 ? QStringLiteral(", ") : QStringLiteral(" ");
        }
        return out;
    };
    const qint64 perChapter = qint64(size.megabytes) * 1'000'000 / size.chapters;
    QList<QByteArray> bodies;
    int s = 0;
    for (int c = 0; c < size.chapters; ++c) {
        QByteArray body = QStringLiteral("<h1>Глава %1</h1>").arg(c + 1).toUtf8();
        qint64 bytes = 0;
        while (bytes < perChapter) {
            QByteArray paragraph = "<p>";
            for (int k = 0; k < 3 + (s % 5); ++k)
                paragraph += sentence().toUtf8();
            ++s;
            paragraph += "</p>\n";
            bytes += paragraph.size() - 8;
            body += paragraph;
        }
        bodies.append(body);
    }
    const QString path
        = QDir(g_home).filePath(QStringLiteral("book_%1mb_%2.epub").arg(size.megabytes).arg(size.chapters));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(epubArchive(bodies, QStringLiteral("Книга"), QString()));
    made[key] = path;
    return path;
}

/// Opens `file` as the reader does (the package and contents, then the layout at 1280×720, which
/// reads the first chapter's text) and paints the first page; then waits for the whole book. A 2 ms timer on the UI
/// thread notes its longest gap.
struct ReaderOpening {
    double firstPageMs = 0;
    double wholeBookMs = 0;
    double longestGapMs = 0;
    qint64 pages = 0;
    double heldMb = 0; ///< resident memory the open reader adds
    double heldAnonMb = 0; ///< of it, memory of its own (not pages of libraries and fonts it mapped)
    double startMb = 0; ///< resident memory before the opening
    double peakMb = 0; ///< the process's peak resident memory (VmHWM) over the opening and the whole pass
    int chaptersReadAtFirstPage = 0;
    double openMs = 0; ///< the package and contents read (the chapter list)
    double cutMs = 0; ///< the first page cut, from the chapter list
    double paintMs = 0; ///< the first page painted, from its cut
};

QCoro::Task<ReaderOpening> openReader(QString file)
{
    ReaderOpening out;
    // What the bench freed making its books is not the app's: the figures start from what is live.
    malloc_trim(0);
    resetPeak();
    const qint64 residentBefore = statusKb("VmRSS:");
    const qint64 anonBefore = statusKb("RssAnon:");
    out.startMb = double(residentBefore) / 1024.0;
    QElapsedTimer clock;
    clock.start();
    EpubReaderViewController &reader
        = fw::Container::instance().put<EpubReaderViewController>(std::make_unique<EpubReaderViewController>());
    co_await reader.loadChapters(file);
    out.openMs = double(clock.nsecsElapsed()) / 1e6;
    const QSize size(1280, 720);
    co_await reader.initializePagination(QSizeF(size), true, 1.0);
    out.cutMs = double(clock.nsecsElapsed()) / 1e6 - out.openMs;
    if (reader.chapterTexts())
        out.chaptersReadAtFirstPage = reader.chapterTexts()->entryReads();
    {
        EpubReaderPageView view(reader.currentPageIndex());
        view.resize(size);
        view.render(&windowSurface());
        benchmark::DoNotOptimize(windowSurface().constBits());
    }
    out.firstPageMs = double(clock.nsecsElapsed()) / 1e6;
    out.paintMs = out.firstPageMs - out.openMs - out.cutMs;
    while (reader.backgroundPassRunning())
        co_await fw::Clock::instance().sleep(2);
    out.wholeBookMs = double(clock.nsecsElapsed()) / 1e6;
    out.pages = reader.pages.size();
    out.heldMb = double(statusKb("VmRSS:") - residentBefore) / 1024.0;
    out.heldAnonMb = double(statusKb("RssAnon:") - anonBefore) / 1024.0;
    out.peakMb = double(peakKb()) / 1024.0;
    fw::Container::instance().remove<EpubReaderViewController>({}, true);
    co_return out;
}

void reportOpening(
    benchmark::State &state, const QString &file, const ReaderOpening &last, double longestGap, double floorMs)
{
    state.counters["file_MB"] = double(QFileInfo(file).size()) / 1e6;
    state.counters["first_page_ms"] = last.firstPageMs;
    state.counters["floor_first_page_ms"] = floorMs;
    state.counters["first_page_over_floor"] = floorMs > 0 ? last.firstPageMs / floorMs : 0;
    state.counters["whole_book_ms"] = last.wholeBookMs;
    state.counters["longest_ui_gap_ms"] = longestGap;
    state.counters["pages"] = double(last.pages);
    state.counters["held_MB"] = last.heldMb;
    state.counters["held_anon_MB"] = last.heldAnonMb;
    state.counters["chapters_read_at_first_page"] = last.chaptersReadAtFirstPage;
    state.counters["open_ms"] = last.openMs;
    state.counters["cut_ms"] = last.cutMs;
    state.counters["paint_ms"] = last.paintMs;
    state.counters["start_MB"] = last.startMb;
    state.counters["peak_MB"] = last.peakMb;
}

void BM_ReaderOpensBook(benchmark::State &state)
{
    const SizedBook size = sizedBooks[state.range(0)];
    const QString file = sizedBook(size);
    ReaderOpening last;
    double longestGap = 0;
    double floorMs = 0;
    for (auto _ : state) {
        floorMs = floorFirstPageMs(file);
        testsupport::UiGapMeter gap;
        gap.start();
        last = testsupport::runTask(openReader(file), 120000);
        gap.stop();
        longestGap = qMax(longestGap, double(gap.longestMs()));
    }
    reportOpening(state, file, last, longestGap, floorMs);
    state.counters["text_MB"] = size.megabytes;
    state.counters["chapters"] = size.chapters;
    state.counters["threads"] = EpubReaderViewController::cuttingThreads();
}
BENCHMARK(BM_ReaderOpensBook)
    ->DenseRange(0, int(std::size(sizedBooks)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/// Books in the shapes real ones have, each written once: a DocBook manual (two parts nesting
/// every chapter, sections inside, a title page and an index no entry names), a Sphinx book (its
/// source wrapped at 72 columns, code blocks, entities of every kind) and the same book with its
/// navigation document in a folder of its own, linking as if it were not (only its NCX leads
/// anywhere); and a book of 0.19 MB that only the tolerant reader opens (its file names written
/// in Cyrillic, not percent-encoded, as some tools write them).
enum class BookShape { nested, wrapped, brokenNav, tolerant };

QString shapedSentence(QRandomGenerator &rng)
{
    static const QStringList words = QStringLiteral(
        "the system boots from the image and mounts its root file system before the first service starts "
        "a live medium keeps every change in memory unless a persistence partition is found at boot time "
        "configuration lives in plain text files that the build reads in a fixed order")
                                         .split(QLatin1Char(' '));
    QString out;
    const int n = rng.bounded(6, 18);
    for (int i = 0; i < n; ++i) {
        out += words[rng.bounded(int(words.size()))];
        out += i + 1 == n ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    return out;
}

/// `text` wrapped at 72 columns, as the tools write their source.
QString wrapped(const QString &text)
{
    QString out;
    int column = 0;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (column + word.size() > 72) {
            out += QStringLiteral("\n  ");
            column = 2;
        } else if (column > 0) {
            out += QLatin1Char(' ');
            ++column;
        }
        out += word;
        column += int(word.size());
    }
    return out;
}

QByteArray shapedPage(const QString &title, const QString &body)
{
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
        "<head>\n<title>%1</title>\n<link rel=\"stylesheet\" href=\"style.css\"/>\n</head>\n<body>\n%2\n"
        "</body>\n</html>\n")
        .arg(title, body)
        .toUtf8();
}

QString shapedBook(BookShape shape)
{
    static std::map<BookShape, QString> made;
    if (const auto it = made.find(shape); it != made.end())
        return it->second;
    QRandomGenerator rng(20261229u + quint32(shape));
    struct File {
        QString href;
        QByteArray body;
    };
    QList<File> files;
    QString nav, ncx;
    const auto paragraphs = [&](int count, bool code) {
        QString body;
        for (int p = 0; p < count; ++p) {
            QString text;
            for (int k = 0; k < 4; ++k)
                text += shapedSentence(rng);
            body += QStringLiteral("<p>")
                + wrapped(text + QStringLiteral("&#8220;lb config&#8221; &mdash; &laquo;build&raquo;"))
                + QStringLiteral("</p>\n");
            if (code && p % 6 == 5)
                body += QStringLiteral("<pre class=\"literal-block\">$ lb config --distribution bookworm\n"
                                       "$ sudo lb build 2&gt;&amp;1 | tee build.log\n    if [ -f x ]; then\n"
                                       "        echo &quot;done&quot;\n    fi\n</pre>\n");
        }
        return body;
    };
    const auto point = [](const QString &label, const QString &src, const QString &inner = {}) {
        return QStringLiteral("<navPoint><navLabel><text>%1</text></navLabel><content src=\"%2\"/>%3</navPoint>")
            .arg(label, src, inner);
    };
    if (shape == BookShape::nested) {
        files.append({ QStringLiteral("index.xhtml"),
            shapedPage(QStringLiteral("Live Systems Manual"), QStringLiteral("<h1>Live Systems Manual</h1>")) });
        int chapter = 0;
        for (int part = 1; part <= 2; ++part) {
            const QString partFile = QStringLiteral("pt%1.xhtml").arg(part);
            files.append({ partFile,
                shapedPage(QStringLiteral("Part %1").arg(part), QStringLiteral("<h1>Part %1</h1>").arg(part)) });
            QString chapters;
            for (int c = 0; c < 8; ++c) {
                ++chapter;
                const QString file = QStringLiteral("ch%1.xhtml").arg(chapter);
                QString body = QStringLiteral("<h1>%1. Chapter</h1>\n").arg(chapter);
                QString sections;
                for (int sct = 1; sct <= 4; ++sct) {
                    body += QStringLiteral("<div class=\"section\"><h2 id=\"s%1\">%2.%1. Section</h2>\n")
                                .arg(sct)
                                .arg(chapter)
                        + paragraphs(6, true) + QStringLiteral("</div>\n");
                    sections += QStringLiteral("<li><a href=\"%1#s%2\">%3.%2. Section</a></li>")
                                    .arg(file)
                                    .arg(sct)
                                    .arg(chapter);
                }
                files.append({ file, shapedPage(QStringLiteral("Chapter %1").arg(chapter), body) });
                chapters += QStringLiteral("<li><a href=\"%1\">%2. Chapter</a><ol>%3</ol></li>")
                                .arg(file)
                                .arg(chapter)
                                .arg(sections);
            }
            nav += QStringLiteral("<li><a href=\"%1\">Part %2</a><ol>%3</ol></li>")
                       .arg(partFile)
                       .arg(part)
                       .arg(chapters);
        }
        files.append({ QStringLiteral("ix01.xhtml"),
            shapedPage(QStringLiteral("ix01.xhtml"), QStringLiteral("<h2>Index</h2>")) });
    } else {
        const bool cyrillicNames = shape == BookShape::tolerant;
        for (int c = 1; c <= (cyrillicNames ? 52 : 30); ++c) {
            const QString file
                = (cyrillicNames ? QStringLiteral("глава-%1.xhtml") : QStringLiteral("chapter-%1.xhtml")).arg(c);
            files.append({ file,
                shapedPage(QStringLiteral("Chapter %1 &#8212; Book").arg(c),
                    QStringLiteral("<div class=\"section\" id=\"c%1\">\n<h1>Chapter %1</h1>\n").arg(c)
                        + paragraphs(40, true) + QStringLiteral("</div>")) });
            nav += QStringLiteral("<li><a href=\"%1\">Chapter %2</a></li>").arg(file).arg(c);
            ncx += point(QStringLiteral("Chapter %1").arg(c), file);
        }
    }
    const bool brokenNav = shape == BookShape::brokenNav;
    const QString navPath = brokenNav ? QStringLiteral("nav/nav.xhtml") : QStringLiteral("nav.xhtml");
    QString manifest, spine;
    QList<WordbookZipWriter::Entry> entries{ { QStringLiteral("mimetype"), "application/epub+zip" },
        { QStringLiteral("META-INF/container.xml"),
            "<?xml version=\"1.0\"?><container version=\"1.0\" "
            "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
            "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
            "</rootfiles></container>" } };
    for (int i = 0; i < files.size(); ++i) {
        manifest += QStringLiteral("<item id=\"f%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>")
                        .arg(i)
                        .arg(files[i].href);
        spine += QStringLiteral("<itemref idref=\"f%1\"/>").arg(i);
        entries.append({ QStringLiteral("OEBPS/") + files[i].href, files[i].body });
    }
    manifest += QStringLiteral("<item id=\"nav\" href=\"%1\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>")
                    .arg(navPath);
    if (!ncx.isEmpty())
        manifest += QStringLiteral("<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>");
    entries.append({ QStringLiteral("OEBPS/content.opf"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><package xmlns=\"http://www.idpf.org/2007/opf\" "
                       "version=\"3.0\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Book"
                       "</dc:title><dc:language>en</dc:language></metadata><manifest>%1</manifest><spine%2>%3</spine>"
                       "</package>")
            .arg(manifest, ncx.isEmpty() ? QString() : QStringLiteral(" toc=\"ncx\""), spine)
            .toUtf8() });
    entries.append({ QStringLiteral("OEBPS/") + navPath,
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" "
                       "xmlns:epub=\"http://www.idpf.org/2007/ops\"><body><nav epub:type=\"toc\"><ol>%1</ol></nav>"
                       "</body></html>")
            .arg(nav)
            .toUtf8() });
    if (!ncx.isEmpty())
        entries.append({ QStringLiteral("OEBPS/toc.ncx"),
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" "
                "version=\"2005-1\"><navMap>%1</navMap></ncx>")
                .arg(ncx)
                .toUtf8() });
    static const char *const names[] = { "nested", "wrapped", "broken_nav", "tolerant" };
    const QString path = QDir(g_home).filePath(QStringLiteral("shaped_%1.epub").arg(QLatin1String(names[int(shape)])));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(WordbookZipWriter::build(entries));
    made[shape] = path;
    return path;
}

void BM_ReaderOpensShapedBook(benchmark::State &state)
{
    const QString file = shapedBook(BookShape(state.range(0)));
    ReaderOpening last;
    double longestGap = 0;
    double floorMs = 0;
    for (auto _ : state) {
        floorMs = floorFirstPageMs(file);
        testsupport::UiGapMeter gap;
        gap.start();
        last = testsupport::runTask(openReader(file), 120000);
        gap.stop();
        longestGap = qMax(longestGap, double(gap.longestMs()));
    }
    reportOpening(state, file, last, longestGap, floorMs);
}
/// The text rules alone over the 5 MB chapter (its HTML already decoded): what the first page
/// of a single-chapter book pays before its cut.
void BM_ChapterTextRules(benchmark::State &state)
{
    std::unique_ptr<EpubArchive> archive = EpubArchive::open(sizedBook(sizedBooks[4]), EpubArchive::defaultLimits());
    const QString html = QString::fromUtf8(archive->read(QStringLiteral("OEBPS/ch1.xhtml")));
    qint64 chars = 0;
    for (auto _ : state) {
        const QString text = EpubPaginator::_extractPlainText(html);
        chars = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["html_chars"] = double(html.size());
    state.counters["text_chars"] = double(chars);
}
BENCHMARK(BM_ChapterTextRules)->Unit(benchmark::kMillisecond)->Iterations(5);

/// The first page of the 5 MB single-chapter book step by step, as the reader takes them: the
/// package and contents, the chapter's entry inflated and decoded, the text rules, one page cut.
void BM_SingleChapterFirstPageSteps(benchmark::State &state)
{
    const QString file = sizedBook(sizedBooks[4]);
    double openMs = 0, readMs = 0, rulesMs = 0, cutMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        EpubService service;
        const EpubOpenedChapters opened = testsupport::runTask(service.openChapters(file));
        openMs = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        const QString html = opened.texts->html(0);
        readMs = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        const QString text = EpubPaginator::_extractPlainText(html);
        rulesMs = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        const EpubPaginator paginator(16, 1.6, 20, 1.0);
        EpubPaginator::Cursor cursor;
        QList<EpubPaginator::PageEntry> pages;
        paginator.cut(cursor, text, QSizeF(1280, 720), opened.list.chapters[0].title, true, pages, 1);
        cutMs = double(clock.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(pages.size());
    }
    state.counters["open_ms"] = openMs;
    state.counters["inflate_decode_ms"] = readMs;
    state.counters["text_rules_ms"] = rulesMs;
    state.counters["cut_one_page_ms"] = cutMs;
}
BENCHMARK(BM_SingleChapterFirstPageSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

// 0 nested contents (DocBook), 1 wrapped source (Sphinx), 2 a nav that leads nowhere, 3 a book
// for the tolerant reader.
BENCHMARK(BM_ReaderOpensShapedBook)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

/// A book from outside (ZORVIK_BENCH_EPUB names them, ":"-separated): the same figures, and
/// what the reader made of it on stderr (chapters, titles, contents), to check real books by eye.
void BM_ReaderOpensGivenBook(benchmark::State &state, const QString &file)
{
    ReaderOpening last;
    double longestGap = 0;
    double floorMs = 0;
    for (auto _ : state) {
        floorMs = floorFirstPageMs(file);
        testsupport::UiGapMeter gap;
        gap.start();
        last = testsupport::runTask(openReader(file), 120000);
        gap.stop();
        longestGap = qMax(longestGap, double(gap.longestMs()));
    }
    reportOpening(state, file, last, longestGap, floorMs);
    EpubService service;
    const EpubChapterList list = testsupport::runTask(service.readChapters(file));
    fprintf(stderr, "%s: %lld chapters, %lld contents entries\n", qPrintable(QFileInfo(file).fileName()),
        static_cast<long long>(list.chapters.size()), static_cast<long long>(list.contents.size()));
    for (const EpubChapterModel &c : list.chapters)
        fprintf(stderr, "  %lld %s | %s\n", static_cast<long long>(c.index), qPrintable(c.title.value_or(QString())),
            qPrintable(
                EpubPaginator::_extractPlainText(c.content).left(100).replace(QLatin1Char('\n'), QLatin1Char('/'))));
}

void registerGivenBooks()
{
    for (const QString &file : qEnvironmentVariable("ZORVIK_BENCH_EPUB").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        benchmark::RegisterBenchmark(("BM_ReaderOpensGivenBook/" + QFileInfo(file).fileName().toStdString()).c_str(),
            BM_ReaderOpensGivenBook, file)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
}

} // namespace

ZORVIK_BENCH_MAIN("epub_reader")(int argc, char **argv)
{
    // As the app starts: its memory figures are the app's.
    fw::limitMallocArenas();
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto prefs = std::make_unique<SpService>();
    testsupport::runTask(prefs->init());
    fw::Container::instance().put<SpService>(std::move(prefs));
    g_home = home.path();
    g_book = makeBook(home.path());
    registerGivenBooks();
    const qint64 before = peakKb();
    bench::runBenchmarks(argc, argv);
    fprintf(stderr, "epub_reader: peak memory %lld kB above the start (%lld kB at start)\n",
        static_cast<long long>(peakKb() - before), static_cast<long long>(before));
    fw::Container::instance().reset();
    return 0;
}
