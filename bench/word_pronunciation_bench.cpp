// The word query's list decoder on 1,000 recordings (parsed and from the body text), and one frame
// of a recording row's waveform painted at 400 px.
#include "bench_suite.h"
#include "modules/word_actions/pronunciation_views.h"
#include "modules/word_actions/word_pronunciation_api.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

constexpr int kPronunciationRecords = 1000;

// Builds the response body on the first call and returns the same object by reference afterwards,
// so both decoder benchmarks read identical data and neither times its construction.
const Json &pronunciationBody()
{
    static const Json body = [] {
        Json data = Json::array();
        for (int i = 0; i < kPronunciationRecords; ++i) {
            // `i % 50` spreads the recordings over 50 user ids: records 1 and 51 both belong to
            // `u1`.
            data.push_back(
                Json{ { "id", i }, { "wordId", "0123456789abcdef01234567" }, { "userId", "u" + std::to_string(i % 50) },
                    { "nickname", "Иван" }, { "username", "ivan" }, { "userAvatar", "https://cdn.example/a.png" },
                    { "audioUrl", "/uploads/pronunciations/" + std::to_string(i) + ".m4a" }, { "duration", 3 },
                    { "uploadTime", "2026-12-01T08:30:00" }, { "isApproved", true }, { "isMine", false },
                    { "wordText", "здравствуйте" } });
        }
        return Json{ { "success", true }, { "code", 2000 }, { "message", "查询成功" }, { "data", std::move(data) } };
    }();
    return body;
}

void BM_PronunciationDecoderA(benchmark::State &state)
{
    const Json &body = pronunciationBody();
    for (auto _ : state) {
        PronunciationListEnvelope e = WordPronunciationApi::decodeQueryList(&body);
        // Guards the figure: a decoder that dropped records would otherwise just look faster.
        // `data` is tested first because the size is read through it.
        if (!e.data || e.data->pronunciations.size() != kPronunciationRecords)
            state.SkipWithError("records lost");
        benchmark::DoNotOptimize(e);
    }
    // Gives a rate in recordings, not in calls: 200 iterations count as 200,000 items.
    state.SetItemsProcessed(state.iterations() * kPronunciationRecords);
}
BENCHMARK(BM_PronunciationDecoderA)->Unit(benchmark::kMicrosecond);

void BM_PronunciationDecoderAFromText(benchmark::State &state)
{
    // Serialised once before the loop, so the timed work is parsing plus decoding; the gap to the
    // benchmark above is roughly the price of parsing.
    const std::string text = pronunciationBody().dump();
    for (auto _ : state) {
        // A fresh document each time, so its destruction is timed too.
        const Json parsed = Json::parse(text);
        PronunciationListEnvelope e = WordPronunciationApi::decodeQueryList(&parsed);
        benchmark::DoNotOptimize(e);
    }
    // The dump is UTF-8, so this counts bytes, and the Cyrillic and Chinese characters weigh more
    // than one each.
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
    state.SetItemsProcessed(state.iterations() * kPronunciationRecords);
}
BENCHMARK(BM_PronunciationDecoderAFromText)->Unit(benchmark::kMicrosecond);

// One frame of a playing row's waveform at 400 px (80 bars), antialiased, as the row paints it.
void BM_PronunciationWaveformFrame400(benchmark::State &state)
{
    QImage frame(400, 40, QImage::Format_ARGB32_Premultiplied);
    qreal t = 0;
    for (auto _ : state) {
        // The frame is reused, so it is cleared first; otherwise antialiased edges would build up
        // from one pass to the next.
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        PronunciationItemWidget::paintWaveform(p, QRectF(0, 0, 400, 40), true, t, QColor(255, 255, 255));
        p.end();
        // Progress climbs by 1/48 a frame and returns to 0 after a frame painted at 1 or just past
        // it, so a cycle takes about 49 frames and covers every stage of playback.
        t = t >= 1 ? 0 : t + 1.0 / 48;
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PronunciationWaveformFrame400)->Unit(benchmark::kMicrosecond);

} // namespace

ZORVIK_BENCH_MAIN("word_pronunciation")(int argc, char **argv)
{
    // Qt picks its platform plugin while the application object is constructed, so the default has
    // to be set before that. A platform chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
