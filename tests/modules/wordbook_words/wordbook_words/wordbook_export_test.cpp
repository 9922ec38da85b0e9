/*
 * Exports a wordbook as page images in a zip archive and checks each step against a fake server,
 * real dialogs and real folders. An export fetches the words page by page behind a loading dialog,
 * shows a preview, and on consent writes the archive and shows a success dialog. The export task
 * waits for these dialogs, so the tests keep it in `exporting`, answer each dialog, and only then
 * run the task to its end. Failure and cancel cases check that no dialog stays open or that no
 * files remain. The last test covers the file names alone.
 */
#include "words_fixture.h"

#include "framework/app_paths.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "modules/wordbook_words/wordbook_export_service.h"
#include "modules/wordbook_words/wordbook_zip_writer.h"
#include "support/missing_formats_module.h"
#include "utils/app_file_open_service.h"
#include "widgets/page_loading.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace {

using namespace wordstest;

class WordbookExportTest : public WordsFixture {
protected:
    void SetUp() override
    {
        WordsFixture::SetUp();
        showBareWindow(QSize(800, 900));
        // Replaces the app-wide opener with one that notes the path, so no outside program is
        // started.
        AppFileOpenService::instance().setOpener([this](const QString &path, const QString &) {
            opened << path;
            return openSucceeds;
        });
        // The opener holds this fixture's `this` and the service is a singleton, so it has to be
        // taken out before the fixture is destroyed.
        atTearDown([] { AppFileOpenService::instance().setOpener({}); });
        service = std::make_unique<WordbookExportService>();
        service->pageWaitMs = 0;
    }

    // Answers whichever page the request asks for; a request without a page number counts as page
    // 1.
    void answerPages(int total, int pageSize = 100)
    {
        server->onHandler("POST", kWordsPath, [total, pageSize](const testsupport::Request &r) {
            return Response::json(wordsPage(int(bodyOf(r).value("page", 1)), pageSize, total));
        });
    }

    fw::ModalLayer *layer() const { return window->modalLayer(); }

    // Polls the top dialog until it has the wanted type, which skips over a loading dialog shown
    // first. After 20 s it gives up and returns null, so callers must check the result.
    template <typename Dialog> Dialog *waitForDialog()
    {
        Dialog *found = nullptr;
        testsupport::waitUntil(
            [&] {
                found = qobject_cast<Dialog *>(layer()->topContent());
                return found != nullptr;
            },
            20000);
        return found;
    }

    /// Every file under the app's temp and documents folders.
    static QStringList filesUnder(const QString &root)
    {
        // A folder that does not exist yields an empty list, so the "no files" checks also hold
        // when the export never made the folder.
        QStringList out;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        return out;
    }

    static WordbookInfoDto info(const QString &title)
    {
        WordbookInfoDto i;
        i.title = title;
        return i;
    }

    std::unique_ptr<WordbookExportService> service;
    // Paths handed to the opener, in the order of the calls.
    QStringList opened;
    bool openSucceeds = true;
};

TEST_F(WordbookExportTest, SevenWordsMakeThreeEntriesInTheDocumentsFolder)
{
    // Six words go on a page, so seven words need two pages, and the title page makes three.
    answerPages(7);
    QDir(fw::AppPaths::documentsDir()).removeRecursively(); // created again when missing
    auto exporting = service->exportWordbookToImages(QStringLiteral("b1"), info(QStringLiteral("a/b:c")));
    auto *preview = waitForDialog<WordbookExportPreviewDialog>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->pageCount(), 3);
    EXPECT_EQ(preview->counterText(), QStringLiteral("1 / 3"));
    // Pages are counted from 0 here and from 1 in the counter.
    preview->showPage(2);
    EXPECT_EQ(preview->counterText(), QStringLiteral("3 / 3"));
    screenshot(QStringLiteral("wordbook_words"), QStringLiteral("export_preview_light"));
    preview->finish(true);
    auto *success = waitForDialog<WordbookExportSuccessDialog>();
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->findChild<QLabel *>(QStringLiteral("图片数量"))->text(), QStringLiteral("3 张"));
    EXPECT_EQ(success->findChild<QLabel *>(QStringLiteral("单词数量"))->text(), QStringLiteral("7 个"));
    screenshot(QStringLiteral("wordbook_words"), QStringLiteral("export_success_light"));
    // The success dialog has to be answered before the export is run to its end, as the task is
    // still waiting on it.
    runTask(success->openFile());
    runTask(std::move(exporting));

    const QString archive = service->lastArchivePath();
    EXPECT_EQ(QFileInfo(archive).absolutePath(), QDir(fw::AppPaths::documentsDir()).absolutePath());
    // The time in the name comes from the fixture's clock, so the whole name can be compared. "/"
    // and ":" each become an underscore.
    EXPECT_EQ(QFileInfo(archive).fileName(), QStringLiteral("a_b_c_%1.zip").arg(clock->clock.nowMs()));
    EXPECT_EQ(opened, QStringList{ archive });
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QList<WordbookZipWriter::Entry> entries = WordbookZipWriter::read(bytes);
    // Stops here on a wrong count, because the lines below index the three entries.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].first, QStringLiteral("封面.png"));
    EXPECT_EQ(entries[1].first, QStringLiteral("第1页.png"));
    EXPECT_EQ(entries[2].first, QStringLiteral("第2页.png"));
    // The modes are octal: the owner may read and write, all others only read.
    EXPECT_EQ(WordbookZipWriter::modes(bytes), (QList<int>{ 0644, 0644, 0644 }));
    // Every entry is a PNG, unchanged.
    for (const auto &entry : entries)
        EXPECT_TRUE(entry.second.startsWith("\x89PNG")) << entry.first.toStdString();
    // Whatever the export put in the temp folder must be gone once it has finished.
    EXPECT_TRUE(filesUnder(fw::AppPaths::tempDir()).isEmpty());
}

TEST_F(WordbookExportTest, TheDialogsInTheDarkTheme)
{
    setDark(true);
    answerPages(7);
    auto exporting = service->exportWordbookToImages(QStringLiteral("b1"), info(QStringLiteral("俄语入门词汇")));
    auto *preview = waitForDialog<WordbookExportPreviewDialog>();
    ASSERT_NE(preview, nullptr);
    screenshot(QStringLiteral("wordbook_words"), QStringLiteral("export_preview_dark"));
    // Index 1 is the first page after the title page, so both kinds of page are captured in the
    // dark theme.
    preview->showPage(1);
    screenshot(QStringLiteral("wordbook_words"), QStringLiteral("export_preview_page_dark"));
    preview->finish(true);
    auto *success = waitForDialog<WordbookExportSuccessDialog>();
    ASSERT_NE(success, nullptr);
    screenshot(QStringLiteral("wordbook_words"), QStringLiteral("export_success_dark"));
    runTask(success->openFile());
    runTask(std::move(exporting));
    EXPECT_EQ(opened, QStringList{ service->lastArchivePath() });
    setDark(false);
}

TEST_F(WordbookExportTest, TwoHundredFiftyWordsTakeThreeRequestsWithProgress)
{
    answerPages(250);
    QStringList messages;
    // Context object for the connection. It is declared after `messages` and so destroyed before
    // it, which ends the connection while the list still exists.
    QObject probe;
    // Messages are picked up only when the number of open dialogs changes, so this sees a progress
    // text only if a dialog opens or closes around it.
    QObject::connect(layer(), &fw::ModalLayer::openCountChanged, &probe, [&] {
        if (auto *loading = qobject_cast<PageLoading *>(layer()->topContent()))
            messages << loading->message();
    });
    auto exporting = service->exportWordbookToImages(QStringLiteral("b1"), std::nullopt);
    auto *preview = waitForDialog<WordbookExportPreviewDialog>();
    ASSERT_NE(preview, nullptr);
    // 250 words at 100 a page take three requests: 100, 100 and 50.
    EXPECT_EQ(server->requestCount("POST", kWordsPath), 3);
    const QList<Json> bodies = wordRequests();
    // Comparing the dumped text also catches an extra field or a changed type, such as a page
    // number sent as a string.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bodies[i].dump(),
            QStringLiteral(R"({"wordbookId":"b1","page":%1,"pageSize":100})").arg(i + 1).toStdString());
    // The counts are those reached after the first and the second page.
    EXPECT_TRUE(messages.contains(QStringLiteral("正在获取词书单词... (100/250)")));
    EXPECT_TRUE(messages.contains(QStringLiteral("正在获取词书单词... (200/250)")));
    EXPECT_EQ(preview->pageCount(), 1 + 42); // title page and ceil(250 / 6)
    // Cancelling leaves no file anywhere.
    preview->finish(false);
    runTask(std::move(exporting));
    EXPECT_TRUE(filesUnder(fw::AppPaths::tempDir()).isEmpty());
    EXPECT_TRUE(filesUnder(fw::AppPaths::documentsDir()).isEmpty());
    EXPECT_TRUE(service->lastArchivePath().isEmpty());
}

TEST_F(WordbookExportTest, FailuresEndWithAClearToastAndNoFiles)
{
    // Each case sets up the server, runs a whole export and names the toast it must end with. None
    // of them gets as far as a preview, so the task can be run straight through.
    const struct {
        const char *name;
        std::function<void(testsupport::FakeServer &)> arrange;
        QString toast;
    } cases[] = {
        { "second page refused",
            [](testsupport::FakeServer &server) {
                // The first page succeeds and the second is refused, so 100 words are already
                // there when the export fails. The server's own message is what the user must see.
                server.onHandler("POST", kWordsPath, [](const testsupport::Request &r) {
                    if (int(bodyOf(r).value("page", 1)) == 1)
                        return Response::json(wordsPage(1, 100, 250));
                    return Response::json(R"({"code": 4003, "message": "词书已下架"})");
                });
            },
            QStringLiteral("词书已下架") },
        { "no body", [](testsupport::FakeServer &server) { server.on("POST", kWordsPath, Response::json("")); },
            QStringLiteral("获取单词失败") },
        { "empty book",
            [](testsupport::FakeServer &server) {
                // A valid answer without words is not a failed fetch and has its own toast.
                server.on("POST", kWordsPath, Response::json(R"({"code": 2000, "data": {"words": []}})"));
            },
            QStringLiteral("词书没有单词可以导出") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*server);
        runTask(service->exportWordbookToImages(QStringLiteral("b1"), std::nullopt));
        EXPECT_FALSE(layer()->hasOpen());
        EXPECT_TRUE(toastMessages().contains(c.toast)) << toastMessages().join(QLatin1Char('|')).toStdString();
        // Clears the toasts of this case, so that the next one cannot pass on an old message.
        takeToastsFromWindow(false);
        EXPECT_TRUE(filesUnder(fw::AppPaths::tempDir()).isEmpty());
    }
    // Without a book id the export ends at once with a toast of its own. The server still has the
    // empty book's answer here, so the text tells the two cases apart.
    runTask(service->exportWordbookToImages(QString(), std::nullopt));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("词书ID为空")));
}

TEST_F(WordbookExportTest, AnUnwritableDocumentsFolderSaysSoAndLeavesNothing)
{
    answerPages(7);
    // A folder inside a regular file cannot be made, even by root.
    const QString blocker = QDir(home).filePath(QStringLiteral("blocker"));
    // A regular file where the export expects a parent folder makes creating the folder fail,
    // whatever rights the tests run with.
    QFile block(blocker);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    // Points only this service at the impossible folder; the app's own documents path is
    // unchanged.
    service->documentsDir = [blocker] { return blocker + QStringLiteral("/documents"); };
    LogCapture log(WordbookExportService::logTag);
    auto exporting = service->exportWordbookToImages(QStringLiteral("b1"), info(QStringLiteral("词书")));
    auto *preview = waitForDialog<WordbookExportPreviewDialog>();
    ASSERT_NE(preview, nullptr);
    // The folder is needed only after the preview is accepted, so the failure comes at this point
    // and not during the fetch.
    preview->finish(true);
    runTask(std::move(exporting));
    // The learner reads the app's words; the folder's path is for the log.
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("导出失败: 无法创建文件夹")))
        << toastMessages().join(QLatin1Char('|')).toStdString();
    // The full path must be logged exactly once. The toast check above compares the whole string,
    // so a path added to the toast would fail it.
    EXPECT_EQ(log.countContaining(QStringLiteral("无法创建文件夹: ") + blocker + QStringLiteral("/documents")), 1);
    EXPECT_FALSE(layer()->hasOpen());
    EXPECT_TRUE(filesUnder(fw::AppPaths::tempDir()).isEmpty());
    EXPECT_TRUE(service->lastArchivePath().isEmpty());
}

TEST_F(WordbookExportTest, WithoutTheFormatsModuleTheExportFailsAndLeavesNothing)
{
    answerPages(7);
    // Makes the module unavailable for as long as this object lives, so it has to exist before the
    // export starts.
    testsupport::MissingFormatsModule missing;
    LogCapture log;
    auto exporting = service->exportWordbookToImages(QStringLiteral("b1"), info(QStringLiteral("词书")));
    // Fetching and preview work without the module; only the archive step after `finish(true)`
    // needs it.
    auto *preview = waitForDialog<WordbookExportPreviewDialog>();
    ASSERT_NE(preview, nullptr);
    preview->finish(true);
    runTask(std::move(exporting));
    const QStringList toasts = toastMessages();
    // Only the start of the toast is fixed here; the detailed reason is looked for in the log.
    EXPECT_TRUE(std::any_of(toasts.begin(), toasts.end(), [](const QString &t) { return t.startsWith("导出失败"); }))
        << toasts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(log.countContaining(QStringLiteral("压缩包创建失败: 压缩包模块未能加载 (") + missing.path()), 1)
        << log.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(layer()->hasOpen());
    EXPECT_TRUE(filesUnder(fw::AppPaths::tempDir()).isEmpty());
    EXPECT_TRUE(filesUnder(fw::AppPaths::documentsDir()).isEmpty());
    EXPECT_TRUE(service->lastArchivePath().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

/// A page of 100 words named after `prefix` that always says there is a next page.
QByteArray endlessPage(const QString &prefix, qint64 total)
{
    // Starts from a normal page of 100 words and then overwrites the total and the next-page flag,
    // so the two can contradict the words. The same `prefix` gives the same words again, a new one
    // gives fresh words.
    Json body = Json::parse(wordsPage(1, 100, 100, QStringLiteral("书"), prefix).toStdString());
    body["data"]["totalCount"] = total;
    body["data"]["hasNext"] = true;
    return QByteArray::fromStdString(body.dump());
}

TEST_F(WordbookExportTest, PagingEndsAtTheTotalsPagesOrAtAPageThatAddsNothing)
{
    // The repeated page stops at request 2, which adds nothing to the first 100 words. The other
    // two fit a limit of one page more than the total needs: 250 gives 3 + 1 = 4 requests and 400
    // words, 0 gives 0 + 1 = 1 request and 100 words. Words beyond the stated total are kept.
    const struct {
        const char *what;
        std::function<QByteArray(int page)> pageAnswer;
        int requests;
        int words;
    } cases[] = {
        { "the same page again and again", [](int) { return endlessPage(QStringLiteral("w"), 100000); }, 2, 100 },
        { "fresh words for ever, a total of 250",
            [](int page) { return endlessPage(QStringLiteral("p%1_").arg(page), 250); }, 4, 400 },
        { "a total of 0", [](int page) { return endlessPage(QStringLiteral("z%1_").arg(page), 0); }, 1, 100 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Request counts add up over the test, so each case starts from zero.
        server->clearRequests();
        // The handler stays on the server after this round, so it owns a copy and does not refer
        // to `c`.
        const auto answer = c.pageAnswer;
        server->onHandler("POST", kWordsPath, [answer](const testsupport::Request &r) {
            return Response::json(answer(int(bodyOf(r).value("page", 1))));
        });
        auto exporting = service->exportWordbookToImages(QStringLiteral("b1"), std::nullopt);
        auto *preview = waitForDialog<WordbookExportPreviewDialog>();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(server->requestCount("POST", kWordsPath), c.requests);
        // Adding 5 before dividing by 6 rounds up: 400 words give 405 / 6 = 67 pages and 68 with
        // the title page, 100 words give 17 and 18.
        EXPECT_EQ(preview->pageCount(), 1 + (c.words + 5) / 6);
        preview->finish(false);
        runTask(std::move(exporting));
    }
}

// Sets `done` once the export has really ended, so a test can poll for that with a time limit.
// Both pointers have to outlive the coroutine.
QCoro::Task<> exportAndMark(WordbookExportService *service, bool *done)
{
    auto exporting = service->exportWordbookToImages(QStringLiteral("b1"), std::nullopt);
    co_await std::move(exporting);
    *done = true;
}

TEST_F(WordbookExportTest, TheFetchCanBeCancelledWhileAPageIsOnItsWay)
{
    const struct {
        const char *how;
        std::function<void(fw::ModalLayer *)> cancel;
    } ways[] = {
        { "the cancel button",
            [](fw::ModalLayer *layer) {
                // Found by object name in the top dialog. ASSERT is possible here because the
                // lambda returns nothing.
                auto *button = layer->topContent()->findChild<QPushButton *>(QStringLiteral("exportCancel"));
                ASSERT_NE(button, nullptr);
                button->click();
            } },
        { "back input", [](fw::ModalLayer *layer) { EXPECT_TRUE(layer->handleBack()); } },
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        server->clearRequests();
        // An endless book whose pages take their time.
        server->onHandler("POST", kWordsPath, [](const testsupport::Request &r) {
            // Page 1 comes at once and later pages take 3 s. The wait after the cancel allows only
            // 1.5 s, so an export that sat out the slow page would fail it.
            const int page = int(bodyOf(r).value("page", 1));
            return Response::json(wordsPage(page, 100, 1000000)).withDelay(page == 1 ? 0 : 3000);
        });
        bool finished = false;
        auto exporting = exportAndMark(service.get(), &finished);
        // The second page is on its way: the dialog now counts the first.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            // The dialog is fetched on every poll, as a new one may have taken its place. Both
            // conditions are needed: the text shows that page 1 was counted, the request count
            // that page 2 has been asked for.
            auto *loading = qobject_cast<PageLoading *>(layer()->topContent());
            return loading && loading->message() == QStringLiteral("正在获取词书单词... (100/1000000)")
                && server->requestCount("POST", kWordsPath) == 2;
        }));
        if (std::string(way.how) == "the cancel button")
            screenshot(QStringLiteral("wordbook_words"), QStringLiteral("export_fetch_loading"));
        way.cancel(layer());
        // The export ends without waiting for the slow page, and asks for no other.
        ASSERT_TRUE(testsupport::waitUntil([&] { return finished; }, 1500));
        EXPECT_FALSE(layer()->hasOpen());
        EXPECT_EQ(server->requestCount("POST", kWordsPath), 2);
        // Cancelling is the user's own choice and must not be reported as a failure.
        EXPECT_TRUE(toastMessages().isEmpty()) << toastMessages().join(u'|').toStdString();
        // Runs the wrapper to its end before `finished`, which it points to, goes out of scope.
        runTask(std::move(exporting));
        EXPECT_TRUE(filesUnder(fw::AppPaths::tempDir()).isEmpty());
    }
}

TEST(WordbookExportNames, TitlesBecomeSafeFileNames)
{
    const qint64 ms = 1700000000123;
    EXPECT_EQ(
        WordbookExportService::archiveName(QStringLiteral("a/b:c"), ms), QStringLiteral("a_b_c_1700000000123.zip"));
    // Three slashes become three underscores, and the fourth is the separator before the time.
    EXPECT_EQ(WordbookExportService::archiveName(QStringLiteral("///"), ms), QStringLiteral("____1700000000123.zip"));
    // Tab, the six marks and the backslash are eight characters, and each gives its own
    // underscore; runs are not merged.
    EXPECT_EQ(WordbookExportService::archiveName(QStringLiteral("t\t*?\"<>|\\x"), ms),
        QStringLiteral("t________x_1700000000123.zip"));
    // An empty title falls back to a fixed name.
    EXPECT_EQ(WordbookExportService::archiveName(QString(), ms), QStringLiteral("词书单词_1700000000123.zip"));
    // 300 characters of three UTF-8 bytes each, and an emoji on the edge: cut whole.
    const QString long300 = QString(300, QChar(u'词'));
    // 300 characters of three bytes are 900 bytes, far over the 255 checked below. The limit
    // counts UTF-8 bytes, not characters.
    const QString name = WordbookExportService::archiveName(long300, ms);
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_LE(name.section(QLatin1Char('_'), 0, 0).toUtf8().size(), WordbookExportService::maxTitleBytes);
    EXPECT_FALSE(name.contains(QChar::ReplacementCharacter));
    // Each emoji is two UTF-16 units and four UTF-8 bytes, so a cut at a plain length could split
    // one.
    const QString emoji = QString(59, QChar(u'a')) + QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀");
    const QString cut = WordbookExportService::archiveName(emoji, ms);
    // Half an emoji does not survive the way to UTF-8 and back, so equality shows that the cut
    // fell between characters.
    EXPECT_EQ(QString::fromUtf8(cut.toUtf8()), cut);
    EXPECT_FALSE(cut.contains(QChar::ReplacementCharacter));
    // Index 0 is the title page; from 1 on the index is the page number in the name.
    EXPECT_EQ(WordbookExportService::entryName(0), QStringLiteral("封面.png"));
    EXPECT_EQ(WordbookExportService::entryName(12), QStringLiteral("第12页.png"));
}

} // namespace
