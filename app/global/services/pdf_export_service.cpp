/*
 * Builds page widgets, renders them offscreen and collects the resulting image bytes in page
 * order. generateWordbookImages awaits one page before it builds the next, so a single call has
 * one page widget in work at a time. A missing title picture or an exception ends the whole run,
 * while a words page without a picture is logged and skipped. Errors raised after the empty-list
 * check meet in one place that logs and rethrows them.
 */
#include "global/services/pdf_export_service.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/pdf_export/wordbook_title_page.h"
#include "global/services/pdf_export/wordbook_words_page.h"
#include "utils/log_utils.h"
#include "utils/share_poster/offscreen_renderer.h"

#include <stdexcept>

namespace {

void pdfExportServiceLog(const QString &message, const QString &step, LogLevel level = LogLevel::debug)
{
    // Error lines carry no secondary tag; the others get one per step, so none is throttled away.
    LogUtils::printLog(PdfExportService::tag, message, level == LogLevel::error ? QString() : step, level);
}

void pdfExportServiceLogFailure(std::exception_ptr error)
{
    LogUtils::printLog(PdfExportService::tag,
                       QStringLiteral("图片生成失败: ") + fw::describeException(error) + QStringLiteral("\n堆栈: (无)"),
                       {}, LogLevel::error);
}

} // namespace

int PdfExportService::pageCount(int wordCount)
{
    // Adding wordsPerPage - 1 rounds the integer division up: 12 words give 17 / 6 = 2 pages and
    // 13 words give 18 / 6 = 3. Zero or a negative count gives no pages.
    return wordCount <= 0 ? 0 : (wordCount + wordsPerPage - 1) / wordsPerPage;
}

std::unique_ptr<QWidget> PdfExportService::_buildTitlePageWidget(const QDate &date, const QString &title)
{
    return std::make_unique<WordbookTitlePage>(title, date);
}

std::unique_ptr<QWidget> PdfExportService::_buildWordsPageWidget(int firstIndex, QList<RerororWordDto> words)
{
    return std::make_unique<WordbookPdfWordsPage>(firstIndex, std::move(words));
}

// Takes ownership of the page widget and hands it on to the renderer, so the caller must not keep
// a pointer to it. An empty result means that no picture was made; the caller decides whether that
// is fatal.
QCoro::Task<std::optional<QByteArray>> PdfExportService::_widgetToImage(std::unique_ptr<QWidget> view, qint64 waitMs)
{
    OffscreenRenderer::Settings settings;
    settings.logicalSize = QSize(pageWidth, pageHeight);
    settings.pixelRatio = pixelRatio;
    settings.waitMs = waitMs;
    settings.tag = tag;
    auto rendering = OffscreenRenderer::widgetToImage(std::move(view), settings);
    co_return co_await rendering;
}

QCoro::Task<QList<QByteArray>> PdfExportService::generateWordbookImages(QString title, QList<RerororWordDto> words,
                                                                       qint64 pageWaitMs)
{
    pdfExportServiceLog(
        QStringLiteral("开始生成图片列表: 词书=%1, 单词数=%2").arg(title).arg(words.size()), QStringLiteral("start"));
    // Checked outside the try block, so this error is logged once here and not a second time by
    // the failure log at the end.
    if (words.isEmpty()) {
        pdfExportServiceLog(QStringLiteral("错误: 单词列表为空"), {}, LogLevel::error);
        throw std::runtime_error("单词列表为空");
    }

    QList<QByteArray> images;
    std::exception_ptr failure;
    try {
        pdfExportServiceLog(QStringLiteral("生成标题页图片"), QStringLiteral("title"));
        // The date comes from the application's clock at the moment the title page is built.
        auto titleRendering = _widgetToImage(_buildTitlePageWidget(fw::Clock::instance().now().date(), title), pageWaitMs);
        const std::optional<QByteArray> titlePage = co_await titleRendering;
        if (!titlePage)
            throw std::runtime_error("标题页图片生成失败");
        pdfExportServiceLog(
            QStringLiteral("标题页图片生成成功: %1 bytes").arg(titlePage->size()), QStringLiteral("titleDone"));
        images.append(*titlePage);

        const int pages = pageCount(int(words.size()));
        pdfExportServiceLog(QStringLiteral("开始生成单词页面图片: 总页数=%1").arg(pages), QStringLiteral("pages"));
        for (int i = 0; i < pages; ++i) {
            const int first = i * wordsPerPage;
            // `end` is exclusive, and the log shows it that way too. For 13 words the pages cover
            // 0-6, 6-12 and 12-13, so the last one takes a single word.
            const int end = std::min(first + wordsPerPage, int(words.size()));
            const QString step = QStringLiteral("page%1").arg(i + 1);
            pdfExportServiceLog(QStringLiteral("生成第%1页图片: 单词索引=%2-%3").arg(i + 1).arg(first).arg(end), step);
            // `first` is the position in the full list, not the number of pictures so far, so word
            // numbers stay right even when an earlier page was skipped.
            auto rendering = _widgetToImage(_buildWordsPageWidget(first, words.mid(first, end - first)), pageWaitMs);
            const std::optional<QByteArray> page = co_await rendering;
            if (!page) {
                pdfExportServiceLog(QStringLiteral("第%1页图片生成失败").arg(i + 1), {}, LogLevel::error);
                // Skips a page that returned no picture. An exception from the rendering does not
                // come here: it goes to the catch below and the pictures made so far are dropped.
                continue;
            }
            images.append(*page);
            pdfExportServiceLog(QStringLiteral("第%1页图片生成成功: %2 bytes").arg(i + 1).arg(page->size()),
                step + QStringLiteral("Done"));
        }
        pdfExportServiceLog(QStringLiteral("图片列表生成完成: 共%1张").arg(images.size()), QStringLiteral("done"));
    } catch (...) {
        failure = std::current_exception();
    }
    // Logs the failure and passes the same error on, so the caller still sees its type and
    // message.
    if (failure) {
        pdfExportServiceLogFailure(failure);
        std::rethrow_exception(failure);
    }
    co_return images;
}
