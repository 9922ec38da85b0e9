// The text pagination of the reader: the chapter being read first, up to its page, then the rest
// of it and its neighbours, then every other chapter. The cutting runs on worker threads, one
// paginator (and so one text layout) per job; the UI thread only merges page lists.
#include "modules/epub_reader/epub_reader_view_controller.h"

#include "design/app_font.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/platform/malloc_arenas.h"
#include "framework/worker.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

/// Pages a job cuts between two looks at its goal (the page or offset to reach).
constexpr int cutBatch = 16;

void log(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(EpubReaderViewController::tag, message, {}, level);
}

QList<EpubPageModel> numbered(const std::map<int, QList<EpubPageModel>> &byChapter)
{
    QList<EpubPageModel> out;
    for (const auto &[chapter, list] : byChapter) {
        for (EpubPageModel p : list) {
            p.globalPageIndex = int(out.size());
            out.append(std::move(p));
        }
    }
    return out;
}

std::map<int, QList<EpubPageModel>> byChapter(const QList<EpubPageModel> &pages)
{
    std::map<int, QList<EpubPageModel>> out;
    for (const EpubPageModel &p : pages)
        out[p.chapterIndex].append(p);
    return out;
}

/// The chapter's plain text from its HTML, read through `texts` when `html` is null; a chapter that
/// cannot be read shows why.
QString plainTextFrom(int chapter, QString html, EpubChapterTexts *texts)
{
    if (html.isNull() && texts) {
        try {
            html = texts->html(chapter);
        } catch (const std::exception &e) {
            log(QStringLiteral("读取章节失败：第 %1 章: ").arg(chapter + 1) + QString::fromUtf8(e.what()),
                LogLevel::warn);
            return EpubReaderViewController::unreadableChapterText;
        }
    }
    QString text = EpubPaginator::_extractPlainText(html);
    return text.isNull() ? QStringLiteral("") : text;
}

/// Cutting jobs finished since the process started.
std::atomic<qint64> g_cutsDone{ 0 };

/// Bytes of a chapter's HTML read for each page its first cut waits for: a page of Cyrillic
/// prose is about 6 KB of it, so the opening holds several times the pages wanted.
constexpr qint64 openingBytesPerPage = 24 * 1024;
constexpr qint64 minOpeningBytes = 64 * 1024;

void addPages(EpubReaderViewController::ChapterCut &job, const QList<EpubPaginator::PageEntry> &entries)
{
    for (const EpubPaginator::PageEntry &e : entries)
        job.pages.append({ job.chapter, int(job.pages.size()), 0, job.plainText, e.startOffset, int(e.text.size()),
            e.title, job.cursor.shaped.value_or(true) });
}

/// The first `pages` pages of a long chapter cut from its opening alone: its first page does not
/// wait for the whole chapter to be inflated and read. False, with the job as it was, when the
/// opening cannot be read alone or does not hold those pages.
bool cutFromOpening(EpubReaderViewController::ChapterCut &job, QSizeF size, int pages, const EpubPaginator &p,
    const std::atomic_bool *stop)
{
    if (pages < 1 || !job.texts || !job.html.isNull())
        return false;
    const QString html = job.texts->opening(job.chapter, qMax(minOpeningBytes, openingBytesPerPage * (pages + 1)));
    if (html.isNull())
        return false;
    QString text = EpubPaginator::_extractPlainText(html);
    // The opening's last paragraph may go on past it: only whole paragraphs are cut.
    const qsizetype whole = text.lastIndexOf(QStringLiteral("\n\n"));
    if (whole <= 0)
        return false;
    text.truncate(whole);
    EpubPaginator::Cursor cursor;
    QList<EpubPaginator::PageEntry> entries;
    p.cut(cursor, text, size, job.title, job.chapter == 0, entries, pages, stop);
    // A page that reaches the opening's end might go on past it in the chapter.
    if (cursor.done || entries.size() < pages)
        return false;
    job.plainText = std::move(text);
    job.opening = true;
    job.cursor = cursor;
    addPages(job, entries);
    return true;
}

/// The chapter's whole plain text in `job`, its HTML let go; pages cut from its opening now show
/// the whole text, or are cut again should the whole text not begin as the opening did.
void readWholeText(EpubReaderViewController::ChapterCut &job)
{
    const QString opening = std::exchange(job.plainText, QString());
    job.plainText = plainTextFrom(job.chapter, job.html, job.texts.get());
    // The reader keeps the plain text from now on, not the HTML it came from.
    if (job.texts)
        job.texts->release(job.chapter);
    if (!std::exchange(job.opening, false))
        return;
    // An opening without marks may begin a chapter that needs shaping further on: its pages were
    // then measured the other way and are cut again, shaped.
    const bool sameShaping = EpubTextEngine::needsShaping(job.plainText) == job.cursor.shaped;
    if (job.plainText.startsWith(opening) && sameShaping) {
        for (EpubPageModel &page : job.pages)
            page.chapterText = job.plainText;
        return;
    }
    if (sameShaping)
        log(QStringLiteral("章节开头与全文不一致，重新分页：第 %1 章").arg(job.chapter + 1), LogLevel::warn);
    job.pages.clear();
    job.cursor = {};
}

/// Cuts `job`'s chapter on, on a worker: until it holds `pages` pages and has passed `offset`
/// (negative limits: to the chapter's end).
EpubReaderViewController::ChapterCut cutOn(EpubReaderViewController::ChapterCut job, QSizeF size, int pages, int offset,
    std::shared_ptr<const std::atomic_bool> stop)
{
    const EpubPaginator p = job.settings.paginator();
    const bool whole = pages < 0 && offset < 0;
    if (job.plainText.isNull() && !whole && offset < 0 && job.pages.isEmpty()
        && cutFromOpening(job, size, pages, p, stop.get())) {
        job.layoutCalls += p.engine().layoutCalls();
        g_cutsDone.fetch_add(1, std::memory_order_relaxed);
        return job;
    }
    if (job.plainText.isNull() || job.opening)
        readWholeText(job);
    job.html = QString();
    job.texts.reset();
    QList<EpubPaginator::PageEntry> entries;
    while (!job.cursor.done && !stop->load(std::memory_order_relaxed)) {
        const int have = int(job.pages.size() + entries.size());
        if (!whole && have >= pages && job.cursor.offset > offset)
            break;
        const int batch = whole ? -1 : have < pages ? pages - have : cutBatch;
        p.cut(job.cursor, job.plainText, size, job.title, job.chapter == 0, entries, batch, stop.get());
    }
    addPages(job, entries);
    job.layoutCalls += p.engine().layoutCalls();
    g_cutsDone.fetch_add(1, std::memory_order_relaxed);
    return job;
}

/// Each cutting thread keeps its own text-shaping caches (about 5 MB): past six threads a long
/// book is cut little faster (30 MB of text: 0.9 s with 8 threads, 1.0 s with 14) and the reader
/// holds 5 MB more for each.
constexpr int maxCuttingThreads = 6;

/// The most threads that cut at once: one core stays free for the UI thread.
int mostCuttingThreads()
{
    return qBound(1, QThread::idealThreadCount() - 1, maxCuttingThreads);
}

/// The reader's own workers: a long book's chapters queue here, not in front of the app's other
/// background work.
QThreadPool *cutPool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setObjectName(QStringLiteral("EpubPagination"));
        pool->setMaxThreadCount(mostCuttingThreads());
    }
    return pool;
}

/// Threads for a book of `htmlBytes`: each holds its shaping caches (3 to 4 MB) while it lives,
/// more than a small book's text, which two cut in well under a second; one more per megabyte.
int cuttingThreadsFor(qint64 htmlBytes)
{
    const qint64 most = mostCuttingThreads();
    return int(qBound<qint64>(qMin<qint64>(2, most), 1 + htmlBytes / (1024 * 1024), most));
}

/// Once the whole book is cut its threads sit idle for the pool's expiry (30 s), each keeping the
/// shaping caches it built (3 to 5 MB, more than a small book's text), and the HTML and texts the
/// pass freed stay resident in the heap's pages. Nothing is joined while a cut still runs (false):
/// a few milliseconds cover a thread that has handed its last result over and not yet gone idle.
bool releaseCuttingMemory()
{
    constexpr int settleMs = 5;
    if (!cutPool()->waitForDone(settleMs))
        return false;
    fw::releaseFreedHeap();
    return true;
}

/// A cut the learner asked for (a jump, a neighbour) may outlast the pass: the release waits for it.
constexpr int releaseRetryMs = 1000;

} // namespace

int EpubReaderViewController::cuttingThreads()
{
    return cutPool()->maxThreadCount();
}

QThreadPool *EpubReaderViewController::cuttingPool()
{
    return cutPool();
}

qint64 EpubReaderViewController::cutsDone()
{
    return g_cutsDone.load(std::memory_order_relaxed);
}

EpubPaginator EpubReaderViewController::CutSettings::paginator() const
{
    return EpubPaginator(fontSize, lineHeight, pagePadding, textScale);
}

EpubReaderViewController::CutSettings EpubReaderViewController::cutSettings() const
{
    return { fontSize(), lineHeight(), pagePadding(), m_textScaler.value_or(AppFont::scale()) };
}

EpubPaginator EpubReaderViewController::paginator() const
{
    return cutSettings().paginator();
}

QString EpubReaderViewController::plainTextOf(int chapterIndex)
{
    if (m_plainTexts.size() != chapters.size())
        m_plainTexts = QList<QString>(chapters.size());
    QString &cached = m_plainTexts[chapterIndex];
    if (cached.isNull()) {
        const int source = sameTextAs(chapterIndex);
        if (source != chapterIndex)
            cached = plainTextOf(source);
        else
            cached = plainTextFrom(chapterIndex, chapters()[chapterIndex].content, m_texts.get());
    }
    return cached;
}

int EpubReaderViewController::sameTextAs(int chapterIndex) const
{
    if (m_sameTextAs.size() != chapters.size())
        computeSameTexts();
    return chapterIndex >= 0 && chapterIndex < m_sameTextAs.size() ? m_sameTextAs[chapterIndex] : chapterIndex;
}

int EpubReaderViewController::cutAs(int chapterIndex) const
{
    if (m_cutAs.size() != chapters.size())
        computeSameTexts();
    return chapterIndex >= 0 && chapterIndex < m_cutAs.size() ? m_cutAs[chapterIndex] : chapterIndex;
}

void EpubReaderViewController::computeSameTexts() const
{
    const int n = int(chapters.size());
    m_sameTextAs = QList<int>(n);
    QHash<QString, int> firstOfEntry;
    QMultiHash<qsizetype, int> firstOfSize;
    for (int i = 0; i < n; ++i) {
        m_sameTextAs[i] = i;
        const QString &content = chapters()[i].content;
        if (content.isNull() && m_texts) {
            const QString entry = m_texts->entryOf(i);
            const auto first = firstOfEntry.constFind(entry);
            if (first != firstOfEntry.constEnd())
                m_sameTextAs[i] = *first;
            else
                firstOfEntry.insert(entry, i);
            continue;
        }
        // Texts of one length are compared; most books have none alike.
        bool found = false;
        for (auto it = firstOfSize.constFind(content.size()); it != firstOfSize.cend() && it.key() == content.size();
             ++it) {
            const QString &other = chapters()[*it].content;
            if (other.constData() == content.constData() || other == content) {
                m_sameTextAs[i] = *it;
                found = true;
                break;
            }
        }
        if (!found)
            firstOfSize.insert(content.size(), i);
    }
    // The first chapter's first page carries the title block: its cut is its own, and the first
    // of the others with its text stands for them.
    m_cutAs = m_sameTextAs;
    int firstAsFirst = -1;
    for (int i = 1; i < n; ++i) {
        if (m_sameTextAs[i] != 0)
            continue;
        if (firstAsFirst < 0)
            firstAsFirst = i;
        m_cutAs[i] = firstAsFirst;
    }
}

QList<EpubPageModel> EpubReaderViewController::pagesAs(const QList<EpubPageModel> &cut, int chapterIndex)
{
    QList<EpubPageModel> out = cut;
    for (EpubPageModel &p : out)
        p.chapterIndex = chapterIndex;
    return out;
}

bool EpubReaderViewController::nextPageIsBeingCut(int pageIndex) const
{
    if (!m_partialChapter || pageIndex < 0 || pageIndex >= pages.size())
        return false;
    const int chapter = pages()[pageIndex].chapterIndex;
    const bool lastOfChapter = pageIndex + 1 >= pages.size() || pages()[pageIndex + 1].chapterIndex != chapter;
    return chapter == *m_partialChapter && lastOfChapter;
}

bool EpubReaderViewController::hasPagesOf(int chapterIndex) const
{
    return std::any_of(pages().cbegin(), pages().cend(),
        [chapterIndex](const EpubPageModel &p) { return p.chapterIndex == chapterIndex; });
}

QList<EpubPageModel> EpubReaderViewController::withChaptersOnDemand(std::map<int, QList<EpubPageModel>> base) const
{
    for (const auto &[chapter, list] : m_onDemand)
        base.try_emplace(chapter, list);
    return numbered(base);
}

QCoro::Task<bool> EpubReaderViewController::awaitChapterPages(int chapterIndex)
{
    if (chapterIndex < 0 || chapterIndex >= chapters.size())
        co_return false;
    if (hasPagesOf(chapterIndex))
        co_return true;
    if (!m_lastPageSize)
        co_return false;
    // A chapter with the text of one already cut takes its pages.
    const int source = cutAs(chapterIndex);
    if (source != chapterIndex && hasPagesOf(source)) {
        m_onDemand[chapterIndex] = pagesAs(byChapter(pages())[source], chapterIndex);
        publishKeepingPage(withChaptersOnDemand(byChapter(pages())), QStringLiteral("章节分页后恢复位置："));
        co_return true;
    }
    QPointer<EpubReaderViewController> self = this;
    const int run = m_paginationRun;
    auto pending = m_onDemandCuts.constFind(source);
    if (pending == m_onDemandCuts.constEnd())
        pending = m_onDemandCuts.insert(source, startCut(newCut(source), *m_lastPageSize, -1, -1));
    QFuture<ChapterCut> job = *pending;
    ChapterCut cut = co_await fw::afterWork(std::move(job));
    if (!self || run != m_paginationRun)
        co_return false;
    m_onDemandCuts.remove(source);
    if (!hasPagesOf(chapterIndex) && !cut.pages.isEmpty()) {
        keepCut(cut);
        if (!hasPagesOf(source))
            m_onDemand[source] = cut.pages;
        if (source != chapterIndex)
            m_onDemand[chapterIndex] = pagesAs(cut.pages, chapterIndex);
        publishKeepingPage(withChaptersOnDemand(byChapter(pages())), QStringLiteral("章节分页后恢复位置："));
    }
    co_return hasPagesOf(chapterIndex);
}

void EpubReaderViewController::cutNeighboursOf(int chapterIndex)
{
    if (!m_backgroundRunning)
        return;
    for (int neighbour : { chapterIndex + 1, chapterIndex - 1 })
        if (neighbour >= 0 && neighbour < chapters.size() && !hasPagesOf(neighbour))
            fw::fireAndForget(
                [](QPointer<EpubReaderViewController> self, int chapter) -> QCoro::Task<> {
                    if (self)
                        co_await self->awaitChapterPages(chapter);
                }(this, neighbour),
                tag + QStringLiteral(".neighbour"));
}

QList<EpubPageModel> EpubReaderViewController::paginateChapter(const EpubPaginator &p, int chapterIndex, QSizeF size)
{
    const QString text = plainTextOf(chapterIndex);
    const QList<EpubPaginator::PageEntry> entries
        = p._splitTextIntoPages(text, size, chapters()[chapterIndex].title, chapterIndex == 0);
    const bool shaped = EpubTextEngine::needsShaping(text);
    QList<EpubPageModel> out;
    for (int i = 0; i < entries.size(); ++i)
        out.append({ chapterIndex, i, 0, text, entries[i].startOffset, int(entries[i].text.size()), entries[i].title,
            shaped });
    return out;
}

EpubReaderViewController::ChapterCut EpubReaderViewController::newCut(int chapterIndex) const
{
    ChapterCut job;
    job.chapter = chapterIndex;
    job.settings = cutSettings();
    job.title = chapters()[chapterIndex].title;
    // A chapter with the text of one read before takes that text.
    const int source = sameTextAs(chapterIndex);
    if (chapterIndex < m_plainTexts.size() && !m_plainTexts[chapterIndex].isNull()) {
        job.plainText = m_plainTexts[chapterIndex];
    } else if (source < m_plainTexts.size() && !m_plainTexts[source].isNull()) {
        job.plainText = m_plainTexts[source];
    } else {
        job.html = chapters()[chapterIndex].content;
        if (job.html.isNull())
            job.texts = m_texts;
    }
    return job;
}

QFuture<EpubReaderViewController::ChapterCut> EpubReaderViewController::startCut(
    ChapterCut job, QSizeF size, int pages, int offset) const
{
    return QtConcurrent::run(
        cutPool(), &cutOn, std::move(job), size, pages, offset, std::shared_ptr<const std::atomic_bool>(m_stopCutting));
}

void EpubReaderViewController::keepCut(const ChapterCut &cut)
{
    if (m_plainTexts.size() != chapters.size())
        m_plainTexts = QList<QString>(chapters.size());
    // A chapter's opening is not its text: the rest of its cut reads that.
    if (cut.chapter < m_plainTexts.size() && !cut.opening)
        m_plainTexts[cut.chapter] = cut.plainText;
    m_layoutCalls += cut.layoutCalls;
}

void EpubReaderViewController::publishKeepingPage(const QList<EpubPageModel> &merged, const QString &movedLog)
{
    std::optional<EpubPageModel> shown;
    if (currentPageIndex() >= 0 && currentPageIndex() < pages.size())
        shown = pages()[currentPageIndex()];
    pages.set(merged);
    if (!shown)
        return;
    for (const EpubPageModel &page : merged) {
        if (page.chapterIndex != shown->chapterIndex || page.pageIndexInChapter != shown->pageIndexInChapter)
            continue;
        if (page.globalPageIndex != currentPageIndex()) {
            currentPageIndex.set(page.globalPageIndex);
            if (m_pageController)
                m_pageController->jumpToPage(page.globalPageIndex);
            log(movedLog + QString::number(page.globalPageIndex));
        }
        break;
    }
}

void EpubReaderViewController::stopCutting()
{
    if (m_stopCutting)
        m_stopCutting->store(true);
    m_stopCutting = std::make_shared<std::atomic_bool>(false);
}

QCoro::Task<> EpubReaderViewController::initializePagination(QSizeF size, bool force, std::optional<double> textScaler)
{
    m_layoutRequested = false;
    if (!force && m_lastPageSize && *m_lastPageSize == size && !pages.isEmpty())
        co_return;
    m_lastPageSize = size;
    if (textScaler)
        m_textScaler = textScaler;
    if (chapters.isEmpty())
        co_return;
    const int run = ++m_paginationRun;
    stopCutting();
    qint64 htmlBytes = m_texts ? m_texts->declaredBytes() : 0;
    for (const EpubChapterModel &chapter : chapters())
        htmlBytes += chapter.content.size() * 2;
    cutPool()->setMaxThreadCount(cuttingThreadsFor(htmlBytes));
    m_onDemand.clear();
    m_onDemandCuts.clear();
    m_partialChapter.reset();
    m_afterPartialChapter.clear();
    QPointer<EpubReaderViewController> self = this;
    const auto superseded = [&] { return !self || run != m_paginationRun; };
    const std::optional<int> anchor = std::exchange(m_anchorOffset, std::nullopt);
    m_quickRunning = true;
    m_backgroundRunning = true;
    m_layoutCalls = 0;
    std::map<int, QList<EpubPageModel>> quick;
    QSet<int> done;
    try {
        const int last = int(chapters.size()) - 1;
        const int c = int(qBound<qint64>(qint64(0), book().currentChapterIndex, qint64(last)));
        const int position = int(qBound<qint64>(qint64(0), book().currentPosition, qint64(1) << 30));
        // The chapter being read, up to the page to show: only its text is read and cut before
        // that page shows.
        QFuture<ChapterCut> head = startCut(newCut(c), size, anchor ? 1 : position + 1, anchor.value_or(-1));
        ChapterCut first = co_await fw::afterWork(std::move(head));
        if (superseded())
            co_return;
        keepCut(first);
        int initial = -1;
        for (const EpubPageModel &page : first.pages) {
            const bool hit = anchor ? page.startOffset <= *anchor : page.pageIndexInChapter == position;
            if (hit)
                initial = page.pageIndexInChapter;
        }
        const bool exact = initial >= 0;
        if (!exact) {
            initial = 0;
            log(QStringLiteral("未找到精确匹配，使用章节第一页：%1").arg(initial));
        }
        quick[c] = first.pages;
        m_partialChapter = first.cursor.done ? std::nullopt : std::optional<int>(c);
        m_afterPartialChapter.clear();
        pages.set(numbered(quick));
        if (m_pageController)
            m_pageController->deleteLater();
        m_pageController = new EpubPageController(initial, this);
        currentPageIndex.set(initial);
        paginationVersion.set(paginationVersion() + 1);
        log(QStringLiteral("快速分页完成：当前章节已分页，全局页面索引 %1，是否精确匹配：%2")
                .arg(initial)
                .arg(exact ? QStringLiteral("true") : QStringLiteral("false")));
        // The neighbours are cut on other cores while the rest of the chapter is.
        // A neighbour with the text of the chapter (or of the other neighbour) takes its pages.
        std::optional<QFuture<ChapterCut>> before, after;
        if (c > 0 && cutAs(c - 1) != cutAs(c))
            before = startCut(newCut(c - 1), size, -1, -1);
        if (c < last && cutAs(c + 1) != cutAs(c) && (c == 0 || cutAs(c + 1) != cutAs(c - 1)))
            after = startCut(newCut(c + 1), size, -1, -1);
        // The caller goes on once the first page shows; the rest follows without it.
        fw::fireAndForget(_finishQuickPass(std::move(first), std::move(before), std::move(after), size, run),
            tag + QStringLiteral(".quick"));
    } catch (const std::exception &e) {
        if (self && run == m_paginationRun) {
            m_quickRunning = false;
            m_backgroundRunning = false;
        }
        LogUtils::printErrorStack(tag + QStringLiteral(": 分页失败: ") + QString::fromUtf8(e.what()), {});
        ToastUtils::showError(QStringLiteral("分页失败"));
    }
}

QCoro::Task<> EpubReaderViewController::_finishQuickPass(ChapterCut first, std::optional<QFuture<ChapterCut>> before,
    std::optional<QFuture<ChapterCut>> after, QSizeF size, int run)
{
    QPointer<EpubReaderViewController> self = this;
    const auto superseded = [&] { return !self || run != m_paginationRun; };
    try {
        const int c = first.chapter;
        std::map<int, QList<EpubPageModel>> quick;
        if (!first.cursor.done) {
            QFuture<ChapterCut> rest = startCut(std::move(first), size, -1, -1);
            first = co_await fw::afterWork(std::move(rest));
            if (superseded())
                co_return;
            keepCut(first);
            // The rest of the chapter shows before its neighbours are in: a turn waiting at its
            // last page cut so far goes on within it.
            quick[c] = first.pages;
            publishKeepingPage(withChaptersOnDemand(quick), QStringLiteral("快速分页完成后恢复位置："));
            m_partialChapter.reset();
            for (const std::function<void()> &then : std::exchange(m_afterPartialChapter, {}))
                then();
            if (superseded())
                co_return;
        }
        quick[c] = first.pages;
        QSet<int> done{ c };
        for (std::optional<QFuture<ChapterCut>> *job : { &before, &after }) {
            if (!*job)
                continue;
            QFuture<ChapterCut> waiting = **job;
            ChapterCut cut = co_await fw::afterWork(std::move(waiting));
            if (superseded())
                co_return;
            keepCut(cut);
            quick[cut.chapter] = cut.pages;
            done.insert(cut.chapter);
        }
        for (const int neighbour : { c - 1, c + 1 }) {
            if (neighbour < 0 || neighbour >= chapters.size() || quick.count(neighbour))
                continue;
            for (const auto &[chapter, list] : quick) {
                if (cutAs(chapter) == cutAs(neighbour)) {
                    quick[neighbour] = pagesAs(list, neighbour);
                    done.insert(neighbour);
                    break;
                }
            }
        }
        const QList<EpubPageModel> list = withChaptersOnDemand(quick);
        if (list.size() != pages.size())
            publishKeepingPage(list, QStringLiteral("快速分页完成后恢复位置："));
        m_quickRunning = false;
        fw::fireAndForget(_paginateRemainingChapters(list, done, size, run), tag + QStringLiteral(".background"));
    } catch (const std::exception &e) {
        if (!superseded()) {
            m_quickRunning = false;
            m_backgroundRunning = false;
        }
        LogUtils::printErrorStack(tag + QStringLiteral(": 分页失败: ") + QString::fromUtf8(e.what()), {});
        ToastUtils::showError(QStringLiteral("分页失败"));
    }
}

QCoro::Task<> EpubReaderViewController::_paginateRemainingChapters(
    QList<EpubPageModel> quickPages, QSet<int> done, QSizeF size, int run)
{
    QPointer<EpubReaderViewController> self = this;
    const auto superseded = [&] { return !self || run != m_paginationRun; };
    m_backgroundRunning = true;
    co_await fw::Clock::instance().sleep(100);
    if (superseded())
        co_return;
    try {
        // Chapters are independent: each is one job on the pool, which has a thread per core.
        // Nearest to the chapter being read first: a turn or a jump there finds it cut.
        std::vector<int> order;
        for (int i = 0; i < chapters.size(); ++i)
            if (!done.contains(i) && !m_onDemand.count(i))
                order.push_back(i);
        const int reading = currentChapterIndex();
        std::stable_sort(order.begin(), order.end(),
            [reading](int a, int b) { return std::abs(a - reading) < std::abs(b - reading); });
        std::map<int, QList<EpubPageModel>> all = byChapter(quickPages);
        for (const auto &[chapter, list] : m_onDemand)
            all.try_emplace(chapter, list);
        // One cut for each text: a chapter whose text another has takes that one's pages.
        std::vector<QFuture<ChapterCut>> jobs;
        QSet<int> started;
        for (int i : order) {
            const int source = cutAs(i);
            if (all.count(source) || started.contains(source))
                continue;
            started.insert(source);
            jobs.push_back(startCut(newCut(source), size, -1, -1));
        }
        for (QFuture<ChapterCut> &job : jobs) {
            ChapterCut cut = co_await fw::afterWork(job);
            if (superseded())
                co_return;
            keepCut(cut);
            all[cut.chapter] = std::move(cut.pages);
        }
        for (int i : order)
            if (!all.count(i))
                all[i] = pagesAs(all[cutAs(i)], i);
        const QList<EpubPageModel> merged = withChaptersOnDemand(std::move(all));
        publishKeepingPage(merged, QStringLiteral("后台分页完成后恢复位置："));
        if (!releaseCuttingMemory())
            fw::Clock::instance().singleShot(releaseRetryMs, this, [this, run] {
                if (run == m_paginationRun && !m_backgroundRunning)
                    releaseCuttingMemory();
            });
        m_backgroundRunning = false;
        log(QStringLiteral("后台分页完成：共 %1 页").arg(merged.size()));
    } catch (const std::exception &e) {
        if (!superseded())
            m_backgroundRunning = false;
        log(QStringLiteral("后台分页出错: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
}
