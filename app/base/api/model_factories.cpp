/*
 * Turns parsed reply bodies into typed envelopes. The plain factories hand the body straight to a
 * helper of ApiResponse and let its exceptions reach the caller. The learning words and the two
 * article factories catch decoding errors and answer with an envelope from BaseModel::fallback
 * instead. The article factories share strictArticleEnvelope and run it inside guardedDecode; the
 * learning words have a catch of their own, because a failure must also reset the sink that
 * received the words.
 */
#include "base/api/model_factories.h"

#include "base/api/factory_guard.h"

#include "utils/log_utils.h"

ApiResponse<bool> BoolModelFactory::fromJson(const Json *body)
{
    return ApiResponse<bool>::simple(body, false);
}

ApiResponse<QString> StringModelFactory::fromJson(const Json *body)
{
    return ApiResponse<QString>::simple(body, QString());
}

ApiResponse<Json> HintModelFactory::fromJson(const Json *body)
{
    return ApiResponse<Json>::hint(body);
}

ApiResponse<Json> AddWordbookModelFactory::fromJson(const Json *body)
{
    return ApiResponse<Json>::hint(body);
}

ApiResponse<UserInfoBean> UserModelFactory::fromJson(const Json *body)
{
    return ApiResponse<UserInfoBean>::object(body);
}

ApiResponse<LearningRecordBean> SingleLearningRecordModelFactory::fromJson(const Json *body)
{
    return ApiResponse<LearningRecordBean>::object(body);
}

ApiResponse<QList<LearningRecordBean>> LearningRecordsModelFactory::fromJson(const Json *body)
{
    return ApiResponse<QList<LearningRecordBean>>::list(body);
}

ApiResponse<QList<Wordbook>> UserWordbooksListModelFactory::fromJson(const Json *body)
{
    return ApiResponse<QList<Wordbook>>::list(body);
}

ApiResponse<ConfigBean> AppConfigModelFactory::fromJson(const Json *body)
{
    return ApiResponse<ConfigBean>::object(body);
}

ApiResponse<QList<WordbooksBean>> WordbookModelFactory::fromJson(const Json *body)
{
    return ApiResponse<QList<WordbooksBean>>::list(body);
}

ApiResponse<LearningWordsResponse> LearningWordsModelFactory::fromJson(const Json *body)
{
    return fromJson(body, LearningWordsResponse::WordSink{});
}

ApiResponse<LearningWordsResponse> LearningWordsModelFactory::fromJson(
    const Json *body, const LearningWordsResponse::WordSink &sink)
{
    const QString tag = QStringLiteral("LearningWordsModelFactory");
    // Words of an earlier answer (a retried call) never stay, whatever this one holds.
    if (sink.begin)
        sink.begin(0);
    try {
        LogUtils::printLog(tag,
            QStringLiteral("开始解析LearningWordsModel: ")
                + (body ? learningLogExcerpt(*body) : QStringLiteral("null")));
        ApiResponse<LearningWordsResponse> envelope = ApiResponse<LearningWordsResponse>::object(
            body, [&sink](const Json &data) { return LearningWordsResponse::fromJson(data, sink); });
        // The lines after the first carry secondary tags of their own ("done", "failed", "raw"),
        // since the logger's throttle drops a further line under the same key.
        LogUtils::printLog(tag, QStringLiteral("LearningWordsModel解析成功"), QStringLiteral("done"));
        return envelope;
    } catch (const std::exception &e) {
        LogUtils::printLog(tag,
            QStringLiteral("LearningWordsModelFactory.fromJson 失败: ") + QString::fromUtf8(e.what()),
            QStringLiteral("failed"));
        LogUtils::printLog(tag,
            QStringLiteral("原始数据: ") + (body ? learningLogExcerpt(*body) : QStringLiteral("null")),
            QStringLiteral("raw"));
    }
    // The decode may fail after some words have already reached the sink; starting it again at 0
    // keeps them from standing beside the empty response returned below.
    if (sink.begin)
        sink.begin(0);
    ApiResponse<LearningWordsResponse> fallback;
    static_cast<BaseModel &>(fallback) = BaseModel::fallback(body);
    // The tests run in this order because the key may only be looked up once the body is known to
    // be an object that holds it. {"code": 500} counts as having a code, while no body, a list or
    // {"code": "500"} does not and is answered with -2.
    const bool hasCode = body && body->is_object() && body->contains("code") && (*body)["code"].is_number();
    if (!hasCode)
        fallback.code = -2;
    fallback.data = LearningWordsResponse::empty();
    return fallback;
}

namespace {
/// The envelope with `data` read strictly: unlike ApiResponse::object, a data member that fails
/// to decode throws to the guard, and a missing data stays none.
template <class T> ApiResponse<T> strictArticleEnvelope(const Json *body)
{
    ApiResponse<T> r;
    // Assigns the base part only, so `data` is still none when the body is null or has no such
    // member.
    static_cast<BaseModel &>(r) = BaseModel::fromJson(body);
    if (!body || body->is_null())
        return r;
    if (const Json *data = jsonread::member(*body, "data"))
        r.data = T::fromJson(*data);
    return r;
}
} // namespace

ApiResponse<ArticlePageResponse> ArticlePageModelFactory::fromJson(const Json *body)
{
    const QString tag = QStringLiteral("ArticlePageModelFactory");
    // The two flags ask for the stack and for the body in the log; the fallback message stays the
    // default of FactoryGuard.
    FactoryGuard guard{ tag, QStringLiteral("文章分页数据解析失败: "), true, true };
    return guardedDecode<ArticlePageResponse>(
        body, guard,
        [&tag](const Json *json) {
            ApiResponse<ArticlePageResponse> r = strictArticleEnvelope<ArticlePageResponse>(json);
            // Runs inside the guard and only after the data has decoded, so a failed page never
            // logs success. An absent member prints as null: a body with code 200 and no "success"
            // gives "success=null, code=200".
            LogUtils::printLog(tag,
                QStringLiteral("文章分页数据解析成功: success=%1, code=%2")
                    .arg(r.success ? (*r.success ? QStringLiteral("true") : QStringLiteral("false"))
                                   : QStringLiteral("null"),
                        r.code ? QString::number(*r.code) : QStringLiteral("null")));
            return r;
        },
        ArticlePageResponse::empty());
}

ApiResponse<ArticleDetailResponse> ArticleDetailModelFactory::fromJson(const Json *body)
{
    FactoryGuard guard{ QStringLiteral("ArticleDetailModelFactory"), QStringLiteral("文章详情解析失败: "), false, false,
        QStringLiteral("文章详情解析失败") };
    // No fallback data is passed, so a failed detail has `data` none, where a failed page has an
    // empty page.
    return guardedDecode<ArticleDetailResponse>(
        body, guard, [](const Json *json) { return strictArticleEnvelope<ArticleDetailResponse>(json); });
}
