#include "modules/invite/invite_api.h"

#include "base/http_utils.h"

HttpUtils &InviteApi::http() const
{
    return m_http ? *m_http : HttpUtils::instance();
}

Json InviteApi::recordsBody(int pageNum, int pageSize, std::optional<int> rewardStatus)
{
    Json body = Json::object();
    body["pageNum"] = pageNum;
    body["pageSize"] = pageSize;
    // An optional that holds 0 is still sent; only an empty one drops the key.
    if (rewardStatus)
        body["rewardStatus"] = *rewardStatus;
    return body;
}

QCoro::Task<HttpResponse<Json>> InviteApi::getRecords(int pageNum, int pageSize, std::optional<int> rewardStatus)
{
    PostArgs<Json> args;
    args.contentType = QStringLiteral("application/json; charset=utf-8");
    // No decoder: the parsed body is moved into the answer, and a large page's records are kept
    // as places and read one at a time (the reader walks them with jsonread::forEachItem).
    args.elementwise = true;
    auto call = http().post<Json>(recordsPath, recordsBody(pageNum, pageSize, rewardStatus), std::move(args));
    co_return co_await std::move(call);
}

QCoro::Task<HttpResponse<Json>> InviteApi::getStats()
{
    PostArgs<Json> args;
    args.contentType = QStringLiteral("application/x-www-form-urlencoded");
    args.decoder = [](Json *b) { return b ? std::move(*b) : Json(); };
    auto call = http().post<Json>(statsPath, Json(), std::move(args));
    co_return co_await std::move(call);
}
