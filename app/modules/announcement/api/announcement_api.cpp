/*
 * Sends the two announcement requests and returns the whole HTTP response with its body decoded
 * into a record. Both calls take the same path: build the JSON body and the decoder, await the
 * POST, drop the record if the answer was too large, log the status and return. A failed status is
 * not turned into an error here; the caller judges it.
 */
#include "modules/announcement/api/announcement_api.h"

#include "base/http_utils.h"
#include "utils/log_utils.h"

namespace {
const QString kAnnouncementApiTag = QStringLiteral("AnnouncementApi");

// Clears the record but leaves status and body alone, so a caller can meet a successful status
// without data. The outer optional stays set around an empty inner one, hence callers test both
// layers. A body of exactly maxBodyBytes is kept.
template <class T>
void dropOversized(HttpResponse<std::optional<T>> &response, const QString &what)
{
    if (response.body.size() <= AnnouncementApi::maxBodyBytes || !response.data)
        return;
    LogUtils::printLog(kAnnouncementApiTag,
        what + QStringLiteral(" 响应过大，已丢弃: ") + QString::number(response.body.size()) + QStringLiteral(" bytes"),
        QStringLiteral("oversized"), LogLevel::warn);
    response.data = std::optional<T>();
}

template <class T>
HttpDecoder<std::optional<T>> decoderOf()
{
    // A missing body gives an empty record rather than an error, while an exception from fromJson
    // passes on to the caller.
    return [](const Json *body) -> std::optional<T> {
        if (!body)
            return std::nullopt;
        return T::fromJson(*body);
    };
}
} // namespace

HttpUtils &AnnouncementApi::http() const
{
    return m_http ? *m_http : HttpUtils::instance();
}

QCoro::Task<AnnouncementApi::PageResponse> AnnouncementApi::page(AnnouncementPageRequest request)
{
    PostArgs<std::optional<PageAnnouncementResponseDto>> args;
    args.decoder = decoderOf<PageAnnouncementResponseDto>();
    RequestOptions options;
    options.onlyWriteLogging = true;
    args.options = options;
    QString url = pagePath;
    Json body = request.toJson();
    PageResponse response = co_await http().post<std::optional<PageAnnouncementResponseDto>>(url, body, args);
    dropOversized(response, QStringLiteral("公告列表"));
    const bool hasPage = response.data && *response.data;
    LogUtils::printLog(kAnnouncementApiTag,
        QStringLiteral("page status=%1 isOk=%2 total=%3")
            .arg(response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null"),
                response.isOk() ? QStringLiteral("true") : QStringLiteral("false"),
                hasPage ? QString::number((*response.data)->total) : QStringLiteral("null")));
    co_return response;
}

QCoro::Task<AnnouncementApi::DetailResponse> AnnouncementApi::detail(QString id)
{
    PostArgs<std::optional<AnnouncementDto>> args;
    args.decoder = decoderOf<AnnouncementDto>();
    QString url = detailPath;
    Json body = Json::object();
    // The id travels in the JSON body; the path is the same for every announcement.
    body["modelId"] = toStdString(id);
    DetailResponse response = co_await http().post<std::optional<AnnouncementDto>>(url, body, args);
    dropOversized(response, QStringLiteral("公告详情"));
    LogUtils::printLog(kAnnouncementApiTag,
        QStringLiteral("detail id=") + id + QStringLiteral(" status=")
            + (response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null")),
        QStringLiteral("detail"));
    co_return response;
}
