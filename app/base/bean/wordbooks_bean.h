#pragma once

#include "base/bean/wordbook.h"
#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

/// One group of wordbooks of the wordbook store.
struct WordbooksBean {
    std::optional<QList<Wordbook>> wordbooks; ///< each element must be an object
    std::optional<QString> category;

    static WordbooksBean fromJson(const Json &json);
    /// "wordbooks" only when present; "category" always.
    Json toJson() const;

    bool operator==(const WordbooksBean &) const = default;
};
