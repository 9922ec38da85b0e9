#include "global/services/morphology/declension_service.h"

#include "base/failure_text.h"
#include "base/http_utils.h"
#include "base/log_mask.h"
#include "base/outside_json.h"
#include "config/server_config.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/completion.h"
#include "global/services/morphology/pronoun_declension_data.h"
#include "utils/log_utils.h"
#include "utils/reroror_text.h"
#include "utils/toast_utils.h"

#include <QUrl>

#include <memory>

namespace {

const QString kDeclensionFailed = QStringLiteral(u"变格查询失败");

/// The server's own message for the learner, or the app's when it sent none: a prefix never
/// stands alone.
QString declensionServerMessage(const QString &message)
{
    return message.trimmed().isEmpty() ? kDeclensionFailed : message;
}

void declensionLog(const QString &message)
{
    LogUtils::printLog(DeclensionService::logTag, message);
}

/// One POST that may outlive its caller: a caller that gave up simply no longer waits. The answer is
/// shared, not held: the waiter gets a copy of the outcome, and a copy of a large parsed answer would
/// cost the UI thread as much as its parse.
struct DeclensionPostOutcome {
    // Null after a time-out or an exception, so it has to be tested before it is dereferenced.
    std::shared_ptr<HttpResponse<Json>> answer;
    QString error;
    bool timedOut = false;
};

// The parameters are taken by value because this coroutine may still be running after `analyze`
// has timed out and its locals are gone.
QCoro::Task<> declensionRunPost(
    HttpUtils *client, QString path, Json body, PostArgs<Json> args, fw::Completion<DeclensionPostOutcome> done)
{
    DeclensionPostOutcome outcome;
    // Nobody awaits this coroutine, so an exception is turned into outcome text here. Left to
    // escape, it would skip `done.complete`, and the caller would sit out the full time limit
    // instead of learning of the failure.
    try {
        HttpResponse<Json> answer = co_await client->post<Json>(path, body, args);
        outcome.answer = std::make_shared<HttpResponse<Json>>(std::move(answer));
    } catch (const std::exception &e) {
        outcome.error = QString::fromUtf8(e.what());
    } catch (...) {
        outcome.error = QStringLiteral("unknown error");
    }
    done.complete(std::move(outcome));
}

QString declensionStatus(const HttpResponse<Json> &answer)
{
    return answer.statusCode ? QString::number(*answer.statusCode) : QStringLiteral("null");
}

/// The body as a JSON object, or none. The decoded body is taken, not copied.
std::optional<Json> declensionObject(HttpResponse<Json> &answer)
{
    // After this move `answer.data` must not be read again. `answer.body` stays intact, and the
    // callers still use it for their log excerpts.
    if (answer.data && answer.data->is_object())
        return std::move(answer.data);
    if (answer.body.isEmpty())
        return std::nullopt;
    // The client's bounded parser: a body nested too deep counts as no object, like malformed text.
    Json parsed = parseOutsideBody(answer.body);
    // Valid JSON of another kind, such as an array or a number, gives none as well.
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

} // namespace

// The client is borrowed, not owned. It has to outlive the service and also a POST that is still
// running after its caller gave up.
DeclensionService::DeclensionService(HttpUtils *client) : m_client(client)
{
}

DeclensionService &DeclensionService::_instance()
{
    static DeclensionService service(&HttpUtils::instance());
    return service;
}

QString DeclensionService::baseUrl()
{
    QString url = ServerConfig::morphBaseUrl();
    // The callers append a path that starts with a slash, so a setting ending in "//" must lose
    // both or the address would hold an empty path segment.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString DeclensionService::_sanitizeWord(const QString &text)
{
    // Stress marks and punctuation are dropped before the search for a run of letters. Otherwise a
    // combining accent inside a word could end the run there and cut the word short.
    static const QString removed = QStringLiteral(u"\u0301\u00B4`\u2019'\".,!?;:()[]{}");
    QString cleaned;
    const QString trimmed = text.trimmed();
    cleaned.reserve(trimmed.size());
    for (const QChar ch : trimmed) {
        if (!removed.contains(ch))
            cleaned.append(ch);
    }
    // Keeps the first run of characters that `isWord` accepts and drops what follows it. With no
    // such character `start` reaches the end, the result is empty, and `_validateInput` reports it
    // as an empty word.
    qsizetype start = 0;
    const auto inRun = [](QChar ch) { return RerororText::isWord(QString(ch)); };
    while (start < cleaned.size() && !inRun(cleaned.at(start)))
        ++start;
    qsizetype end = start;
    while (end < cleaned.size() && inRun(cleaned.at(end)))
        ++end;
    return cleaned.mid(start, end - start);
}

void DeclensionService::_validateInput(const QString &text)
{
    const QString word = text.trimmed();
    if (word.isEmpty())
        throw DeclensionError(QStringLiteral(u"单词不能为空"));
    // Exactly 50 characters pass and 51 fail. The message spells the number out, so it has to
    // change together with `maxWordLength`.
    if (word.size() > maxWordLength)
        throw DeclensionError(QStringLiteral(u"单词长度不能超过50个字符"));
    if (!RerororText::isWord(word))
        throw DeclensionError(QStringLiteral(u"请输入有效的俄语单词（仅俄语字母）"));
}

QString DeclensionService::_truncate(const QByteArray &body)
{
    // Only the head is decoded: the body may be as large as the client allows.
    const qsizetype length = textLength(body);
    // A UTF-8 character takes at most 4 bytes, so 500 × 4 = 2000 bytes hold at least 500
    // characters when the body is that long. A body of up to 500 characters therefore fits whole,
    // and the early return below loses nothing.
    const QString head = QString::fromUtf8(body.left(loggedBodyChars * 4));
    if (length <= loggedBodyChars)
        return head;
    // The number is the full length, not the part cut off: a body of 1200 characters ends in
    // "...(1200)".
    return head.left(loggedBodyChars) + QStringLiteral("...(") + QString::number(length) + QStringLiteral(")");
}

QString DeclensionService::_truncate(const QString &text)
{
    if (text.size() <= loggedBodyChars)
        return text;
    return text.left(loggedBodyChars) + QStringLiteral("...(") + QString::number(text.size()) + QStringLiteral(")");
}

std::optional<AnalysisData> DeclensionService::_tryLocalPronounData(const QString &word)
{
    std::optional<AnalysisData> local = PronounDeclensionData::getAnalysisData(word);
    if (local)
        declensionLog(QStringLiteral(u"使用本地代词数据: ") + word);
    return local;
}

QCoro::Task<AnalysisData> DeclensionService::analyze(QString word)
{
    // These two lines stand outside the try block below, so an input error leaves without a
    // request, a table lookup or a toast.
    const QString sanitized = _sanitizeWord(word);
    _validateInput(sanitized);

    const QString base = baseUrl();
    const QString address = base + QStringLiteral("/api/analyze");
    const qint64 startMs = fw::Clock::instance().nowMs();
    declensionLog(QStringLiteral(u"准备请求: POST ") + address + QStringLiteral(", baseUrl=") + base
        + QStringLiteral(", wordRaw=\"") + word + QStringLiteral("\", sanitized=\"") + sanitized
        + QStringLiteral("\""));

    const QUrl url(address);
    RequestOptions options;
    // The client gets the origin and the path separately. With a base URL that has a path of its
    // own, such as "/morph", this keeps just scheme and host, and `url.path()` below supplies
    // "/morph/api/analyze".
    options.baseUrl = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    options.onlyWriteLogging = false;
    PostArgs<Json> args;
    args.options = options;
    // The reader walks no list of the answer: a large one (its forms) is never held as one tree.
    args.elementwise = true;
    // The client gives up with the caller: no transfer or retry outlives the limit.
    args.wholeCallLimitMs = requestLimitMs;
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();

    fw::Completion<DeclensionPostOutcome> done;
    // Bounds the caller's wait even if the client is slow to give up. The timer is not cancelled
    // when the answer wins, so `done` can be completed a second time and the later outcome has to
    // go unnoticed. The copies of `done` share one state, which lets the timer, the POST and the
    // waiter meet.
    fw::Clock::instance().singleShot(requestLimitMs, nullptr, [done]() mutable {
        DeclensionPostOutcome late;
        late.timedOut = true;
        done.complete(std::move(late));
    });
    const Json body = AnalyzeRequest{ sanitized }.toJson();
    fw::fireAndForget(declensionRunPost(m_client, path, body, args, done), QStringLiteral("DeclensionService.analyze"));
    auto waiting = fw::Completion<DeclensionPostOutcome>::wait(done);
    DeclensionPostOutcome outcome = co_await std::move(waiting);

    // `failure` is the text for the log and the exception, `shown` the one for the learner. Both
    // stay unset when `result` is filled.
    QString failure;
    QString shown;
    std::optional<AnalysisData> result;
    try {
        // The log text gets 10000 / 1000 = 10 seconds, while the learner reads the general
        // time-out reason.
        if (outcome.timedOut)
            throw DeclensionError(QStringLiteral(u"TimeoutException: 变格查询超时（%1秒）").arg(requestLimitMs / 1000),
                FailureText::reason(FailureText::Kind::timedOut));
        // Tests the answer and not the error text, so an exception with an empty message still
        // counts as a failure.
        if (!outcome.answer)
            throw DeclensionError(outcome.error, FailureText::forText(outcome.error));
        // Taken before the reading starts, so the logged duration covers the request and not the
        // decoding.
        const qint64 elapsedMs = fw::Clock::instance().nowMs() - startMs;
        // A large answer is read, and its value freed, beside the UI.
        auto reading = HttpUtils::readBesideUi<AnalysisData>(
            std::move(*outcome.answer), [elapsedMs, sanitized](HttpResponse<Json> answer) {
                declensionLog(QStringLiteral(u"收到响应: status=") + declensionStatus(answer)
                    + QStringLiteral(", duration=") + QString::number(elapsedMs) + QStringLiteral("ms, bodySize=")
                    + QString::number(textLength(answer.body)));
                return _readAnswer(answer, sanitized);
            });
        result = co_await std::move(reading);
    } catch (const DeclensionError &e) {
        // This handler must come before the one for `std::exception`, its base class, or the
        // separate text for the learner would be lost.
        failure = e.message();
        shown = e.shown();
    } catch (const std::exception &e) {
        // The decoder's own words stay in the log.
        failure = QString::fromUtf8(e.what());
        shown = FailureText::forError(std::current_exception());
    }
    if (result)
        co_return *result;

    LogUtils::printErrorStack(QStringLiteral(u"请求异常: ") + failure, QString(), logTag);
    // Covers time-outs, transport errors and unusable 200 answers. For other statuses
    // `_readFailure` has already asked the table, so a word that gets here from there misses
    // again.
    if (std::optional<AnalysisData> local = _tryLocalPronounData(sanitized))
        co_return *local;
    ToastUtils::showError(QStringLiteral(u"变格查询异常: ") + shown);
    // The last argument marks the error as already toasted, so a caller can avoid a second
    // message.
    throw DeclensionError(failure, shown, true);
}

// May run away from the UI thread, so it and its helpers are static and work from their arguments,
// touching no member of the service.
AnalysisData DeclensionService::_readAnswer(HttpResponse<Json> &answer, const QString &word)
{
    // Another 2xx status, or no status at all, is treated as a failure.
    if (answer.statusCode == 200)
        return _readSuccess(answer);
    return _readFailure(answer, word);
}

AnalysisData DeclensionService::_readSuccess(HttpResponse<Json> &answer)
{
    if (answer.body.isEmpty())
        throw DeclensionError(
            QStringLiteral(u"变格查询失败（响应为空）"), FailureText::reason(FailureText::Kind::malformedAnswer));
    const std::optional<Json> object = declensionObject(answer);
    if (!object)
        throw DeclensionError(QStringLiteral(u"变格查询失败（响应不是JSON对象）"),
            FailureText::reason(FailureText::Kind::malformedAnswer));
    const QByteArray &body = answer.body;
    // Two shapes are accepted: the analysis wrapped in "data", or its fields at the top level,
    // recognised by "cases". "data" is tested first and decides the reading when both are present.
    if (object->contains("data")) {
        const AnalyzeResponse response = AnalyzeResponse::fromJson(*object);
        // Both are needed: a success flag without data ends in the error below.
        if (response.success && response.data) {
            const AnalysisData &d = *response.data;
            declensionLog(QStringLiteral(u"业务成功(标准结构): normalForm=") + d.normalForm
                + QStringLiteral(", gender=") + d.gender + QStringLiteral(", number=") + d.number);
            return d;
        }
        declensionLog(QStringLiteral(u"业务失败(标准结构): ") + _truncate(body));
        throw DeclensionError(declensionServerMessage(response.error ? response.error->message : QString()));
    }
    if (object->contains("cases")) {
        // In the flat shape a missing "success" counts as success; a present one has to be true.
        const Json *success = jsonread::member(*object, "success");
        if (!success || jsonread::boolean(*object, "success")) {
            const AnalysisData d = AnalysisData::fromJson(*object);
            declensionLog(QStringLiteral(u"业务成功(扁平结构): normalForm=") + d.normalForm
                + QStringLiteral(", gender=") + d.gender + QStringLiteral(", number=") + d.number);
            return d;
        }
        declensionLog(QStringLiteral(u"业务失败(扁平结构): ") + _truncate(body));
        throw DeclensionError(kDeclensionFailed);
    }
    declensionLog(QStringLiteral(u"未知响应结构: ") + _truncate(body));
    throw DeclensionError(kDeclensionFailed);
}

AnalysisData DeclensionService::_readFailure(HttpResponse<Json> &answer, const QString &word)
{
    const QString status = declensionStatus(answer);
    declensionLog(QStringLiteral(u"HTTP错误: ") + status);
    // A table hit returns like a normal answer, so `analyze` logs no exception and shows no toast
    // even for a status of 500.
    if (std::optional<AnalysisData> local = _tryLocalPronounData(word))
        return *local;
    const QByteArray &body = answer.body;
    const QString statusText = QStringLiteral(u"变格查询失败（HTTP ") + status + QStringLiteral(u"）");
    const QString statusReason = FailureText::forStatus(answer.statusCode, answer.statusMessage);
    const std::optional<Json> object = declensionObject(answer);
    if (object) {
        const auto error = object->find("error");
        if (error != object->end() && error->is_object()) {
            const Json *message = jsonread::member(*error, "message");
            // A missing message gives the app's default text: {"error":{}} ends in
            // `kDeclensionFailed`. A message of another type, as in {"error":{"message":5}}, skips
            // this block and reaches the status error at the end.
            if (!message || message->is_string()) {
                declensionLog(QStringLiteral(u"错误响应体: ") + _truncate(body));
                throw DeclensionError(
                    declensionServerMessage(message ? toQString(message->get_ref<const std::string &>()) : QString()));
            }
        } else {
            declensionLog(QStringLiteral(u"错误响应体: ") + _truncate(body));
            throw DeclensionError(statusText, statusReason);
        }
    }
    // Reached when the body is no JSON object or its error message is not a string. The learner
    // then gets a reason drawn from the status.
    declensionLog(QStringLiteral(u"无法解析错误响应体: ") + _truncate(body));
    throw DeclensionError(statusText, statusReason);
}
