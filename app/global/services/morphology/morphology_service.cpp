/*
 * Asks the morphology server about a word and turns its JSON answers into typed records. Each
 * public query goes through _fetch, which sends the request and has _readFetch check and decode
 * the answer beside the UI, then logs by outcome and returns an empty optional on failure. Smart
 * analysis adds more: received answers are remembered, callers asking for the same word join one
 * request, and failures raise a toast. For pronouns, a local declension table can fill in for the
 * server. The remembered answers and running requests are static and have no lock, so
 * smartAnalysis and forgetAnswers must be called from one thread.
 */
#include "global/services/morphology/morphology_service.h"

#include "base/log_mask.h"
#include "base/outside_json.h"
#include "config/server_config.h"
#include "framework/completion.h"
#include "global/services/morphology/pronoun_declension_data.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QHash>

namespace {

// Shown when the server did answer, but with a status other than 200 or without a JSON object; the
// text below covers exceptions, including JSON that would not parse.
const QString kMorphUnavailable = QStringLiteral(u"形态学分析服务暂时不可用");
const QString kMorphConnectFailed = QStringLiteral(u"网络或者服务器连接失败，请检查网络设置或稍后重试，请稍后重试");

void morphLog(const QString &message)
{
    LogUtils::printLog(MorphologyService::logTag, message);
}

void morphLogError(const QString &message, const char *method)
{
    LogUtils::printLog(MorphologyService::logTag, message, QStringLiteral("MorphologyService.") + QLatin1String(method),
        LogLevel::error);
}

using SmartAnswer = std::optional<SmartAnalysisResult>;

/// The analyses on their way, by server, language and word, with the callers waiting for each.
QHash<QString, QList<fw::Completion<SmartAnswer>>> &smartFlights()
{
    // Created on first use and shared by all service objects, so callers going through different
    // objects still join one request. An entry with an empty list means a request is running and
    // nobody else waits yet.
    static QHash<QString, QList<fw::Completion<SmartAnswer>>> flights;
    return flights;
}

/// The analyses received, by server, language and word: the cards of one word (question, result,
/// their rebuilds at each width) all ask for it, and one answer serves them. A failure is not kept,
/// so a retry asks again.
QHash<QString, SmartAnalysisResult> &smartAnswers()
{
    static QHash<QString, SmartAnalysisResult> answers;
    return answers;
}

// Line feeds keep the three parts apart. The word is used exactly as given, so "Дом" and "дом" are
// asked and remembered separately.
QString smartKey(const QString &language, const QString &word)
{
    // The server is part of the key: switching it must not serve another server's answers.
    return ServerConfig::morphBaseUrl() + QLatin1Char('\n') + language + QLatin1Char('\n') + word;
}

RequestOptions morphOptions()
{
    RequestOptions options;
    // Read afresh for each request, so a change of server applies from the next one.
    options.baseUrl = ServerConfig::morphBaseUrl();
    options.onlyWriteLogging = false;
    return options;
}

} // namespace

// A null client selects the shared HttpUtils instance.
MorphologyService::MorphologyService(HttpUtils *client) : m_client(client ? client : &HttpUtils::instance())
{
}

// Has three results: the object, an empty optional for an empty body or JSON that is not an
// object, and an exception for text that does not parse. So "[1]" ends as noObject in _readFetch,
// while "{" ends as error.
std::optional<Json> MorphologyService::_decodeJsonMap(HttpResponse<Json> answer)
{
    // An object the client already parsed is moved out and spares a second parse.
    if (answer.data && answer.data->is_object())
        return std::move(answer.data);
    if (answer.body.isEmpty())
        return std::nullopt;
    // The same bounded parser as the client's: a body too deep for it is invalid JSON here too.
    std::string why;
    // The view points into answer.body, which lives until this function returns.
    Json parsed = parseOutsideJson(std::string_view(answer.body.constData(), std::size_t(answer.body.size())), why);
    if (parsed.is_discarded())
        throw JsonDecodeError("invalid JSON: " + why);
    if (!parsed.is_object())
        return std::nullopt;
    return parsed;
}

// Converts exceptions into an error outcome, so decoding trouble reaches the callers as data. The
// record is set only on the way to ok, which is why callers can return it as it is: it is empty
// after any failure.
template <class R> MorphologyService::Fetch<R> MorphologyService::_readFetch(HttpResponse<Json> answer)
{
    Fetch<R> fetch;
    try {
        // Status and body are copied for the log before the answer is moved into _decodeJsonMap
        // below.
        fetch.status = answer.statusCode ? QString::number(*answer.statusCode) : QStringLiteral("null");
        fetch.body = cutForLog(answer.body);
        // A missing status also compares unequal to 200 and counts as a bad status, logged as
        // "null".
        if (answer.statusCode != 200) {
            fetch.outcome = Fetch<R>::Outcome::badStatus;
            return fetch;
        }
        const std::optional<Json> object = _decodeJsonMap(std::move(answer));
        if (!object) {
            fetch.outcome = Fetch<R>::Outcome::noObject;
            return fetch;
        }
        fetch.record = R::fromJson(*object);
        fetch.outcome = Fetch<R>::Outcome::ok;
    } catch (const std::exception &e) {
        fetch.outcome = Fetch<R>::Outcome::error;
        fetch.error = QString::fromUtf8(e.what());
    } catch (...) {
        fetch.outcome = Fetch<R>::Outcome::error;
        fetch.error = QStringLiteral("unknown error");
    }
    return fetch;
}

template <class R>
QCoro::Task<MorphologyService::Fetch<R>> MorphologyService::_fetch(
    QString path, QString word, QString language, QueryParams extra)
{
    // The handlers below fill in only the error text and leave the outcome as a fresh Fetch has
    // it, so changing that default changes how callers class a request that threw.
    Fetch<R> fetch;
    std::optional<HttpResponse<Json>> answer;
    try {
        GetArgs<Json> args;
        args.query = { { QStringLiteral("word"), word }, { QStringLiteral("language"), language } };
        args.query.append(extra);
        args.options = morphOptions();
        answer = co_await m_client->get<Json>(path, args);
    } catch (const std::exception &e) {
        fetch.error = QString::fromUtf8(e.what());
        co_return fetch;
    } catch (...) {
        fetch.error = QStringLiteral("unknown error");
        co_return fetch;
    }
    // A large answer is read, and its value freed, beside the UI.
    auto reading = HttpUtils::readBesideUi<Fetch<R>>(std::move(*answer), &MorphologyService::_readFetch<R>);
    co_return co_await std::move(reading);
}

// Tries the remembered answers, then a running request, and only then asks the server. If three
// cards ask for one word at once, the first sends the request, the other two wait on it, and all
// three get the same answer.
QCoro::Task<std::optional<SmartAnalysisResult>> MorphologyService::smartAnalysis(QString language, QString word)
{
    // Taken once before any wait, so an answer that arrives after a change of server is still
    // filed under the server it was asked from.
    const QString key = smartKey(language, word);
    if (auto known = smartAnswers().constFind(key); known != smartAnswers().constEnd())
        co_return *known;
    if (auto it = smartFlights().find(key); it != smartFlights().end()) {
        fw::Completion<SmartAnswer> answer;
        // The waiter is registered before the coroutine suspends, and the iterator is not used
        // afterwards because the hash may change during the wait.
        it->append(answer);
        auto shared = fw::Completion<SmartAnswer>::wait(answer);
        co_return co_await std::move(shared);
    }
    // Marks the request as running before the first wait. Nothing suspends between the lookup
    // above and this line, so a second request for the same key cannot slip in.
    smartFlights().insert(key, {});
    SmartAnswer answer;
    try {
        auto asking = _askSmartAnalysis(language, word);
        answer = co_await std::move(asking);
    } catch (const std::exception &e) {
        // Nobody may be left waiting on an analysis that broke.
        morphLogError(QStringLiteral(u"智能分析异常: ") + QString::fromUtf8(e.what()), "smartAnalysis");
    }
    if (answer) {
        QHash<QString, SmartAnalysisResult> &answers = smartAnswers();
        // At the limit all answers are dropped instead of the oldest one; forgotten words are
        // simply asked again when next needed.
        if (answers.size() >= maxRememberedAnswers)
            answers.clear();
        answers.insert(key, *answer);
    }
    // The entry is removed before anyone is woken: a waiter that asks again at once then finds the
    // remembered answer or, after a failure, starts a new request instead of joining a finished
    // one. The local list also stays valid if a woken caller changes the hash.
    const QList<fw::Completion<SmartAnswer>> waiting = smartFlights().take(key);
    for (fw::Completion<SmartAnswer> completion : waiting)
        completion.complete(answer);
    co_return answer;
}

// Drops the answers for every server and language. Requests already running are untouched and will
// still store their answers when they finish.
void MorphologyService::forgetAnswers()
{
    smartAnswers().clear();
}

// Does the asking for smartAnalysis, without looking at remembered answers. A toast accompanies
// each failed outcome here, while the other queries only log.
QCoro::Task<std::optional<SmartAnalysisResult>> MorphologyService::_askSmartAnalysis(QString language, QString word)
{
    morphLog(QStringLiteral(u"智能分析请求: ") + word + QStringLiteral(" (") + language + QStringLiteral(")"));
    using F = Fetch<SmartAnalysisResult>;
    const QString path = QStringLiteral("/api/morph/smart-analysis");
    auto request = _fetch<SmartAnalysisResult>(path, word, language);
    const F fetch = co_await std::move(request);
    switch (fetch.outcome) {
    case F::Outcome::badStatus:
        morphLog(QStringLiteral(u"智能分析失败: ") + fetch.status);
        ToastUtils::showEpisodeError(MorphologyService::logTag, kMorphUnavailable);
        co_return std::nullopt;
    case F::Outcome::noObject:
        morphLog(QStringLiteral(u"智能分析返回空数据"));
        ToastUtils::showEpisodeError(MorphologyService::logTag, kMorphUnavailable);
        co_return std::nullopt;
    case F::Outcome::error:
        morphLogError(QStringLiteral(u"智能分析异常: ") + fetch.error, "smartAnalysis");
        ToastUtils::showEpisodeError(MorphologyService::logTag, kMorphConnectFailed);
        co_return std::nullopt;
    case F::Outcome::ok:
        break;
    }
    // A good answer closes the error episode kept under the same tag as the toasts above.
    ToastUtils::endEpisode(MorphologyService::logTag);
    const SmartAnalysisResult &result = *fetch.record;
    morphLog(QStringLiteral(u"智能分析成功: ") + result.input);
    // A pronoun that came without a noun declension is completed from the local table, looked up
    // by the word asked for. If the table lacks the word, the server's result is returned
    // unchanged.
    if (result.primaryPos == QLatin1String("NPRO") && !result.analysis.comprehensiveChanges.nounDeclension) {
        morphLog(QStringLiteral(u"检测到代词但缺少变格数据，尝试使用本地备用数据"));
        if (const DeclensionResult *table = PronounDeclensionData::getDeclension(word)) {
            morphLog(QStringLiteral(u"使用本地代词数据补充变格信息: ") + word);
            co_return _enrichSmartAnalysisWithLocalDeclension(result, *table);
        }
    }
    co_return result;
}

// An answer without a JSON object is the one failure that leaves no log line here; the caller sees
// an empty result all the same.
QCoro::Task<std::optional<RootAspectAnalysisResult>> MorphologyService::rootAspectAnalysis(
    QString language, QString word)
{
    morphLog(QStringLiteral(u"词根体分析请求: ") + word + QStringLiteral(" (") + language + QStringLiteral(")"));
    using F = Fetch<RootAspectAnalysisResult>;
    const QString path = QStringLiteral("/api/morph/root-aspect-analysis");
    auto request = _fetch<RootAspectAnalysisResult>(path, word, language);
    const F fetch = co_await std::move(request);
    if (fetch.outcome == F::Outcome::badStatus)
        morphLog(QStringLiteral(u"词根体分析失败: ") + fetch.status);
    else if (fetch.outcome == F::Outcome::error)
        morphLogError(QStringLiteral(u"词根体分析异常: ") + fetch.error, "rootAspectAnalysis");
    else if (fetch.outcome == F::Outcome::ok)
        morphLog(QStringLiteral(u"词根体分析成功: ") + fetch.record->input);
    co_return fetch.record;
}

QCoro::Task<std::optional<VerbConjugationResult>> MorphologyService::verbConjugation(QString language, QString word)
{
    using F = Fetch<VerbConjugationResult>;
    const QString path = QStringLiteral("/api/morph/verb-conjugation");
    auto request = _fetch<VerbConjugationResult>(path, word, language);
    const F fetch = co_await std::move(request);
    if (fetch.outcome == F::Outcome::badStatus)
        morphLog(QStringLiteral(u"动词变位失败: ") + fetch.status);
    else if (fetch.outcome == F::Outcome::error)
        morphLogError(QStringLiteral(u"动词变位异常: ") + fetch.error, "verbConjugation");
    co_return fetch.record;
}

QCoro::Task<std::optional<AdjectiveDeclensionResult>> MorphologyService::adjectiveDeclension(
    QString language, QString word)
{
    using F = Fetch<AdjectiveDeclensionResult>;
    const QString path = QStringLiteral("/api/morph/adjective-declension");
    auto request = _fetch<AdjectiveDeclensionResult>(path, word, language);
    const F fetch = co_await std::move(request);
    if (fetch.outcome == F::Outcome::badStatus)
        morphLog(QStringLiteral(u"形容词变格失败: ") + fetch.status);
    else if (fetch.outcome == F::Outcome::error)
        morphLogError(QStringLiteral(u"形容词变格异常: ") + fetch.error, "adjectiveDeclension");
    co_return fetch.record;
}

// The one query that replaces a failed answer: bad status, missing object and exception all lead
// to the local pronoun table. A successful answer is returned as it is, without consulting that
// table.
QCoro::Task<std::optional<DeclensionResult>> MorphologyService::declension(
    QString language, QString word, std::optional<QString> pos)
{
    morphLog(QStringLiteral(u"变格分析请求: ") + word + QStringLiteral(" (") + language + QStringLiteral(")"));
    QueryParams extra;
    // The part of speech is sent only when the caller knows it.
    if (pos)
        extra.append({ QStringLiteral("pos"), *pos });
    using F = Fetch<DeclensionResult>;
    const QString path = QStringLiteral("/api/morph/declension");
    auto request = _fetch<DeclensionResult>(path, word, language, extra);
    const F fetch = co_await std::move(request);
    switch (fetch.outcome) {
    case F::Outcome::ok:
        morphLog(QStringLiteral(u"变格分析成功: ") + word);
        co_return fetch.record;
    case F::Outcome::badStatus:
        morphLog(QStringLiteral(u"变格分析失败: ") + fetch.status + QStringLiteral(" - ") + fetch.body);
        break;
    case F::Outcome::error:
        morphLogError(QStringLiteral(u"名词变格异常: ") + fetch.error, "declension");
        break;
    case F::Outcome::noObject:
        break;
    }
    co_return _getFallbackDeclension(word, pos);
}

QCoro::Task<std::optional<SpellCheckResult>> MorphologyService::spellCheck(QString language, QString word)
{
    using F = Fetch<SpellCheckResult>;
    const QString path = QStringLiteral("/api/morph/spell-check");
    auto request = _fetch<SpellCheckResult>(path, word, language);
    const F fetch = co_await std::move(request);
    if (fetch.outcome == F::Outcome::badStatus)
        morphLog(QStringLiteral(u"拼写检查失败: ") + fetch.status);
    else if (fetch.outcome == F::Outcome::error)
        morphLogError(QStringLiteral(u"拼写检查异常: ") + fetch.error, "spellCheck");
    co_return fetch.record;
}

// Takes no language, since the request is always sent for Russian.
QCoro::Task<std::optional<ComprehensiveChangesResult>> MorphologyService::comprehensiveChanges(QString word)
{
    using F = Fetch<ComprehensiveChangesResult>;
    const QString path = QStringLiteral("/api/morph/comprehensive-changes");
    auto request = _fetch<ComprehensiveChangesResult>(path, word, QStringLiteral("ru"));
    const F fetch = co_await std::move(request);
    if (fetch.outcome == F::Outcome::badStatus)
        morphLog(QStringLiteral(u"全面变化失败: ") + fetch.status);
    else if (fetch.outcome == F::Outcome::error)
        morphLogError(QStringLiteral(u"全面变化异常: ") + fetch.error, "comprehensiveChanges");
    co_return fetch.record;
}

// Without a part of speech the word is simply looked up; with one, only NPRO is. Asking for a NOUN
// therefore gives an empty result even if the word is in the pronoun table.
std::optional<DeclensionResult> MorphologyService::_getFallbackDeclension(
    const QString &word, const std::optional<QString> &pos)
{
    if (pos && *pos != QLatin1String("NPRO"))
        return std::nullopt;
    const DeclensionResult *table = PronounDeclensionData::getDeclension(word);
    if (!table)
        return std::nullopt;
    morphLog(QStringLiteral(u"使用本地代词数据: ") + word);
    return *table;
}

// Works on a copy because the fetched result is const, and changes only the noun declension.
// smartAnalysis then remembers the completed copy, so later callers get the local forms as well.
SmartAnalysisResult MorphologyService::_enrichSmartAnalysisWithLocalDeclension(
    const SmartAnalysisResult &result, const DeclensionResult &table)
{
    SmartAnalysisResult enriched = result;
    enriched.analysis.comprehensiveChanges.nounDeclension = table;
    return enriched;
}
