/*
 * Exports a word book as a zip of PNG pages: fetch the words page by page, render them, preview
 * the images, pack them and offer to open the result. One run is a chain of coroutines, with
 * `_run` holding the sequence and the loading dialog being replaced at each stage. The fetch can
 * be cancelled: the flag `m_cancelled` and the pending page wait are the shared state through
 * which the dialog reaches the loop. Image files live in a private temporary folder, and the
 * images stay in memory so they can be written again for packing. Failures inside `_run` end in
 * one handler, which logs the details and shows a short toast.
 */
#include "modules/wordbook_words/wordbook_export_service.h"

#include "base/failure_text.h"
#include "base/model/wordbook_word_records.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "framework/app_paths.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/modal_layer.h"
#include "global/services/pdf_export_service.h"
#include "modules/wordbook_words/wordbook_words_palette.h"
#include "modules/wordbook_words/wordbook_zip_writer.h"
#include "utils/app_file_open_service.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/page_loading.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
namespace WordsPal = WordbookWordsPalette;

void exportLog(const QString &message)
{
    LogUtils::printLog(WordbookExportService::logTag, message);
}

/// A step of the export that failed: `what()` is the learner's text, the file system's own words
/// go to the log only.
[[noreturn]] void failStep(const QString &shown, const QString &detail)
{
    exportLog(shown + QStringLiteral(": ") + detail);
    // The throw unwinds to the handler in `_run`, which also closes the loading dialog, so callers
    // need no cleanup of their own here.
    throw ShownFailure(shown);
}

// Null when there is no current window. The callers then skip their dialog: loading is not shown,
// and the preview counts as declined.
fw::ModalLayer *exportModalLayer()
{
    fw::AppWindow *window = fw::AppWindow::current();
    return window ? window->modalLayer() : nullptr;
}

QLabel *exportLabel(const QString &text, qreal size, int weight, const QColor &colour)
{
    // Created without a parent; the layout it is added to adopts it.
    auto *label = new QLabel(text);
    AppFont::setScaledFont(label, AppFont::font(size, weight), size);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

QPushButton *exportButton(const QString &text, IconName icon, bool filled)
{
    auto *button = new QPushButton(AppIcon::icon(icon, filled ? WordsPal::onFill() : DesignTokens::primary()), text);
    // The style sheets below select by this name, so a caller that renames the button must also
    // give it a new sheet.
    button->setObjectName(filled ? QStringLiteral("exportFilled") : QStringLiteral("exportPlain"));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    AppFont::setScaledFont(button, AppFont::font(14, QFont::DemiBold), 14);
    button->setStyleSheet(filled
            ? QStringLiteral(
                "#exportFilled { background: %1; color: %2; border: none; border-radius: 20px; padding: 0 18px; }")
                  .arg(DesignTokens::primary().name(QColor::HexArgb), WordsPal::onFill().name(QColor::HexArgb))
            : QStringLiteral(
                "#exportPlain { background: transparent; color: %1; border: 1px solid %2; border-radius: 20px; "
                "padding: 0 18px; }")
                  .arg(DesignTokens::secondaryText(DesignTokens::isDark()).name(QColor::HexArgb),
                      DividerLine::css(DesignTokens::isDark())));
    return button;
}

// The top edge of a card with rounded corners: the band follows the corners' curve, where a
// styled 4 px widget would clamp its radius and show square ends past them.
class ExportAccentStrip : public QWidget {
public:
    ExportAccentStrip(QColor colour, qreal cardRadius) : m_colour(colour), m_radius(cardRadius) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        // The shape is taller than the strip so its top corners keep their full radius. With
        // radius 20 and height 4 it is 44 high, and the clip leaves just the top 4 pixels of it.
        card.addRoundedRect(QRectF(0, 0, width(), 2 * m_radius + height()), m_radius, m_radius);
        painter.setClipRect(rect());
        painter.fillPath(card, m_colour);
    }

private:
    QColor m_colour;
    qreal m_radius;
};

// The object name must be set before this call, since it is built into the selector. Selecting by
// name keeps the card's background off the child widgets, and the attribute makes a plain widget
// paint its styled background.
void exportCard(QWidget *w)
{
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 20px; }")
                         .arg(w->objectName(), DesignTokens::cardColor(DesignTokens::isDark()).name(QColor::HexArgb)));
}

/// Writes every image into `dir`; the paths in image order. Throws when one cannot be written.
QStringList writeExportImages(const QString &dir, const QList<QByteArray> &images, qint64 ms)
{
    QStringList files;
    for (int i = 0; i < images.size(); ++i) {
        // The same `ms` and index give the same path, so a second call with the same arguments
        // writes the same files anew.
        const QString path = QDir(dir).filePath(QStringLiteral("wordbook_export_%1_%2.png").arg(ms).arg(i));
        QFile file(path);
        // A short write counts as a failure too, not just a file that cannot be opened.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(images[i]) != images[i].size())
            failStep(QStringLiteral("图片写入失败"), path + QStringLiteral(": ") + file.errorString());
        files << path;
    }
    return files;
}

/// A page request that may outlive the wait for it: a cancelled export no longer waits, and the
/// client it runs on stays alive until the answer is in.
QCoro::Task<> exportRunPage(std::shared_ptr<VocabularyApi> api, QString wordbookId, int page,
    fw::Completion<std::optional<HttpResponse<Json>>> done)
{
    std::optional<HttpResponse<Json>> answer;
    std::exception_ptr error;
    try {
        auto call = api->getWordbookWords(wordbookId, page, WordbookExportService::fetchPageSize);
        answer = co_await std::move(call);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // The failure reaches the export as an answer without body, which ends it with a toast.
        exportLog(QStringLiteral("获取单词请求异常: ") + fw::describeException(error));
        // An empty response is kept distinct from `std::nullopt`, which stands for a cancelled
        // wait and ends the export without a message.
        answer = HttpResponse<Json>{};
    }
    // After a cancel the wait has already been completed with nothing, so this can be its second
    // completion.
    done.complete(std::move(answer));
}

/// What tells one word from another while paging: a page of nothing but these adds nothing.
QString exportWordKey(const RerororWordDto &word)
{
    // The prefixes keep an id from matching a text key. Without an id, the line break between word
    // and translation keeps "ab" + "c" apart from "a" + "bc".
    if (!word.wordId.isEmpty())
        return QStringLiteral("id:") + word.wordId;
    return QStringLiteral("text:") + word.word + QLatin1Char('\n') + word.translation;
}

/// The loading dialog of the fetch, with a way out.
class ExportFetchLoading : public PageLoading {
public:
    ExportFetchLoading(const QString &message, std::function<void()> onCancel) : PageLoading(message)
    {
        QPushButton *cancel = exportButton(QStringLiteral("取消"), Icons::close, false);
        // The new name detaches the button from the sheet `exportButton` gave it, which is why a
        // full sheet follows.
        cancel->setObjectName(QStringLiteral("exportCancel"));
        // It sits on the scrim under the card: a card of its own keeps it readable there.
        cancel->setStyleSheet(
            QStringLiteral("#exportCancel { background: %1; color: %2; border: none; border-radius: 20px; "
                           "padding: 0 18px; }")
                .arg(DesignTokens::cardColor(DesignTokens::isDark()).name(QColor::HexArgb),
                    DesignTokens::primary().name(QColor::HexArgb)));
        QObject::connect(cancel, &QPushButton::clicked, this, [onCancel] { onCancel(); });
        layout()->addWidget(cancel);
        layout()->setAlignment(cancel, Qt::AlignHCenter);
    }
};

// Best effort: missing files are skipped and a failed removal is just logged, so cleaning up
// cannot turn a finished export into a failed one.
void removeExportFiles(const QStringList &files)
{
    for (const QString &path : files) {
        if (!QFile::exists(path))
            continue;
        QFile file(path);
        if (!file.remove())
            exportLog(QStringLiteral("清理临时图片文件失败: ") + file.errorString());
    }
}
} // namespace

// `documentsDir` is stored as a function and called when the archive is written, so the folder is
// looked up at that moment. The client is shared because a page request may still be using it
// after the service is gone.
WordbookExportService::WordbookExportService(HttpUtils *http)
    : pageWaitMs(PdfExportService::defaultPageWaitMs), documentsDir([] { return fw::AppPaths::documentsDir(); }),
      m_api(std::make_shared<VocabularyApi>(http))
{
}

WordbookExportService::~WordbookExportService()
{
    // The members still exist while this body runs, so a dialog watcher resumed by the close can
    // reach the service. One resumed later finds its life token expired and leaves the service
    // alone.
    _closeLoading();
}

// Image 0 is the cover, so the page numbers equal the image index: image 1 becomes "第1页.png".
QString WordbookExportService::entryName(int imageIndex)
{
    return imageIndex == 0 ? QStringLiteral("封面.png") : QStringLiteral("第%1页.png").arg(imageIndex);
}

// Makes a file name from any title. "A/B:C" with `ms` 1700000000000 gives
// "A_B_C_1700000000000.zip". The byte limit covers the title part; the stamp and extension come on
// top of it.
QString WordbookExportService::archiveName(const QString &title, qint64 ms)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString safe;
    safe.reserve(title.size());
    // Control characters and the characters listed above become underscores one for one, so a
    // title made up of them still yields a name and does not fall back to the default.
    for (const QChar c : title)
        safe.append(c.category() == QChar::Other_Control || forbidden.contains(c) ? QChar(u'_') : c);
    // Cut on whole characters (surrogate pairs stay together) until the UTF-8 form fits.
    while (safe.toUtf8().size() > maxTitleBytes) {
        // The limit is in UTF-8 bytes while the string holds UTF-16 units: a common Chinese
        // character is one unit but three bytes, hence the size is measured again after each cut.
        const int cut = safe.size() >= 2 && safe.at(safe.size() - 1).isLowSurrogate() ? 2 : 1;
        safe.chop(cut);
    }
    if (safe.isEmpty())
        safe = QStringLiteral("词书单词");
    return safe + QStringLiteral("_%1.zip").arg(ms);
}

// Pages needed for `totalCount`, rounded up, plus one spare. If the page size were 100, 250 words
// would give 2 + 1 + 1 = 4 and 200 words 2 + 0 + 1 = 3; zero or a negative count gives 1. Rounding
// by the remainder avoids adding to a huge total before dividing.
qint64 WordbookExportService::pageLimit(qint64 totalCount)
{
    const qint64 total = std::max<qint64>(totalCount, 0);
    return total / fetchPageSize + (total % fetchPageSize ? 1 : 0) + 1;
}

namespace {

/// Waits for a loading dialog to go; one dismissed by back input, not closed by the service,
/// cancels the fetch.
QCoro::Task<> exportWatchLoading(
    QCoro::Task<std::optional<QVariant>> presenting, std::weak_ptr<int> life, std::function<void()> onDismissed)
{
    const std::optional<QVariant> result = co_await std::move(presenting);
    // An empty result is read as a dismissal, so a close by the service has to arrive as a
    // non-empty one; otherwise replacing the dialog to update its count would cancel the fetch.
    // The life token is checked first because the callback holds a plain pointer to the service.
    if (!result && !life.expired())
        onDismissed();
}

} // namespace

// Shows a new loading dialog in place of the current one; a changed message also means a new
// dialog. Without a window it shows nothing and the export carries on.
void WordbookExportService::_openLoading(const QString &message, bool cancellable)
{
    _closeLoading();
    fw::ModalLayer *layer = exportModalLayer();
    if (!layer)
        return;
    PageLoading *loading = nullptr;
    if (cancellable) {
        loading = new ExportFetchLoading(message, [this] {
            _cancelFetch();
            _closeLoading();
        });
        // The extra 52 pixels over the plain dialog make room for the cancel button.
        loading->setFixedSize(280, 272);
    } else {
        loading = new PageLoading(message);
        loading->setFixedSize(280, 220);
    }
    loading->setObjectName(QStringLiteral("wordbookExportLoading"));
    fw::ModalOptions options;
    options.barrierDismissible = false;
    // Back input may dismiss the dialog just where there is something to cancel; during rendering
    // and packing it stays until the service closes it.
    options.backDismissible = cancellable;
    // Remembered before it is presented, so a close that comes early already finds it.
    m_loading = loading;
    auto presenting = layer->present(loading, options);
    fw::fireAndForget(exportWatchLoading(std::move(presenting), m_life, [this] { _cancelFetch(); }),
        QStringLiteral("WordbookExportService.loading"));
}

// Reached from the cancel button and from a dismissed dialog; the flag makes a second call do
// nothing, so the log line and the completion happen once per run.
void WordbookExportService::_cancelFetch()
{
    if (m_cancelled)
        return;
    // Set before the wait is completed, so whatever that resumes already sees the cancelled state.
    m_cancelled = true;
    exportLog(QStringLiteral("导出已取消"));
    // Between two pages nothing is pending; the flag alone then stops the next `_fetchPage` or the
    // check after the loop.
    if (m_pendingPage)
        m_pendingPage->complete(std::nullopt);
}

// Gives nothing when the run was cancelled; a failed request comes back as a response without
// data. The request runs detached from this wait, so a cancel frees the export at once while the
// request finishes on its own.
QCoro::Task<std::optional<HttpResponse<Json>>> WordbookExportService::_fetchPage(QString wordbookId, int page)
{
    if (m_cancelled)
        co_return std::nullopt;
    PageWait done;
    // The member, the request and the wait below all work on the same completion, which is how
    // either an answer or a cancel can end the wait.
    m_pendingPage = done;
    fw::fireAndForget(exportRunPage(m_api, wordbookId, page, done), QStringLiteral("WordbookExportService.page"));
    auto waiting = PageWait::wait(done);
    std::optional<HttpResponse<Json>> answer = co_await std::move(waiting);
    // Dropped once answered, so a later cancel does not complete a wait that is over.
    m_pendingPage.reset();
    co_return answer;
}

void WordbookExportService::_closeLoading()
{
    if (m_loading) {
        if (fw::ModalLayer *layer = exportModalLayer())
            layer->close(m_loading);
    }
    // Cleared even when there is no modal layer, so repeated calls do nothing and no old dialog
    // pointer is kept.
    m_loading = nullptr;
}

QCoro::Task<> WordbookExportService::exportWordbookToImages(QString wordbookId, std::optional<WordbookInfoDto> info)
{
    if (wordbookId.isEmpty()) {
        ToastUtils::showError(QStringLiteral("词书ID为空"));
        co_return;
    }
    bool opened = false;
    // Clears the cancel of an earlier run, which would otherwise make the first `_fetchPage`
    // return at once. It comes before the dialog opens so that a cancel made there still counts.
    m_cancelled = false;
    // This handler covers just the opening of the dialog; `_run` has its own for everything after
    // it.
    try {
        _openLoading(QStringLiteral("正在获取词书单词..."), true);
        opened = true;
    } catch (...) {
        _closeLoading();
        const QString error = fw::describeException(std::current_exception());
        LogUtils::printErrorStack(QStringLiteral("导出图片异常: ") + error, error, logTag);
        ToastUtils::showError(QStringLiteral("导出失败，请稍后重试"));
    }
    if (!opened)
        co_return;
    auto running = _run(std::move(wordbookId), std::move(info));
    co_await std::move(running);
}

// Runs the stages in order. Expected ends (cancel, server refusal, no words, preview declined)
// return from inside the try with the loading dialog closed; exceptions fall through to the block
// at the end.
QCoro::Task<> WordbookExportService::_run(QString wordbookId, std::optional<WordbookInfoDto> info)
{
    QString failure;
    QString shown;
    try {
        QList<RerororWordDto> collected;
        QSet<QString> seen;
        // Fixed from the first page's total; totals on later pages change the progress text but
        // not the limit.
        std::optional<qint64> lastPage;
        for (int page = 1;; ++page) {
            auto call = _fetchPage(wordbookId, page);
            const std::optional<HttpResponse<Json>> answer = co_await std::move(call);
            // Nothing comes back just for a cancel, so there is no toast: the user asked for this.
            if (!answer) {
                _closeLoading();
                co_return;
            }
            const HttpResponse<Json> &response = *answer;
            if (!response.data || response.data->is_null()) {
                // Without an answer the book would be exported cut short without a word said.
                _closeLoading();
                ToastUtils::showError(QStringLiteral("获取单词失败"));
                co_return;
            }
            const Json &body = jsonread::object(*response.data, "body");
            const std::optional<double> code = jsonread::optNumber(body, "code");
            // A body without a code is accepted; a code other than 2000 ends the export with the
            // server's message, or the default text when that is empty. Words from earlier pages
            // are dropped.
            if (code && *code != 2000) {
                _closeLoading();
                const QString message = jsonread::optText(body, "message").value_or(QString());
                ToastUtils::showError(message.isEmpty() ? QStringLiteral("获取单词失败") : message);
                co_return;
            }
            // A missing data member ends the fetch like an empty page does: the words collected so
            // far are still exported.
            const Json *data = jsonread::member(body, "data");
            if (!data)
                break;
            const WordbookWordsResponse reply = WordbookWordsResponse::fromJson(*data);
            if (reply.words.isEmpty())
                break;
            // A server that keeps saying "next" must not keep the export fetching for ever.
            bool addsWords = false;
            for (const RerororWordDto &word : reply.words) {
                const QString key = exportWordKey(word);
                if (!seen.contains(key)) {
                    seen.insert(key);
                    addsWords = true;
                }
            }
            if (!addsWords) {
                exportLog(QStringLiteral("第%1页没有新单词，停止获取").arg(page));
                break;
            }
            // The check above is per page, not per word: a page with one new word is added whole,
            // including words already seen, in the server's order.
            collected.append(reply.words);
            if (!lastPage)
                lastPage = pageLimit(reply.totalCount);
            if (!reply.hasNext)
                break;
            // Tested after the words were added, so the last allowed page still counts. A total of
            // 0 gives a limit of 1, and the fetch then stops after the first page even if the
            // server reports more.
            if (page >= *lastPage) {
                exportLog(QStringLiteral("已达总数所示页数 %1，停止获取").arg(*lastPage));
                break;
            }
            // Opened when another page follows, so the count shown is what has been collected so
            // far, for instance 200/250.
            _openLoading(
                QStringLiteral("正在获取词书单词... (%1/%2)").arg(collected.size()).arg(reply.totalCount), true);
        }
        // Catches a cancel that came too late to empty the last page's answer, before the
        // rendering starts.
        if (m_cancelled) {
            _closeLoading();
            co_return;
        }
        if (collected.isEmpty()) {
            _closeLoading();
            ToastUtils::showError(QStringLiteral("词书没有单词可以导出"));
            co_return;
        }
        _closeLoading();
        // The default stands in for missing book information. An empty title passes through here
        // and is replaced by `archiveName` for the file name.
        const QString title = info ? info->title : QStringLiteral("词书单词");
        _openLoading(QStringLiteral("正在生成图片..."));
        auto rendering = PdfExportService::generateWordbookImages(title, collected, pageWaitMs);
        const QList<QByteArray> images = co_await std::move(rendering);
        _closeLoading();
        if (images.isEmpty()) {
            ToastUtils::showError(QStringLiteral("图片生成失败"));
            co_return;
        }
        // Taken once, so the preview files, the files written again for packing and the archive
        // name share one stamp.
        const qint64 ms = fw::Clock::instance().nowMs();
        const QString tempRoot = fw::AppPaths::tempDir();
        // `QTemporaryDir` does not create missing parent folders, so the root has to exist first.
        QDir().mkpath(tempRoot);
        // A private folder: removed with everything in it however this run ends.
        QTemporaryDir scratch(QDir(tempRoot).filePath(QStringLiteral("wordbook_export_XXXXXX")));
        if (!scratch.isValid())
            failStep(QStringLiteral("临时文件夹创建失败"), scratch.errorString());
        // The preview loads its pages from these paths, so they must stay on disk until it has
        // closed.
        QStringList files = writeExportImages(scratch.path(), images, ms);
        auto previewing = _showImagePreviewDialog(files, title);
        const bool wanted = co_await std::move(previewing);
        // Removed whatever the answer was; packing writes them again from the images in memory,
        // under the same names.
        removeExportFiles(files);
        if (!wanted)
            co_return;

        _openLoading(QStringLiteral("正在打包图片..."));
        QString archivePath;
        std::exception_ptr packingError;
        // Errors are held back here so that the image files are removed first; the rethrow then
        // takes them to the outer handler, which closes the loading dialog.
        try {
            files = writeExportImages(scratch.path(), images, ms);
            QList<WordbookZipWriter::Entry> entries;
            for (int i = 0; i < files.size(); ++i) {
                QFile file(files[i]);
                if (!file.open(QIODevice::ReadOnly))
                    failStep(QStringLiteral("图片读取失败"), files[i] + QStringLiteral(": ") + file.errorString());
                // The index ties the entry name to the image order, so the cover must stay first
                // in `images`.
                entries.append({ entryName(i), file.readAll() });
            }
            const QByteArray zip = WordbookZipWriter::build(entries);
            const QString docs = documentsDir();
            // `mkpath` also succeeds when the folder already exists, so a false here is a real
            // failure.
            if (!QDir().mkpath(docs))
                failStep(QStringLiteral("无法创建文件夹"), docs);
            archivePath = QDir(docs).filePath(archiveName(title, ms));
            QSaveFile out(archivePath);
            // `QSaveFile` writes to a temporary file and puts it in place on commit. A failed or
            // short write skips the commit, so no partial archive appears under the final name.
            if (!out.open(QIODevice::WriteOnly) || out.write(zip) != zip.size() || !out.commit())
                failStep(QStringLiteral("压缩包写入失败"), archivePath + QStringLiteral(": ") + out.errorString());
        } catch (...) {
            packingError = std::current_exception();
        }
        removeExportFiles(files);
        if (packingError)
            std::rethrow_exception(packingError);
        _closeLoading();
        // Set after the commit, so a failed run leaves the path of the previous archive.
        m_lastArchive = archivePath;
        exportLog(QStringLiteral("导出完成: ") + archivePath);
        ToastUtils::showSuccess(QStringLiteral("图片导出成功！"));
        // The run lasts until this dialog closes, and the scratch folder goes with it; the archive
        // lies in the documents folder and is not affected.
        auto succeeding = _showExportSuccessDialog(int(collected.size()), int(images.size()), archivePath);
        co_await std::move(succeeding);
    } catch (...) {
        failure = fw::describeException(std::current_exception());
        // Two texts from one exception: the full description is for the log, this one for the
        // toast.
        shown = FailureText::forError(std::current_exception());
    }
    if (!failure.isEmpty()) {
        _closeLoading();
        LogUtils::printErrorStack(QStringLiteral("导出图片失败: ") + failure, failure, logTag);
        ToastUtils::showError(QStringLiteral("导出失败: ") + shown);
    }
}

// True just when the user chose to pack. No window, no files or a dialog closed without a result
// all give false, which ends the export without a toast.
QCoro::Task<bool> WordbookExportService::_showImagePreviewDialog(QStringList files, QString title)
{
    fw::ModalLayer *layer = exportModalLayer();
    if (!layer || files.isEmpty())
        co_return false;
    auto *dialog = new WordbookExportPreviewDialog(files, title);
    fw::ModalOptions options;
    options.barrierColor = WordsPal::previewBarrier();
    auto presenting = layer->present(dialog, options);
    const std::optional<QVariant> result = co_await std::move(presenting);
    co_return result && result->toBool();
}

QCoro::Task<> WordbookExportService::_showExportSuccessDialog(int wordCount, int imageCount, QString archive)
{
    fw::ModalLayer *layer = exportModalLayer();
    if (!layer)
        co_return;
    auto *dialog = new WordbookExportSuccessDialog(wordCount, imageCount, archive);
    auto presenting = layer->present(dialog);
    co_await std::move(presenting);
}

WordbookExportPreviewDialog::WordbookExportPreviewDialog(QStringList files, QString title, QWidget *parent)
    : QWidget(parent), m_files(std::move(files))
{
    setObjectName(QStringLiteral("WordbookExportPreviewDialog"));
    exportCard(this);
    const bool dark = DesignTokens::isDark();
    const QSize window = fw::AppWindow::current() ? fw::AppWindow::current()->size() : QSize(800, 600);
    // At most 600 wide with 32 pixels left free beside it (a 500 pixel window gives 468), and 70 %
    // of the window's height. It has to be fixed before the title is shortened and the first page
    // scaled, as both use the dialog's size.
    setFixedSize(qMin(600, window.width() - 32), int(window.height() * 0.7));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->addWidget(new GlyphIcon(Icons::image, 24, DesignTokens::primary()));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(exportLabel(QStringLiteral("预览单词"), 17, QFont::DemiBold, DesignTokens::mainText(dark)));
    QLabel *subtitle = exportLabel(QString(), 13, QFont::Normal, DesignTokens::secondaryText(dark));
    // The 160 pixels held back leave room for the icon, the counter and the margins; a 600 wide
    // dialog gives the title 440.
    subtitle->setText(QFontMetrics(subtitle->font()).elidedText(title, Qt::ElideRight, width() - 160));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    m_counter = exportLabel(QString(), 14, QFont::DemiBold, DesignTokens::primary());
    m_counter->setObjectName(QStringLiteral("previewCounter"));
    header->addWidget(m_counter);
    column->addLayout(header);
    auto *hint = new QWidget;
    hint->setObjectName(QStringLiteral("previewHint"));
    hint->setAttribute(Qt::WA_StyledBackground);
    hint->setStyleSheet(QStringLiteral("#previewHint { background: %1; border-radius: 12px; }")
                            .arg(WordsPal::tint(DesignTokens::primary(), 0.1).name(QColor::HexArgb)));
    auto *hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(10, 4, 10, 4);
    hintRow->addWidget(new GlyphIcon(Icons::swipe, 16, DesignTokens::primary()));
    hintRow->addWidget(exportLabel(QStringLiteral("左右滑动查看"), 12, QFont::Normal, DesignTokens::primary()));
    column->addWidget(hint, 0, Qt::AlignLeft);
    m_image = new QLabel;
    m_image->setAlignment(Qt::AlignCenter);
    // Ignoring the size hint keeps a large pixmap from pushing the layout apart; the label takes
    // the space that is left.
    m_image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    column->addWidget(m_image, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *cancel = exportButton(QStringLiteral("取消"), Icons::close, false);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    buttons->addWidget(cancel);
    QPushButton *pack = exportButton(QStringLiteral("导出压缩包"), Icons::download, true);
    connect(pack, &QPushButton::clicked, this, [this] { finish(true); });
    buttons->addWidget(pack);
    column->addLayout(buttons);
    // Last, because it fills the counter and the image label created above.
    showPage(0);
}

QString WordbookExportPreviewDialog::counterText() const
{
    return m_counter->text();
}

// Shows the page nearest to `index`: with five files, 7 shows the last one as "5 / 5" and -1 the
// first. The image is read from disk on each call.
void WordbookExportPreviewDialog::showPage(int index)
{
    if (m_files.isEmpty())
        return;
    m_page = std::clamp(index, 0, int(m_files.size()) - 1);
    m_counter->setText(QStringLiteral("%1 / %2").arg(m_page + 1).arg(m_files.size()));
    const QPixmap page(m_files.at(m_page));
    // 40 is the two side margins of 20; 170 is kept for the header, the hint, the buttons and the
    // gaps. The page is fitted inside this box without distortion.
    const QSize box(width() - 40, height() - 170);
    m_image->setPixmap(page.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The flag becomes the dialog's result, which `_showImagePreviewDialog` is waiting for.
void WordbookExportPreviewDialog::finish(bool exportArchive)
{
    if (fw::ModalLayer *layer = exportModalLayer())
        layer->close(this, exportArchive);
}

WordbookExportSuccessDialog::WordbookExportSuccessDialog(
    int wordCount, int imageCount, QString archive, QWidget *parent)
    : QWidget(parent), m_archive(std::move(archive))
{
    setObjectName(QStringLiteral("WordbookExportSuccessDialog"));
    exportCard(this);
    const bool dark = DesignTokens::isDark();
    setFixedWidth(400);
    auto *column = new QVBoxLayout(this);
    // No side margins here, so the strip reaches both edges of the card; the box and the buttons
    // bring their own 20 pixels.
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(12);
    // The radius must match the 20 pixels set in `exportCard`, or the strip no longer follows the
    // card's corners.
    auto *strip = new ExportAccentStrip(WordsPal::green(), 20);
    strip->setObjectName(QStringLiteral("successStrip"));
    strip->setFixedHeight(4);
    column->addWidget(strip);
    column->addWidget(new GlyphIcon(Icons::check_circle, 56, WordsPal::green()), 0, Qt::AlignHCenter);
    QLabel *heading = exportLabel(QStringLiteral("导出成功！"), 19, QFont::Bold, DesignTokens::mainText(dark));
    column->addWidget(heading, 0, Qt::AlignHCenter);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("successBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#successBox { background: %1; border-radius: 12px; }")
                           .arg(WordsPal::tint(WordsPal::green(), 0.08).name(QColor::HexArgb)));
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(16, 10, 16, 10);
    const QList<QPair<QString, QString>> counts{ { QStringLiteral("图片数量"),
                                                     QStringLiteral("%1 张").arg(imageCount) },
        { QStringLiteral("单词数量"), QStringLiteral("%1 个").arg(wordCount) } };
    for (const auto &[name, value] : counts) {
        auto *row = new QHBoxLayout;
        row->addWidget(exportLabel(name, 14, QFont::Normal, DesignTokens::secondaryText(dark)));
        row->addStretch(1);
        QLabel *v = exportLabel(value, 14, QFont::DemiBold, DesignTokens::mainText(dark));
        v->setObjectName(name);
        row->addWidget(v);
        rows->addLayout(row);
    }
    auto *boxWrap = new QHBoxLayout;
    boxWrap->setContentsMargins(20, 0, 20, 0);
    boxWrap->addWidget(box);
    column->addLayout(boxWrap);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 4, 20, 0);
    QPushButton *later = exportButton(QStringLiteral("稍后"), Icons::close, false);
    // `this->` is needed because the local button `later` hides the method of that name.
    connect(later, &QPushButton::clicked, this, [this] { this->later(); });
    buttons->addWidget(later, 1);
    QPushButton *open = exportButton(QStringLiteral("打开文件"), Icons::folder, true);
    connect(open, &QPushButton::clicked, this,
        [this] { fw::fireAndForget(openFile(), QStringLiteral("WordbookExportSuccessDialog.open")); });
    buttons->addWidget(open, 2);
    column->addLayout(buttons);
}

void WordbookExportSuccessDialog::later()
{
    if (fw::ModalLayer *layer = exportModalLayer())
        layer->close(this);
}

QCoro::Task<> WordbookExportSuccessDialog::openFile()
{
    // Copied first because closing the dialog may end its life while this coroutine is still
    // running; nothing after `later()` touches a member.
    const QString archive = m_archive;
    later();
    auto opening = AppFileOpenService::instance().openLocalFile(archive);
    const bool opened = co_await std::move(opening);
    if (!opened)
        ToastUtils::showError(QStringLiteral("无法打开文件，请前往文件管理器查看"));
}
