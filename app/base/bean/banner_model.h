#pragma once

#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

/// One banner as the server sends it; every member is optional. Texts must be texts (or null)
/// and "sortOrder" an integer; another type fails the decoding.
struct BannerModel {
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> imageUrl;
    /// A web address or a route name.
    std::optional<QString> linkUrl;
    std::optional<QString> status;
    std::optional<qint64> sortOrder;

    static BannerModel fromJson(const Json &json);
    /// All six keys, absent values as null.
    Json toJson() const;

    /// The banner list of an answer: the array under "data", or a bare array; any other shape an
    /// empty list; no body, no list at all. A malformed element throws.
    static std::optional<QList<BannerModel>> decodeList(const Json *body);
};
