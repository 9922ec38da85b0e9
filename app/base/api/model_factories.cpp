#include "base/api/model_factories.h"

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
