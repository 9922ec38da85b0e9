#pragma once

#include "base/transfer_cancel.h"
#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "modules/book_resources/models/book_resource_models.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

/// The detail screen of one catalogue entry: whether its file is already on disk, its download
/// with progress and cancelling, and opening it: an EPUB book in the app's own reader (put on the
/// shelf first), any other file with the desktop. Log tag "BookResourceDetailController".
///
/// A download is not tied to the screen: it goes on when the screen (and this controller) is
/// gone, and still reports and opens its file; it only touches the controller while it lives.
class BookResourceDetailController : public fw::Controller {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("BookResourceDetailController");
    static inline const QString folderName = QStringLiteral("book_resources");
    /// Pause between "下载完成！" and opening the file.
    static constexpr qint64 openDelayMs = 500;
    /// The types opened by themselves after a download; others wait for "打开文件".
    static const QStringList &autoOpenTypes();

    explicit BookResourceDetailController(BookResourceResponse resource, QObject *parent = nullptr);

    const BookResourceResponse resource;
    fw::Observable<bool> isDownloading{ false };
    /// 0 to 1; stays 0 while the size is unknown.
    fw::Observable<double> downloadProgress{ 0.0 };
    fw::Observable<QString> downloadStatus;
    fw::Observable<std::optional<QString>> localFilePath;
    fw::Observable<bool> isCheckingFile{ false };
    bool fileChecked() const { return m_fileChecked; }

    void onInit() override;

    QCoro::Task<> checkFileExists();
    QCoro::Task<> refreshFileCheck();
    QCoro::Task<> downloadFile();
    QCoro::Task<> openFile(QString path);
    void cancelDownload();

    /// The local file name of a file address: the decoded last path segment with reserved,
    /// separator and control characters and white space made safe, long names cut and hashed;
    /// none when the address cannot be read at all.
    static std::optional<QString> _generateSafeFileName(const QString &fileUrl);
    /// documents/book_resources/<safe name>, checked to lie inside that folder; none otherwise.
    static std::optional<QString> targetPath(const QString &fileUrl);
    /// "下载中... 42.5% (1.7 MB / 4.0 MB)", or "下载中... 1.7 MB" without a total.
    static QString progressText(qint64 received, qint64 total);

private:
    /// The whole download; runs on when the controller is gone.
    static QCoro::Task<> _download(
        QPointer<BookResourceDetailController> self, QString fileUrl, TransferCancelHandle cancel);
    /// Opens `path` and says how it went; needs no controller. A book the app reads itself
    /// (EPUB) opens in its reader, from the shelf; other files with the desktop.
    static QCoro::Task<> _open(QString path);
    static QCoro::Task<> _openInReader(QString path);
    void _endDownload(const TransferCancelHandle &cancel);

    bool m_fileChecked = false;
    TransferCancelHandle m_cancel;
};
