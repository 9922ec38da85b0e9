#pragma once

#include "base/bean/banner_model.h"
#include "base/http_response.h"

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// The discover tab's banner request.
class HomeApi {
public:
    static inline const QString activeBannersPath = QStringLiteral("/api/banners/active");

    using BannersResponse = HttpResponse<std::optional<QList<BannerModel>>>;

    /// `http` null: the client singleton.
    explicit HomeApi(HttpUtils *http = nullptr) : m_http(http) {}

    /// POST with an empty object; the body decodes by `BannerModel::decodeList` (which may throw).
    QCoro::Task<BannersResponse> getActiveBanners();

private:
    HttpUtils *m_http;
};
