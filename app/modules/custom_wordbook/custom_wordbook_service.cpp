#include "modules/custom_wordbook/custom_wordbook_service.h"

#include "base/api/model_factories.h"
#include "base/http_utils.h"
#include "utils/log_utils.h"

QCoro::Task<HttpResponse<ApiResponse<Json>>> CustomWordbookService::updateWordbook(UpdateWordbookRequest request)
{
    HttpUtils &http = m_http ? *m_http : HttpUtils::instance();
    PostArgs<ApiResponse<Json>> args;
    args.decoder = &HintModelFactory::fromJson;
    std::exception_ptr failure;
    HttpResponse<ApiResponse<Json>> response;
    try {
        QCoro::Task<HttpResponse<ApiResponse<Json>>> call
            = http.post<ApiResponse<Json>>(QStringLiteral("/api/wordbooks/update"), request.toJson(), std::move(args));
        response = co_await std::move(call);
    } catch (const std::exception &e) {
        LogUtils::printLog(
            QStringLiteral("CustomWordbookService"), QStringLiteral("更新词书失败: ") + QString::fromUtf8(e.what()));
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return response;
}
