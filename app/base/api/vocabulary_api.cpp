#include "base/api/vocabulary_api.h"

#include "base/api/model_factories.h"
#include "base/http_utils.h"

VocabularyApi::VocabularyApi(HttpUtils *http) : m_http(http) {}

HttpUtils &VocabularyApi::http() const
{
    return m_http ? *m_http : HttpUtils::instance();
}

QCoro::Task<HttpResponse<ApiResponse<bool>>> VocabularyApi::updateLearningRecords(QList<bool> correctList,
                                                                                   QString learningMode, bool review,
                                                                                   QStringList wordIds,
                                                                                   QString wordbookId)
{
    Json body = Json::object();
    body["wordbookId"] = toStdString(wordbookId);
    body["learningMode"] = toStdString(learningMode);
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
    QCoro::Task<HttpResponse<ApiResponse<bool>>> request =
        http().post<ApiResponse<bool>>(QStringLiteral("/api/learning/updateRecords"), body, std::move(args));
    HttpResponse<ApiResponse<bool>> response = co_await std::move(request);
    co_return response;
}
