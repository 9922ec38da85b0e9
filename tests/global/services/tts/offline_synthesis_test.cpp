/*
 * Follows offline speech from text to a cached WAV file. The text is trimmed and, for short
 * Russian phrases, given a full stop; the result names the cache file, and on a miss it is split
 * into batches, spoken by an engine, framed with silence and written as 16-bit mono. Some tests
 * let espeak-ng speak for real, while those about text, speed and exact lengths use a recording
 * engine with known samples. The OfflineFormats tests call the splitting, padding, encoding and
 * naming steps directly, without a service or a model.
 */
#include "tts_offline_fixture.h"

#include "framework/platform/media_module.h"

#include "utils/sp_service.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace ttsoffline;
using Access = SherpaOnnxTtsServiceTestAccess;

namespace {

// Widens to int first, so that -32768, which has no positive counterpart in 16 bits, counts as
// 32768. An empty file gives 0.
int peak(const Wav &wav)
{
    int m = 0;
    for (qint16 s : wav.samples)
        m = std::max(m, std::abs(int(s)));
    return m;
}

// Builds the expected cache name apart from the service: the language, an underscore and the MD5
// of the UTF-8 source text in hex. The tests spell out the source text, so a changed field or
// separator there shows up as a different name.
QString md5Name(const QString &lang, const QString &source)
{
    return lang + "_" + QString::fromLatin1(QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace

class OfflineSynthesis : public OfflineFixture { };

// The whole offline road: a served archive is installed, espeak-ng speaks, the WAV is cached.
TEST_F(OfflineSynthesis, InstalledModelSpeaksThroughEspeakIntoCachedWav)
{
    serveArchive("ru", modelArchive("vits-piper-ru_RU-irina-medium"));
    serveArchive("zh", modelArchive("vits-zh-hf-fanchen-C"));
    ASSERT_TRUE(runTask(service->downloadModel("ru"), 20000));
    ASSERT_TRUE(runTask(service->downloadModel("zh"), 20000));
    EXPECT_TRUE(hasOk("ru"));
    EXPECT_FALSE(QFileInfo::exists(QDir(service->modelDir("ru")).filePath("model.tar.bz2")));
    EXPECT_TRUE(QFileInfo::exists(QDir(service->modelDir("ru")).filePath("vits-piper-ru_RU-irina-medium/tokens.txt")));

    struct Case {
        QString lang, text, processed;
    };
    // The third field is the text after preparation, which is what enters the name: a single
    // Russian word gains a full stop, Chinese text is left as it is. "zh-CN" is cut to "zh", so it
    // uses the same model and the same kind of key.
    const std::vector<Case> cases{ { "ru", "Привет", "Привет." }, { "zh", "ni3 hao3", "ni3 hao3" },
        { "zh-CN", "你好", "你好" } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<QString> path = runTask(service->synthesizeToFile(c.lang, c.text, 0.0), 30000);
        ASSERT_TRUE(path.has_value());
        const QString lang = c.lang.left(2);
        EXPECT_EQ(QFileInfo(*path).fileName(), md5Name(lang, "v9|" + lang + "|0.0|" + c.processed) + ".wav");
        EXPECT_EQ(QFileInfo(*path).absolutePath(), QFileInfo(service->cacheDir()).absoluteFilePath());
        const Wav wav = readWav(*path);
        ASSERT_TRUE(wav.valid);
        EXPECT_EQ(wav.riff, "RIFF");
        EXPECT_EQ(wav.wave, "WAVE");
        // The RIFF size leaves out its own first 8 bytes: a 44-byte header minus 8 gives 36, plus
        // the data.
        EXPECT_EQ(wav.riffSize, 36 + wav.dataSize);
        EXPECT_EQ(wav.sampleRate, 22050u);
        // 22050 samples per second at 2 bytes each on one channel.
        EXPECT_EQ(wav.byteRate, 44100u);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.bits, 16);
        // The added silence alone is 80 + 500 + 200 + 320 = 1100 ms, or 24255 samples at this
        // rate, and speech comes on top of it.
        EXPECT_GE(wav.samples.size(), std::size_t(1.1 * 22050));
        EXPECT_GT(peak(wav), 1000) << "espeak-ng produced silence";
        // 80 ms lead plus the first-chunk guard stay silent.
        const auto lead = std::max_element(wav.samples.begin(), wav.samples.begin() + int(0.5 * 22050),
            [](qint16 a, qint16 b) { return std::abs(a) < std::abs(b); });
        // Half a second lies inside the 580 ms of opening silence. If the sample with the largest
        // magnitude is 0, all of them are.
        EXPECT_EQ(*lead, 0);
    }

    // A repeated request is one file check.
    const QDateTime before = QFileInfo(*runTask(service->synthesizeToFile("ru", "Привет", 0.0))).lastModified();
    // Empties the log so that the cache message below can only come from the request that follows.
    logs.clear();
    LogUtils::resetFilters();
    // The spaces around the word are trimmed before the name is formed, so this is the same cache
    // entry.
    const std::optional<QString> again = runTask(service->synthesizeToFile("ru", " Привет ", 0.0));
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(logged("使用缓存音频: " + *again));
    // An unchanged file time shows that the file was reused and not written again with the same
    // content.
    EXPECT_EQ(QFileInfo(*again).lastModified(), before);

    runTask(service->clearCache());
    EXPECT_TRUE(QDir(service->cacheDir()).isEmpty());
}

// Starting the service loads no voice library: the first voice made does, once, however many
// ask for it at the same time.
TEST_F(OfflineSynthesis, VoiceLibrariesLoadWithTheFirstVoiceNotAtStart)
{
    const QString loadedLine = QStringLiteral("Sherpa 绑定初始化完成");
    EXPECT_FALSE(logged(loadedLine)) << "the voice libraries were loaded by the service's start";
    installLocally("ru");
    installLocally("zh");
    EXPECT_FALSE(logged(loadedLine));

    // Both requests are created before either is run to its end, so the two voices ask for the
    // libraries while neither has finished.
    auto first = service->synthesizeToFile("ru", "Привет", 0.0);
    auto second = service->synthesizeToFile("zh", "你好", 0.0);
    const std::optional<QString> ru = runTask(std::move(first), 30000);
    const std::optional<QString> zh = runTask(std::move(second), 30000);
    ASSERT_TRUE(ru.has_value());
    ASSERT_TRUE(zh.has_value());
    EXPECT_TRUE(logged(loadedLine));
    EXPECT_NE(fw::MediaModule::loaded(), nullptr);
    EXPECT_GT(peak(readWav(*ru)), 1000) << "espeak-ng produced silence";
    EXPECT_GT(peak(readWav(*zh)), 1000) << "espeak-ng produced silence";
}

TEST_F(OfflineSynthesis, EngineTextSpeedAndCacheName)
{
    installLocally("ru");
    installLocally("zh");
    auto engine = recordEngines();
    struct Case {
        QString lang, text;
        double rate;
        QString engineText;
        double speed;
        QString keySource;
    };
    // The three leading spaces go to the engine but not into the key. A full stop is added to the
    // short Russian phrases but not to the one with a comma, nor to Chinese. The rates -0.5 and
    // -0.4 both end at speed 0.5, yet the key holds the rate as requested, so they would be cached
    // apart.
    const std::vector<Case> cases{
        { "ru", "Привет", 0.0, "   Привет.", 0.65, "v9|ru|0.0|Привет." },
        { "ru", "Привет, мир", 0.5, "   Привет, мир", 1.0, "v9|ru|0.5|Привет, мир" },
        { "ru", "добрый день", -0.5, "   добрый день.", 0.5, "v9|ru|-0.5|добрый день." },
        { "ru", "Да", 1.0, "   Да.", 1.1, "v9|ru|1.0|Да." },
        { "zh", "你好", -0.4, "   你好", 0.5, "v9|zh|-0.4|你好" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Cleared for each case so that entry 0 is this case's call; a result taken from the cache
        // would leave the list empty.
        engine->calls.clear();
        LogUtils::resetFilters();
        const std::optional<QString> path = runTask(service->synthesizeToFile(c.lang, c.text, c.rate));
        ASSERT_TRUE(path.has_value());
        ASSERT_EQ(engine->calls.size(), 1u);
        EXPECT_EQ(engine->calls[0].first, c.engineText);
        EXPECT_NEAR(engine->calls[0].second, c.speed, 1e-9);
        EXPECT_EQ(QFileInfo(*path).completeBaseName(), md5Name(c.lang, c.keySource));
    }
    EXPECT_TRUE(logged("检测到俄语单词，追加句号: \"Привет\" -> \"Привет.\""));
    EXPECT_TRUE(logged("检测到俄语短文本，添加句号: \"добрый день\" -> \"добрый день.\""));
}

TEST_F(OfflineSynthesis, LongTextIsSpokenInBatchesWithGuardAndSilences)
{
    installLocally("ru");
    auto engine = recordEngines();
    // Each sentence has 29 letters. Two joined by a comma and a space make 60 characters and fit
    // into one batch; a third would make 91, so it is spoken separately.
    const QString s1 = QString(28, QChar(u'а')) + "б";
    const QString s2 = QString(28, QChar(u'в')) + "г";
    const QString s3 = QString(28, QChar(u'д')) + "е";
    const std::optional<QString> path = runTask(service->synthesizeToFile("ru", s1 + ". " + s2 + ". " + s3 + ".", 0.0));
    ASSERT_TRUE(path.has_value());
    ASSERT_EQ(engine->calls.size(), 2u);
    EXPECT_EQ(engine->calls[0].first, "   " + s1 + ", " + s2);
    // Only the first batch gets the leading spaces, and the closing full stop is dropped in
    // splitting.
    EXPECT_EQ(engine->calls[1].first, s3);

    // 80 ms + 500 ms guard + speech + 200 ms, speech + 200 ms, + 320 ms at 16 kHz.
    const Wav wav = readWav(*path);
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.sampleRate, 16000u);
    // At 16 samples per millisecond the silences are 1280, 8000, 3200 and 5120 samples; with two
    // chunks of 1000 the total is 22800.
    EXPECT_EQ(wav.samples.size(), std::size_t(1280 + 8000 + 1000 + 3200 + 1000 + 3200 + 5120));
    // The last silent sample and the first spoken one, which fixes the border exactly and not just
    // the total length.
    EXPECT_EQ(wav.samples[1280 + 8000 - 1], 0);
    EXPECT_EQ(wav.samples[1280 + 8000], 16384); // 0.5 × 32767, halves away from zero
}

TEST_F(OfflineSynthesis, SilentOrLateFirstChunk)
{
    installLocally("ru");
    auto engine = recordEngines();
    // No samples: 0.9 s of silence at the engine's rate.
    engine->reply = fw::GeneratedAudio{ {}, 16000 };
    Wav wav = readWav(*runTask(service->synthesizeToFile("ru", "тишина", 0.0)));
    ASSERT_TRUE(wav.valid);
    // 0.9 s at 16000 Hz is 14400 samples. This silence is the whole file: no lead, guard or tail
    // is added to it.
    EXPECT_EQ(wav.samples.size(), 14400u);
    EXPECT_TRUE(std::all_of(wav.samples.begin(), wav.samples.end(), [](qint16 s) { return s == 0; }));

    // Voice starting after 200 ms: the longer 600 ms guard.
    std::vector<float> late(8000, 0.0f);
    // Sound begins at sample 4000, which is 250 ms at 16 kHz and so past the 200 ms mark. The
    // guard grows from 8000 to 9600 samples.
    std::fill(late.begin() + 4000, late.end(), 0.25f);
    engine->reply = fw::GeneratedAudio{ late, 16000 };
    LogUtils::resetFilters();
    wav = readWav(*runTask(service->synthesizeToFile("ru", "поздно", 0.0)));
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.samples.size(), std::size_t(1280 + 9600 + 8000 + 3200 + 5120));
    EXPECT_TRUE(logged("第一个chunk保护：添加600ms保护静音"));
}

TEST(OfflineFormats, BatchSplitting)
{
    const QString long80 = QString(80, QChar(u'ж'));
    struct Case {
        QString text, lang;
        QStringList batches;
    };
    // Sentence marks become commas of the matching script, and marks at the end of a batch are
    // dropped. Text made only of marks would leave nothing, so it is returned as it was. The
    // 80-letter sentence is neither cut nor joined with its short neighbours, and line breaks
    // vanish with the mark before them.
    const std::vector<Case> cases{
        { "Привет, мир", "ru", { "Привет, мир" } },
        { "Раз! Два? Три; четыре: пять.", "ru", { "Раз, Два, Три, четыре, пять" } },
        { "你好。今天天气很好！我们去公园吧？", "zh", { "你好，今天天气很好，我们去公园吧" } },
        { "a，b", "zh", { "a，b" } },
        { "...", "ru", { "..." } },
        { "Коротко. " + long80 + ". Конец", "ru", { "Коротко", long80, "Конец" } },
        { "Один.\n\nДва", "ru", { "Один, Два" } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Access::split(c.text, c.lang), c.batches) << c.text.toStdString();
}

TEST(OfflineFormats, WavEncodingGolden)
{
    const QByteArray wav = Access::encode({ 0.0f, 1.5f, -1.5f, 0.5f, -0.5f, 0.25f }, 16000);
    // All numbers are little-endian. Six samples make 12 data bytes (0c), and 36 + 12 = 48 (30);
    // 803e is 16000 Hz and 007d is 32000 bytes per second. Samples are limited to the range -1 to
    // 1 and scaled by 32767, so 1.5 gives 7fff and -1.5 gives 8001, which is -32767 and not
    // -32768. 0.25 gives 8191.75, which rounds to 2000 in hex.
    const QByteArray expected = QByteArray::fromHex("52494646"
                                                    "30000000"
                                                    "57415645"
                                                    "666d7420"
                                                    "10000000"
                                                    "0100"
                                                    "0100"
                                                    "803e0000"
                                                    "007d0000"
                                                    "0200"
                                                    "1000"
                                                    "64617461"
                                                    "0c000000"
                                                    "0000"
                                                    "ff7f"
                                                    "0180"
                                                    "0040"
                                                    "00c0"
                                                    "0020");
    EXPECT_EQ(wav.toHex(), expected.toHex());
}

TEST(OfflineFormats, PaddingAndRateText)
{
    EXPECT_EQ(Access::pad({}, 1000).size(), 900u);
    // At 1000 Hz one sample is one millisecond: 80 of lead, 1000 of sound and 320 of tail make
    // 1400. The four checks below stand on either side of both borders.
    const std::vector<float> padded = Access::pad(std::vector<float>(1000, 1.0f), 1000);
    ASSERT_EQ(padded.size(), 1400u);
    EXPECT_EQ(padded[79], 0.0f);
    EXPECT_EQ(padded[80], 1.0f);
    EXPECT_EQ(padded[1079], 1.0f);
    EXPECT_EQ(padded[1080], 0.0f);

    // The rate is written with the shortest digits that read back as the same number, and whole
    // numbers keep ".0". The text is part of the cache key, so another way of printing it would
    // miss files already cached.
    const std::vector<std::pair<double, QString>> rates{ { 0.0, "0.0" }, { -0.4, "-0.4" },
        { 0.1 + 0.2, "0.30000000000000004" }, { 1.0, "1.0" }, { 0.25, "0.25" } };
    for (const auto &[rate, text] : rates)
        EXPECT_EQ(Access::formatRate(rate), text);
    EXPECT_EQ(Access::cacheKey("ru", "Привет.", 0.0), md5Name("ru", "v9|ru|0.0|Привет."));
}

TEST_F(OfflineSynthesis, ReadinessFollowsEachModel)
{
    EXPECT_FALSE(runTask(service->isModelReady("ru")));
    installLocally("ru_ruslan");
    // Russian counts as ready only through its own default model; an installed variant does not
    // stand in for it.
    EXPECT_FALSE(runTask(service->isModelReady("ru")));
    EXPECT_TRUE(runTask(service->isModelReady("ru_ruslan")));

    auto engine = recordEngines();
    // Variant chosen, only its own model counts.
    service->ruModelVariant.set("ruslan");
    EXPECT_TRUE(runTask(service->synthesizeToFile("ru", "слово", 0.0)).has_value());
    service->ruModelVariant.set("dmitri");
    // Uses a text not spoken before. The earlier one is cached and would play without any model,
    // hiding the missing one.
    EXPECT_FALSE(runTask(service->synthesizeToFile("ru", "слово два", 0.0)).has_value());
    EXPECT_TRUE(logged("模型未就绪(ru_dmitri)，请先在设置中手动下载"));

    // A text cached with an earlier voice plays from the cache after the switch.
    service->ruModelVariant.set("ruslan");
    const std::optional<QString> first = runTask(service->synthesizeToFile("ru", "кэш", 0.0));
    // The plain "ru" key is the model behind the "irina" variant chosen next.
    installLocally("ru");
    service->ruModelVariant.set("irina");
    const std::size_t before = engine->calls.size();
    // The cache name holds the language but not the variant, so the file made with the earlier
    // voice is found again. The unchanged call count proves that no engine spoke.
    EXPECT_EQ(runTask(service->synthesizeToFile("ru", "кэш", 0.0)), first);
    EXPECT_EQ(engine->calls.size(), before);
    EXPECT_TRUE(runTask(service->isModelReady("ru")));
    EXPECT_FALSE(runTask(service->isModelReady("unknown")));
}

TEST_F(OfflineSynthesis, IncompleteModelFolderFailsSynthesis)
{
    installLocally("zh");
    // The folder still passes as installed after this; the gap is noticed only when the voice is
    // about to be made.
    QFile::remove(QDir(service->modelDir("zh")).filePath("voice/tokens.txt"));
    EXPECT_FALSE(runTask(service->synthesizeToFile("zh", "你好", 0.0)).has_value());
    EXPECT_TRUE(logged("模型文件缺失: "));
    EXPECT_FALSE(runTask(service->synthesizeToFile("ru", "   ", 0.0)).has_value());
}

TEST_F(OfflineSynthesis, VariantsPersistAndIgnoreForeignValues)
{
    // The settings store has to be in the container and initialised before a variant is set, or
    // there would be nowhere to save it.
    auto &sp = fw::Container::instance().put<SpService>(std::make_unique<SpService>());
    runTask(sp.init());
    service->setRuModelVariant("dmitri");
    // A name outside the known variants is ignored and leaves the earlier choice in place.
    service->setRuModelVariant("boris");
    service->setZhModelVariant("alt");
    EXPECT_EQ(service->ruModelVariant.value(), "dmitri");
    // Gives the save time to finish before a second service reads the store.
    testsupport::spinEvents(50);

    // A second service object plays the part of a restarted program: its values can only come from
    // the store, read during its initialisation.
    SherpaOnnxTtsService restarted;
    runTask(restarted.initFuture());
    EXPECT_EQ(restarted.ruModelVariant.value(), "dmitri");
    EXPECT_EQ(restarted.zhModelVariant.value(), "alt");
    // The container is shared by the whole process, so the store is taken out again to keep it
    // from later tests.
    fw::Container::instance().remove<SpService>({}, true);
}
