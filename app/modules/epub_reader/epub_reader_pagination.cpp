// The text pagination of the reader: the quick pass over the chapter being read and its
// neighbours, then the background pass over the rest.
#include "modules/epub_reader/epub_reader_view_controller.h"

#include "design/app_font.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/completion.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

/// Work of the background pass between two turns of the event loop.
constexpr qint64 backgroundSliceMs = 12;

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

} // namespace

EpubPaginator EpubReaderViewController::paginator() const
{
    return EpubPaginator(fontSize(), lineHeight(), pagePadding(), m_textScaler.value_or(AppFont::scale()));
}

QString EpubReaderViewController::plainTextOf(int chapterIndex)
{
    if (m_plainTexts.size() != chapters.size())
        m_plainTexts = QList<QString>(chapters.size());
    QString &cached = m_plainTexts[chapterIndex];
    if (cached.isNull()) {
        cached = EpubPaginator::_extractPlainText(chapters()[chapterIndex].content);
        if (cached.isNull())
            cached = QStringLiteral("");
    }
    return cached;
}

QList<EpubPageModel> EpubReaderViewController::paginateChapter(const EpubPaginator &p, int chapterIndex, QSizeF size)
{
    const QList<EpubPaginator::PageEntry> entries
        = p._splitTextIntoPages(plainTextOf(chapterIndex), size, chapters()[chapterIndex].title, chapterIndex == 0);
    QList<EpubPageModel> out;
    for (int i = 0; i < entries.size(); ++i)
        out.append({ chapterIndex, i, 0, entries[i].text, entries[i].startOffset, entries[i].title });
    return out;
}

QCoro::Task<> EpubReaderViewController::initializePagination(QSizeF size, bool force, std::optional<double> textScaler)
{
    if (!force && m_lastPageSize && *m_lastPageSize == size && !pages.isEmpty())
        co_return;
    m_lastPageSize = size;
    if (textScaler)
        m_textScaler = textScaler;
    if (chapters.isEmpty())
        co_return;
    const int run = ++m_paginationRun;
    try {
        const EpubPaginator p = paginator();
        const qint64 callsBefore = p.engine().layoutCalls();
        const int last = int(chapters.size()) - 1;
        const int c = int(qBound<qint64>(qint64(0), book().currentChapterIndex, qint64(last)));
        std::map<int, QList<EpubPageModel>> quick;
        quick[c] = paginateChapter(p, c, size);
        if (c > 0)
            quick[c - 1] = paginateChapter(p, c - 1, size);
        if (c < last)
            quick[c + 1] = paginateChapter(p, c + 1, size);
        QList<EpubPageModel> list = numbered(quick);
        m_layoutCalls = p.engine().layoutCalls() - callsBefore;
        int initial = -1;
        int firstOfChapter = -1;
        for (const EpubPageModel &page : list) {
            if (page.chapterIndex != c)
                continue;
            if (firstOfChapter < 0)
                firstOfChapter = page.globalPageIndex;
            if (page.pageIndexInChapter == book().currentPosition) {
                initial = page.globalPageIndex;
                break;
            }
        }
        const bool exact = initial >= 0;
        if (!exact) {
            initial = qMax(0, firstOfChapter);
            log(QStringLiteral("未找到精确匹配，使用章节第一页：%1").arg(initial));
        }
        pages.set(list);
        if (m_pageController)
            m_pageController->deleteLater();
        m_pageController = new EpubPageController(initial, this);
        currentPageIndex.set(initial);
        paginationVersion.set(paginationVersion() + 1);
        log(QStringLiteral("快速分页完成：当前章节已分页，全局页面索引 %1，是否精确匹配：%2")
                .arg(initial)
                .arg(exact ? QStringLiteral("true") : QStringLiteral("false")));
        QSet<int> done;
        for (const auto &entry : quick)
            done.insert(entry.first);
        fw::fireAndForget(_paginateRemainingChapters(list, done, size, run), tag + QStringLiteral(".background"));
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(tag + QStringLiteral(": 分页失败: ") + QString::fromUtf8(e.what()), {});
        ToastUtils::showError(QStringLiteral("分页失败"));
    }
}

QCoro::Task<> EpubReaderViewController::_yieldToUi()
{
    fw::Completion<bool> turn;
    QTimer::singleShot(0, QCoreApplication::instance(), [turn]() mutable { turn.complete(true); });
    co_await fw::Completion<bool>::wait(turn);
}

QCoro::Task<> EpubReaderViewController::_paginateRemainingChapters(
    QList<EpubPageModel> quickPages, QSet<int> done, QSizeF size, int run)
{
    QPointer<EpubReaderViewController> self = this;
    const auto superseded = [&] { return !self || run != m_paginationRun; };
    m_backgroundRunning = true;
    co_await fw::Clock::instance().sleep(100);
    if (superseded()) {
        if (self && run == m_paginationRun)
            m_backgroundRunning = false;
        co_return;
    }
    try {
        const EpubPaginator p = paginator();
        std::map<int, QList<EpubPageModel>> all = byChapter(quickPages);
        QElapsedTimer slice;
        slice.start();
        for (int i = 0; i < chapters.size(); ++i) {
            if (done.contains(i))
                continue;
            if (i % 5 == 0) {
                co_await fw::Clock::instance().sleep(10);
                if (superseded())
                    co_return;
                slice.restart();
            }
            const QString text = plainTextOf(i);
            QList<EpubPaginator::PageEntry> entries;
            EpubPaginator::Cursor cursor;
            while (!cursor.done) {
                p.step(cursor, text, size, chapters()[i].title, i == 0, entries);
                // Long chapters are paged in slices, so the window keeps answering meanwhile.
                if (slice.elapsed() >= backgroundSliceMs) {
                    co_await _yieldToUi();
                    if (superseded())
                        co_return;
                    slice.restart();
                }
            }
            QList<EpubPageModel> models;
            for (int k = 0; k < entries.size(); ++k)
                models.append({ i, k, 0, entries[k].text, entries[k].startOffset, entries[k].title });
            all[i] = std::move(models);
        }
        const QList<EpubPageModel> merged = numbered(all);
        std::optional<EpubPageModel> shown;
        if (currentPageIndex() >= 0 && currentPageIndex() < pages.size())
            shown = pages()[currentPageIndex()];
        pages.set(merged);
        m_backgroundRunning = false;
        log(QStringLiteral("后台分页完成：共 %1 页").arg(merged.size()));
        if (shown) {
            for (const EpubPageModel &page : merged) {
                if (page.chapterIndex == shown->chapterIndex && page.pageIndexInChapter == shown->pageIndexInChapter) {
                    if (page.globalPageIndex != currentPageIndex()) {
                        currentPageIndex.set(page.globalPageIndex);
                        if (m_pageController)
                            m_pageController->jumpToPage(page.globalPageIndex);
                        log(QStringLiteral("后台分页完成后恢复位置：%1").arg(page.globalPageIndex));
                    }
                    break;
                }
            }
        }
    } catch (const std::exception &e) {
        if (self)
            m_backgroundRunning = false;
        log(QStringLiteral("后台分页出错: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
}
