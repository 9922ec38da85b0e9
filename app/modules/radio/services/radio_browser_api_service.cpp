/*
 * Asks a set of mirror servers for radio stations, over HTTP, and turns the answers into playable
 * stations or into the stream address of one named station. Both routes find the mirrors on first
 * use, fetch raw bytes under a shared time budget, and parse and filter them on a worker thread;
 * log lines gathered there are printed after the await. A mirror that fails is followed by the
 * next. The one that last served is remembered in _currentServer, which later searches, look-ups
 * and click reports start from. Code after an await checks a QPointer before it touches members.
 */
#include "modules/radio/services/radio_browser_api_service.h"

#include "base/http_utils.h"
#include "base/outside_json.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/worker.h"
#include "modules/radio/data/reroror_radio_stations.h"
#include "modules/radio/services/radio_mirror_discovery.h"
#include "modules/radio/services/radio_settings.h"
#include "modules/radio/services/radio_stream_guard.h"
#include "modules/radio/services/radio_timed_call.h"
#include "utils/log_utils.h"

#include <QCryptographicHash>
#include <QFuture>
#include <QtConcurrent>

#include <QCoroFuture>
#include <QRegularExpression>

namespace {

const QString kBrowserTag = QStringLiteral("RadioBrowserApiService");

// The lenient reader: a missing field, null or a value of another type all give an empty string,
// so filtering and scoring never fail on an odd field. stringField below is the strict one.
QString lowerText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>()).toLower();
}

/// The field as text; none when absent or null; a field of another type fails the element.
std::optional<QString> stringField(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::runtime_error(
            std::string("type '") + it->type_name() + "' is not a subtype of type 'String?' (" + key + ")");
    return QString::fromStdString(it->get<std::string>());
}

// Looks for each entry anywhere in the address, not just in the host, and returns the first hit in
// list order. Callers read an empty result as "no match" and put a hit into the log line.
QString containedEntry(const QString &address, const QStringList &entries)
{
    for (const QString &entry : entries)
        if (address.contains(entry))
            return entry;
    return {};
}

QString dump(const Json &value)
{
    // The replace handler matters: with the default one, a string holding invalid UTF-8 would make
    // dump throw, here in the middle of reporting another error. The cut at 300 characters keeps
    // one huge element from flooding the log.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace)).left(300);
}

RequestOptions directoryOptions(const QString &server)
{
    RequestOptions options;
    options.baseUrl = server;
    options.withoutCommonHeaders = true;
    return options;
}

/// A directory request to `server`. The client makes no retries of its own: a mirror that
/// refuses or fails is left for the next one at once (the rotation is the retry), instead of
/// keeping the list loading for seconds on a port that said no.
/// What is left until `deadlineMs` (at least 0).
qint64 leftUntil(qint64 deadlineMs)
{
    // Past the deadline the difference is negative; 0 is what the loops test for, and _fetch turns
    // it into a time-out without sending anything.
    return std::max<qint64>(0, deadlineMs - fw::Clock::instance().nowMs());
}

GetArgs<QByteArray> directoryArgs(const QString &server)
{
    GetArgs<QByteArray> args;
    args.options = directoryOptions(server);
    args.retryCount = HttpUtils::maxRetries;
    return args;
}

} // namespace

// Starts without mirrors, which leaves finding them to ensureMirrors on first use. A list given to
// the other constructor is kept and discovery is skipped.
RadioBrowserApiService::RadioBrowserApiService(QObject *parent) : RadioBrowserApiService(QStringList(), parent)
{
}

RadioBrowserApiService::RadioBrowserApiService(QStringList mirrors, QObject *parent)
    : QObject(parent), m_mirrors(std::move(mirrors))
{
    _currentServer = m_mirrors.value(0);
}

// The language comes from the settings and is percent-encoded so that it cannot break the query.
// The country condition is only a first sieve: _isPlayableStation checks the country of each
// returned entry again.
QString RadioBrowserApiService::searchPath()
{
    return QStringLiteral("/json/stations/search?language=")
        + QString::fromLatin1(QUrl::toPercentEncoding(RadioSettings::directoryLanguage()))
        + QStringLiteral("&countrycode!=RU&codec=mp3&limit=200&offset=0&order=clickcount&reverse=true");
}

// Fills m_mirrors once. The list is replaced only while it is empty, because _triedServerIndexes
// holds positions in it and would point at other servers if it changed. When discovery finds
// nothing the list stays empty, so the next call tries again.
QCoro::Task<> RadioBrowserApiService::ensureMirrors()
{
    if (!m_mirrors.isEmpty())
        co_return;
    QPointer<RadioBrowserApiService> self(this);
    auto finding = RadioMirrorDiscovery::mirrors();
    const QStringList found = co_await std::move(finding);
    // Two calls can wait for discovery at the same time; the one that resumes second finds the
    // list filled and must not replace it or reset _currentServer.
    if (!self || !m_mirrors.isEmpty())
        co_return;
    m_mirrors = found;
    _currentServer = m_mirrors.value(0);
    _log(QStringLiteral("使用API服务器: ") + _currentServer);
}

RadioBrowserApiService *RadioBrowserApiService::to()
{
    return fw::Container::instance().tryFind<RadioBrowserApiService>();
}

void RadioBrowserApiService::_log(const QString &message) const
{
    LogUtils::printLog(kBrowserTag, message);
}

void RadioBrowserApiService::onInit()
{
    _currentServer = m_mirrors.value(0);
    _triedServerIndexes.clear();
    if (!_currentServer.isEmpty())
        _log(QStringLiteral("使用API服务器: ") + _currentServer);
}

// Gives back the identifier that _parseStationFromJson put behind "rb_", if it has the 8-4-4-4-12
// hex form. An id made from the hash of a stream address is "rb_" and 16 hex digits without
// hyphens, so it gives none and no click can be reported for it.
std::optional<QString> RadioBrowserApiService::clickUuidOf(const QString &stationId)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    if (!stationId.startsWith(QLatin1String("rb_")))
        return std::nullopt;
    const QString rest = stationId.mid(3);
    if (!uuid.match(rest).hasMatch())
        return std::nullopt;
    return rest;
}

QList<RadioStation> RadioBrowserApiService::getPlayableStationWhitelist() const
{
    return RerororRadioStations::getWhitelistStations();
}

// One GET with every outcome folded into Fetched, so callers look at failure instead of catching
// exceptions. The strings are taken by value because the coroutine keeps using them after the
// caller's temporaries are gone. Nothing of the service is touched after the await, which is why
// there is no QPointer here.
QCoro::Task<RadioBrowserApiService::Fetched> RadioBrowserApiService::_fetch(
    QString server, QString path, qint64 limitMs)
{
    Fetched fetched;
    // Callers pass what is left of their budget, which may be 0; that counts as a time-out and no
    // request goes out.
    if (limitMs <= 0) {
        fetched.failure = Failure::timeout;
        co_return fetched;
    }
    const HttpHeaders headers = { { QStringLiteral("User-Agent"), userAgent },
        { QStringLiteral("Accept"), QStringLiteral("application/json") } };
    // Bytes, never parsed by the client: the reader below walks only what it needs, on a worker.
    auto call = HttpUtils::instance().getBytes(path, directoryOptions(server), {}, limitMs, headers);
    const TimedOutcome<HttpResponse<QByteArray>> outcome
        = co_await awaitWithin<HttpResponse<QByteArray>>(std::move(call), limitMs);
    if (outcome.timedOut()) {
        fetched.failure = Failure::timeout;
        co_return fetched;
    }
    if (outcome.error) {
        fetched.failure = Failure::connection;
        fetched.detail = fw::describeException(outcome.error);
        co_return fetched;
    }
    const HttpResponse<QByteArray> &response = *outcome.value;
    fetched.status = response.statusCode;
    // A response without a status never reached the HTTP level, so it is reported as a connection
    // failure with the client's own message. This test must stay ahead of the dereference below.
    if (!response.statusCode) {
        fetched.failure = Failure::connection;
        fetched.detail = response.statusMessage;
        co_return fetched;
    }
    if (*response.statusCode != 200) {
        fetched.failure = Failure::status;
        co_return fetched;
    }
    fetched.body = response.body;
    co_return fetched;
}

// One complete try on one mirror: fetch, decode on a worker, log, classify. Callers see
// Failure::none only with at least one playable station. When the service is destroyed during an
// await, the Attempt returned means nothing, so callers check their own QPointer before reading
// it.
QCoro::Task<RadioBrowserApiService::Attempt> RadioBrowserApiService::_searchOn(QString server, qint64 limitMs)
{
    Attempt attempt;
    QPointer<RadioBrowserApiService> self(this);
    auto fetching = _fetch(server, searchPath(), limitMs);
    Fetched fetched = co_await std::move(fetching);
    if (!self)
        co_return attempt;
    attempt.failure = fetched.failure;
    attempt.status = fetched.status;
    attempt.detail = fetched.detail;
    if (fetched.failure != Failure::none)
        co_return attempt;
    // Answers run to tens of thousands of stations: the window goes on while one is read.
    struct Reading {
        Decoded decoded;
        std::optional<QString> error;
    };
    // The body is moved into the job, which uses no member of the service and so may outlive it.
    // Exceptions are turned into text inside the job and travel back as a plain value.
    QFuture<Reading> reading = QtConcurrent::run([body = std::move(fetched.body)] {
        Reading out;
        try {
            out.decoded = decodeStations(body);
        } catch (const std::exception &error) {
            out.error = QString::fromUtf8(error.what());
        }
        return out;
    });
    const Reading read = co_await fw::afterWork(std::move(reading));
    if (!self)
        co_return attempt;
    for (const QString &line : read.decoded.log)
        _log(line);
    // decodeStations throws when the array itself is broken, and the stations it had read up to
    // there are lost with it. The mirror then counts as failed and the next one is asked for the
    // whole list.
    if (read.error) {
        attempt.failure = Failure::decode;
        attempt.detail = *read.error;
        co_return attempt;
    }
    attempt.decoded = read.decoded;
    // An answer with nothing playable in it helps no listener: the next mirror is asked.
    if (attempt.decoded.stations.isEmpty())
        attempt.failure = Failure::empty;
    co_return attempt;
}

// Tries the current mirror first and hands over to _retryWithNextServer if that gives no stations.
// An empty list is the only sign of failure the caller gets; the reasons go to the log.
QCoro::Task<QList<RadioStation>> RadioBrowserApiService::searchRerororStations()
{
    QPointer<RadioBrowserApiService> self(this);
    // Taken before ensureMirrors, so the time spent finding mirrors comes out of the same budget
    // as the requests.
    const qint64 deadline = fw::Clock::instance().nowMs() + directoryBudgetMs;
    co_await ensureMirrors();
    if (!self)
        co_return {};
    if (_triedServerIndexes.size() > 5)
        _triedServerIndexes.clear();
    const int index = int(m_mirrors.indexOf(_currentServer));
    // Marks the current mirror as used, so the rotation after a failure does not ask it a second
    // time. The index is -1 when the current server is not in the list, and then there is nothing
    // to mark.
    if (index >= 0)
        _triedServerIndexes.insert(index);
    _log(QStringLiteral("搜索俄语电台: ") + _currentServer + searchPath());
    // Each request gets the smaller of its own limit and the rest of the budget: with 2,000 ms
    // left and a larger request limit, it may take 2,000 ms.
    const Attempt attempt = co_await _searchOn(_currentServer, std::min(searchLimitMs, leftUntil(deadline)));
    if (!self)
        co_return {};
    switch (attempt.failure) {
    case Failure::none:
        _log(QStringLiteral("成功获取 %1 个可播放俄语电台（过滤掉 %2 个不可播放电台）")
                 .arg(attempt.decoded.stations.size())
                 .arg(attempt.decoded.filtered));
        _triedServerIndexes.clear();
        co_return attempt.decoded.stations;
    case Failure::status:
        _log(QStringLiteral("API请求失败: %1").arg(attempt.status.value_or(0)));
        break;
    case Failure::timeout:
        _log(QStringLiteral("API服务器 ") + _currentServer + QStringLiteral(" 请求超时，尝试下一个服务器"));
        break;
    case Failure::connection:
        _log(QStringLiteral("服务器连接失败: ") + attempt.detail + QStringLiteral("，尝试下一个服务器"));
        break;
    case Failure::decode:
        LogUtils::printErrorStack(QStringLiteral("搜索俄语电台失败: ") + attempt.detail, QString(), kBrowserTag);
        break;
    case Failure::empty:
        _log(QStringLiteral("API服务器 ") + _currentServer
            + QStringLiteral(" 未返回可播放电台（过滤掉 %1 个），尝试下一个服务器").arg(attempt.decoded.filtered));
        break;
    }
    auto rotation = _retryWithNextServer(deadline);
    co_return co_await std::move(rotation);
}

// Walks all mirrors from the first, skipping the tried ones, until one gives stations or the
// deadline passes. With three mirrors and index 1 already failed, it asks 0 and then 2. The mirror
// that succeeds stays in _currentServer and is where the next search begins.
QCoro::Task<QList<RadioStation>> RadioBrowserApiService::_retryWithNextServer(qint64 deadlineMs)
{
    QPointer<RadioBrowserApiService> self(this);
    for (int i = 0; i < m_mirrors.size(); ++i) {
        if (_triedServerIndexes.contains(i))
            continue;
        if (leftUntil(deadlineMs) <= 0) {
            _log(QStringLiteral("电台目录在 %1 秒内未能应答，停止尝试").arg(directoryBudgetMs / 1000));
            break;
        }
        _currentServer = m_mirrors.at(i);
        _triedServerIndexes.insert(i);
        // A copy, because resolveStream may set _currentServer while this coroutine waits; the log
        // lines after the await must still name the server that was asked.
        const QString server = _currentServer;
        _log(QStringLiteral("切换到服务器: %1 (尝试 %2/%3)")
                 .arg(server)
                 .arg(_triedServerIndexes.size())
                 .arg(m_mirrors.size()));
        const Attempt attempt = co_await _searchOn(server, std::min(searchLimitMs, leftUntil(deadlineMs)));
        if (!self)
            co_return {};
        switch (attempt.failure) {
        case Failure::none:
            _log(QStringLiteral("成功获取 %1 个可播放俄语电台（从服务器: %2，过滤掉 %3 个）")
                     .arg(attempt.decoded.stations.size())
                     .arg(server)
                     .arg(attempt.decoded.filtered));
            _triedServerIndexes.clear();
            co_return attempt.decoded.stations;
        case Failure::status:
            _log(QStringLiteral("服务器 %1 返回错误: %2，继续尝试下一个").arg(server).arg(attempt.status.value_or(0)));
            break;
        case Failure::timeout:
            _log(QStringLiteral("服务器 ") + server + QStringLiteral(" 请求超时，继续尝试下一个"));
            break;
        case Failure::connection:
        case Failure::decode:
            _log(QStringLiteral("服务器 ") + server + QStringLiteral(" 连接失败: ") + attempt.detail
                + QStringLiteral("，继续尝试下一个"));
            break;
        case Failure::empty:
            _log(QStringLiteral("服务器 ") + server
                + QStringLiteral(" 未返回可播放电台（过滤掉 %1 个），继续尝试下一个").arg(attempt.decoded.filtered));
            break;
        }
    }
    _log(QStringLiteral("所有API服务器都不可用，返回空列表"));
    // Cleared on failure too, whether the mirrors or the time ran out; otherwise the next search
    // would skip these mirrors and have none left to rotate to.
    _triedServerIndexes.clear();
    co_return {};
}

// Reports one play to the current mirror. It is best effort: there is one try within clickLimitMs,
// failures are only logged, and nothing is sent while no mirror is known.
QCoro::Task<> RadioBrowserApiService::recordStationClick(QString stationUuid)
{
    if (_currentServer.isEmpty())
        co_return;
    GetArgs<QByteArray> args = directoryArgs(_currentServer);
    args.headers = { { QStringLiteral("User-Agent"), userAgent } };
    // The identifier comes from the directory's answer: only its own characters reach the path.
    const QString path = QStringLiteral("/json/url/") + QString::fromLatin1(QUrl::toPercentEncoding(stationUuid));
    auto call = HttpUtils::instance().get<QByteArray>(path, args);
    const TimedOutcome<HttpResponse<QByteArray>> outcome
        = co_await awaitWithin<HttpResponse<QByteArray>>(std::move(call), clickLimitMs);
    if (outcome.timedOut())
        _log(QStringLiteral("记录点击失败: TimeoutException"));
    else if (outcome.error)
        _log(QStringLiteral("记录点击失败: ") + fw::describeException(outcome.error));
    else if (!outcome.value->statusCode)
        _log(QStringLiteral("记录点击失败: ") + outcome.value->statusMessage);
}

// Looks up a station by name and picks the best entry of the first mirror that gives a readable
// answer. Mirrors that fail or send broken data are passed over. The rotation works on its own
// copy of the list and leaves _triedServerIndexes alone, so it does not disturb a search running
// at the same time.
QCoro::Task<RadioBrowserApiService::Resolved> RadioBrowserApiService::resolveStream(RadioDirectoryKey key)
{
    QPointer<RadioBrowserApiService> self(this);
    const qint64 deadline = fw::Clock::instance().nowMs() + directoryBudgetMs;
    co_await ensureMirrors();
    if (!self || key.isEmpty())
        co_return Resolved{};
    QStringList order = m_mirrors;
    // Puts the mirror that last served in front and keeps the others in order: with mirrors a, b,
    // c and c current, the order is c, a, b. For index 0 or -1 there is nothing to move.
    if (const qsizetype current = order.indexOf(_currentServer); current > 0)
        order.move(current, 0);
    const QString path = byNamePath + QString::fromLatin1(QUrl::toPercentEncoding(key.name))
        + QStringLiteral("?hidebroken=true&order=clickcount&reverse=true&limit=50");
    for (const QString &server : order) {
        if (leftUntil(deadline) <= 0) {
            _log(QStringLiteral("电台目录在 %1 秒内未能应答，停止解析: ").arg(directoryBudgetMs / 1000) + key.name);
            break;
        }
        _log(QStringLiteral("解析电台地址: ") + key.name + QStringLiteral(" @ ") + server);
        auto fetching = _fetch(server, path, std::min(searchLimitMs, leftUntil(deadline)));
        Fetched fetched = co_await std::move(fetching);
        if (!self)
            co_return Resolved{};
        if (fetched.failure != Failure::none) {
            _log(QStringLiteral("服务器 ") + server + QStringLiteral(" 无法解析电台地址，继续尝试下一个"));
            continue;
        }
        struct Reading {
            std::optional<QString> found;
            QStringList log;
            std::optional<QString> error;
        };
        // The same reader and filter as the search, beside the UI: an answer may be megabytes.
        QFuture<Reading> reading = QtConcurrent::run([body = std::move(fetched.body), key] {
            Reading out;
            try {
                out.found = bestMatch(body, key, &out.log);
            } catch (const std::exception &error) {
                out.error = QString::fromUtf8(error.what());
            }
            return out;
        });
        const Reading read = co_await fw::afterWork(std::move(reading));
        if (!self)
            co_return Resolved{};
        for (const QString &line : read.log)
            _log(line);
        if (read.error) {
            _log(QStringLiteral("服务器 ") + server + QStringLiteral(" 返回无法解析的数据: ") + *read.error
                + QStringLiteral("，继续尝试下一个"));
            continue;
        }
        // Remembered even when the station is not found, because the mirror did answer. A readable
        // answer without a match also ends the look-up: the other mirrors are not asked for the
        // same name.
        _currentServer = server;
        if (!read.found) {
            _log(QStringLiteral("目录中没有可播放的电台: ") + key.name);
            co_return Resolved{ Resolution::notFound, {} };
        }
        co_return Resolved{ Resolution::resolved, *read.found };
    }
    co_return Resolved{};
}

namespace {

/// Where the element starting at `from` ends (the index after it): strings and nesting skipped.
/// `text.size()` when it runs off the end.
std::size_t elementEnd(std::string_view text, std::size_t from)
{
    // Depth counts open brackets and braces together without checking that they pair up; the
    // parser sees the cut-out text afterwards and judges that. For the text {"a":1},2 the brace
    // raises depth to 1, its partner lowers it to 0, and the comma at index 7 is returned.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Steps over the escaped character as well, so an escaped quote does not end the
            // string and a comma or bracket behind it is not taken for structure.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}') {
            // A closer at depth 0 belongs to the surrounding array, so the last element ends just
            // before it.
            if (depth == 0)
                return i;
            --depth;
        } else if (c == ',' && depth == 0)
            return i;
    }
    return text.size();
}

std::size_t skipSpace(std::string_view text, std::size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
        ++at;
    return at;
}

/// Walks the elements of the JSON array in `body` one at a time (a missing body reads as "[]"),
/// each parsed alone and bounded like any outside JSON; the text after the element where `visit`
/// returns false is never read. Throws when it is not an array or an element it reaches is
/// malformed.
template <typename Visit> void forEachElement(const QByteArray &body, Visit visit)
{
    const std::string_view text(body.constData(), std::size_t(body.size()));
    std::size_t at = skipSpace(text, 0);
    if (at == text.size())
        return;
    if (text[at] != '[')
        throw std::runtime_error("the answer is not a JSON array");
    at = skipSpace(text, at + 1);
    if (at < text.size() && text[at] == ']')
        return;
    while (at < text.size()) {
        const std::size_t end = elementEnd(text, at);
        // No comma or closing bracket followed the element, so the answer was cut off. With [1,2
        // the visitor has already been given 1 when this throws; callers must expect such partial
        // work.
        if (end == text.size())
            throw std::runtime_error("the answer ends inside an element");
        std::string why;
        const Json element = parseOutsideJson(text.substr(at, end - at), why);
        if (element.is_discarded())
            throw std::runtime_error("a malformed element: " + why);
        if (!visit(element))
            return;
        // Here end points at the delimiter, not past it. For [{"a":1}, 2] the first element ends
        // at the comma at index 8, the next starts at 10 and ends at the bracket at 11, which
        // finishes the walk.
        at = skipSpace(text, end);
        if (text[at] == ']')
            return;
        at = skipSpace(text, at + 1);
    }
    throw std::runtime_error("the answer ends inside the array");
}

} // namespace

// Errors have two levels. A station with a wrong field is logged and skipped, and the rest go on;
// broken JSON text throws out of forEachElement and fails the whole answer. The counter filtered
// covers only stations that the playability check turned down, not those that failed to parse.
RadioBrowserApiService::Decoded RadioBrowserApiService::decodeStations(const QByteArray &body)
{
    Decoded decoded;
    forEachElement(body, [&](const Json &element) {
        try {
            if (!_isPlayableStation(element, &decoded.log)) {
                ++decoded.filtered;
            } else if (std::optional<RadioStation> station = _parseStationFromJson(element, &decoded.log);
                       station && !station->streamUrl.isEmpty()) {
                decoded.stations.append(std::move(*station));
                // Returning false ends the walk, so the remaining text costs no parsing and damage
                // further back in it goes unnoticed.
                if (decoded.stations.size() >= maxStations)
                    return false;
            }
        } catch (const std::exception &error) {
            decoded.log << QStringLiteral("解析电台失败: ") + QString::fromUtf8(error.what())
                    + QStringLiteral(", 数据: ") + dump(element);
        }
        return true;
    });
    return decoded;
}

// Scores every entry with a usable address and keeps the best one. The name must at least contain
// the wanted text; country, language, last check and clicks only choose between namesakes. None
// means that no entry passed. A broken answer throws, as in decodeStations.
std::optional<QString> RadioBrowserApiService::bestMatch(
    const QByteArray &body, const RadioDirectoryKey &key, QStringList *log)
{
    const QString wanted = key.name.trimmed().toLower();
    std::optional<QString> best;
    std::pair<int, qint64> bestScore{ -1, 0 };
    int seen = 0;
    forEachElement(body, [&](const Json &entry) {
        // Counts every element, including those skipped below, so the cap limits the parsing work.
        // The line is logged only when there is one element more than the cap.
        if (++seen > maxByNameEntries) {
            if (log)
                *log << QStringLiteral("电台目录的名称查询结果过多，只看前 %1 个").arg(maxByNameEntries);
            return false;
        }
        if (!entry.is_object())
            return true;
        const QString name = lowerText(entry, "name").trimmed();
        const int nameScore = name == wanted ? 3 : name.startsWith(wanted) ? 2 : name.contains(wanted) ? 1 : 0;
        if (nameScore == 0)
            return true;
        const auto textOf = [&](const char *field) {
            const auto it = entry.find(field);
            return it != entry.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
        };
        // Kept in its original case, because this text is what gets played and paths may be
        // case-sensitive. Only the copy for the filter is put in lower case.
        const QString resolved = textOf("url_resolved");
        const QString address = resolved.isEmpty() ? textOf("url") : resolved;
        // The key names the station's country itself: only the address rules of the filter apply.
        if (address.isEmpty() || !_isPlayableStream(address.toLower(), textOf("name"), log))
            return true;
        // The factor 8 keeps the name decisive, since the extras add up to at most 4 + 2 + 1 = 7.
        // An exact name without extras scores 24 and beats a name that only starts with the wanted
        // text and has all of them, 16 + 7 = 23.
        int score = nameScore * 8;
        if (!key.countryCode.isEmpty() && lowerText(entry, "countrycode") == key.countryCode.toLower())
            score += 4;
        if (!key.language.isEmpty() && lowerText(entry, "language").contains(key.language.toLower()))
            score += 2;
        const auto check = entry.find("lastcheckok");
        if (check != entry.end() && check->is_number_integer() && check->get<int>() == 1)
            score += 1;
        const auto clicks = entry.find("clickcount");
        const qint64 clickCount = clicks != entry.end() && clicks->is_number_integer() ? clicks->get<qint64>() : 0;
        // Pairs compare by score first and by clicks second. The comparison is strict, so of two
        // equal entries the earlier one stays.
        if (std::pair<int, qint64>{ score, clickCount } > bestScore) {
            bestScore = { score, clickCount };
            best = address;
        }
        return true;
    });
    return best;
}

// The check for entries of the search: a usable address, a country other than RU, then the address
// rules. A value that is not an object throws instead of returning false, so decodeStations logs
// it with its data and does not count it as filtered.
bool RadioBrowserApiService::_isPlayableStation(const Json &object, QStringList *log)
{
    if (!object.is_object())
        throw std::runtime_error("a station is not a JSON object");
    const QString resolved = lowerText(object, "url_resolved");
    const QString address = resolved.isEmpty() ? lowerText(object, "url") : resolved;
    const auto nameIt = object.find("name");
    const QString name = nameIt != object.end() && nameIt->is_string()
        ? QString::fromStdString(nameIt->get<std::string>())
        : QString();
    if (address.isEmpty())
        return false;
    if (lowerText(object, "countrycode").toUpper() == QLatin1String("RU")) {
        const QString line = QStringLiteral("过滤俄罗斯本土电台: ") + name + QStringLiteral(" (countrycode=RU)");
        if (log)
            *log << line;
        else
            LogUtils::printLog(kBrowserTag, line);
        return false;
    }
    return _isPlayableStream(address, name, log);
}

// Applies the address rules in a fixed order, and the order decides. The address has to arrive in
// lower case, as _isPlayableStation and bestMatch pass it, because the comparisons here are
// case-sensitive. With a log list the reasons are collected for later, which is how the worker
// jobs use it; without one they are printed at once.
bool RadioBrowserApiService::_isPlayableStream(const QString &address, const QString &name, QStringList *log)
{
    const RadioFilterLists &lists = RerororRadioStations::filterLists();
    const auto reject = [&](const QString &line) {
        if (log)
            *log << line;
        else
            LogUtils::printLog(kBrowserTag, line);
        return false;
    };
    if (address.isEmpty())
        return false;
    if (const QString why = RadioStreamGuard::refusal(address); !why.isEmpty())
        return reject(QStringLiteral("过滤不可播放地址: ") + name + QStringLiteral(" (") + why
            + QStringLiteral(", URL: ") + address.left(200) + QLatin1Char(')'));
    if (const QString entry = containedEntry(address, lists.blocked); !entry.isEmpty())
        return reject(
            QStringLiteral("过滤不可播放域名: ") + name + QStringLiteral(" (包含: ") + entry + QLatin1Char(')'));
    static const QRegularExpression ipHost(QStringLiteral("^https?://\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}"));
    if (ipHost.match(address).hasMatch())
        return reject(QStringLiteral("过滤IP地址流: ") + name + QStringLiteral(" (URL: ") + address + QLatin1Char(')'));
    static const QRegularExpression oddPort(QStringLiteral(":(8000|8080|8443|9000|9001)"));
    // An entry in portExempt lifts only this port rule; the address still has to pass everything
    // below.
    if (oddPort.match(address).hasMatch() && containedEntry(address, lists.portExempt).isEmpty())
        return reject(
            QStringLiteral("过滤非标准端口流: ") + name + QStringLiteral(" (URL: ") + address + QLatin1Char(')'));
    // An accepted entry ends the check with yes and skips the CDN, token and .ru rules below. It
    // cannot rescue an address that the rules above have refused, so moving this line up would let
    // numeric hosts and odd ports through.
    if (!containedEntry(address, lists.accepted).isEmpty())
        return true;
    if (const QString entry = containedEntry(address, lists.rejected); !entry.isEmpty())
        return reject(
            QStringLiteral("过滤不可播放的CDN: ") + name + QStringLiteral(" (域名: ") + entry + QLatin1Char(')'));
    static const QStringList tokenMarks = { QStringLiteral("token="), QStringLiteral("rj-tok"),
        QStringLiteral("rj-ttl"), QStringLiteral("sid="), QStringLiteral("cid="), QStringLiteral("tvf=") };
    for (const QString &entry : lists.token) {
        // All three must hold: the listed domain, a query part and one of the token marks. The
        // same domain without a token stays playable.
        if (address.contains(entry) && address.contains(QLatin1Char('?'))
            && !containedEntry(address, tokenMarks).isEmpty())
            return reject(QStringLiteral("过滤需要token的URL: ") + name + QStringLiteral(" (域名: ") + entry
                + QStringLiteral("，包含token参数)"));
    }
    if (address.contains(QLatin1String(".ru")) && containedEntry(address, lists.ruExempt).isEmpty())
        return reject(QStringLiteral("过滤可疑俄罗斯域名: ") + name + QStringLiteral(" (包含.ru)"));
    return true;
}

// Builds the station from the strict field reader. No address in either field gives none; a field
// of the wrong type throws, is logged here and passed on, so one bad field costs the whole
// station.
std::optional<RadioStation> RadioBrowserApiService::_parseStationFromJson(const Json &object, QStringList *log)
{
    try {
        const std::optional<QString> resolved = stringField(object, "url_resolved");
        const std::optional<QString> url = stringField(object, "url");
        const QString streamUrl = resolved && !resolved->isEmpty() ? *resolved : url.value_or(QString());
        if (streamUrl.isEmpty())
            return std::nullopt;
        const std::optional<QString> tagsField = stringField(object, "tags");
        const std::optional<QString> genreField = stringField(object, "genre");
        const QString tags = tagsField.value_or(QString()).toLower();
        const QString genre = genreField.value_or(QString()).toLower();
        const auto either = [&](const char *word) {
            return tags.contains(QLatin1String(word)) || genre.contains(QLatin1String(word));
        };
        // The first match wins, so the order of the tests is part of the result: tags "news,music"
        // give news, and genre "classical music" gives music although classical alone gives
        // culture. The words pop, rock and classical count only in genre; with the tag "pop" alone
        // the station stays other.
        RadioCategory category = RadioCategory::other;
        if (either("news"))
            category = RadioCategory::news;
        else if (tags.contains(QLatin1String("music")) || genre.contains(QLatin1String("music"))
            || genre.contains(QLatin1String("pop")) || genre.contains(QLatin1String("rock")))
            category = RadioCategory::music;
        else if (either("talk"))
            category = RadioCategory::talk;
        else if (either("culture") || genre.contains(QLatin1String("classical")))
            category = RadioCategory::culture;
        else if (either("sport"))
            category = RadioCategory::sports;

        const std::optional<QString> uuid = stringField(object, "stationuuid");
        const std::optional<QString> changeUuid = stringField(object, "changeuuid");
        // Without either identifier the id comes from the stream address, so two such stations
        // never share one (the clock would give two of one millisecond the same id).
        const QString id = uuid ? QStringLiteral("rb_") + *uuid
            : changeUuid        ? QStringLiteral("rb_") + *changeUuid
                                : QStringLiteral("rb_")
                + QString::fromLatin1(
                    QCryptographicHash::hash(streamUrl.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
        // The substitute name is used only when the field is absent or null; an empty name stays
        // empty.
        const QString name = stringField(object, "name").value_or(QStringLiteral("未知电台"));
        const QString description = tagsField ? *tagsField : genreField.value_or(QString());
        return RadioStation(id, name, streamUrl, description, stringField(object, "favicon"), category);
    } catch (const std::exception &error) {
        const QString line = QStringLiteral("解析电台JSON失败: ") + QString::fromUtf8(error.what());
        if (log)
            *log << line;
        else
            LogUtils::printLog(kBrowserTag, line);
        // Passed on so that decodeStations can add the element's data to the log and go on with
        // the next one.
        throw;
    }
}
