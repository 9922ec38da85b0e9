/*
 * Finds the stressed form of words through a stress server, with a preferences cache in front of
 * it. Two process-wide tables join callers: one maps a word being looked up to those waiting for
 * it, the other gathers words for the next batch of an HTTP client. A single lookup checks the
 * network, then the cache, then posts; gathered words wait for a zero-delay timer and then take
 * the same steps together. A direct batch uses neither table and only writes the cache. The tables
 * have no lock, so calls belong on the application's thread, where the timer fires.
 */
#include "global/services/stress/stress_service.h"

#include "base/failure_text.h"
#include "base/http_utils.h"
#include "base/outside_json.h"
#include "config/server_config.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/completion.h"
#include "utils/network_utils.h"
#include "utils/sp_service.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace {

const QString kEmptyWord = QStringLiteral(u"单词不能为空");
const QString kEmptyList = QStringLiteral(u"单词列表不能为空");
// The text spells out the limit as 100 while the check compares with `batchLimit`, so the two have
// to change together.
const QString kTooMany = QStringLiteral(u"批量查询最多支持100个单词");
const QString kOffline = QStringLiteral(u"网络连接不可用，请检查网络设置");
const QString kEmptyBody = QStringLiteral(u"响应数据为空");
const QString kMalformed = QStringLiteral(u"数据格式错误");

// Case is folded but spaces are kept: "Дом" and "дом" share one entry, while " дом" gets its own.
QString cacheKey(const QString &word)
{
    return StressService::cachePrefix + word.toLower();
}

RequestOptions stressOptions()
{
    RequestOptions options;
    options.baseUrl = ServerConfig::stressBaseUrl();
    options.onlyWriteLogging = false;
    return options;
}

PostArgs<Json> jsonArgs()
{
    PostArgs<Json> args;
    args.options = stressOptions();
    return args;
}

/// A result worth keeping: a success that names a stressed form.
bool worthCaching(const StressResult &result)
{
    return result.success && !result.stressedWord.trimmed().isEmpty();
}

// Returns the stored result, or none for a missing, unreadable or outdated entry. Only an outdated
// one sets `expired`; nothing is deleted here, because removal has to be awaited and so falls to
// the caller. `expired` can be true only when `prefs` is not null.
std::optional<StressResult> readCache(SpService *prefs, const QString &key, bool *expired)
{
    *expired = false;
    try {
        if (!prefs || !prefs->containsKey(key))
            return std::nullopt;
        const Json entry = parseOutsideJson(toStdString(prefs->getString(key)));
        const QString savedText = jsonread::text(entry, "cacheTime");
        const QDateTime saved = QDateTime::fromString(savedText, Qt::ISODateWithMs);
        if (!saved.isValid())
            return std::nullopt;
        // An entry exactly `cacheLifeSeconds` old already counts as expired.
        if (fw::Clock::instance().now() >= saved.addSecs(StressService::cacheLifeSeconds)) {
            *expired = true;
            return std::nullopt;
        }
        const Json *result = jsonread::member(entry, "result");
        if (!result)
            return std::nullopt;
        return StressResult::fromJson(*result);
    } catch (...) {
        // A corrupt entry counts as none and stays where it is.
        return std::nullopt;
    }
}

/// Entries without a readable time count as the oldest.
QDateTime savedAt(const SpService &prefs, const QString &key)
{
    try {
        const Json entry = parseOutsideJson(toStdString(prefs.getString(key)));
        const QDateTime saved = QDateTime::fromString(jsonread::text(entry, "cacheTime"), Qt::ISODateWithMs);
        if (saved.isValid())
            return saved;
    } catch (...) {
    }
    return QDateTime::fromMSecsSinceEpoch(0);
}

// Trims the stress entries back to `maxCacheEntries`, leaving other preferences alone. Every
// remaining entry is parsed for its time, but only once the limit is exceeded.
QCoro::Task<> dropOldestEntries(SpService *prefs)
{
    QStringList keys = prefs->getKeys();
    keys.removeIf([](const QString &key) { return !key.startsWith(StressService::cachePrefix); });
    if (keys.size() <= StressService::maxCacheEntries)
        co_return;
    QList<QPair<QDateTime, QString>> byAge;
    byAge.reserve(keys.size());
    for (const QString &key : keys)
        byAge.append({ savedAt(*prefs, key), key });
    // Pairs sort by time first, then by key. With a limit of 3 and five entries, `excess` is 2 and
    // the first two go; unreadable entries, dated to the epoch, lead the list.
    std::sort(byAge.begin(), byAge.end());
    const qsizetype excess = byAge.size() - StressService::maxCacheEntries;
    for (qsizetype i = 0; i < excess; ++i)
        co_await prefs->remove(byAge[i].second);
}

/// The message for an answer that failed: the app's reason, after the prefix when one came.
QString failedAnswerText(const QString &statusMessage, std::optional<int> status)
{
    const QString reason = FailureText::forStatus(status, statusMessage);
    if (!status)
        return reason;
    return QStringLiteral(u"API请求失败: ") + reason;
}

// Word and result are taken by value because the coroutine's frame must own them across the
// awaits. Trimming runs after the new entry is stored, so that entry is part of the count.
QCoro::Task<> writeCache(QString word, StressResult result)
{
    SpService *prefs = SpService::ready();
    if (!prefs)
        co_return;
    Json entry = Json::object();
    entry["result"] = result.toJson();
    entry["cacheTime"] = toStdString(fw::Clock::instance().now().toString(Qt::ISODateWithMs));
    const QString text = toQString(entry.dump());
    co_await prefs->setString(cacheKey(word), text);
    co_await dropOldestEntries(prefs);
}

/// The lookups on their way, by word, with the callers waiting for each one's answer.
QHash<QString, QList<fw::Completion<StressResult>>> &stressFlights()
{
    static QHash<QString, QList<fw::Completion<StressResult>>> flights;
    return flights;
}

/// Words asked through `getStressInBatch` this turn, by the client that will send them.
QHash<HttpUtils *, QStringList> &gatheredWords()
{
    static QHash<HttpUtils *, QStringList> gathered;
    return gathered;
}

// The word leaves the table before anyone is answered, so a caller that resumes and asks again
// starts a new lookup instead of joining a list that has already been served.
void answerFlight(const QString &word, const StressResult &result)
{
    const QList<fw::Completion<StressResult>> waiting = stressFlights().take(word);
    for (fw::Completion<StressResult> answer : waiting)
        answer.complete(result);
}

// The form in which asked words and the server's `originalWord` are compared: " Дом " and "дом"
// both become "дом".
QString batchKey(const QString &word)
{
    return word.trimmed().toLower();
}

} // namespace

// A null client means the shared one. The pointer is also kept by the batch timer and the sending
// coroutine, so the client must outlive any batch gathered for it.
StressService::StressService(HttpUtils *client) : m_client(client ? client : &HttpUtils::instance())
{
}

// The first caller for a word does the lookup and the later ones wait for its answer. The table is
// keyed by the text exactly as passed, so "Дом" and "дом" are two lookups even though they share a
// cache entry.
QCoro::Task<StressResult> StressService::getStress(QString word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        co_return StressResult::makeError(word, kEmptyWord);
    // The cells of one table often hold the same form several times: one request answers them all.
    QHash<QString, QList<fw::Completion<StressResult>>> &flights = stressFlights();
    if (auto it = flights.find(word); it != flights.end()) {
        fw::Completion<StressResult> answer;
        it->append(answer);
        auto shared = fw::Completion<StressResult>::wait(answer);
        co_return co_await std::move(shared);
    }
    // The empty list marks the lookup as running; this caller is not in it, since it returns the
    // result itself. Search and insert happen with no await between them, otherwise two callers
    // could both start a request.
    flights.insert(word, {});
    std::optional<StressResult> result;
    try {
        auto lookup = _lookUp(word, trimmed);
        result = co_await std::move(lookup);
    } catch (const std::exception &) {
        // Nobody may be left waiting on a lookup that broke.
        result = StressResult::makeError(word, FailureText::forError(std::current_exception()));
    }
    const QList<fw::Completion<StressResult>> waiting = stressFlights().take(word);
    for (fw::Completion<StressResult> answer : waiting)
        answer.complete(*result);
    co_return *result;
}

// The network check comes before the cache, so an offline call gets the offline message even for a
// cached word. The server is sent the trimmed word, while the cache and error results use the word
// as passed.
QCoro::Task<StressResult> StressService::_lookUp(QString word, QString trimmed)
{
    const bool online = co_await NetworkUtils::isNetworkAvailable(probeLimitMs);
    if (!online)
        co_return StressResult::makeError(word, kOffline);

    SpService *prefs = SpService::ready();
    bool expired = false;
    if (std::optional<StressResult> cached = readCache(prefs, cacheKey(word), &expired))
        co_return *cached;
    if (expired)
        co_await prefs->remove(cacheKey(word));

    QString failure;
    try {
        Json body = Json::object();
        body["word"] = toStdString(trimmed);
        HttpResponse<Json> response = co_await m_client->post<Json>(QStringLiteral("/api/stress"), body, jsonArgs());
        // A large answer is read, and its value freed, beside the UI.
        auto reading = HttpUtils::readBesideUi<StressResult>(std::move(response), [word](HttpResponse<Json> answer) {
            if (answer.statusCode != 200)
                return StressResult::makeError(word, failedAnswerText(answer.statusMessage, answer.statusCode));
            if (answer.body.isEmpty() || !answer.data || answer.data->is_null())
                return StressResult::makeError(word, kEmptyBody);
            return StressResult::fromJson(*answer.data);
        });
        StressResult result = co_await std::move(reading);
        if (worthCaching(result))
            co_await writeCache(word, result);
        co_return result;
    } catch (const JsonDecodeError &) {
        // The server answered, but not with a stress result: not a network failure.
        failure = kMalformed;
    } catch (const std::exception &) {
        failure = FailureText::forError(std::current_exception());
    }
    co_return StressResult::makeError(word, failure);
}

// More than `batchLimit` words are refused as a whole, not split. The cache is not consulted, so
// each accepted call posts all its words.
QCoro::Task<BatchStressResult> StressService::getBatchStress(QStringList words)
{
    if (words.isEmpty())
        co_return BatchStressResult::makeError(kEmptyList);
    if (words.size() > batchLimit)
        co_return BatchStressResult::makeError(kTooMany);
    const bool online = co_await NetworkUtils::isNetworkAvailable(probeLimitMs);
    if (!online)
        co_return BatchStressResult::makeError(kOffline);
    auto post = _postBatch(std::move(words));
    co_return co_await std::move(post);
}

// Counts distinct words, not callers, over all service instances; words gathered but not yet sent
// are included.
qsizetype StressService::lookupsOnTheirWay()
{
    return stressFlights().size();
}

// Joins a running lookup of the same word, even one begun by `getStress`; otherwise the word is
// queued for the next batch. Asking "a", "b", "a" in one turn queues "a" and "b", starts one
// timer, and leaves two callers waiting on "a".
QCoro::Task<StressResult> StressService::getStressInBatch(QString word)
{
    if (word.trimmed().isEmpty())
        co_return StressResult::makeError(word, kEmptyWord);
    QHash<QString, QList<fw::Completion<StressResult>>> &flights = stressFlights();
    fw::Completion<StressResult> answer;
    if (auto it = flights.find(word); it != flights.end()) {
        it->append(answer);
    } else {
        flights.insert(word, { answer });
        QStringList &gathered = gatheredWords()[m_client];
        if (gathered.isEmpty()) {
            // The first word of this turn: the rest of the table joins it before the call goes.
            HttpUtils *client = m_client;
            QTimer::singleShot(0, QCoreApplication::instance(), [client] {
                // Taking the list out leaves it empty, so the next new word starts a fresh timer.
                // The words stay in the lookup table until answered, so repeats during the request
                // still join it.
                QStringList words = gatheredWords().take(client);
                fw::fireAndForget(_sendGathered(client, std::move(words)), QStringLiteral("StressService.batch"));
            });
        }
        gathered.append(word);
    }
    auto shared = fw::Completion<StressResult>::wait(answer);
    co_return co_await std::move(shared);
}

// Works from the client alone, so it does not depend on the service object that gathered the
// words. Callers are answered after all parts have finished, not part by part.
QCoro::Task<> StressService::_sendGathered(HttpUtils *client, QStringList words)
{
    // Everyone waiting hears an answer, whatever happens on the way.
    QHash<QString, StressResult> answers;
    try {
        const bool online = co_await NetworkUtils::isNetworkAvailable(probeLimitMs);
        QStringList toAsk;
        SpService *prefs = SpService::ready();
        for (const QString &word : words) {
            if (!online) {
                answers.insert(word, StressResult::makeError(word, kOffline));
                continue;
            }
            bool expired = false;
            if (std::optional<StressResult> cached = readCache(prefs, cacheKey(word), &expired)) {
                answers.insert(word, *cached);
                continue;
            }
            if (expired)
                co_await prefs->remove(cacheKey(word));
            toAsk.append(word);
        }
        StressService service(client);
        // Parts go one after another: with a limit of 100, 250 words are sent as 100, 100 and 50.
        // A part that fails gives errors to its own words only, and the next part is still sent.
        for (qsizetype from = 0; from < toAsk.size(); from += batchLimit) {
            const QStringList part = toAsk.mid(from, batchLimit);
            auto post = service._postBatch(part);
            const BatchStressResult batch = co_await std::move(post);
            // Results are matched by word, not by position, so a reordered or shorter answer still
            // reaches the right callers. If two results share a key, the later one wins.
            QHash<QString, StressResult> byWord;
            for (const StressResult &r : batch.results)
                byWord.insert(batchKey(r.originalWord), r);
            for (const QString &word : part) {
                if (!batch.success)
                    answers.insert(word, StressResult::makeError(word, batch.error.value_or(kEmptyBody)));
                else if (auto found = byWord.constFind(batchKey(word)); found != byWord.constEnd())
                    answers.insert(word, *found);
                else
                    answers.insert(word, StressResult::makeError(word, kEmptyBody));
            }
        }
    } catch (const std::exception &) {
        const QString message = FailureText::forError(std::current_exception());
        // Words already answered, from the cache or an earlier part, keep their answers; only the
        // rest get the error.
        for (const QString &word : words)
            if (!answers.contains(word))
                answers.insert(word, StressResult::makeError(word, message));
    }
    for (const QString &word : words)
        answerFlight(word, answers.value(word, StressResult::makeError(word, kEmptyBody)));
}

QCoro::Task<BatchStressResult> StressService::_postBatch(QStringList words)
{
    QString failure;
    try {
        Json list = Json::array();
        for (const QString &w : words)
            list.push_back(toStdString(w.trimmed()));
        Json body = Json::object();
        body["words"] = list;
        // The results are read one at a time: a large batch is never held as one tree.
        PostArgs<Json> args = jsonArgs();
        args.elementwise = true;
        HttpResponse<Json> response
            = co_await m_client->post<Json>(QStringLiteral("/api/stress/batch"), body, std::move(args));
        auto reading = HttpUtils::readBesideUi<BatchStressResult>(std::move(response), [](HttpResponse<Json> answer) {
            if (answer.statusCode != 200)
                return BatchStressResult::makeError(failedAnswerText(answer.statusMessage, answer.statusCode));
            if (answer.body.isEmpty() || !answer.data || answer.data->is_null())
                return BatchStressResult::makeError(kEmptyBody);
            return BatchStressResult::fromJson(*answer.data);
        });
        BatchStressResult result = co_await std::move(reading);
        for (const StressResult &r : result.results) {
            // The entry is filed under the word the server names, so a result without one cannot
            // be cached.
            if (worthCaching(r) && !r.originalWord.trimmed().isEmpty())
                co_await writeCache(r.originalWord, r);
        }
        co_return result;
    } catch (const JsonDecodeError &) {
        failure = kMalformed;
    } catch (const std::exception &) {
        failure = FailureText::forError(std::current_exception());
    }
    co_return BatchStressResult::makeError(failure);
}

// Removes the stress entries and leaves other preferences in place. Running lookups are not
// stopped, so one that finishes later can store its entry again.
QCoro::Task<> StressService::clearCache()
{
    SpService *prefs = SpService::ready();
    if (!prefs)
        co_return;
    const QStringList keys = prefs->getKeys();
    for (const QString &key : keys) {
        if (key.startsWith(cachePrefix))
            co_await prefs->remove(key);
    }
}
