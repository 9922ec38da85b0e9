#pragma once

#include "base/bean/category_bean.h"
#include "base/bean/user_dto.h"
#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

/// The app configuration the server sends at start and on refresh.
struct ConfigBean {
    std::optional<double> needUpdate; ///< whole or fractional
    std::optional<QString> latestVersion;
    std::optional<QString> updateInfo;
    std::optional<QString> downloadUrl;
    std::optional<qint64> loadImageSource;
    std::optional<QList<CategoryBean>> categories; ///< each element must be an object
    std::optional<UserDto> userDto;

    /// Strict: a member of another JSON type fails the whole configuration.
    static ConfigBean fromJson(const Json &json);
    /// The first five keys always; "categories" and "userDto" only when present.
    Json toJson() const;

    bool operator==(const ConfigBean &) const = default;
};
