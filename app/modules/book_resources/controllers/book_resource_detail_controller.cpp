/*
 * Downloads a book file into a folder under the app's documents, reports progress through
 * observables and opens the result. The local name is derived from the address alone, so the check
 * for an existing file and the download arrive at the same path. downloadFile() sets the starting
 * state and hands over to _download(), which works through a guarded pointer because the
 * controller may be gone when the transfer ends. m_cancel marks the download that owns the
 * progress state: cancelDownload() gives it up, and _endDownload() resets the state only for the
 * handle still stored there. EPUB files open in the app's reader, other types through
 * AppFileOpenService.
 */
#include "modules/book_resources/controllers/book_resource_detail_controller.h"

#include "base/failure_text.h"
#include "base/http_utils.h"
#include "base/model/api_response.h"
#include "config/routes.h"
#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/navigator.h"
#include "modules/epub_reader/services/epub_import_service.h"
#include "utils/app_file_open_service.h"
#include "utils/log_utils.h"
#include "utils/shown_failure.h"
#include "utils/toast_utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>

#include <cctype>
#include <stdexcept>
#include <utility>

namespace {

/// A failure of the download itself (a bad status, a bad address); shown as "Exception: " + text.
/// A download that failed with a text of the app's own for the learner; what() is for the log.
class DownloadFailure : public std::runtime_error {
public:
    explicit DownloadFailure(const QString &message) : DownloadFailure(message, message) { }
    // Two texts, so that the log can carry the full address while the learner sees only a short
    // message.
    DownloadFailure(const QString &logged, QString shown)
        : std::runtime_error(logged.toStdString()), shownText(std::move(shown))
    {
    }
    QString shownText;
};

/// A transfer that ended as a success but did not bring the whole file.
class IncompleteDownload : public ShownFailure {
public:
    using ShownFailure::ShownFailure;
};

/// Throws IncompleteDownload, removing the file, when it is empty or shorter than the length the
/// server declared for its (unencoded) body.
void checkReceived(const QString &target, const QMap<QString, QString> &headers)
{
    // The size is read from the disk, so it is what was really written and not what the transfer
    // reported.
    const qint64 size = QFileInfo(target).size();
    bool declaredOk = false;
    const qint64 declared = headers.value(QStringLiteral("content-length")).trimmed().toLongLong(&declaredOk);
    // Content-Length counts the bytes as sent. With an encoding such as gzip it says nothing about
    // the size of the unpacked file, so the comparison is skipped; "identity" means no encoding
    // and keeps it.
    const bool encoded = !headers.value(QStringLiteral("content-encoding")).trimmed().isEmpty()
        && headers.value(QStringLiteral("content-encoding"))
                .trimmed()
                .compare(QStringLiteral("identity"), Qt::CaseInsensitive)
            != 0;
    QString problem;
    // With 1000 bytes declared, a file of 600 is refused, while one of 1000 or more passes. If the
    // header is absent or no number, declaredOk stays false and only an empty file is refused.
    if (size <= 0)
        problem = QStringLiteral("下载的文件为空");
    else if (declaredOk && !encoded && size < declared)
        problem = QStringLiteral("下载的文件不完整（%1 / %2 字节）").arg(size).arg(declared);
    if (problem.isEmpty())
        return;
    // The partial file must go, because checkFileExists() takes any regular file at this path for
    // a finished download.
    QFile::remove(target);
    throw IncompleteDownload(problem);
}

constexpr qint64 bytesPerMb = 1048576;
// The characters Windows forbids in file names. Both slashes are among them, so replacing them
// also keeps a name within one path segment.
const QString kReserved = QStringLiteral("<>:\"/\\|?*");

QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

/// The nine reserved characters and every control character become "_".
QString withoutUnsafeCharacters(QString text)
{
    for (QChar &c : text)
        if (kReserved.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return text;
}

/// Strict UTF-8 percent-decoding: a "%" not followed by two hex digits, or bytes that are no
/// UTF-8, fail (with the reason).
std::optional<QString> percentDecoded(const QString &encoded, QString *error)
{
    const QByteArray bytes = encoded.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%')
            continue;
        const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        // Checked beforehand because fromPercentEncoding() does not report a malformed escape.
        // "%41" passes; "100%" and "%4" fail, as fewer than two characters follow the percent
        // sign.
        if (i + 2 >= bytes.size() || !hex(bytes[i + 1]) || !hex(bytes[i + 2])) {
            *error = QStringLiteral("Invalid URL encoding at %1").arg(i);
            return std::nullopt;
        }
    }
    const QByteArray decoded = QByteArray::fromPercentEncoding(bytes);
    // Well-formed escapes can still give bytes that are no text: "%FF" decodes to a single byte
    // that is not valid UTF-8.
    if (!decoded.isValidUtf8()) {
        *error = QStringLiteral("Invalid UTF-8 in the decoded name");
        return std::nullopt;
    }
    return QString::fromUtf8(decoded);
}

/// The last dot and what follows it, unless the dot opens the name.
std::pair<QString, QString> splitExtension(const QString &name)
{
    // "a.tar.gz" gives "a.tar" and ".gz". ".epub" stays whole as the stem, since its only dot is
    // at position 0.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return { name, QString() };
    return { name.left(dot), name.mid(dot) };
}

QString lastSegment(const QString &path)
{
    // Without a slash lastIndexOf() gives -1, so the cut starts at 0 and the whole text is
    // returned. A path that ends in a slash gives an empty segment.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

/// The regular name, or none when it cannot be formed (then the hashed one stands in).
std::optional<QString> regularName(const QUrl &url, const QString &fileUrl)
{
    // The segment is cut off before decoding, so an encoded slash stays part of the name:
    // "/x/a%2Fb.pdf" gives "a/b.pdf" and, after the replacement below, "a_b.pdf". Decoding first
    // would leave only "b.pdf".
    const QString encodedBase = lastSegment(url.path(QUrl::FullyEncoded));
    QString error;
    QString base = encodedBase;
    if (std::optional<QString> decoded = percentDecoded(encodedBase, &error))
        base = *decoded;
    else
        LogUtils::printLog(BookResourceDetailController::tag, QStringLiteral("URL 解码失败，使用原始文件名: ") + error);

    auto [stem, extension] = splitExtension(base);
    for (QChar &c : stem)
        if (kReserved.contains(c))
            c = QLatin1Char('_');
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    // Has to run before the control characters are replaced: two tabs in a row become one "_"
    // here, but would become two there.
    stem.replace(whitespace, QStringLiteral("_"));
    stem = withoutUnsafeCharacters(stem.trimmed());
    extension = withoutUnsafeCharacters(extension);

    // The limit is counted in UTF-8 bytes, since many file systems limit a name by bytes and a
    // Chinese character takes three. The extension is not part of the count.
    const QByteArray stemBytes = stem.toUtf8();
    if (stemBytes.size() > 200) {
        // 191 bytes, "_" and 8 hash digits make 200 again. The hash covers the whole stem, so long
        // names with the same beginning stay apart. With 70 three-byte characters (210 bytes) the
        // cut falls two bytes into the 64th, and the hashed name is used.
        const QByteArray head = stemBytes.left(191);
        // A cut inside a character is no UTF-8: the hashed name stands in.
        if (!head.isValidUtf8())
            return std::nullopt;
        stem = QString::fromUtf8(head) + QLatin1Char('_') + md5Hex(stemBytes).left(8);
        LogUtils::printLog(BookResourceDetailController::tag, QStringLiteral("文件名过长，已截断并添加哈希: ") + stem);
    }
    // Reached when the path is empty or ends in a slash; the hash of the address then tells such
    // files apart.
    if (stem.isEmpty())
        stem = QStringLiteral("book_") + md5Hex(fileUrl.toUtf8()).left(8);
    const QString name = stem + extension;
    // These two name folders, not files. ".." gets here because it is split into "." and "." and
    // joined again.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    return name;
}

/// The name of the address, or "" when even the hashed form cannot be made.
QString hashedName(const QUrl &url, const QString &fileUrl)
{
    QString extension = withoutUnsafeCharacters(splitExtension(lastSegment(url.path(QUrl::FullyEncoded))).second);
    // A lone "." is no extension and is dropped.
    if (extension.size() < 2)
        extension.clear();
    // The hash is taken over the whole address, query included, so addresses that differ only
    // there get different names. regularName() normally looks at the path alone.
    return QStringLiteral("book_") + md5Hex(fileUrl.toUtf8()).left(16) + extension;
}

QString errorDescription(std::exception_ptr error)
{
    try {
        // An exception_ptr cannot be inspected directly; throwing it again lets the catch clauses
        // sort it by type.
        std::rethrow_exception(error);
    } catch (const DownloadFailure &failure) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(failure.what());
    } catch (...) {
        return fw::describeException(std::current_exception());
    }
}

/// The learner's words for a failed transfer: a file that cannot be written is no network fault.
QString shownReason(const QString &errorText)
{
    return FailureText::forText(errorText);
}

/// The same for a caught error.
QString shownReason(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DownloadFailure &failure) {
        return failure.shownText;
    } catch (...) {
        return FailureText::forError(std::current_exception());
    }
}

QString megabytes(qint64 bytes)
{
    // Binary megabytes with one decimal: 1572864 bytes give "1.5".
    return QString::number(double(bytes) / bytesPerMb, 'f', 1);
}

} // namespace

const QStringList &BookResourceDetailController::autoOpenTypes()
{
    // Compared with a lower-cased suffix, so a new entry must be in lower case and without the
    // dot.
    static const QStringList types = { QStringLiteral("pdf"), QStringLiteral("epub"), QStringLiteral("mobi"),
        QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("txt") };
    return types;
}

BookResourceDetailController::BookResourceDetailController(BookResourceResponse resource, QObject *parent)
    : fw::Controller(parent), resource(std::move(resource))
{
}

void BookResourceDetailController::onInit()
{
    fw::Controller::onInit();
    fw::fireAndForget(checkFileExists(), QStringLiteral("BookResourceDetailController.onInit"));
}

// An invalid address gives no name at all. A valid one gives the regular name or, when that cannot
// be formed, the hashed one, so the same address leads to the same name on each call.
std::optional<QString> BookResourceDetailController::_generateSafeFileName(const QString &fileUrl)
{
    const QUrl url(fileUrl);
    if (!url.isValid()) {
        LogUtils::printLog(tag, QStringLiteral("生成文件名失败，使用哈希值: ") + url.errorString(), {}, LogLevel::warn);
        return std::nullopt;
    }
    if (std::optional<QString> name = regularName(url, fileUrl))
        return name;
    LogUtils::printLog(tag, QStringLiteral("生成文件名失败，使用哈希值: ") + fileUrl, {}, LogLevel::warn);
    return hashedName(url, fileUrl);
}

std::optional<QString> BookResourceDetailController::targetPath(const QString &fileUrl)
{
    const std::optional<QString> name = _generateSafeFileName(fileUrl);
    if (!name || name->isEmpty())
        return std::nullopt;
    // Cleaned in the same way as the path below, because the two are compared as plain strings.
    const QString folder = QDir::cleanPath(QDir(fw::AppPaths::documentsDir()).filePath(folderName));
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + *name);
    // The name holds no separator; checked again so that no name can leave the folder.
    if (QFileInfo(path).absolutePath() != folder)
        return std::nullopt;
    return path;
}

QString BookResourceDetailController::progressText(qint64 received, qint64 total)
{
    // A total below 1 means that the length is not known, so only the amount received is shown.
    // Otherwise 524288 of 2097152 bytes reads "25.0% (0.5 MB / 2.0 MB)".
    if (total < 1)
        return QStringLiteral("下载中... ") + megabytes(received) + QStringLiteral(" MB");
    const QString percent = QString::number(double(received) / double(total) * 100.0, 'f', 1);
    return QStringLiteral("下载中... ") + percent + QStringLiteral("% (") + megabytes(received)
        + QStringLiteral(" MB / ") + megabytes(total) + QStringLiteral(" MB)");
}

QCoro::Task<> BookResourceDetailController::checkFileExists()
{
    // One completed check is enough until refreshFileCheck() resets the flag.
    if (isCheckingFile() || m_fileChecked)
        co_return;
    isCheckingFile.set(true);
    const std::optional<QString> path = targetPath(resource.fileUrl);
    if (!path) {
        // m_fileChecked stays false here, so a later call tries again.
        LogUtils::printLog(tag,
            QStringLiteral("检查文件失败: ") + QStringLiteral("无法生成文件名: ") + resource.fileUrl, {},
            LogLevel::warn);
        localFilePath.set(std::nullopt);
    } else {
        const QFileInfo info(*path);
        // isFile() rather than exists(), so a folder of that name does not count as the book.
        localFilePath.set(info.isFile() ? std::optional<QString>(*path) : std::nullopt);
        m_fileChecked = true;
    }
    isCheckingFile.set(false);
}

QCoro::Task<> BookResourceDetailController::refreshFileCheck()
{
    // Without this reset checkFileExists() would return at once and keep the result from before
    // the download.
    m_fileChecked = false;
    co_await checkFileExists();
}

QCoro::Task<> BookResourceDetailController::downloadFile()
{
    // One download at a time for each controller. The flag stays set until _endDownload() or
    // cancelDownload(), so it also covers the delay and the opening after the transfer.
    if (isDownloading()) {
        ToastUtils::showInfo(QStringLiteral("正在下载中，请稍候..."));
        co_return;
    }
    isDownloading.set(true);
    downloadProgress.set(0.0);
    downloadStatus.set(QStringLiteral("准备下载..."));
    // A new handle for each download, because _endDownload() tells downloads apart by comparing
    // handles.
    m_cancel = std::make_shared<TransferCancel>();
    QPointer<BookResourceDetailController> self(this);
    QString fileUrl = resource.fileUrl;
    TransferCancelHandle cancel = m_cancel;
    QCoro::Task<> running = _download(self, fileUrl, cancel);
    // Nothing of the controller is touched after this point, since it may have been destroyed
    // during the wait.
    co_await std::move(running);
}

void BookResourceDetailController::cancelDownload()
{
    if (!isDownloading() || !m_cancel)
        return;
    // Taken out of m_cancel before cancelling, so the old download no longer owns the progress
    // state and a new one can start at once, while the old transfer is still winding down.
    const TransferCancelHandle cancel = std::exchange(m_cancel, nullptr);
    cancel->cancel();
    isDownloading.set(false);
    downloadProgress.set(0.0);
    downloadStatus.set(QString());
    ToastUtils::showInfo(QStringLiteral("已取消下载"));
}

// If A was cancelled and B started, m_cancel holds B, and a late call with A's handle changes
// nothing. If no new one started, m_cancel is null and does not match A either.
void BookResourceDetailController::_endDownload(const TransferCancelHandle &cancel)
{
    // A cancelled download gave the bar back already; a newer one may own it now.
    if (m_cancel != cancel)
        return;
    m_cancel.reset();
    isDownloading.set(false);
    downloadProgress.set(0.0);
    downloadStatus.set(QString());
}

QCoro::Task<> BookResourceDetailController::_download(
    QPointer<BookResourceDetailController> self, QString fileUrl, TransferCancelHandle cancel)
{
    std::exception_ptr failure;
    QString target;
    bool done = false;
    try {
        const QString folder = QDir(fw::AppPaths::documentsDir()).filePath(folderName);
        // mkpath() also succeeds when the folder is already there; the second test makes sure that
        // the path really is a folder.
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
            throw std::runtime_error(
                ("FileSystemException: Creation failed, path = '" + folder + QLatin1Char('\'')).toStdString());
        const std::optional<QString> path = targetPath(fileUrl);
        if (!path)
            throw DownloadFailure(QStringLiteral("无法生成文件名: ") + fileUrl, QStringLiteral("无法生成文件名"));
        target = *path;
        LogUtils::printLog(tag, QStringLiteral("开始下载: ") + fileUrl + QStringLiteral(" -> ") + target);

        const QUrl url(fileUrl);
        const QString scheme = url.scheme().toLower();
        // Only web addresses with a host go on; a "file:" address, for example, ends here.
        if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
            throw DownloadFailure(QStringLiteral("无效的文件地址: ") + fileUrl, QStringLiteral("无效的文件地址"));
        QString base = scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
        const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
        // A port is added only when it is given and differs from the scheme's default: ":443" is
        // dropped for https, ":8080" is kept.
        if (url.port() != -1 && url.port() != defaultPort)
            base += QLatin1Char(':') + QString::number(url.port());
        // The path stays encoded, so that an escape such as "%2F" is not turned into a separator.
        // An address without a path asks for "/".
        QString urlPath = url.path(QUrl::FullyEncoded);
        if (urlPath.isEmpty())
            urlPath = QStringLiteral("/");
        QueryParams query;
        QStringList seen;
        for (const auto &[name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            // The first value of a repeated name wins: "a=1&a=2" sends only a=1.
            if (seen.contains(name))
                continue;
            seen << name;
            query.append({ name, value });
        }

        RequestOptions options;
        options.baseUrl = base;
        options.onlyWriteLogging = false;
        // The file host may be anyone's: it learns nothing of the learner.
        options.withoutCommonHeaders = true;
        ProgressCallback progress = [self](qint64 received, qint64 total) {
            if (!self)
                return;
            // Without a known total there is no fraction to compute, so the bar keeps its value
            // and only the text moves on.
            if (total >= 1)
                self->downloadProgress.set(double(received) / double(total));
            self->downloadStatus.set(progressText(received, total));
        };
        TransferCancel::watch(target, cancel);
        // A shared_ptr runs its deleter even for a null pointer, so this object serves as a scope
        // guard: release() is called however the try block is left, by a return or by an
        // exception.
        const std::shared_ptr<void> unwatch(
            nullptr, [target, cancel](void *) { TransferCancel::release(target, cancel); });
        QCoro::Task<HttpResponse<QByteArray>> transfer
            = HttpUtils::instance().downloadToFile(urlPath, target, std::move(progress), options, query);
        const HttpResponse<QByteArray> response = co_await std::move(transfer);
        // Tested before the status, so that a cancelled transfer which returns normally is not
        // reported as a failed download.
        if (cancel->isCancelled())
            co_return;
        // Anything but exactly 200 is a failure, including other success codes such as 206, which
        // stands for only a part of the file.
        if (response.statusCode != 200)
            throw DownloadFailure(QStringLiteral("下载失败: HTTP ")
                    + (response.statusCode ? QString::number(*response.statusCode) : response.statusMessage),
                shownReason(response.statusCode ? QStringLiteral("HttpException: status %1").arg(*response.statusCode)
                                                : response.statusMessage));
        // Throws for an empty or short file, so `done` is set only for a file that passed.
        checkReceived(target, response.headers);
        done = true;
    } catch (...) {
        // Kept for later, so that cancellation can be tested before anything is logged or shown.
        failure = std::current_exception();
    }
    // Cancelling may also make the transfer throw. Such an error is not shown, because
    // cancelDownload() has already reset the state and told the learner.
    if (cancel->isCancelled())
        co_return;
    if (!done) {
        const QString description = errorDescription(failure);
        LogUtils::printErrorStack(QStringLiteral("下载失败: ") + description, envelopelog::stackOf(failure), tag);
        // Does not need the controller, so the learner hears of the failure even after leaving the
        // screen; only the state reset below depends on `self`.
        ToastUtils::showError(QStringLiteral("下载失败: ") + shownReason(failure));
        if (self)
            self->_endDownload(cancel);
        co_return;
    }

    LogUtils::printLog(tag, QStringLiteral("下载完成: ") + target);
    ToastUtils::showSuccess(QStringLiteral("下载完成！"));
    // `self` is tested again after each wait, as the controller can disappear during any of them.
    if (self)
        co_await self->refreshFileCheck();
    // The download still owns the progress state during this pause and while the file opens; it is
    // given back only by the last step.
    co_await fw::Clock::instance().sleep(openDelayMs);
    if (autoOpenTypes().contains(QFileInfo(target).suffix().toLower()))
        co_await _open(target);
    if (self)
        self->_endDownload(cancel);
}

QCoro::Task<> BookResourceDetailController::_openInReader(QString path)
{
    // The app reads EPUB books itself: the book goes onto the shelf (once) and opens in the reader.
    const EpubImportService::Outcome outcome = co_await EpubImportService::shelve(path);
    // No book means failure, with the reason in `error`. A warning, by contrast, comes along with
    // a usable book and does not stop the opening.
    if (!outcome.book) {
        LogUtils::printLog(tag, QStringLiteral("打开文件失败: ") + outcome.error, {}, LogLevel::error);
        ToastUtils::showError(outcome.error);
        co_return;
    }
    if (!outcome.warning.isEmpty())
        ToastUtils::showWarning(outcome.warning);
    const QVariantMap arguments{ { QStringLiteral("book"), QVariant::fromValue(*outcome.book) } };
    // Started without waiting, so the success message does not depend on when the navigation task
    // ends.
    fw::fireAndForget(
        fw::Navigator::instance().toNamed(Routes::epubReaderView, arguments), tag + QStringLiteral(".openInReader"));
    ToastUtils::showSuccess(QStringLiteral("已打开文件"));
}

QCoro::Task<> BookResourceDetailController::openFile(QString path)
{
    co_await _open(std::move(path));
}

QCoro::Task<> BookResourceDetailController::_open(QString path)
{
    LogUtils::printLog(tag, QStringLiteral("尝试打开文件: ") + path);
    // Ignores case, so "BOOK.EPUB" also goes to the app's own reader.
    if (QFileInfo(path).suffix().compare(QLatin1String("epub"), Qt::CaseInsensitive) == 0) {
        co_await _openInReader(path);
        co_return;
    }
    try {
        // Two kinds of failure are kept apart: false gives a warning that points to the file
        // manager, while an exception is logged and shown as an error.
        const bool opened = co_await AppFileOpenService::instance().openLocalFile(path);
        if (opened)
            ToastUtils::showSuccess(QStringLiteral("已打开文件"));
        else
            ToastUtils::showWarning(QStringLiteral("无法打开文件，请前往文件管理器查看"));
    } catch (...) {
        LogUtils::printLog(tag, QStringLiteral("打开文件失败: ") + fw::describeException(std::current_exception()), {},
            LogLevel::error);
        ToastUtils::showError(QStringLiteral("打开文件失败"));
    }
}
