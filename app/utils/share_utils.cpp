/*
 * Shares text through the clipboard and files through the file manager, and reports the outcome by
 * callback. ShareUtils passes each request to the backend held in one process-wide slot, which
 * setBackend can replace. A backend returns a short text that is only logged, and throws to signal
 * failure; the catch blocks turn that into the message for onError. Neither coroutine suspends, so
 * the work is done on the caller's thread before the call returns.
 */
#include "utils/share_utils.h"

#include "utils/log_utils.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace {

const QString kShareUtilsTag = QStringLiteral("ShareUtils");

// Rethrowing is the way to reach the type behind an exception_ptr. `error` must not be null, and
// what() is read as UTF-8, which is what toStdString() wrote.
QString shareUtilsDescribe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

void copyToClipboard(const QString &text)
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    else
        throw std::runtime_error("剪贴板不可用");
}

class DesktopShareBackend : public ShareBackend {
public:
    QString shareText(const QString &text, const QString &subject) override
    {
        // The subject goes on a line of its own above the text.
        copyToClipboard(subject.isEmpty() ? text : subject + QLatin1Char('\n') + text);
        return QStringLiteral("copied");
    }

    QString shareFiles(const QStringList &files, const QString &text, const QString &subject) override
    {
        // All files are checked before anything else happens, so a missing one leaves the
        // clipboard as it was.
        for (const QString &file : files) {
            if (!QFileInfo::exists(file))
                throw std::runtime_error(("文件不存在: " + file).toStdString());
        }
        if (!text.isEmpty() || !subject.isEmpty())
            copyToClipboard(subject.isEmpty() ? text : subject + QLatin1Char('\n') + text);
        // From here on at least one file is present, which files.first() below relies on.
        if (files.isEmpty())
            return QStringLiteral("copied");
        // File managers that speak the freedesktop interface select the files; others open the folder.
        QStringList uris;
        for (const QString &file : files)
            uris << QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString();
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << uris << QString();
        // Blocks this thread for up to two seconds. A timeout or an absent file manager comes back
        // as an error message, not an exception, and falls through to opening the folder.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return QStringLiteral("shown");
        // Opens the folder of the first file only, even if the others lie elsewhere.
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(files.first()).absolutePath())))
            return QStringLiteral("folder opened");
        throw std::runtime_error("无法打开文件所在文件夹");
    }
};

// Built on first use. The reference is to the pointer itself, so that setBackend can swap what it
// owns.
std::unique_ptr<ShareBackend> &shareUtilsSlot()
{
    static std::unique_ptr<ShareBackend> backend = std::make_unique<DesktopShareBackend>();
    return backend;
}

} // namespace

// The slot never becomes null, so backend() can dereference it unchecked. Replacing destroys the
// old backend, and references obtained earlier then dangle.
void ShareUtils::setBackend(std::unique_ptr<ShareBackend> backend)
{
    shareUtilsSlot() = backend ? std::move(backend) : std::make_unique<DesktopShareBackend>();
}

ShareBackend &ShareUtils::backend()
{
    return *shareUtilsSlot();
}

QCoro::Task<void> ShareUtils::shareText(QString text, QString subject, OnSuccess onSuccess, OnError onError)
{
    LogUtils::printLog(kShareUtilsTag, QStringLiteral("开始分享文本内容"), QStringLiteral("shareText"));
    try {
        const QString result = backend().shareText(text, subject);
        LogUtils::printLog(
            kShareUtilsTag, QStringLiteral("文本分享结果: ") + result, QStringLiteral("shareTextResult"));
        if (onSuccess)
            onSuccess();
    } catch (...) {
        const QString error = shareUtilsDescribe(std::current_exception());
        LogUtils::printLog(kShareUtilsTag, QStringLiteral("文本分享失败: ") + error, QStringLiteral("shareTextError"),
            LogLevel::error);
        if (onError)
            onError(error);
    }
    co_return;
}

// The callbacks come in the opposite order to shareText.
QCoro::Task<void> ShareUtils::shareFiles(QStringList files, OnError onError, OnSuccess onSuccess, QString subject,
                                         QString text)
{
    LogUtils::printLog(
        kShareUtilsTag, QStringLiteral("开始分享文件: %1个").arg(files.size()), QStringLiteral("shareFiles"));
    try {
        // The backend takes text before subject, the reverse of this method; both are strings, so
        // the compiler would not notice a swap.
        const QString result = backend().shareFiles(files, text, subject);
        LogUtils::printLog(
            kShareUtilsTag, QStringLiteral("文件分享结果: ") + result, QStringLiteral("shareFilesResult"));
        if (onSuccess)
            onSuccess();
    } catch (...) {
        const QString error = shareUtilsDescribe(std::current_exception());
        LogUtils::printLog(kShareUtilsTag, QStringLiteral("文件分享失败: ") + error, QStringLiteral("shareFilesError"),
            LogLevel::error);
        if (onError)
            onError(error);
    }
    co_return;
}
