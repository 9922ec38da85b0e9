#pragma once

#include "base/http_response.h"
#include "modules/announcement/models/announcement_dto.h"

#include <QString>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// The announcement endpoints of the application server. They answer without the envelope: the
/// body is the page or the announcement itself. An answer body over `maxBodyBytes` is refused
/// (its status kept, no record), so a runaway answer never reaches the screens.
class AnnouncementApi {
public:
    static constexpr qint64 maxBodyBytes = 1024 * 1024;
    static inline const QString pagePath = QStringLiteral("/api/announcements/page");
    static inline const QString detailPath = QStringLiteral("/api/announcements/modelId");

    using PageResponse = HttpResponse<std::optional<PageAnnouncementResponseDto>>;
    using DetailResponse = HttpResponse<std::optional<AnnouncementDto>>;

    /// `http` null: the client singleton.
    explicit AnnouncementApi(HttpUtils *http = nullptr) : m_http(http) {}

    /// One page; a body that is not a page object makes the call throw JsonDecodeError.
    QCoro::Task<PageResponse> page(AnnouncementPageRequest request);
    /// One announcement by id; throws as `page` does for a body that is not an announcement.
    QCoro::Task<DetailResponse> detail(QString id);

    /// Status 200 to 299 with a decoded body.
    static bool isUsable(const PageResponse &response) { return response.isOk() && response.data && *response.data; }

private:
    HttpUtils &http() const;
    HttpUtils *m_http;
};
