/*
 * Sends the custom wordbook operations as POST requests through one shared coroutine, which logs
 * before the call, after the answer and on an exception. The public methods prepare the log texts,
 * path, body and decoder, then await it; those answered by an envelope without data go through a
 * thin step that fixes the decoder. Status codes are logged but not judged, and exceptions travel
 * on to whoever awaits the task.
 */
#include "modules/custom_wordbook/custom_wordbook_service.h"

#include "base/api/model_factories.h"
#include "base/http_utils.h"
#include "utils/log_utils.h"

namespace {
const QString kCustomWordbookTag = QStringLiteral("CustomWordbookService");

void customWordbookLog(const QString &line)
{
    if (!line.isEmpty())
        LogUtils::printLog(kCustomWordbookTag, line);
}

ApiResponse<Json> customWordbookHint(const Json *body)
{
    return HintModelFactory::fromJson(body);
}
} // namespace

// The client is borrowed: it is not deleted here and must outlive the service and its running
// calls.
CustomWordbookService::CustomWordbookService(HttpUtils *http) : m_http(http ? http : &HttpUtils::instance())
{
}

// Parameters are taken by value so that the coroutine frame owns them while the request is
// suspended. The template is defined in this source file, so it can be instantiated only here.
// QCoro tasks start at once: calling a method already starts the request, before the result is
// awaited.
template <class T>
QCoro::Task<HttpResponse<T>> CustomWordbookService::_post(QString path, Json body, HttpDecoder<T> decoder, Lines lines)
{
    customWordbookLog(lines.before);
    std::exception_ptr failure;
    HttpResponse<T> response;
    try {
        PostArgs<T> args;
        args.decoder = std::move(decoder);
        QCoro::Task<HttpResponse<T>> call = m_http->post<T>(path, std::move(body), std::move(args));
        response = co_await std::move(call);
        // The prefix is tested here because the joined text would not be empty: with no prefix and
        // status 200, "200" alone would be logged. A missing status is written as "null".
        if (!lines.afterPrefix.isEmpty())
            customWordbookLog(lines.afterPrefix
                + (response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null")));
    } catch (const std::exception &e) {
        customWordbookLog(lines.errorPrefix + QString::fromUtf8(e.what()));
        // Captured inside the handler, where the exception is still current. The pointer keeps the
        // original object, so the caller can catch it by its own type.
        failure = std::current_exception();
    } catch (...) {
        // Catches what does not derive from std::exception, so that such failures are logged and
        // passed on too.
        customWordbookLog(lines.errorPrefix + QStringLiteral("unknown error"));
        failure = std::current_exception();
    }
    // Leaves by throwing, so the default-made response is never returned in place of a failure.
    if (failure)
        std::rethrow_exception(failure);
    co_return response;
}

QCoro::Task<HttpResponse<ApiResponse<QList<CustomWordbook>>>> CustomWordbookService::getMyCustomWordbooks()
{
    HttpDecoder<ApiResponse<QList<CustomWordbook>>> decoder
        = [](const Json *body) { return ApiResponse<QList<CustomWordbook>>::list(body); };
    Lines lines{ QStringLiteral("获取用户自定义词书"), QStringLiteral("获取词书响应: "),
        QStringLiteral("获取词书失败: ") };
    auto call = _post(
        QStringLiteral("/api/wordbooks/myCustomWordbooks"), Json::object(), std::move(decoder), std::move(lines));
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<Json>> CustomWordbookService::getWordbookWords(WordbookWordsRequest request)
{
    // The two empty texts keep a successful load out of the log; only a failure writes a line.
    Lines lines{ QString(), QString(), QStringLiteral("获取词书单词失败: ") };
    auto call = _post(QStringLiteral("/api/wordbooks/words"), request.toJson(), HttpDecoder<Json>(), std::move(lines));
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<ApiResponse<QList<RerororWord>>>> CustomWordbookService::searchRerororWords(
    RerororWordSearchRequest request)
{
    HttpDecoder<ApiResponse<QList<RerororWord>>> decoder
        = [](const Json *body) { return ApiResponse<QList<RerororWord>>::list(body); };
    // With keyword "дом" and chinese false this gives "搜索俄语单词: дом, 中文搜索: false". The status is
    // not logged, as the second text is empty.
    Lines lines{ QStringLiteral("搜索俄语单词: ") + request.keyword + QStringLiteral(", 中文搜索: ")
            + (request.chinese ? QStringLiteral("true") : QStringLiteral("false")),
        QString(), QStringLiteral("搜索单词失败: ") };
    auto call = _post(QStringLiteral("/api/wordbooks/search"), request.toJson(), std::move(decoder), std::move(lines));
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<ApiResponse<Json>>> CustomWordbookService::addWordsToWordbook(
    AddWordsToWordbookRequest request)
{
    // The count is the length of the id list as given, so an id listed twice counts twice.
    Lines lines{ QStringLiteral("向词书添加单词: ") + request.wordbookId + QStringLiteral(", 单词数量: ")
            + QString::number(request.wordIds.size()),
        QStringLiteral("添加单词响应: "), QStringLiteral("添加单词失败: ") };
    auto call = _hint(QStringLiteral("/api/wordbooks/addWords"), request.toJson(), std::move(lines));
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<ApiResponse<Json>>> CustomWordbookService::removeWordsFromWordbook(
    RemoveWordsFromWordbookRequest request)
{
    Lines lines{ QStringLiteral("从词书删除单词: ") + request.wordbookId + QStringLiteral(", 单词数量: ")
            + QString::number(request.wordIds.size()),
        QStringLiteral("删除单词响应: "), QStringLiteral("删除单词失败: ") };
    auto call = _hint(QStringLiteral("/api/wordbooks/removeWords"), request.toJson(), std::move(lines));
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<ApiResponse<Json>>> CustomWordbookService::updateWordbook(UpdateWordbookRequest request)
{
    // For wordbookId "42" and status 200 the log shows "更新词书: 42", then "更新词书响应: 200". If the call
    // throws, the failure text with the reason takes the place of the second line.
    Lines lines{ QStringLiteral("更新词书: ") + request.wordbookId, QStringLiteral("更新词书响应: "),
        QStringLiteral("更新词书失败: ") };
    auto call = _hint(QStringLiteral("/api/wordbooks/update"), request.toJson(), std::move(lines));
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<ApiResponse<Json>>> CustomWordbookService::createCustomWordbook(
    CreateCustomWordbookRequest request)
{
    Lines lines{ QStringLiteral("创建自定义词书: ") + request.title, QStringLiteral("创建词书响应: "),
        QStringLiteral("创建词书失败: ") };
    auto call = _hint(QStringLiteral("/api/wordbooks/create"), request.toJson(), std::move(lines));
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<ApiResponse<Json>>> CustomWordbookService::addCustomToLearn(AddWordbookRequest request)
{
    // Any answer that is returned, whatever its status, is logged as a response; the failure text
    // needs an exception. Callers must therefore check the result themselves.
    Lines lines{ QStringLiteral("添加自定义词书到学习计划: ") + request.wordbookId,
        QStringLiteral("添加词书到学习计划响应: "), QStringLiteral("添加词书到学习计划失败: ") };
    auto call = _hint(QStringLiteral("/api/wordbooks/addCustomToLearn"), request.toJson(), std::move(lines));
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<ApiResponse<Json>>> CustomWordbookService::_hint(QString path, Json body, Lines lines)
{
    // The type is spelled out because it cannot be deduced from a plain function pointer. Nothing
    // is caught here, so a failure is logged once, in _post.
    auto call = _post<ApiResponse<Json>>(std::move(path), std::move(body), &customWordbookHint, std::move(lines));
    co_return co_await std::move(call);
}
