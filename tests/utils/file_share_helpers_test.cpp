/*
 * Exercises the helpers for file types, compressed copies, cache clearing, sharing, opening files
 * and cached images. The file tests work on real files under a home folder renewed for each of
 * them, and compare what is left on disk with the expected list. Sharing and opening go through
 * replaceable hooks, so the tests can see what would reach the system and can make it fail. Those
 * hooks and the image cache outlast a single test, which is why tests that change them put them
 * back or empty them at the end.
 */
#include "utils/app_file_open_service.h"
#include "utils/file_utils.h"
#include "utils/log_utils.h"
#include "utils/mime_type_utils.h"
#include "utils/optimized_image_cache.h"
#include "utils/share_utils.h"

#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QClipboard>

namespace {

void writeTestFile(const QString &path, const QByteArray &data = "x")
{
    // Creates the parent folders first, since QFile::open does not; a nested path such as
    // tts_cache/deep/a.mp3 depends on it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // The assertion leaves only this helper, which must return void for it to compile; the calling
    // test carries on with the failure recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST(FileClassesTest, ExtensionTablesIgnoreCaseAndLookAtTheEnding)
{
    // A WebP file counts as an image too, so a/b.webp sets both flags. The near misses have a
    // known extension that is not at the end: photo.jpeg.txt, and a folder called dir.png.
    struct Case {
        const char *path;
        bool image, video, webp;
    } cases[] = {
        {"PHOTO.JPEG", true, false, false},  {"photo.jpeg.txt", false, false, false},
        {"clip.RMVB", false, true, false},   {"a/b.webp", true, false, true},
        {"x.bmp", true, false, false},       {"movie.3gp", false, true, false},
        {"noext", false, false, false},      {"dir.png/file", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileUtils::isImage(QString::fromUtf8(c.path)), c.image);
        EXPECT_EQ(FileUtils::isVideo(QString::fromUtf8(c.path)), c.video);
        EXPECT_EQ(FileUtils::isWebp(QString::fromUtf8(c.path)), c.webp);
    }
}

TEST(MimeTypeUtilsTest, TableAndFallbacks)
{
    // A null fallback selects the call without a second argument, so the built-in default is
    // tested as well. A fallback applies only when the table has no answer: voice.m4a stays
    // audio/mp4 although audio/mpeg was offered. The dot in /some.dir/file belongs to the folder
    // and gives no extension.
    struct Case {
        const char *path;
        const char *fallback;
        const char *expected;
    } cases[] = {
        {"song.MP3", nullptr, "audio/mpeg"},
        {"/a/b/photo.Jpg", nullptr, "image/jpeg"},
        {"archive.zip", nullptr, "application/octet-stream"},
        {"ends.with.", nullptr, "application/octet-stream"},
        {"noext", "audio/mpeg", "audio/mpeg"},
        {"/some.dir/file", nullptr, "application/octet-stream"},
        {"voice.m4a", "audio/mpeg", "audio/mp4"},
        {"notes.txt", nullptr, "text/plain"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QString got = c.fallback ? MimeTypeUtils::getMimeTypeByPath(QString::fromUtf8(c.path),
                                                                          QString::fromUtf8(c.fallback))
                                       : MimeTypeUtils::getMimeTypeByPath(QString::fromUtf8(c.path));
        EXPECT_EQ(got, QString::fromUtf8(c.expected));
    }
}

TEST(CompressPathTest, NamesFoldersAndRefusal)
{
    testenv::freshZorvikHome();
    const QString app = FileUtils::getAppDirectory();
    // The two image cases differ in how the name is kept: a WebP source is cut at its first dot
    // and becomes a PNG, so a.b.webp gives a.png, while my.photo.jpg keeps its whole name.
    EXPECT_EQ(FileUtils::getCompressFilePath(QStringLiteral("/pics/a.b.webp")), app + QStringLiteral("/compressImgDir/a.png"));
    EXPECT_EQ(FileUtils::getCompressFilePath(QStringLiteral("/pics/my.photo.jpg")),
              app + QStringLiteral("/compressImgDir/my.photo.jpg"));
    EXPECT_EQ(FileUtils::getCompressFilePath(QStringLiteral("/v/movie.avi")), app + QStringLiteral("/compressVideoDir/movie.mp4"));
    // Asking for a path also creates its folder, so a caller can write to the result straight
    // away.
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("/compressImgDir")).isDir());
    // A plain try block is used because the message is compared too, not just the exception type.
    try {
        FileUtils::getCompressFilePath(QStringLiteral("/docs/note.txt"));
        FAIL() << "a text file has no shrunk copy";
    } catch (const UnsupportedFileFormat &e) {
        EXPECT_STREQ(e.what(), "不支持的文件格式");
    }
}

TEST(CompressPathTest, FolderComesBackAfterACacheClear)
{
    testenv::freshZorvikHome();
    const QString first = FileUtils::getCompressFilePath(QStringLiteral("/pics/a.png"));
    ASSERT_TRUE(runTask(FileUtils::clearExternalCache(), 5000));
    // Proves that the clear took the folder away, without which the check after the second request
    // would show nothing. The folder must therefore be created on every request and not once per
    // process.
    EXPECT_FALSE(QFileInfo(QFileInfo(first).absolutePath()).exists());
    const QString again = FileUtils::getCompressFilePath(QStringLiteral("/pics/a.png"));
    EXPECT_EQ(again, first);
    EXPECT_TRUE(QFileInfo(QFileInfo(again).absolutePath()).isDir());
}

TEST(ClearExternalCacheTest, KeepsSettingsAndSessionRemovesTheRest)
{
    testenv::freshZorvikHome();
    const QString app = FileUtils::getAppDirectory();
    // Fills in each entry the clear has to spare, so the final comparison also catches a preserved
    // entry that got deleted.
    for (const QString &kept : FileUtils::preservedEntries())
        writeTestFile(app + QLatin1Char('/') + kept, "keep");
    writeTestFile(app + QStringLiteral("/logs/2026-12-15.log"));
    writeTestFile(app + QStringLiteral("/tts_cache/deep/a.mp3"));
    writeTestFile(app + QStringLiteral("/.hidden"));
    writeTestFile(app + QStringLiteral("/prefs.sqlite.bad-1"));
    // Written after the loop, so this replaces the "keep" content the loop gave the same entry.
    writeTestFile(app + QStringLiteral("/speech-eval-keys.json"), "keys");
    const QString documents = QDir(app).filePath(QStringLiteral("../documents/book.epub"));
    writeTestFile(documents);

    ASSERT_TRUE(runTask(FileUtils::clearExternalCache(), 5000));

    // Without the Hidden flag a surviving .hidden file would go unnoticed. Both lists are sorted
    // before the comparison, as the order of the preserved entries carries no meaning here.
    QStringList left = QDir(app).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    QStringList expected = FileUtils::preservedEntries();
    expected.sort();
    EXPECT_EQ(left, expected);
    QFile kept(app + QStringLiteral("/session-token"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Reading the content back shows that the file was left alone, not removed and created anew.
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    EXPECT_TRUE(left.contains(QStringLiteral("speech-eval-keys.json"))) << "the owner's engine keys are no cache";
    EXPECT_TRUE(QFile::exists(documents)) << "documents live beside the support folder and survive";
}

TEST(ClearExternalCacheTest, RefusesTheSystemTemporaryFolderAndMissingFolders)
{
    // The result -1 stands for a refusal. The temporary folder must be recognised with a trailing
    // slash as well, and a null path must be turned down because QDir would take it for the
    // current directory.
    EXPECT_EQ(FileUtils::clearDirectoryKeeping(QDir::tempPath(), {}), -1);
    EXPECT_EQ(FileUtils::clearDirectoryKeeping(QDir::tempPath() + QStringLiteral("/"), {}), -1);
    EXPECT_EQ(FileUtils::clearDirectoryKeeping(testenv::sandboxRoot() + QStringLiteral("/nope"), {}), -1);
    EXPECT_EQ(FileUtils::clearDirectoryKeeping(QString(), {}), -1);
}

// Notes each call before it may throw, so failed shares are listed too. The list belongs to the
// test, since the backend itself is handed over to ShareUtils; it must be set before the first
// share and outlive the backend.
class RecordingShareBackend : public ShareBackend {
public:
    explicit RecordingShareBackend(bool fail) : m_fail(fail) {}
    QStringList *calls = nullptr;
    QString shareText(const QString &text, const QString &subject) override
    {
        calls->append(QStringLiteral("text:") + subject + QLatin1Char('|') + text);
        if (m_fail)
            throw std::runtime_error("no share target");
        return QStringLiteral("ok");
    }
    QString shareFiles(const QStringList &files, const QString &text, const QString &) override
    {
        // The text is appended after the count is filled in, so a %1 inside the text would stay as
        // it is.
        calls->append(QStringLiteral("files:%1|").arg(files.size()) + text);
        if (m_fail)
            throw std::runtime_error("no share target");
        return QStringLiteral("ok");
    }

private:
    bool m_fail;
};

TEST(ShareUtilsTest, CallbacksAndLogsForSuccessAndFailure)
{
    // Declared outside the loop, so it collects the calls of both passes: two from the working
    // one, then three from the failing one.
    QStringList calls;
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failing" : "working");
        LogUtils::resetFilters();
        auto backend = std::make_unique<RecordingShareBackend>(fail);
        backend->calls = &calls;
        ShareUtils::setBackend(std::move(backend));
        LogCapture log(QStringLiteral("ShareUtils"));
        int ok = 0;
        QStringList errors;
        runTask(ShareUtils::shareText(QStringLiteral("词"), QStringLiteral("主题"), [&] { ++ok; },
                                      [&](const QString &e) { errors << e; }));
        // Mind the argument order: shareFiles takes the error callback before the success
        // callback, while shareText takes them the other way round.
        runTask(ShareUtils::shareFiles({QStringLiteral("/tmp/a.png"), QStringLiteral("/tmp/b.png")},
                                       [&](const QString &e) { errors << e; }, [&] { ++ok; }, QString(),
                                       QStringLiteral("看看")));
        // Text and files each report once, so a pass ends with two successes and no errors, or the
        // reverse.
        EXPECT_EQ(ok, fail ? 0 : 2);
        EXPECT_EQ(errors.size(), fail ? 2 : 0);
        EXPECT_EQ(log.countStartingWith(QStringLiteral("开始分享文件: 2个")), 1);
        EXPECT_EQ(log.countStartingWith(fail ? QStringLiteral("文本分享失败: no share target")
                                             : QStringLiteral("文本分享结果: ok")),
                  1);
        if (fail) {
            // Without callbacks a failure is only logged.
            LogUtils::resetFilters();
            runTask(ShareUtils::shareText(QStringLiteral("无回调")));
            // The capture spans the whole pass: one failure from the share with callbacks and one
            // from this share make two.
            EXPECT_EQ(log.countStartingWith(QStringLiteral("文本分享失败: ")), 2);
        }
    }
    EXPECT_EQ(calls.first(), QStringLiteral("text:主题|词"));
    EXPECT_EQ(calls.at(1), QStringLiteral("files:2|看看"));
    // Has to happen before the test returns, because the installed backend still points at the
    // local list.
    ShareUtils::setBackend(nullptr);
}

TEST(ShareUtilsTest, DesktopTextShareCopiesToTheClipboard)
{
    ShareUtils::setBackend(nullptr);
    bool ok = false;
    runTask(ShareUtils::shareText(QStringLiteral("Привет"), QString(), [&] { ok = true; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Привет"));
    QString error;
    // A missing file is reported through the error callback. The success callback is empty here,
    // so it must not be needed.
    runTask(ShareUtils::shareFiles({testenv::sandboxRoot() + QStringLiteral("/missing.png")},
                                   [&](const QString &e) { error = e; }, {}, QString(), QString()));
    EXPECT_TRUE(error.contains(QStringLiteral("文件不存在"))) << error.toStdString();
}

TEST(AppFileOpenServiceTest, OpensExistingFilesWithTheirMimeType)
{
    testenv::freshZorvikHome();
    const QString file = FileUtils::getAppDirectory() + QStringLiteral("/a.PDF");
    writeTestFile(file);
    QString seenMime;
    // The opener stands in for the system and holds a reference to a local variable, so it must be
    // replaced before the test ends.
    AppFileOpenService::instance().setOpener([&](const QString &, const QString &mime) {
        seenMime = mime;
        return true;
    });
    EXPECT_TRUE(runTask(AppFileOpenService::instance().openLocalFile(file)));
    EXPECT_EQ(seenMime, QStringLiteral("application/pdf"));
    // The opener still answers true at this point, so the false result can only come from the
    // service noticing that the file is gone.
    EXPECT_FALSE(runTask(AppFileOpenService::instance().openLocalFile(file + QStringLiteral(".gone"))));
    // Now the file exists and the opener declines, which shows that its answer is passed on to the
    // caller.
    AppFileOpenService::instance().setOpener([](const QString &, const QString &) { return false; });
    EXPECT_FALSE(runTask(AppFileOpenService::instance().openLocalFile(file)));
    AppFileOpenService::instance().setOpener({});
}

TEST(OptimizedImageCacheTest, ClearEmptiesIt)
{
    auto &cache = OptimizedImageCache::instance();
    cache.insert(QStringLiteral("k"), QImage(2, 2, QImage::Format_ARGB32));
    // The cache is one shared instance, so an exact count of 1 holds only if nothing stored
    // earlier is still in it.
    EXPECT_EQ(cache.size(), 1);
    EXPECT_FALSE(cache.find(QStringLiteral("k")).isNull());
    cache.clearCache();
    EXPECT_EQ(cache.size(), 0);
    EXPECT_TRUE(cache.find(QStringLiteral("k")).isNull());
}

} // namespace
