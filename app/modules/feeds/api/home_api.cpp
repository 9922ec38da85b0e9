/*
 * Makes one awaited POST and hands the response back unchanged, successful or not; an exception
 * from the request or decoder passes to the caller.
 */
#include "modules/feeds/api/home_api.h"

#include "base/http_utils.h"

QCoro::Task<HomeApi::BannersResponse> HomeApi::getActiveBanners()
{
    HttpUtils &http = m_http ? *m_http : HttpUtils::instance();
    PostArgs<std::optional<QList<BannerModel>>> args;
    args.decoder = &BannerModel::decodeList;
    QString url = activeBannersPath;
    Json body = Json::object();
    BannersResponse response = co_await http.post<std::optional<QList<BannerModel>>>(url, body, args);
    co_return response;
}
