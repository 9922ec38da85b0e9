// Offline voice hot paths: one espeak-ng batch of 72 characters, and the WAV encoding of 60 s.
#include "bench_suite.h"
#include "framework/platform/offline_tts_engine.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>

/// Reaches the encoder the service hands to its worker.
struct SherpaOnnxTtsServiceTestAccess {
    // Pads first and encodes the result, with one rate for both steps, so the measured time
    // includes the padding.
    static QByteArray encode(const std::vector<float> &samples, int rate)
    {
        return SherpaOnnxTtsService::_encodeWavPcm16(SherpaOnnxTtsService::_padSamples(samples, rate), rate);
    }
};

namespace {

// Creates an engine from placeholder model files of one byte each, written into the given folder.
// A file that cannot be opened raises an exception, so the benchmark does not go on with a missing
// fixture.
std::unique_ptr<fw::OfflineTtsEngine> makeEngine(const QString &dir, const QString &language)
{
    QDir().mkpath(dir);
    for (const char *name : {"model.onnx", "tokens.txt"}) {
        QFile f(dir + "/" + name);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write model fixture");
        f.write("x");
    }
    // The bindings are initialised before the first engine is created.
    fw::OfflineTtsEngine::initBindings();
    fw::OfflineTtsConfig config;
    config.vits.model = dir + "/model.onnx";
    config.vits.tokens = dir + "/tokens.txt";
    config.language = language;
    return fw::OfflineTtsEngine::create(config);
}

void BM_OfflineBatch72Ru(benchmark::State &state)
{
    QTemporaryDir tmp;
    // Created outside the loop, so the timing covers generation and not the loading of the voice.
    auto engine = makeEngine(tmp.path() + "/ru", "ru");
    // 72 characters, the longest batch the service hands the voice.
    const QString text = QStringLiteral("Сегодня мы читаем новый текст, повторяем слова и слушаем произношение.  ");
    std::size_t samples = 0;
    for (auto _ : state) {
        fw::GeneratedAudio audio = engine->generate(text.left(72), 0, 0.65);
        // Overwritten on each pass; the counter below describes the last batch, not a sum.
        samples = audio.samples.size();
        benchmark::DoNotOptimize(audio.samples.data());
    }
    state.counters["chars"] = double(text.left(72).size());
    // Turns samples into seconds at 22,050 per second: 44,100 samples would read as 2.0.
    state.counters["audio_s"] = double(samples) / 22050.0;
}
// Asks for at least two seconds of measuring, which gives a slow batch more iterations to average
// over.
BENCHMARK(BM_OfflineBatch72Ru)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_EncodeWav60s(benchmark::State &state)
{
    const int rate = 22050;
    // 60 s at 22,050 samples a second makes 1,323,000 samples.
    std::vector<float> samples(std::size_t(60 * rate));
    // A sine wave with a peak of 0.6 stays inside the range from -1 to 1, so the input has varied
    // values without reaching full scale.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.6f * float(std::sin(double(i) * 0.05));
    for (auto _ : state) {
        QByteArray wav = SherpaOnnxTtsServiceTestAccess::encode(samples, rate);
        benchmark::DoNotOptimize(wav.data());
    }
    // Counts two bytes for each input sample, 2,646,000 per iteration; padding and the WAV header
    // are left out of the throughput.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(samples.size() * 2));
}
BENCHMARK(BM_EncodeWav60s)->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("tts_offline")(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
