// Large answers through the HTTP client as the services take them (get<Json> without a decoder):
// the longest stall of the UI thread while the answer is received, logged and parsed, and the
// memory the call holds at its peak, against the body's size. Shapes: one long text (a dictionary
// entry's content), an array of small records, a list of a million bad items decoded by the
// envelope's list decoder, and one object of very many keys. Besides, a dictionary entry of one
// long content text, as the dictionary service reads it.
#include "bench_suite.h"
#include "outside_server.h"
#include "stall_probe.h"

#include "base/api/vocabulary_api.h"
#include "base/http_utils.h"
#include "base/model/api_response.h"
#include "config/api.h"
#include "global/services/morphology/declension_service.h"
#include "modules/dictionary/services/dictionary_service.h"
#include "modules/favorites/services/favorite_word_api.h"
#include "modules/favorites/services/favorite_word_service.h"
#include "modules/learning_record/services/learning_record_api.h"
#include "modules/study_plan/study_plan_api.h"
#include "modules/text_check/services/text_check_api_service.h"
#include "modules/translate/services/translate_api_service.h"
#include "support/run_task.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

/// Resident memory of the process in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

/// Resident memory once the allocator gave back what earlier cases freed: else a case reusing their
/// heap would seem to cost nothing.
qint64 trimmedResidentBytes()
{
    QThreadPool::globalInstance()->waitForDone();
    malloc_trim(0);
    return residentBytes();
}

/// Samples resident memory every millisecond on a thread of its own; keeps the highest.
class PeakMemory {
public:
    PeakMemory() : m_base(trimmedResidentBytes()), m_peak(m_base)
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const qint64 now = residentBytes();
                qint64 seen = m_peak;
                while (now > seen && !m_peak.compare_exchange_weak(seen, now)) { }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~PeakMemory() { stop(); }
    qint64 extra()
    {
        stop();
        return m_peak - m_base;
    }

private:
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    qint64 m_base;
    std::atomic<qint64> m_peak;
    std::atomic<bool> m_stop{ false };
    std::thread m_thread;
};

/// Points the HTTP client at `server`, as if online.
void pointTheClientAt(const OutsideServer &server)
{
    HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
    Api::baseUrl = server.baseUrl();
}

/// The figures of a case: the body's size, the worst stall and the peak extra memory (also per byte of body).
void reportFigures(benchmark::State &state, qint64 bodyBytes, qint64 worstStallMs, qint64 worstExtraBytes)
{
    state.counters["body_MB"] = double(bodyBytes) / (1024.0 * 1024.0);
    state.counters["max_ui_stall_ms"] = double(worstStallMs);
    state.counters["peak_extra_MB"] = double(worstExtraBytes) / (1024.0 * 1024.0);
    state.counters["peak_per_body"] = double(worstExtraBytes) / double(bodyBytes);
}

QByteArray longTextAnswer(qint64 bytes)
{
    Json body = { { "code", 2000 },
        { "data", { { "queryWord", "дом" }, { "contentJson", std::string(std::size_t(bytes), 'x') } } } };
    return QByteArray::fromStdString(body.dump());
}

QByteArray recordsAnswer(qint64 bytes)
{
    const std::string record = R"({"wordId":"w123456","word":"слово","translation":"词","difficulty":"easy"})";
    std::string out = R"({"code":2000,"data":[)";
    out.reserve(std::size_t(bytes) + record.size() + 8);
    while (qint64(out.size()) < bytes) {
        out += record;
        out += ',';
    }
    out.back() = ']';
    out += '}';
    return QByteArray::fromStdString(out);
}

QByteArray badItemsAnswer(qint64 bytes)
{
    std::string out = R"({"code":2000,"data":[)";
    out.reserve(std::size_t(bytes) + 8);
    while (qint64(out.size()) < bytes)
        out += "1,";
    out.back() = ']';
    out += '}';
    return QByteArray::fromStdString(out);
}

QByteArray manyKeysAnswer(qint64 bytes)
{
    std::string out = R"({"code":2000,"data":{)";
    out.reserve(std::size_t(bytes) + 32);
    for (qint64 i = 0; qint64(out.size()) < bytes; ++i)
        out += "\"k" + std::to_string(i) + "\":1,";
    out.back() = '}';
    out += '}';
    return QByteArray::fromStdString(out);
}

struct Shape {
    const char *name;
    QByteArray (*build)(qint64);
    bool listDecode;
};
const Shape kShapes[] = {
    { "long_text", &longTextAnswer, false },
    { "records", &recordsAnswer, false },
    { "bad_items_list", &badItemsAnswer, true },
    { "many_keys", &manyKeysAnswer, false },
};

struct WordItem {
    QString word;
    static WordItem fromJson(const Json &j) { return { jsonread::text(jsonread::object(j, "item"), "word") }; }
    Json toJson() const { return { { "word", toStdString(word) } }; }
};

void BM_LargeAnswer(benchmark::State &state)
{
    const Shape &shape = kShapes[state.range(0)];
    const qint64 size = state.range(1);
    const QByteArray body = shape.build(size);
    const OutsideServer server(body);
    pointTheClientAt(server);
    qint64 worstStall = 0;
    qint64 worstExtra = 0;
    for (auto _ : state) {
        PeakMemory memory;
        StallProbe stall;
        HttpResponse<Json> r
            = testsupport::runTask(HttpUtils::instance().get<Json>(QStringLiteral("/api/big")), 120000);
        // A body past the parser's value budget comes as its text; only a parsed one is decoded.
        const bool parsed = r.data && r.data->is_object();
        if (!parsed && !shape.listDecode)
            state.SkipWithError("answer not decoded");
        if (shape.listDecode && parsed) {
            const Json &answer = *r.data;
            const auto list = ApiResponse<QList<WordItem>>::list(&answer);
            benchmark::DoNotOptimize(list);
        }
        worstStall = std::max(worstStall, stall.worstMs());
        r = {};
        worstExtra = std::max(worstExtra, memory.extra());
    }
    reportFigures(state, body.size(), worstStall, worstExtra);
}
BENCHMARK(BM_LargeAnswer)
    // 1 KiB: the stall the machine's own load causes with next to nothing to read.
    ->ArgsProduct({ { 0, 1, 2, 3 }, { 1LL << 10, 2LL << 20, 11744051, 31LL << 20 } })
    ->ArgNames({ "shape", "bytes" })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

/// A dictionary entry whose content is one long text, as the word page asks for it: the answer is
/// received and parsed, its content parsed again and made into the entry, and the trees freed.
void BM_LargeDictionaryEntry(benchmark::State &state)
{
    const qint64 size = state.range(0);
    const Json content = { { "translation", "房子" }, { "etymology", std::string(std::size_t(size), 'x') } };
    const Json item = { { "queryWord", "дом" }, { "translation", "房子" }, { "contentJson", content.dump() } };
    const Json answer = { { "success", true }, { "code", 2000 }, { "message", "ok" }, { "data", Json::array({ item }) } };
    const QByteArray body = QByteArray::fromStdString(answer.dump());
    const OutsideServer server(body);
    pointTheClientAt(server);
    qint64 worstStall = 0;
    qint64 worstExtra = 0;
    for (auto _ : state) {
        DictionaryService::instance().clearCache();
        PeakMemory memory;
        StallProbe stall;
        std::optional<DictionaryData> entry = testsupport::runTask(
            DictionaryService::instance().queryDictionaryByWord(QStringLiteral(u"дом")), 120000);
        if (!entry || entry->etymology.value_or(QString()).size() != size)
            state.SkipWithError("entry not read");
        worstStall = std::max(worstStall, stall.worstMs());
        entry.reset();
        worstExtra = std::max(worstExtra, memory.extra());
    }
    reportFigures(state, body.size(), worstStall, worstExtra);
}
BENCHMARK(BM_LargeDictionaryEntry)
    ->Arg(2LL << 20)
    ->Arg(11744051)
    ->Arg(31LL << 20)
    ->ArgNames({ "bytes" })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

/// `record` repeated as a JSON array until the array is about `bytes` long.
std::string recordArray(const std::string &record, qint64 bytes)
{
    std::string out = "[";
    out.reserve(std::size_t(bytes) + record.size() + 2);
    while (qint64(out.size()) < bytes) {
        out += record;
        out += ',';
    }
    out.back() = ']';
    return out;
}

QByteArray textCheckAnswer(qint64 bytes)
{
    const std::string error = R"({"position":12,"errorText":"карова","correction":"корова",)"
                              R"("description":"拼写错误：应为 о","errorType":"spelling"})";
    return QByteArray::fromStdString(
        R"({"success":true,"code":200,"message":"ok","data":{"originalText":"Карова",)"
        R"("correctedText":"Корова","overallScore":80,"grammarScore":90,"spellingScore":70,"spellingErrors":[],)"
        R"("overallComment":"好","suggestions":["多读"],"grammarErrors":)"
        + recordArray(error, bytes) + "}}");
}

QByteArray translateAnswer(qint64 bytes)
{
    // The text the learner asked for, and the server's alternatives the reader passes over.
    const std::string alternative = R"({"text":"房子","score":0.5,"source":"dictionary"})";
    return QByteArray::fromStdString(R"({"success":true,"code":200,"message":"ok","data":{"translatedText":")"
        + std::string(std::size_t(bytes / 2), 'x') + R"(","fromCache":false,"sourceLanguage":"ru",)"
        + R"("targetLanguage":"zh","alternatives":)" + recordArray(alternative, bytes / 2) + "}}");
}

QByteArray declensionAnswer(qint64 bytes)
{
    const std::string form = R"({"form":"дома","case":"genitive","number":"singular","stress":2})";
    return QByteArray::fromStdString(R"({"success":true,"data":{"normal_form":"дом","pos":"NOUN","gender":"masc",)"
                                     R"("cases":{"nominative":"дом","genitive":"дома"},"forms":)"
        + recordArray(form, bytes) + "}}");
}

QByteArray learningWordsAnswer(qint64 bytes)
{
    const std::string word = R"({"wordId":"w123456","word":"слово","translation":"词","pronunciation":"слóво",)"
                             R"("partOfSpeech":"noun","examples":"Это слово.","exampleTranslation":"这是词。"})";
    return QByteArray::fromStdString(R"({"code":2000,"success":true,"message":"ok","data":{"totalCount":5,"words":)"
        + recordArray(word, bytes) + "}}");
}

QByteArray dictionarySearchAnswer(qint64 bytes)
{
    // Each item with a little content of its own: the service keeps every item by its word.
    std::string out = R"({"success":true,"code":2000,"message":"ok","data":[)";
    out.reserve(std::size_t(bytes) + 256);
    for (qint64 i = 0; qint64(out.size()) < bytes; ++i) {
        out += R"({"id":)" + std::to_string(i) + R"(,"queryWord":"слово)" + std::to_string(i)
            + R"(","translation":"词","partOfSpeech":"noun","contentJson":"{\"translation\":\"词\"}"},)";
    }
    out.back() = ']';
    out += '}';
    return QByteArray::fromStdString(out);
}

/// One call of a service as its page makes it; the text is what it came to. The page keeps what the
/// call brought, so the bench lets go of it beside the UI, as the page would not free it in the call.
struct NamedCall {
    const char *name;
    QByteArray (*build)(qint64);
    QString (*run)();
};

QString runTextCheck()
{
    TextCheckApiService service(HttpUtils::instance());
    TextCheckRequest request;
    request.rerororText = QStringLiteral(u"Карова");
    // Not const: moved to the worker, else the copy left here may be the last and free the
    // answer on the UI thread.
    std::optional<TextCheckResponse> answer = testsupport::runTask(service.checkText(request), 120000);
    const QString read = answer && answer->data ? answer->data->correctedText : QString();
    fw::releaseOnWorker(std::move(answer));
    return read;
}

QString runTranslate()
{
    TranslateApiService service(HttpUtils::instance());
    TranslationRequest request{ QStringLiteral(u"дом"), QStringLiteral("ru"), QStringLiteral("zh") };
    const std::optional<TranslationResponse> answer = testsupport::runTask(service.translate(request), 120000);
    return answer && answer->data ? answer->data->sourceLanguage : QString();
}

QString runDeclension()
{
    const AnalysisData data
        = testsupport::runTask(DeclensionService::_instance().analyze(QStringLiteral(u"дом")), 120000);
    return data.cases.genitive;
}

QString runStudyPlan()
{
    StudyPlanApi api;
    TodayWordsPage page
        = testsupport::runTask(api.getWords(QStringLiteral("b1"), false, QStringLiteral("traditional"), 1, 20), 120000);
    const QString read = page.words.isEmpty() ? QString() : page.words.first().word;
    fw::releaseOnWorker(std::move(page));
    return read;
}

QString runLearningWords()
{
    VocabularyApi api;
    HttpResponse<ApiResponse<LearningWordsResponse>> answer = testsupport::runTask(
        api.getLearningWords(QStringLiteral("b1"), QStringLiteral("traditional"), 20, false), 120000);
    const bool read = answer.data && answer.data->data && !answer.data->data->words.isEmpty();
    return read ? answer.data->data->words.first().word() : QString();
}

QString runDictionarySearch()
{
    QList<SearchResultItem> items
        = testsupport::runTask(DictionaryService::instance().searchDictionaryList(QStringLiteral(u"слово")), 120000);
    const QString read = items.isEmpty() ? QString() : items.first().queryWord;
    fw::releaseOnWorker(std::move(items));
    DictionaryService::instance().clearCache();
    return read;
}

QByteArray dictionaryEntryAnswer(qint64 bytes)
{
    const Json content = { { "translation", "房子" }, { "etymology", std::string(std::size_t(bytes), 'x') } };
    const Json item = { { "queryWord", "дом" }, { "translation", "房子" }, { "contentJson", content.dump() } };
    return QByteArray::fromStdString(
        Json{ { "success", true }, { "code", 2000 }, { "message", "ok" }, { "data", Json::array({ item }) } }.dump());
}

/// The word page after a search: the entry comes from the search's cache, not from the server.
QString runDictionaryCachedWord()
{
    DictionaryService &service = DictionaryService::instance();
    QList<SearchResultItem> items = testsupport::runTask(service.searchDictionaryList(QStringLiteral(u"дом")), 120000);
    fw::releaseOnWorker(std::move(items));
    std::optional<DictionaryData> entry
        = testsupport::runTask(service.queryDictionaryByWord(QStringLiteral(u"дом")), 120000);
    const QString read = entry ? entry->translation : QString();
    fw::releaseOnWorker(std::move(entry));
    service.clearCache();
    return read;
}

QByteArray favoriteCheckAnswer(qint64 bytes)
{
    // A server that answers the check with one long text.
    return QByteArray::fromStdString('"' + std::string(std::size_t(bytes), 'x') + '"');
}

QString runFavoriteCheck()
{
    FavoriteWordService service(std::make_shared<FavoriteWordApi>());
    const bool state = testsupport::runTask(
        service.isWordFavorited(FavoriteWordService::rerororWordType, QStringLiteral("w1")), 120000);
    return state ? QStringLiteral("true") : QStringLiteral("false");
}

QByteArray learnedWordsAnswer(qint64 bytes)
{
    const std::string word = R"({"wordId":"w123456","word":"слово","translation":"词","pronunciation":"слóво",)"
                             R"("partOfSpeech":"noun","difficulty":"A1","examples":"Это слово.","exampleTranslation":"这是词。",)"
                             R"("tags":["a"],"imageUrl":null,"learningMode":"traditional","wordbookId":"b1","wordbookTitle":"书",)"
                             R"("memoryStage":2,"nextReviewDate":"2024-05-01T21:07:33","isMastered":false,)"
                             R"("firstLearnedAt":"2024-05-01T21:07:33","lastLearnedAt":"2024-05-01T21:07:33"})";
    return QByteArray::fromStdString(R"({"success":true,"code":2000,"message":"ok","data":{"learnedWords":)"
        + recordArray(word, bytes)
        + R"(,"totalCount":1,"currentPage":1,"pageSize":20,"totalPages":1,"hasNext":false,"hasPrevious":false}})");
}

QString runLearnedWords()
{
    LearningRecordApi api;
    std::optional<LearnedWordsResponseDto> page = testsupport::runTask(api.getLearnedWords({}), 120000);
    const QString read = page && !page->learnedWords.isEmpty() ? page->learnedWords.first().word : QString();
    fw::releaseOnWorker(std::move(page));
    return read;
}

const NamedCall kNamedCalls[] = {
    { "text_check", &textCheckAnswer, &runTextCheck },
    { "translate", &translateAnswer, &runTranslate },
    { "declension", &declensionAnswer, &runDeclension },
    { "study_plan", &learningWordsAnswer, &runStudyPlan },
    { "learning_words", &learningWordsAnswer, &runLearningWords },
    { "dictionary_search", &dictionarySearchAnswer, &runDictionarySearch },
    { "is_favorited", &favoriteCheckAnswer, &runFavoriteCheck },
    { "learned_words", &learnedWordsAnswer, &runLearnedWords },
    { "dictionary_cached_word", &dictionaryEntryAnswer, &runDictionaryCachedWord },
};

/// The calls a large answer stalled before, each as its service makes it: the answer received,
/// parsed, logged, decoded into the service's records and freed, up to the client's size limit.
void BM_LargeNamedCall(benchmark::State &state)
{
    const NamedCall &call = kNamedCalls[state.range(0)];
    state.SetLabel(call.name);
    const QByteArray body = call.build(state.range(1));
    const OutsideServer server(body);
    pointTheClientAt(server);
    qputenv("ZORVIK_MORPH_BASE_URL", server.baseUrl().toUtf8());
    qint64 worstStall = 0;
    qint64 worstExtra = 0;
    for (auto _ : state) {
        PeakMemory memory;
        StallProbe stall;
        if (call.run().isEmpty())
            state.SkipWithError("answer not read");
        worstStall = std::max(worstStall, stall.worstMs());
        worstExtra = std::max(worstExtra, memory.extra());
    }
    reportFigures(state, body.size(), worstStall, worstExtra);
}
BENCHMARK(BM_LargeNamedCall)
    ->ArgsProduct({ { 0, 1, 2, 3, 4, 5, 6, 7, 8 }, { 2LL << 20, 11744051, 31LL << 20 } })
    ->ArgNames({ "call", "bytes" })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

ZORVIK_BENCH_MAIN("large_answer")(int argc, char **argv)
{
    return bench::runInApp(argc, argv);
}
