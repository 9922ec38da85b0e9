/*
 * Drives the detail controller's download against the loopback server and checks what the learner
 * and the disk end up with: status texts, toasts, files in the download folder and the path handed
 * to a program for opening. A test registers an answer, builds an entry with entryAt(), creates a
 * controller through open() and runs download(), then reads the recorders. The recorders are
 * statuses and maxProgress, refilled by open(), and opened, which the base fixture fills. A second
 * fixture adds stored preferences and named routes, so that a downloaded book can be followed onto
 * the shelf and into the reader.
 */
#include "book_resources_fixture.h"

#include "../epub_reader/epub_fixture.h"
#include "config/routes.h"
#include "framework/app_paths.h"
#include "modules/book_resources/controllers/book_resource_detail_controller.h"
#include "modules/epub_reader/services/epub_service.h"
#include "modules/epub_reader/services/epub_storage_service.h"
#include "support/clock_pump.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using testsupport::Request;
using testsupport::Response;
using testsupport::runTask;

class BookResourceDownloadTest : public BookResourcesFixture {
protected:
    // The base has to run first because it creates the server and the clock the helpers below use.
    // The window is needed since toasts are read back from it.
    void SetUp() override
    {
        BookResourcesFixture::SetUp();
        quietUi();
        showBareWindow(QSize(420, 760));
    }

    // The text is appended to the server's address as it stands, so a caller passes it already
    // percent-encoded. An empty string gives the bare address without any path.
    BookResourceResponse entryAt(const QString &pathAndQuery) const
    {
        return BookResourceResponse::fromJson(
            entryJson(QStringLiteral("d1"), QStringLiteral("grammar"), server->baseUrl() + pathAndQuery));
    }

    // Builds a controller whose recorders start clean. onInit() and one round of events come
    // before the subscriptions, so the look for an earlier download is over by then. The lists
    // belong to the fixture, so opening a second controller wipes what the first one recorded.
    std::unique_ptr<BookResourceDetailController> open(const BookResourceResponse &entry)
    {
        auto c = std::make_unique<BookResourceDetailController>(entry);
        c->onInit();
        testsupport::spinEvents(1);
        statuses.clear();
        maxProgress = 0;
        // Keeping the whole sequence lets a test check texts that have already been replaced, such
        // as a percentage shown just before the bar went idle.
        c->downloadStatus.subscribe(c.get(), [this](const QString &s) { statuses << s; });
        c->downloadProgress.subscribe(c.get(), [this](double p) { maxProgress = std::max(maxProgress, p); });
        return c;
    }

    /// Starts the download and waits until the bar is idle again.
    void download(BookResourceDetailController &c)
    {
        // The task is not awaited here; pumping the manual clock is what carries it to its end.
        // ASSERT_TRUE leaves just this helper, so after a timeout the test is marked failed but
        // its body goes on.
        fw::fireAndForget(c.downloadFile(), QStringLiteral("test"));
        ASSERT_TRUE(testsupport::pumpUntil(
            clock->clock, [&] { return !c.isDownloading(); }, 20000));
    }

    static QString folder() { return QDir(fw::AppPaths::documentsDir()).filePath(QStringLiteral("book_resources")); }
    static QStringList filesInFolder()
    {
        // Hidden files are included so that a leftover partial file with a dot name would be
        // noticed. Folders are not listed, which the test with a folder in the target's place
        // relies on.
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Reading takes the toasts off the window. A test that checks several texts therefore keeps
    // one result in a local variable.
    QStringList toasts() { return takeToastsFromWindow(false); }
    static bool anyStartsWith(const QStringList &list, const QString &prefix)
    {
        return std::any_of(list.begin(), list.end(), [&](const QString &s) { return s.startsWith(prefix); });
    }

    QStringList statuses;
    double maxProgress = 0;
};

TEST_F(BookResourceDownloadTest, DownloadShowsProgressKeepsTheFileAndOpensIt)
{
    // 4 * 1048576 bytes, which the status text must render as 4.0 MB.
    const QByteArray body(4 * kMb, 'x');
    server->on(
        "GET", QStringLiteral("/files/书 名.pdf"), Response::text(body).withHeader("Content-Type", "application/pdf"));
    // The escapes decode to the path registered above, 书 名.pdf. The %2B has to reach the server
    // still encoded: a signature sent with a bare plus could be read as a space and no longer
    // match.
    const BookResourceResponse entry = entryAt(QStringLiteral("/files/%E4%B9%A6%20%E5%90%8D.pdf?v=2&sig=a%2Bb"));
    auto c = open(entry);
    // Having no file and not having looked yet are separate states. The check is finished here,
    // and its result is that nothing is there.
    EXPECT_FALSE(c->localFilePath());
    EXPECT_TRUE(c->fileChecked());
    download(*c);

    ASSERT_EQ(server->requestCount("GET", QStringLiteral("/files/书 名.pdf")), 1);
    const Request request = server->requests("GET", QStringLiteral("/files/书 名.pdf")).first();
    EXPECT_EQ(request.queryValue(QStringLiteral("sig")), QStringLiteral("a+b"));
    for (const char *header :
        { "uuid", "userid", "session-token", "device-name", "device-model", "platform-system", "app-id", "timezone" })
        EXPECT_FALSE(request.hasHeader(header)) << "the file host learns nothing: " << header;

    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.first(), QStringLiteral("准备下载..."));
    EXPECT_TRUE(statuses.contains(QStringLiteral("下载中... 100.0% (4.0 MB / 4.0 MB)")))
        << statuses.join('|').toStdString();
    // Progress drops back to 0 at the end, so the peak is what proves the bar filled: 4194304 of
    // 4194304 bytes gives 1.0, while downloadProgress() already reads 0.0 below.
    EXPECT_DOUBLE_EQ(maxProgress, 1.0);
    EXPECT_EQ(statuses.last(), QString()) << "the bar ends idle";
    EXPECT_EQ(c->downloadProgress(), 0.0);

    // The name comes from the decoded last part of the path, with the space turned into an
    // underscore. The query does not take part in it.
    const QString target = QDir(folder()).filePath(QStringLiteral("书_名.pdf"));
    EXPECT_EQ(QFileInfo(target).size(), 4 * kMb);
    // Comparing the whole list also proves that no temporary file stays beside the finished one.
    EXPECT_EQ(filesInFolder(), QStringList({ QStringLiteral("书_名.pdf") }));
    EXPECT_EQ(c->localFilePath(), target);
    EXPECT_EQ(opened, QStringList({ target }));
    const QStringList shown = toasts();
    EXPECT_TRUE(shown.contains(QStringLiteral("下载完成！"))) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("已打开文件")));

    // A second visit finds the file without downloading.
    c.reset();
    auto again = open(entry);
    EXPECT_EQ(again->localFilePath(), target);
    // Still one request in total: the same address leads to the same file name, and that file was
    // found on disk.
    EXPECT_EQ(server->requestCount("GET", QStringLiteral("/files/书 名.pdf")), 1);
}

TEST_F(BookResourceDownloadTest, WithoutALengthOnlyTheMegabytesShow)
{
    // With no announced length there is no total to divide by, so neither a percentage nor a "x /
    // y" pair can be shown.
    server->on("GET", QStringLiteral("/b.zip"), Response::noContentLength(QByteArray(2 * kMb, 'z')));
    auto c = open(entryAt(QStringLiteral("/b.zip")));
    download(*c);
    EXPECT_TRUE(statuses.contains(QStringLiteral("下载中... 2.0 MB"))) << statuses.join('|').toStdString();
    EXPECT_EQ(maxProgress, 0.0) << "the bar stays empty";
    EXPECT_TRUE(opened.isEmpty()) << "an archive waits for 打开文件";
    ASSERT_TRUE(c->localFilePath());
    EXPECT_TRUE(toasts().contains(QStringLiteral("下载完成！")));

    runTask(c->openFile(*c->localFilePath()));
    EXPECT_EQ(opened.size(), 1);
    openResult = false;
    runTask(c->openFile(*c->localFilePath()));
    EXPECT_TRUE(toasts().contains(QStringLiteral("无法打开文件，请前往文件管理器查看")));
}

TEST_F(BookResourceDownloadTest, CancelStopsAStalledTransferAndLeavesNoFile)
{
    // waitForBytes picks the sign that the transfer is really under way, since the two kinds of
    // stall show themselves differently.
    struct Stall {
        const char *why;
        Response answer;
        bool waitForBytes;
    };
    const QList<Stall> stalls = {
        { "silent mid-body", Response::stallMidBody(QByteArray(4 * kMb, 's')), true },
        { "no answer yet", Response::neverAnswer(), false },
    };
    for (const Stall &stall : stalls) {
        server->on("GET", QStringLiteral("/stall.pdf"), stall.answer);
        auto c = open(entryAt(QStringLiteral("/stall.pdf")));
        // The task is kept instead of being fired off, so that it can be awaited after the cancel
        // and its last toasts are counted too.
        QCoro::Task<> running = c->downloadFile();
        // A body that stops halfway has already produced a progress text. A server that never
        // answers produces none, so there the arrival of the request is the sign to wait for.
        if (stall.waitForBytes)
            ASSERT_TRUE(testsupport::waitUntil([&] {
                return c->downloadStatus().startsWith(QStringLiteral("下载中"));
            })) << stall.why;
        else
            ASSERT_TRUE(server->waitForRequests(1)) << stall.why;
        // A second call during a running download must return by itself with a toast; the first
        // transfer goes on and is the one cancelled below.
        runTask(c->downloadFile());
        EXPECT_TRUE(toasts().contains(QStringLiteral("正在下载中，请稍候..."))) << stall.why;

        // The state has to be idle as soon as cancelDownload() returns, so it is checked before
        // the running task is given a chance to finish.
        c->cancelDownload();
        EXPECT_FALSE(c->isDownloading()) << stall.why;
        EXPECT_EQ(c->downloadStatus(), QString()) << stall.why;
        runTask(std::move(running));
        const QStringList shown = toasts();
        // The exact list matters: the interrupted transfer ends with an error inside the task, and
        // that must not add a failure toast to the cancel message.
        EXPECT_EQ(shown, QStringList({ QStringLiteral("已取消下载") }))
            << stall.why << ": " << shown.join('|').toStdString();
        EXPECT_TRUE(filesInFolder().isEmpty()) << stall.why;
        EXPECT_FALSE(c->localFilePath()) << stall.why;
        EXPECT_TRUE(opened.isEmpty()) << stall.why;
        // Without this the next round's waitForRequests(1) would be satisfied by this round's
        // request and the cancel could come before the new one arrived.
        server->clearRequests();
        ToastUtils::forgetLastToast();
    }
}

TEST_F(BookResourceDownloadTest, FailuresToastAndLeaveNoStrayFiles)
{
    // Small limits keep the test short: the stalled body is given up after 300 ms without data,
    // and the 9 MB body exceeds the 8 MB cap. The base fixture puts the defaults back at teardown.
    HttpUtils::BodyLimits limits;
    limits.idleMs = 300;
    limits.downloadBytes = 8 * kMb;
    HttpUtils::instance().setBodyLimits(limits);
    server->on("GET", QStringLiteral("/missing.pdf"), Response::text(404, "not here"));
    server->on("GET", QStringLiteral("/dropped.pdf"), Response::dropMidBody(QByteArray(kMb, 'd')));
    server->on("GET", QStringLiteral("/stalled.pdf"), Response::stallMidBody(QByteArray(kMb, 's')));
    server->on("GET", QStringLiteral("/huge.pdf"), Response::text(QByteArray(9 * kMb, 'h')));
    struct Case {
        QString url;
        QString toastPrefix;
    };
    // The learner reads the app's own words; the transport's stay in the log.
    const QList<Case> cases = {
        { server->baseUrl() + "/missing.pdf", QStringLiteral("下载失败: HTTP请求失败，请稍后重试") },
        { server->baseUrl() + "/dropped.pdf", QStringLiteral("下载失败: 网络") },
        { server->baseUrl() + "/stalled.pdf", QStringLiteral("下载失败: 请求超时，请检查网络速度") },
        { server->baseUrl() + "/huge.pdf", QStringLiteral("下载失败: HTTP请求失败，请稍后重试") },
        { QStringLiteral("ftp://files.example/a.pdf"), QStringLiteral("下载失败: 无效的文件地址") },
        { QStringLiteral("file:///etc/passwd"), QStringLiteral("下载失败: 无效的文件地址") },
        { QString::fromLatin1(testenv::unreachableBaseUrl) + "/refused.pdf",
            QStringLiteral("下载失败: 网络或者服务器连接失败，请检查网络设置或稍后重试") },
    };
    // The server and the folder are shared by the rounds, so a stray file from one address would
    // also show up in the checks of the next.
    for (const Case &k : cases) {
        ToastUtils::forgetLastToast();
        BookResourceResponse entry = entryAt(QString());
        // The address is set after parsing because entryAt() would put the loopback server in
        // front of it, and some cases need another scheme or an unreachable host.
        entry.fileUrl = k.url;
        auto c = open(entry);
        download(*c);
        const QStringList shown = toasts();
        EXPECT_TRUE(anyStartsWith(shown, k.toastPrefix))
            << k.url.toStdString() << ": " << shown.join('|').toStdString();
        for (const QString &toast : shown) {
            // "HTTP " carries a trailing blank on purpose: the app's own text HTTP请求失败 contains
            // the letters without one and has to pass, while a raw status line would be caught.
            for (const char *word : { "Exception", "Socket", "Reason:", "HTTP ", "Can not connect" })
                EXPECT_FALSE(toast.contains(QLatin1String(word))) << toast.toStdString();
            // The address stays in the log.
            EXPECT_FALSE(toast.contains(k.url)) << toast.toStdString();
        }
        EXPECT_FALSE(shown.contains(QStringLiteral("下载完成！"))) << k.url.toStdString();
        EXPECT_TRUE(filesInFolder().isEmpty())
            << k.url.toStdString() << ": " << filesInFolder().join('|').toStdString();
        EXPECT_FALSE(c->localFilePath()) << k.url.toStdString();
        EXPECT_EQ(c->downloadStatus(), QString());
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(BookResourceDownloadTest, AnEmptyOrShortFileIsAFailedDownloadAndIsRemoved)
{
    // gzip of nothing: the body decodes to no byte at all.
    const QByteArray emptyGzip = QByteArray::fromHex("1f8b0800000000000003030000000000000000000000");
    server->on("GET", QStringLiteral("/empty.pdf"), Response::text(QByteArray()));
    // Content-Length gives the compressed size, which is not zero. Emptiness can therefore only be
    // seen after decoding, not from the header or the bytes on the wire.
    server->on("GET", QStringLiteral("/nothing.pdf"),
        Response::raw("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Encoding: gzip\r\n"
                      "Content-Length: "
            + QByteArray::number(emptyGzip.size()) + "\r\nConnection: close\r\n\r\n" + emptyGzip));
    // 5000 bytes are promised and 1200 sent before the connection closes, so 3800 are missing.
    // Keeping such a file would make the next visit take it for a finished download.
    server->on("GET", QStringLiteral("/short.pdf"),
        Response::raw("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 5000\r\n"
                      "Connection: close\r\n\r\n"
            + QByteArray(1200, 's')));
    struct Case {
        const char *path;
        const char *toast;
    };
    // For the short body the reason after the prefix is left open; the two empty ones must name
    // the emptiness itself.
    const Case cases[] = {
        { "/empty.pdf", "下载失败: 下载的文件为空" },
        { "/nothing.pdf", "下载失败: 下载的文件为空" },
        { "/short.pdf", "下载失败: " },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.path);
        ToastUtils::forgetLastToast();
        auto c = open(entryAt(QString::fromLatin1(k.path)));
        download(*c);
        const QStringList shown = toasts();
        EXPECT_TRUE(anyStartsWith(shown, QString::fromUtf8(k.toast))) << shown.join('|').toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("下载完成！")));
        EXPECT_TRUE(filesInFolder().isEmpty()) << filesInFolder().join('|').toStdString();
        EXPECT_FALSE(c->localFilePath());
    }
    EXPECT_TRUE(opened.isEmpty()) << "nothing is opened";
}

TEST_F(BookResourceDownloadTest, AnUnwritableTargetOrFolderFailsCleanly)
{
    server->on("GET", QStringLiteral("/full.pdf"), Response::text(QByteArray(kMb, 'f')));
    // The target cannot be written (a folder stands there, as with a full or broken disk).
    QDir().mkpath(QDir(folder()).filePath(QStringLiteral("full.pdf")));
    // The mkpath above made both the download folder and a folder named like the target, so the
    // look for an earlier download meets an existing path that is not a file.
    auto c = open(entryAt(QStringLiteral("/full.pdf")));
    EXPECT_FALSE(c->localFilePath()) << "a folder is no downloaded file";
    download(*c);
    EXPECT_TRUE(anyStartsWith(toasts(), QStringLiteral("下载失败: 无法保存文件，请检查存储空间")))
        << toasts().join('|').toStdString();
    // The blocking folder is not in this list, so an empty result means that the received megabyte
    // was not left behind under some other name.
    EXPECT_TRUE(filesInFolder().isEmpty()) << filesInFolder().join('|').toStdString();
    EXPECT_TRUE(QFileInfo(QDir(folder()).filePath(QStringLiteral("full.pdf"))).isDir());

    // The folder itself cannot be made: a file stands in its place.
    QDir(folder()).removeRecursively();
    // The old folder had to go first, since a file cannot be created under a name that a folder
    // holds. An empty file is enough to keep the folder from being made.
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ToastUtils::forgetLastToast();
    auto blocked = open(entryAt(QStringLiteral("/full.pdf")));
    download(*blocked);
    EXPECT_TRUE(anyStartsWith(toasts(), QStringLiteral("下载失败: 无法保存文件，请检查存储空间")))
        << toasts().join('|').toStdString();
    // The single request belongs to the first attempt. The second fails before asking the server,
    // so no data is fetched that could not be stored.
    EXPECT_EQ(server->requestCount("GET", QStringLiteral("/full.pdf")), 1);
}

TEST_F(BookResourceDownloadTest, AnAddressWithoutPathIsFetchedAtTheRootUnderAHashedName)
{
    server->on("GET", QStringLiteral("/"), Response::text(QByteArray(1000, 'r')));
    // An empty path leaves nothing to take a file name from, so a name has to be generated.
    auto c = open(entryAt(QString()));
    download(*c);
    EXPECT_EQ(server->requestCount("GET", QStringLiteral("/")), 1);
    const QStringList files = filesInFolder();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("book_"))) << files[0].toStdString();
    // Five characters for "book_" and eight generated ones make 13, which also rules out an added
    // extension.
    EXPECT_EQ(files[0].size(), 13);
    EXPECT_TRUE(opened.isEmpty()) << "no extension, no automatic opening";
}

TEST_F(BookResourceDownloadTest, ADownloadOutlivesItsScreen)
{
    // The delay leaves time to destroy the controller between the request's arrival and the
    // answer.
    server->on("GET", QStringLiteral("/late.pdf"), Response::text(QByteArray(kMb, 'l')).withDelay(150));
    auto c = open(entryAt(QStringLiteral("/late.pdf")));
    fw::fireAndForget(c->downloadFile(), QStringLiteral("test"));
    ASSERT_TRUE(server->waitForRequests(1));
    // The task is still suspended in the transfer at this point. From here on it must not touch
    // the controller, which is gone.
    c.reset();
    // There is no controller left to ask for its state, so the opener's record serves as the sign
    // that the download ran to its end.
    ASSERT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return !opened.isEmpty(); }, 20000));
    EXPECT_TRUE(QFileInfo(QDir(folder()).filePath(QStringLiteral("late.pdf"))).isFile());
    EXPECT_TRUE(toasts().contains(QStringLiteral("下载完成！")));
}

/// The same with the shelf's store and a navigator whose reader route is a stand-in.
class BookResourceEpubTest : public BookResourceDownloadTest {
protected:
    // Calls the base fixture's SetUp() directly and skips the parent's, which would show a bare
    // window without routes. The preferences are started before the window, and the services are
    // stopped again at teardown.
    void SetUp() override
    {
        BookResourcesFixture::SetUp();
        startPrefs();
        atTearDown([this] { stopServices(); });
        quietUi();
        showWindow({ stubRoute(QStringLiteral("/")), stubRoute(Routes::epubReaderView) });
    }
};

TEST_F(BookResourceEpubTest, ADownloadedBookGoesOntoTheShelfOnceAndOpensInTheReader)
{
    const QByteArray book = EpubBuilder::sample().build();
    server->on("GET", QStringLiteral("/b/Война и мир.epub"),
        Response::text(book).withHeader("Content-Type", "application/epub+zip"));
    // The escapes are the UTF-8 form of the Cyrillic name registered above.
    auto c = open(entryAt(QStringLiteral("/b/%D0%92%D0%BE%D0%B9%D0%BD%D0%B0%20%D0%B8%20%D0%BC%D0%B8%D1%80.epub")));
    download(*c);

    EXPECT_TRUE(opened.isEmpty()) << "no desktop program is asked";
    // A storage object made by the test reads the shelf, so the book is checked as stored and not
    // as the controller remembers it.
    EpubStorageService storage;
    const QList<EpubBookModel> shelf = runTask(storage.getAllBooks());
    ASSERT_EQ(shelf.size(), 1);
    EXPECT_EQ(shelf[0].title, QStringLiteral("Война и мир"));
    // Blanks become underscores in the file name, while the title on the shelf keeps them.
    EXPECT_EQ(QFileInfo(shelf[0].filePath).fileName(), QStringLiteral("Война_и_мир.epub"));
    ASSERT_EQ(nav().currentRoute(), Routes::epubReaderView);
    // The reader receives its book through the route argument "book". The id must be the stored
    // one, or the reader would work on a book the shelf does not know.
    const EpubBookModel shown = nav().arguments().toMap().value(QStringLiteral("book")).value<EpubBookModel>();
    EXPECT_EQ(shown.id, shelf[0].id);
    const QStringList shownToasts = toasts();
    EXPECT_TRUE(shownToasts.contains(QStringLiteral("已打开文件"))) << shownToasts.join('|').toStdString();
    EXPECT_FALSE(shownToasts.contains(QStringLiteral("无法打开文件，请前往文件管理器查看")));

    // "打开文件" later opens the same book: the shelf keeps one.
    ASSERT_TRUE(c->localFilePath());
    // Leaving the reader first makes the later route check meaningful: the reader can be current
    // again only if openFile() navigates once more.
    nav().back();
    testsupport::spinEvents(5);
    runTask(c->openFile(*c->localFilePath()));
    EXPECT_EQ(runTask(storage.getAllBooks()).size(), 1);
    EXPECT_EQ(nav().currentRoute(), Routes::epubReaderView);
    EXPECT_EQ(nav().arguments().toMap().value(QStringLiteral("book")).value<EpubBookModel>().id, shelf[0].id);

    // Other files still go to the desktop.
    const QString pdf = QDir(folder()).filePath(QStringLiteral("x.pdf"));
    // The file is written by hand, which shows that openFile() goes by the path it is given and
    // needs no download before it.
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF");
    f.close();
    runTask(c->openFile(pdf));
    // One entry in the whole test: neither of the two times the book was opened went through the
    // desktop.
    EXPECT_EQ(opened, QStringList{ pdf });
}

TEST_F(BookResourceEpubTest, ADownloadedFileTheReaderCannotReadSaysSoAndStaysOffTheShelf)
{
    // A megabyte of one letter is no zip archive, so the transfer succeeds and the trouble starts
    // only when the file is read as a book.
    server->on("GET", QStringLiteral("/b/broken.epub"), Response::text(QByteArray(kMb, 'z')));
    auto c = open(entryAt(QStringLiteral("/b/broken.epub")));
    download(*c);
    EpubStorageService storage;
    EXPECT_TRUE(runTask(storage.getAllBooks()).isEmpty());
    EXPECT_NE(nav().currentRoute(), Routes::epubReaderView);
    EXPECT_TRUE(toasts().contains(EpubService::unreadableText));
    EXPECT_TRUE(QFileInfo(QDir(folder()).filePath(QStringLiteral("broken.epub"))).isFile()) << "the download stays";
}

} // namespace
