#include "tts_offline_fixture.h"

#include <QDirIterator>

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
    void expectIdle()
    {
        EXPECT_FALSE(service->downloading.value());
        EXPECT_FALSE(service->extracting.value());
        EXPECT_TRUE(service->currentKey.value().isEmpty());
    }
};

TEST_F(ModelInstall, ReadyKeyNeedsNoNetwork)
{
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
    service->downloadProgress.subscribe(&context, [&progress](double v) { progress << v; });
    service->extractionProgress.subscribe(&context, [&extraction](double v) { extraction << v; });
    QStringList keys;
    service->currentKey.subscribe(&context, [&keys](const QString &k) { keys << k; });

    ASSERT_TRUE(runTask(service->downloadModel("zh"), 20000));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(extraction.last(), 1.0);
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
    server->on("GET", archivePath("ru"), testsupport::Response::text(404, "missing"));
    server->on("GET", archivePath("zh"), testsupport::Response::dropMidBody(modelArchive("voice", 200000)));
    EXPECT_FALSE(runTask(service->downloadModel("ru")));
    EXPECT_TRUE(logged("下载失败: HTTP 404"));
    EXPECT_FALSE(runTask(service->downloadModel("zh")));
    for (const QString key : {"ru", "zh"}) {
        EXPECT_FALSE(hasOk(key));
        EXPECT_TRUE(filesUnder(service->modelDir(key)).isEmpty()) << key.toStdString();
    }
    expectIdle();
}

// Archives that try to leave the model folder, or plant links, are refused as a whole.
TEST_F(ModelInstall, HostileArchivesAreRefused)
{
    const QString home = QFileInfo(service->rootDir()).absolutePath();
    struct Case {
        const char *what;
        std::vector<Entry> entries;
    };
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
    quint32 seed = 12345;
    for (char &c : stale) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    const QByteArray full = buildTarBz2({{"old/stale.onnx", stale}, {"old/tokens.txt", "t"}, {"old/more.bin", stale}});
    serveArchive("ru", full.left(full.size() * 3 / 4));
    EXPECT_FALSE(runTask(service->downloadModel("ru"), 20000));
    EXPECT_FALSE(hasOk("ru"));
    EXPECT_TRUE(logged("解压失败: "));
    EXPECT_TRUE(logged("old/more.bin") || logged("truncated")) << "the cut must fall inside the archive";
    EXPECT_TRUE(filesUnder(service->modelDir("ru")).isEmpty());
    expectIdle();

    serveArchive("ru", modelArchive("vits-piper-ru_RU-irina-medium"));
    auto engine = recordEngines();
    ASSERT_TRUE(runTask(service->downloadModel("ru"), 20000));
    EXPECT_EQ(filesUnder(service->modelDir("ru")),
              QStringList({".ok", "vits-piper-ru_RU-irina-medium", "vits-piper-ru_RU-irina-medium/MODEL_CARD",
                           "vits-piper-ru_RU-irina-medium/espeak-ng-data",
                           "vits-piper-ru_RU-irina-medium/espeak-ng-data/phontab",
                           "vits-piper-ru_RU-irina-medium/model.onnx", "vits-piper-ru_RU-irina-medium/tokens.txt"}));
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
    EXPECT_EQ(keys, QStringList({"zh", ""}));
    ASSERT_EQ(engine->configs.size(), 1u);
    EXPECT_EQ(engine->configs[0].language, "zh");
    EXPECT_TRUE(engine->configs[0].vits.model.contains("/zh_alt/"));

    // A broken variant archive is not installed.
    serveArchive("ru_ruslan", "not an archive");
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
    archive.write(modelArchive("voice", 200000));
    archive.close();

    // A file-size limit makes writes fail the way a full disk does.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto [ok, error] = Access::extract(archive.fileName(), dir);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.startsWith("磁盘空间不足")) << error.toStdString();
    EXPECT_FALSE(hasOk("zh"));
}
