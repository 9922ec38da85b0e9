/*
 * Runs the bookshelf's work as coroutines and reports the results through the observable list, the
 * loading flag and toasts. A successful import or delete ends in loadBooks, so the list is
 * refilled from the store and not edited in place. The controller may be destroyed while a
 * coroutine waits, so each one holds a QPointer to it and tests that before touching members
 * again.
 */
#include "modules/epub_reader/epub_reader_controller.h"

#include "base/failure_text.h"
#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/epub_reader/services/epub_import_service.h"
#include "modules/epub_reader/services/epub_note_service.h"
#include "utils/dialog_utils.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QVariantMap>

namespace {

void logError(const QString &message)
{
    LogUtils::printLog(EpubReaderController::tag, message, {}, LogLevel::error);
    LogUtils::printErrorStack(EpubReaderController::tag + QStringLiteral(": ") + message, {});
}

} // namespace

EpubReaderController::EpubReaderController(QObject *parent) : BaseController(parent)
{
}

void EpubReaderController::onInit()
{
    BaseController::onInit();
    fw::fireAndForget(loadBooks(), tag + QStringLiteral(".loadBooks"));
}

// Replaces the whole list on success; a failure leaves the previous books on show. The page
// switches to its loading view on the loading flag, so passing false keeps the grid in sight
// during the reload.
QCoro::Task<> EpubReaderController::loadBooks(bool showProgress)
{
    QPointer<EpubReaderController> self = this;
    if (showProgress)
        showLoading(QStringLiteral("加载书籍..."));
    std::exception_ptr error;
    try {
        EpubStorageService storage;
        QList<EpubBookModel> list = co_await storage.getAllBooks();
        if (!self)
            co_return;
        // The size is read before the move below gives the list away.
        LogUtils::printLog(tag, QStringLiteral("加载了 %1 本书籍").arg(list.size()));
        books.set(std::move(list));
    } catch (...) {
        error = std::current_exception();
    }
    // An exception skips the test inside the try block, so the controller's life is tested again
    // before the failure is reported.
    if (!self)
        co_return;
    if (error) {
        logError(QStringLiteral("加载书籍列表失败: ") + fw::describeException(error));
        ToastUtils::showError(QStringLiteral("加载书籍列表失败"));
    }
    if (showProgress)
        hideLoading();
}

QCoro::Task<> EpubReaderController::importEpubFile()
{
    QPointer<EpubReaderController> self = this;
    ImagePicker picker;
    const std::optional<QString> picked = co_await picker.pickFile(QStringLiteral("选择 EPUB 文件"), epubFilter);
    // No choice and an empty path both end the import before the loading flag is raised.
    if (!self || !picked || picked->isEmpty())
        co_return;
    showLoading(QStringLiteral("正在导入书籍..."));
    const EpubImportService::Outcome outcome = co_await EpubImportService::importFile(*picked);
    if (!self)
        co_return;
    if (outcome.book) {
        ToastUtils::showSuccess(QStringLiteral("书籍导入成功"));
        if (!outcome.warning.isEmpty())
            ToastUtils::showWarning(outcome.warning);
        co_await loadBooks();
    } else {
        // Only errors with this prefix reach the log; the others are just shown to the learner.
        if (outcome.error.startsWith(QStringLiteral("导入失败: ")))
            logError(outcome.error);
        ToastUtils::showError(outcome.error);
    }
    // After a good import loadBooks has already lowered the flag; the failure branch relies on
    // this call.
    if (self)
        hideLoading();
}

void EpubReaderController::openBook(const EpubBookModel &book)
{
    fw::fireAndForget(readThenRefresh(book), tag + QStringLiteral(".openBook"));
}

// Takes the book by value so that it lives in the coroutine's frame across the wait; the reference
// given to openBook need only last for that call.
QCoro::Task<> EpubReaderController::readThenRefresh(EpubBookModel book)
{
    QPointer<EpubReaderController> self = this;
    const QVariantMap arguments{ { QStringLiteral("book"), QVariant::fromValue(book) } };
    co_await fw::Navigator::instance().toNamed(QStringLiteral("/epub-reader/view"), arguments);
    // The reader saved where the learner stopped: the cards show it without a loading flash.
    if (self)
        co_await self->loadBooks(false);
}

QCoro::Task<> EpubReaderController::deleteBook(EpubBookModel book)
{
    QPointer<EpubReaderController> self = this;
    const std::optional<bool> answer = co_await DialogUtils::showConfirmDialog(
        QStringLiteral("删除"), QStringLiteral("确定要删除《%1》吗？").arg(book.title), {}, QStringLiteral("删除书籍"));
    // A missing answer counts as a refusal, like an explicit no.
    if (!self || !answer || !*answer)
        co_return;
    showLoading(QStringLiteral("正在删除..."));
    bool reload = false;
    std::exception_ptr error;
    try {
        // The shelf record goes first: when the shelf cannot be changed the book stays whole and
        // its card still opens.
        EpubStorageService storage;
        // False is a refusal without an exception: file, cover and notes then stay untouched.
        const bool removed = co_await storage.deleteBook(book.id);
        if (removed) {
            // A file already gone is no failure, and one that cannot be removed is only logged:
            // with the record deleted, the book has left the shelf either way.
            if (QFileInfo::exists(book.filePath) && !QFile::remove(book.filePath))
                LogUtils::printLog(tag, QStringLiteral("删除文件失败: ") + book.filePath, {}, LogLevel::warn);
            // A cover given as a web address has no local file to remove.
            const bool remote = book.coverPath
                && (book.coverPath->startsWith(QStringLiteral("http://"))
                    || book.coverPath->startsWith(QStringLiteral("https://")));
            if (book.coverPath && !remote && QFileInfo::exists(*book.coverPath) && !QFile::remove(*book.coverPath))
                LogUtils::printLog(tag, QStringLiteral("删除封面失败: ") + *book.coverPath, {}, LogLevel::warn);
            // A later import of the same file name gets the same id: it must not find these notes.
            EpubNoteService notes;
            co_await notes.deleteNotesByBookId(book.id);
            ToastUtils::showSuccess(QStringLiteral("删除成功"));
            reload = true;
        } else {
            ToastUtils::showError(QStringLiteral("删除失败"));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        logError(QStringLiteral("删除失败: ") + fw::describeException(error));
        ToastUtils::showError(QStringLiteral("删除失败: ") + FailureText::forError(error));
    }
    if (reload)
        co_await loadBooks();
    if (self)
        hideLoading();
}
