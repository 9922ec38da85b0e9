#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

/// One entry of the configuration's category list.
struct CategoryBean {
    std::optional<qint64> categoryId;
    std::optional<QString> categoryName;

    static CategoryBean fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const CategoryBean &) const = default;
};
