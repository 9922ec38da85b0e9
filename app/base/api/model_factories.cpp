#include "base/api/model_factories.h"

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
    const QString tag = QStringLiteral("LearningWordsModelFactory");
    try {
        LogUtils::printLog(tag,
            QStringLiteral("开始解析LearningWordsModel: ")
                + (body ? learningLogExcerpt(*body) : QStringLiteral("null")));
        ApiResponse<LearningWordsResponse> envelope = ApiResponse<LearningWordsResponse>::object(
            body, [](const Json &data) { return LearningWordsResponse::fromJson(data); });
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
    ApiResponse<LearningWordsResponse> fallback;
    static_cast<BaseModel &>(fallback) = BaseModel::fallback(body);
    const bool hasCode = body && body->is_object() && body->contains("code") && (*body)["code"].is_number();
    if (!hasCode)
        fallback.code = -2;
    fallback.data = LearningWordsResponse::empty();
    return fallback;
}
