/*
 * Tests the installation of offline voice models: an archive is downloaded from a local server,
 * unpacked into the model's folder, tried by making an engine from it, and marked with a .ok file.
 * Most tests run that whole road through downloadModel(); others call the unpacker directly to see
 * its error text, its byte count and its limits. A failed download has to leave no marker, an
 * empty model folder and the progress state back at idle, so that the next attempt starts from
 * nothing. Engines come from a factory that tests replace, either with a recorder or with one that
 * fails.
 */
#include "tts_offline_fixture.h"

#include "global/services/tts/model_archive.h"
#include "support/missing_formats_module.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDirIterator>

#include <limits>

#include <csignal>
#include <sys/resource.h>

using namespace ttsoffline;
using Access = SherpaOnnxTtsServiceTestAccess;

namespace {

QStringList filesUnder(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

class ModelInstall : public OfflineFixture {
protected:
    // Checked after successes and failures alike: a flag or key that stayed set would show an
    // install still running.
    void expectIdle()
    {
        EXPECT_FALSE(service->downloading.value());
        EXPECT_FALSE(service->extracting.value());
        EXPECT_TRUE(service->currentKey.value().isEmpty());
    }
};

TEST_F(ModelInstall, ReadyKeyNeedsNoNetwork)
{
    // One plain language key and one variant key, since each has its own folder and its own
    // readiness.
    installLocally("ru");
    installLocally("zh_alt");
    auto engine = recordEngines();
    EXPECT_TRUE(runTask(service->downloadModel("ru")));
    EXPECT_TRUE(runTask(service->downloadModel("zh_alt")));
    EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(ModelInstall, ProgressIsReportedAndLoggedInTenPointSteps)
{
    serveArchive("zh", modelArchive("vits-zh-hf-fanchen-C", 400000));
    QList<double> progress;
    QList<double> extraction;
    QObject context;
    // The callbacks keep references to these lists, which therefore have to outlive the download.
    service->downloadProgress.subscribe(&context, [&progress](double v) { progress << v; });
    service->extractionProgress.subscribe(&context, [&extraction](double v) { extraction << v; });
    QStringList keys;
    service->currentKey.subscribe(&context, [&keys](const QString &k) { keys << k; });

    ASSERT_TRUE(runTask(service->downloadModel("zh"), 20000));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    // The values may repeat but must never step back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(extraction.last(), 1.0);
    // Subscribing reports changes only: an initial call would put an empty string in front of
    // "zh". The final empty string is the reset at the end of the install.
    EXPECT_EQ(keys, QStringList({"zh", ""}));
    EXPECT_TRUE(logged("开始下载模型(zh): " + server->baseUrl() + "/mx/vits-zh-hf-fanchen-C.tar.bz2"));
    EXPECT_TRUE(logged("模型(zh)下载进度: "));
    EXPECT_TRUE(logged("模型(zh)解压完成"));
    EXPECT_EQ(server->lastRequest().path, "/mx/vits-zh-hf-fanchen-C.tar.bz2");
    EXPECT_TRUE(hasOk("zh"));
    expectIdle();
}

TEST_F(ModelInstall, WithoutLengthProgressStaysZeroUntilExtraction)
{
    // Without a length there is no total to divide by, so no fraction can be reported. The
    // callback is never called, and the value stays at 0.0 instead of jumping to 1.0 at the end.
    server->on("GET", archivePath("ru"), testsupport::Response::noContentLength(modelArchive("voice")));
    QList<double> progress, extraction;
    QObject context;
    service->downloadProgress.subscribe(&context, [&progress](double v) { progress << v; });
    service->extractionProgress.subscribe(&context, [&extraction](double v) { extraction << v; });
    ASSERT_TRUE(runTask(service->downloadModel("ru"), 20000));
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_EQ(service->downloadProgress.value(), 0.0);
    EXPECT_EQ(extraction, QList<double>({1.0}));
}

TEST_F(ModelInstall, HttpErrorsLeaveTheModelMissing)
{
    // Two different failures: an error status whose body must not be taken for an archive, and a
    // good reply that breaks off after part of the data has arrived.
    server->on("GET", archivePath("ru"), testsupport::Response::text(404, "missing"));
    server->on("GET", archivePath("zh"), testsupport::Response::dropMidBody(modelArchive("voice", 200000)));
    EXPECT_FALSE(runTask(service->downloadModel("ru")));
    EXPECT_TRUE(logged("下载失败: HTTP 404"));
    EXPECT_FALSE(runTask(service->downloadModel("zh")));
    for (const QString key : {"ru", "zh"}) {
        EXPECT_FALSE(hasOk(key));
        // Also proves that the partly downloaded archive itself is gone, not only files unpacked
        // from it.
        EXPECT_TRUE(filesUnder(service->modelDir(key)).isEmpty()) << key.toStdString();
    }
    expectIdle();
}

// Archives that try to leave the model folder, or plant links, are refused as a whole.
TEST_F(ModelInstall, HostileArchivesAreRefused)
{
    // The folder above the service's root. The absolute entry and the first link point here, so an
    // escape would land where the checks below look for it.
    const QString home = QFileInfo(service->rootDir()).absolutePath();
    struct Case {
        const char *what;
        std::vector<Entry> entries;
    };
    // The paths leave the folder in different ways. "voice/../../escape.txt" enters voice, returns
    // to the model folder and ends one level above it. The first symlink case takes two steps: the
    // link alone writes nothing outside, but the next entry would be written through it into home.
    // Some cases put a harmless entry first, so work already done has to be undone as well.
    const std::vector<Case> cases{
        {"dot-dot", {{"voice/tokens.txt", "t"}, {"../escape.txt", "x"}}},
        {"nested dot-dot", {{"voice/../../escape.txt", "x"}}},
        {"absolute", {{home + "/escape.txt", "x"}}},
        {"symlink", {{"voice/link", {}, Entry::Kind::symlink, home}, {"voice/link/escape.txt", "x"}}},
        {"relative symlink", {{"up", {}, Entry::Kind::symlink, ".."}}},
        {"hardlink", {{"voice/tokens.txt", "t"}, {"voice/hard", {}, Entry::Kind::hardlink, "/etc/passwd"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Entry> entries = c.entries;
        // A good model file follows the bad entries. An unpacker that merely skipped what it
        // refused would still write this one, and the check for an empty folder would fail.
        entries.push_back({"voice/model.onnx", "m"});
        serveArchive("ru", buildTarBz2(entries));
        EXPECT_FALSE(runTask(service->downloadModel("ru")));
        EXPECT_FALSE(hasOk("ru"));
        EXPECT_FALSE(QFileInfo::exists(home + "/escape.txt"));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(service->modelsDir()).absolutePath() + "/escape.txt"));
        EXPECT_FALSE(QFileInfo::exists(service->modelsDir() + "/escape.txt"));
        EXPECT_TRUE(filesUnder(service->modelDir("ru")).isEmpty());
        expectIdle();
    }

    // The worker's own verdicts name the refused entry.
    const QString dir = service->modelDir("ru");
    QFile archive(dir + "/model.tar.bz2");
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    // Unpacked directly, because downloadModel() reduces the outcome to false while this call also
    // returns the error text. The text has to quote the name as stored in the archive, not the
    // path it would resolve to.
    archive.write(buildTarBz2({{"a/../../x", "x"}}));
    archive.close();
    const auto [ok, error] = Access::extract(archive.fileName(), dir);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains("a/../../x")) << error.toStdString();
}

TEST_F(ModelInstall, TruncatedArchiveLeavesNoMarkerAndNextAttemptStartsClean)
{
    // A big stale entry first, so the cut falls after it has been written.
    // Incompressible and larger than one bzip2 block, so the cut leaves the first entry written.
    QByteArray stale(1000000, '\0');
    // A fixed seed gives the same bytes on each run, so the cut always falls at the same place.
    quint32 seed = 12345;
    for (char &c : stale) {
        seed = seed * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of such a generator repeat in short cycles,
        // which bzip2 could compress.
        c = char(seed >> 24);
    }
    const QByteArray full = buildTarBz2({{"old/stale.onnx", stale}, {"old/tokens.txt", "t"}, {"old/more.bin", stale}});
    // The two large entries make up nearly all of the roughly 2 MB, so three quarters is about 1.5
    // MB. That is past old/stale.onnx and about halfway through old/more.bin.
    serveArchive("ru", full.left(full.size() * 3 / 4));
    EXPECT_FALSE(runTask(service->downloadModel("ru"), 20000));
    EXPECT_FALSE(hasOk("ru"));
    EXPECT_TRUE(logged("解压失败: "));
    EXPECT_TRUE(logged("old/more.bin") || logged("truncated")) << "the cut must fall inside the archive";
    EXPECT_TRUE(filesUnder(service->modelDir("ru")).isEmpty());
    expectIdle();

    // The second archive uses other names, so anything left of "old" would appear in the exact
    // listing below. The listing also shows that the downloaded archive is deleted after
    // unpacking.
    serveArchive("ru", modelArchive("vits-piper-ru_RU-irina-medium"));
    auto engine = recordEngines();
    ASSERT_TRUE(runTask(service->downloadModel("ru"), 20000));
    EXPECT_EQ(filesUnder(service->modelDir("ru")),
              QStringList({".ok", "vits-piper-ru_RU-irina-medium", "vits-piper-ru_RU-irina-medium/MODEL_CARD",
                           "vits-piper-ru_RU-irina-medium/espeak-ng-data",
                           "vits-piper-ru_RU-irina-medium/espeak-ng-data/phontab",
                           "vits-piper-ru_RU-irina-medium/model.onnx", "vits-piper-ru_RU-irina-medium/tokens.txt"}));
    // Installing makes one engine to prove that the voice loads. Its config must point into the
    // newly unpacked folder; this voice brings espeak-ng-data, so the data folder is set and the
    // lexicon stays empty.
    ASSERT_EQ(engine->configs.size(), 1u);
    EXPECT_TRUE(engine->configs[0].vits.model.endsWith("vits-piper-ru_RU-irina-medium/model.onnx"));
    EXPECT_TRUE(engine->configs[0].vits.dataDir.endsWith("vits-piper-ru_RU-irina-medium/espeak-ng-data"));
    EXPECT_TRUE(engine->configs[0].vits.lexicon.isEmpty());
    EXPECT_EQ(engine->configs[0].vits.noiseScale, 0.667f);
    EXPECT_LE(engine->configs[0].numThreads, 2);
}

TEST_F(ModelInstall, VariantInstallIsJudgedByItsOwnModel)
{
    serveArchive("zh_alt", modelArchive("vits-zh-hf-theresa"));
    auto engine = recordEngines();
    QStringList keys;
    QObject context;
    service->currentKey.subscribe(&context, [&keys](const QString &k) { keys << k; });
    // The default Reroror voice is missing; the Chinese alternative still counts as installed.
    EXPECT_TRUE(runTask(service->downloadModel("zh_alt"), 20000));
    EXPECT_TRUE(hasOk("zh_alt"));
    EXPECT_FALSE(hasOk("ru"));
    // The key shown to observers is the language "zh", although the files go to the folder of
    // "zh_alt".
    EXPECT_EQ(keys, QStringList({"zh", ""}));
    ASSERT_EQ(engine->configs.size(), 1u);
    EXPECT_EQ(engine->configs[0].language, "zh");
    EXPECT_TRUE(engine->configs[0].vits.model.contains("/zh_alt/"));

    // A broken variant archive is not installed.
    serveArchive("ru_ruslan", "not an archive");
    // The transfer itself succeeds here, so the failure has to come from unpacking.
    EXPECT_FALSE(runTask(service->downloadModel("ru_ruslan")));
    EXPECT_FALSE(hasOk("ru_ruslan"));
    expectIdle();
}

TEST_F(ModelInstall, FullDiskIsAClearFailure)
{
    const QString dir = service->modelDir("zh");
    QDir().mkpath(dir);
    QFile archive(dir + "/model.tar.bz2");
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    // Written before the limit is lowered, because the limit holds for the whole process and would
    // stop this write too.
    archive.write(modelArchive("voice", 200000));
    archive.close();

    // A file-size limit makes writes fail the way a full disk does.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // By default SIGXFSZ ends the process. With the signal ignored, the write call returns an
    // error that the unpacker can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered. The hard limit stays as it was, which is what allows the old
    // value to be put back.
    small.rlim_cur = 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto [ok, error] = Access::extract(archive.fileName(), dir);
    // Limit and signal handler are restored before the first check, so a failing check cannot
    // leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.startsWith("磁盘空间不足")) << error.toStdString();
    EXPECT_FALSE(hasOk("zh"));
}

namespace {

/// A tar stream of one file whose header claims `declared` bytes, followed by only `present` bytes
/// of zeros, compressed with bzip2: the shape of a small archive that unpacks to gigabytes.
QByteArray claimingArchive(const QByteArray &name, qint64 declared, int present)
{
    QByteArray header(512, '\0');
    // Overwrites a field in place. The replaced length equals the field's length, so the header
    // keeps its 512 bytes as long as the field ends inside them.
    auto put = [&header](int at, const QByteArray &field) { header.replace(at, field.size(), field); };
    put(0, name);
    put(100, "0000644");
    put(108, "0000000");
    put(116, "0000000");
    // Sizes are stored as 11 octal digits. 2 GiB is 2 to the power 31, or 20000000000 in octal,
    // which just fills the field; the largest size that fits is one byte below 8 GiB.
    put(124, QByteArray::number(declared, 8).rightJustified(11, '0'));
    put(136, "00000000000");
    // The checksum is calculated as if its own field held eight spaces, so they have to be in
    // place before the sum and are replaced after it.
    put(148, "        ");
    header[156] = '0';
    // The length is given because the text contains a zero byte. The literal is split because
    // "\000" in one piece would be read as a single octal escape.
    put(257,
        QByteArray("ustar\0"
                   "00",
            8));
    unsigned sum = 0;
    // The sum is over unsigned bytes; with a signed char, bytes above 127 would be subtracted.
    for (const char c : header)
        sum += static_cast<unsigned char>(c);
    put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    const QByteArray tar = header + QByteArray(present, '\0');

    QByteArray out;
    archive *a = archive_write_new();
    archive_write_add_filter_bzip2(a);
    // The raw format passes the bytes through unchanged. A tar writer would build its own header
    // and hold the data to the declared size, which is the very mismatch wanted here.
    archive_write_set_format_raw(a);
    archive_write_set_bytes_in_last_block(a, 1); // no padding to a whole block
    archive_write_open(
        a, &out, nullptr,
        [](archive *, void *client, const void *buffer, size_t length) -> la_ssize_t {
            static_cast<QByteArray *>(client)->append(static_cast<const char *>(buffer), qsizetype(length));
            // Returning the full length tells libarchive that the whole block was taken.
            return la_ssize_t(length);
        },
        nullptr);
    archive_entry *entry = archive_entry_new();
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_pathname(entry, "tar");
    archive_write_header(a, entry);
    archive_write_data(a, tar.constData(), size_t(tar.size()));
    archive_entry_free(entry);
    // Closing flushes the compressor's last block into out, so it has to happen before out is
    // returned.
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

// Returns 0 for an empty or missing folder, which satisfies any upper bound.
qint64 largestFileUnder(const QString &dir)
{
    qint64 largest = 0;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        largest = std::max(largest, QFileInfo(it.next()).size());
    return largest;
}

} // namespace

TEST_F(ModelInstall, VoiceTheEngineCannotLoadLeavesNoMarkerAndIsFetchedAgain)
{
    serveArchive("ru", modelArchive("vits-piper-ru_RU-irina-medium"));
    // A null engine means that the files unpacked well but the voice could not be made from them.
    // This is the last step at which an install can still fail.
    service->setEngineFactory(
        [](const fw::OfflineTtsConfig &) -> std::unique_ptr<fw::OfflineTtsEngine> { return nullptr; });
    EXPECT_FALSE(runTask(service->downloadModel("ru"), 20000));
    EXPECT_FALSE(hasOk("ru"));
    EXPECT_FALSE(runTask(service->isModelReady("ru")));
    EXPECT_TRUE(filesUnder(service->modelDir("ru")).isEmpty());
    expectIdle();

    // The next attempt downloads again instead of trusting a marker.
    const int fetched = server->requestCount();
    auto engine = recordEngines();
    EXPECT_TRUE(runTask(service->downloadModel("ru"), 20000));
    // Exactly one more request: the archive is fetched again, and only once.
    EXPECT_EQ(server->requestCount(), fetched + 1);
    EXPECT_TRUE(hasOk("ru"));
    EXPECT_EQ(engine->configs.size(), 1u);
}

TEST_F(ModelInstall, ArchiveThatExpandsBeyondTheCapIsAFailedInstall)
{
    // 2 GiB claimed by a header in an archive of a few hundred bytes.
    const QByteArray bomb = claimingArchive("voice/model.onnx", 2LL * 1024 * 1024 * 1024, 4096);
    // The archive is smaller than even the 4096 zero bytes it carries, so its own size gives no
    // hint of the size it claims.
    ASSERT_LT(bomb.size(), 4096);
    serveArchive("ru", bomb);
    recordEngines();
    EXPECT_FALSE(runTask(service->downloadModel("ru"), 20000));
    EXPECT_FALSE(hasOk("ru"));
    // The refusal rests on the size claimed in the header, since the stream holds only a few
    // kilobytes of data. The log has to name the entry.
    EXPECT_TRUE(logged("条目过大")) << logs.join('\n').toStdString();
    EXPECT_TRUE(logged("voice/model.onnx"));
    EXPECT_TRUE(filesUnder(service->modelDir("ru")).isEmpty());
    expectIdle();
}

TEST_F(ModelInstall, ExtractionLimitsAreCheckedBeforeWriting)
{
    const QString dir = service->modelDir("zh");
    QDir().mkpath(dir);
    // Kept outside the model folder, which is deleted and made anew for each case.
    const QString archivePath = QDir::tempPath() + "/zorvik-limits.tar.bz2";
    struct Case {
        const char *what;
        std::vector<Entry> entries;
        ModelArchiveLimits limits;
        const char *error; ///< empty: unpacks
    };
    const QByteArray kb(1024, 'k');
    ModelArchiveLimits small;
    // With entries of 1024 bytes each case breaks one limit only: one entry of 2048 is over 1500,
    // three make 3072 and are over 2500, and four one-byte entries are over 3. Two entries make
    // 2048 and pass. A reserve of 0 keeps the disk check out of these cases.
    small.maxEntryBytes = 1500;
    small.maxTotalBytes = 2500;
    small.maxEntries = 3;
    small.reserveBytes = 0;
    ModelArchiveLimits noRoom = small;
    // Larger than the free space of a real disk, yet only half the range of the type, so adding an
    // entry's size to it cannot overflow.
    noRoom.reserveBytes = std::numeric_limits<qint64>::max() / 2;
    const std::vector<Case> cases{
        { "within every limit", { { "v/a", kb }, { "v/b", kb } }, small, "" },
        { "entry over its cap", { { "v/a", kb + kb } }, small, "条目过大" },
        { "total over its cap", { { "v/a", kb }, { "v/b", kb }, { "v/c", kb } }, small, "总大小超过上限" },
        { "too many entries", { { "v/a", "1" }, { "v/b", "2" }, { "v/c", "3" }, { "v/d", "4" } }, small,
            "条目超过 3 个" },
        { "disk without room", { { "v/a", kb } }, noRoom, "磁盘空间不足" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        QFile archive(archivePath);
        ASSERT_TRUE(archive.open(QIODevice::WriteOnly | QIODevice::Truncate));
        archive.write(buildTarBz2(c.entries));
        archive.close();
        const ModelArchiveResult result = extractModelArchive(archivePath, dir, c.limits);
        if (*c.error == '\0') {
            EXPECT_TRUE(result.success) << result.error.toStdString();
            // Counts file contents only, here 2048 bytes, without tar headers or padding.
            EXPECT_EQ(result.bytesWritten, 2 * kb.size());
        } else {
            EXPECT_FALSE(result.success);
            EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.error))) << result.error.toStdString();
        }
        // Nothing over the entry cap was ever written.
        EXPECT_LE(largestFileUnder(dir), c.limits.maxEntryBytes);
        // Holds for the failing cases too: the third kilobyte has to be refused before it is
        // written, not noticed afterwards.
        EXPECT_LE(result.bytesWritten, c.limits.maxTotalBytes);
    }
    QFile::remove(archivePath);
}

TEST_F(ModelInstall, WithoutTheFormatsModuleAnInstallFailsAndSaysWhy)
{
    const QByteArray voice = modelArchive("vits-piper-ru_RU-irina-medium");
    serveArchive("ru", voice);
    const QString dir = service->modelDir("ru");
    // Stays in scope to the end of the test, so it covers the install as well as both direct
    // calls.
    testsupport::MissingFormatsModule missing;

    EXPECT_FALSE(runTask(service->downloadModel("ru"), 20000));
    EXPECT_FALSE(hasOk("ru"));
    EXPECT_TRUE(logged("解压失败: 无法打开压缩包: 解压模块未能加载")) << logs.join('\n').toStdString();
    EXPECT_TRUE(filesUnder(dir).isEmpty());
    expectIdle();

    // Both forms of the archive are refused the same way, and nothing is written.
    QDir().mkpath(dir);
    const QString archivePath = QDir(dir).filePath("voice.tar.bz2");
    QFile archive(archivePath);
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write(voice);
    archive.close();
    // Both calls in the braces run before the first pass of the loop, so the listing after the
    // loop judges what the two left behind together.
    for (const ModelArchiveResult &result :
        { extractModelArchive(archivePath, dir), extractModelArchiveFromMemory(voice, dir) }) {
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.bytesWritten, 0);
        EXPECT_TRUE(result.error.contains(missing.path())) << result.error.toStdString();
    }
    // The source archive is still there: the direct call does not delete its input.
    EXPECT_EQ(filesUnder(dir), QStringList{ "voice.tar.bz2" });
}
