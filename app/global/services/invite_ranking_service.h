#pragma once

#include "base/bean/invite_ranking_dto.h"
#include "base/json.h"
#include "base/model/api_response.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

/// The body of "/api/invite/ranking": {"type", "timeRange" (left out when none), "limit": 100}.
struct InviteRankingRequest {
    QString type;
    std::optional<QString> timeRange;
    int limit = 100;

    Json toJson() const;
};

/// The invitation ranking per user, type and time range, kept 60 minutes in memory and in the
/// preferences ("invite_ranking_cache_<id>_<type>_<range>" and its "..._timestamp_..." twin; a
/// range of none is written "current_month"). Reached through `instance()`; a test registers a
/// subclass in the container.
class InviteRankingService : public QObject {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("InviteRankingService");
    static inline const QString rankingPath = QStringLiteral("/api/invite/ranking");
    static constexpr qint64 cacheMinutes = 60;

    static InviteRankingService &instance();
    InviteRankingService() = default;

    /// None when signed out or on any failure; a list (possibly empty) otherwise.
    virtual QCoro::Task<std::optional<QList<InviteRankingDto>>> getInviteRanking(
        QString type, std::optional<QString> timeRange, bool forceRefresh);
    /// Empties the memory level only.
    virtual void clearAllCache();

    /// The envelope of a parsed body: a bare array, an object whose "data" is an array, one
    /// object or null; throws JsonDecodeError for anything else (an element that is no object too).
    static ApiResponse<QList<InviteRankingDto>> decodeBody(const Json *body);

    static QString _getCacheKey(const QString &userId, const QString &type, const std::optional<QString> &timeRange);
    static QString _getCacheTimestampKey(
        const QString &userId, const QString &type, const std::optional<QString> &timeRange);

private:
    std::optional<QList<InviteRankingDto>> _getFromCache(
        const QString &userId, const QString &type, const std::optional<QString> &timeRange);
    QCoro::Task<> _saveToCache(
        QString userId, QString type, std::optional<QString> timeRange, QList<InviteRankingDto> list);

    QHash<QString, QList<InviteRankingDto>> m_memoryCache;
};
