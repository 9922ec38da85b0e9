/*
 * Posts JSON bodies to the learning and wordbook endpoints and returns the decoded responses. Most
 * methods only build a body, choose a decoder and pass both to postTo, which makes the request and
 * waits for it; updateLearningRecords does the same steps itself. The methods that go through
 * postTo are plain functions, not coroutines, so they return at the first wait and whatever the
 * request still needs must be moved or copied into postTo.
 */
#include "base/api/vocabulary_api.h"

#include "base/api/model_factories.h"
#include "base/http_utils.h"

VocabularyApi::VocabularyApi(HttpUtils *http) : m_http(http)
{
}

HttpUtils &VocabularyApi::http() const
{
    // Looked up at each call, so an object built without a client does not touch the singleton
    // before its first request.
    return m_http ? *m_http : HttpUtils::instance();
}

QCoro::Task<HttpResponse<ApiResponse<bool>>> VocabularyApi::updateLearningRecords(
    QList<bool> correctList, QString learningMode, bool review, QStringList wordIds, QString wordbookId)
{
    Json body = Json::object();
    body["wordbookId"] = toStdString(wordbookId);
    body["learningMode"] = toStdString(learningMode);
    // Created as an array explicitly, so that an empty list goes out as [] and not as null; the
    // same holds for `correct` below. Both keep the caller's order.
    Json ids = Json::array();
    for (const QString &id : wordIds)
        ids.push_back(toStdString(id));
    body["wordIds"] = std::move(ids);
    Json correct = Json::array();
    for (bool c : correctList)
        correct.push_back(c);
    body["correctList"] = std::move(correct);
    body["review"] = review;

    PostArgs<ApiResponse<bool>> args;
    args.decoder = &BoolModelFactory::fromJson;
    // The task is a named local, so it stays in this coroutine's frame for the whole wait.
    QCoro::Task<HttpResponse<ApiResponse<bool>>> request
        = http().post<ApiResponse<bool>>(QStringLiteral("/api/learning/updateRecords"), body, std::move(args));
    HttpResponse<ApiResponse<bool>> response = co_await std::move(request);
    co_return response;
}

// Path, body and decoder are taken by value because they must live in the coroutine frame across
// the wait: the callers' locals and temporaries are gone by the time the answer is decoded.
// References here would dangle.
template <typename T>
QCoro::Task<HttpResponse<T>> VocabularyApi::postTo(QString path, Json body, HttpDecoder<T> decoder, bool elementwise)
{
    PostArgs<T> args;
    args.decoder = std::move(decoder);
    args.elementwise = elementwise;
    QCoro::Task<HttpResponse<T>> request = http().post<T>(path, std::move(body), std::move(args));
    HttpResponse<T> response = co_await std::move(request);
    co_return response;
}

Json VocabularyApi::learningWordsBody(
    const QString &wordbookId, const QString &learningMode, int learningGoal, bool review, bool randomMode)
{
    Json body = Json::object();
    body["wordbookId"] = toStdString(wordbookId);
    body["learningMode"] = toStdString(learningMode);
    body["learningGoal"] = learningGoal;
    body["review"] = review;
    body["randomMode"] = randomMode;
    // For new words the key is left out, not sent as false: review false gives five keys, review
    // true gives six.
    if (review)
        body["reviewByToday"] = true;
    return body;
}

Json VocabularyApi::wordbookWordsBody(const QString &wordbookId, int page, int pageSize, const QString &keyword)
{
    Json body = Json::object();
    body["wordbookId"] = toStdString(wordbookId);
    body["page"] = page;
    body["pageSize"] = pageSize;
    // A null and an empty keyword are both left out; one made of spaces is sent as it is.
    if (!keyword.isEmpty())
        body["keyword"] = toStdString(keyword);
    return body;
}

QCoro::Task<HttpResponse<ApiResponse<LearningWordsResponse>>> VocabularyApi::getLearningWords(
    QString wordbookId, QString learningMode, int learningGoal, bool review, bool randomMode)
{
    // The lambda picks the overload without a sink. The final true sets `elementwise`, which only
    // the two learning words calls ask for.
    return postTo<ApiResponse<LearningWordsResponse>>(
        QStringLiteral("/api/learning/words"),
        learningWordsBody(wordbookId, learningMode, learningGoal, review, randomMode),
        [](const Json *body) { return LearningWordsModelFactory::fromJson(body); }, true);
}

QCoro::Task<HttpResponse<ApiResponse<LearningWordsResponse>>> VocabularyApi::getLearningWords(QString wordbookId,
    QString learningMode, int learningGoal, bool review, bool randomMode, LearningWordsResponse::WordSink sink)
{
    // The decoder captures `sink` by copy, since this method has returned before the answer
    // arrives. Whatever the sink's functions refer to must itself live until the request has
    // finished.
    return postTo<ApiResponse<LearningWordsResponse>>(
        QStringLiteral("/api/learning/words"),
        learningWordsBody(wordbookId, learningMode, learningGoal, review, randomMode),
        [sink](const Json *body) { return LearningWordsModelFactory::fromJson(body, sink); }, true);
}

QCoro::Task<HttpResponse<ApiResponse<QList<LearningRecordBean>>>> VocabularyApi::getLearningRecords(
    QString learningMode)
{
    Json body = Json::object();
    body["learningMode"] = toStdString(learningMode);
    return postTo<ApiResponse<QList<LearningRecordBean>>>(
        QStringLiteral("/api/learning/records"), std::move(body), &LearningRecordsModelFactory::fromJson);
}

QCoro::Task<HttpResponse<ApiResponse<LearningRecordBean>>> VocabularyApi::getSingleLearningRecord(
    QString wordbookId, QString learningMode)
{
    Json body = Json::object();
    body["wordbookId"] = toStdString(wordbookId);
    body["learningMode"] = toStdString(learningMode);
    return postTo<ApiResponse<LearningRecordBean>>(
        QStringLiteral("/api/learning/records/single"), std::move(body), &SingleLearningRecordModelFactory::fromJson);
}

QCoro::Task<HttpResponse<ApiResponse<Json>>> VocabularyApi::slashWords(
    QString wordbookId, QString learningMode, QStringList wordIds)
{
    Json body = Json::object();
    body["wordbookId"] = toStdString(wordbookId);
    body["learningMode"] = toStdString(learningMode);
    body["wordIds"] = jsonwrite::textList(wordIds);
    return postTo<ApiResponse<Json>>(
        QStringLiteral("/api/learning/slashWords"), std::move(body), &HintModelFactory::fromJson);
}

QCoro::Task<HttpResponse<ApiResponse<QList<Wordbook>>>> VocabularyApi::getUserWordbooks()
{
    // The body is an explicit empty object, because a default Json would be sent as null.
    return postTo<ApiResponse<QList<Wordbook>>>(
        QStringLiteral("/api/wordbooks/userWordbooks"), Json::object(), &UserWordbooksListModelFactory::fromJson);
}

QCoro::Task<HttpResponse<Json>> VocabularyApi::getWordbookWords(
    QString wordbookId, int page, int pageSize, QString keyword)
{
    // Takes the body as mutable and moves the tree out, which spares a copy of a whole page of
    // words but leaves the source emptied, so nothing may read it afterwards. No body gives a null
    // Json. There is no envelope here, so the caller has to check "success" and "code" in the raw
    // value.
    HttpDecoder<Json> raw = [](Json *body) { return body ? std::move(*body) : Json(); };
    return postTo<Json>(
        QStringLiteral("/api/wordbooks/words"), wordbookWordsBody(wordbookId, page, pageSize, keyword), std::move(raw));
}

QCoro::Task<HttpResponse<ApiResponse<Json>>> VocabularyApi::deleteWordbook(QString wordbookId)
{
    Json body = Json::object();
    body["wordbookId"] = toStdString(wordbookId);
    // The hint envelope leaves `data` undecoded; the outcome is read from its code and message.
    return postTo<ApiResponse<Json>>(
        QStringLiteral("/api/wordbooks/delete"), std::move(body), &HintModelFactory::fromJson);
}
