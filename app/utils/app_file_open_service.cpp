/*
 * Opens a local file and reduces the outcome to a bool, logging the attempt and its result. A
 * missing file is ruled out first; then the replaceable opener is asked if one is set, else the
 * desktop. There is one instance per process, so a replaced opener applies to every user of
 * instance() until it is reset.
 */
#include "utils/app_file_open_service.h"

#include "utils/log_utils.h"
#include "utils/mime_type_utils.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
const QString kAppFileOpenServiceTag = QStringLiteral("AppFileOpenService");
}

AppFileOpenService &AppFileOpenService::instance()
{
    static AppFileOpenService service;
    return service;
}

QCoro::Task<bool> AppFileOpenService::openLocalFile(QString path)
{
    LogUtils::printLog(kAppFileOpenServiceTag, QStringLiteral("尝试打开本地文件: ") + path, QStringLiteral("open"));
    try {
        const QString mimeType = MimeTypeUtils::getMimeTypeByPath(path);
        bool opened = false;
        QString message;
        // A message set here means that no opening is attempted; it stays empty in the other
        // branches, and the result text is then chosen from the opener's answer.
        if (!QFileInfo::exists(path)) {
            message = QStringLiteral("文件不存在");
        } else if (m_opener) {
            opened = m_opener(path, mimeType);
        } else {
            // The path is made absolute because a file URL built from a relative path does not
            // tell the desktop where the file is.
            opened = QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
        }
        if (message.isEmpty())
            message = opened ? QStringLiteral("done") : QStringLiteral("没有可以打开此文件的程序");
        LogUtils::printLog(kAppFileOpenServiceTag,
            QStringLiteral("打开结果: %1, MIME: %2, 信息: %3")
                .arg(opened ? QStringLiteral("done") : QStringLiteral("error"), mimeType, message),
            QStringLiteral("openResult"));
        co_return opened;
    } catch (const std::exception &e) {
        LogUtils::printLog(kAppFileOpenServiceTag, QStringLiteral("打开本地文件失败: ") + QString::fromUtf8(e.what()),
            QStringLiteral("openError"), LogLevel::error);
        co_return false;
    }
}
