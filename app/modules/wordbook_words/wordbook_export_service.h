#pragma once

#include "base/api/vocabulary_api.h"
#include "base/bean/reroror_word_dto.h"
#include "framework/completion.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class HttpUtils;

/// Exports a wordbook as page pictures: fetches every word (100 a request), has the pages
/// rendered, shows them in a preview and, when asked, packs them into a ZIP archive in the
/// documents folder. The pictures live in a private temporary folder that goes on every path;
/// the archive is written in one step, so a failed export leaves no half archive.
///
/// Fetching ends at the page count the first page's `totalCount` implies plus one, or at a page
/// that adds no word not fetched already, whatever `hasNext` says. While it runs the loading
/// dialog offers "取消" (and takes back input): cancelling ends the export without another request
/// and without waiting for the one in flight.
class WordbookExportService {
public:
    static inline const QString logTag = QStringLiteral("WordbookExportService");
    static constexpr int fetchPageSize = 100;
    /// The largest number of word pages the first page's total allows.
    static qint64 pageLimit(qint64 totalCount);
    /// The archive name's title part, in UTF-8 bytes (file names end at 255 bytes).
    static constexpr int maxTitleBytes = 180;

    explicit WordbookExportService(HttpUtils *http = nullptr);
    ~WordbookExportService();

    /// Tells the user every outcome itself; never throws.
    QCoro::Task<> exportWordbookToImages(QString wordbookId, std::optional<WordbookInfoDto> info);

    /// `title` with control characters and \ / : * ? " < > | turned into "_", cut to
    /// `maxTitleBytes` UTF-8 bytes on a character boundary; then "_" + `ms` + ".zip".
    static QString archiveName(const QString &title, qint64 ms);
    static QString entryName(int imageIndex);

    /// The pause of the page renderer (tests and the bench set 0).
    qint64 pageWaitMs;
    /// Where archives go; by default the app's documents folder.
    std::function<QString()> documentsDir;
    /// The archive of the last successful export.
    QString lastArchivePath() const { return m_lastArchive; }

private:
    QCoro::Task<> _run(QString wordbookId, std::optional<WordbookInfoDto> info);
    QCoro::Task<bool> _showImagePreviewDialog(QStringList files, QString title);
    QCoro::Task<> _showExportSuccessDialog(int wordCount, int imageCount, QString archive);
    /// `cancellable`: the dialog shows "取消" and takes back input, both ending the fetch.
    void _openLoading(const QString &message, bool cancellable = false);
    void _closeLoading();
    /// One page of words, or nothing when the learner cancelled before it came.
    QCoro::Task<std::optional<HttpResponse<Json>>> _fetchPage(QString wordbookId, int page);
    void _cancelFetch();

    using PageWait = fw::Completion<std::optional<HttpResponse<Json>>>;

    std::shared_ptr<VocabularyApi> m_api;
    QPointer<QWidget> m_loading;
    QString m_lastArchive;
    /// The page being waited for; completed early by a cancel.
    std::optional<PageWait> m_pendingPage;
    bool m_cancelled = false;
    /// Lets a dialog watcher tell that the service is gone.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

/// The preview of the exported pages: a page at a time, "取消" and "导出压缩包".
class WordbookExportPreviewDialog : public QWidget {
    Q_OBJECT
public:
    WordbookExportPreviewDialog(QStringList files, QString title, QWidget *parent = nullptr);
    int currentPage() const { return m_page; }
    int pageCount() const { return int(m_files.size()); }
    void showPage(int index);
    QString counterText() const;
    /// The result: true for "导出压缩包".
    void finish(bool exportArchive);

private:
    QStringList m_files;
    int m_page = 0;
    class QLabel *m_image;
    class QLabel *m_counter;
};

/// The last step: the counts and "打开文件".
class WordbookExportSuccessDialog : public QWidget {
    Q_OBJECT
public:
    WordbookExportSuccessDialog(int wordCount, int imageCount, QString archive, QWidget *parent = nullptr);
    QCoro::Task<> openFile();
    void later();

private:
    QString m_archive;
};
