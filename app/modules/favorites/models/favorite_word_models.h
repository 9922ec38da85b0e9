#pragma once

#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

/// One favourite record. Decoding is strict: a present value of another type than the field's
/// throws JsonDecodeError; absent or null takes the default.
struct FavoriteWordResponse {
    qint64 id = 0;
    qint64 categoryId = 0;
    QString wordId;
    QString wordText;
    QString translation;
    QString partOfSpeech;
    std::optional<QString> notes;

    static FavoriteWordResponse fromJson(const Json &json);
    bool operator==(const FavoriteWordResponse &) const = default;
};

/// One page of favourites (the envelope's "data").
struct FavoriteWordPageResponse {
    qint64 current = 0;
    QList<FavoriteWordResponse> records;
    qint64 total = 0;
    qint64 pages = 0;

    static FavoriteWordPageResponse fromJson(const Json &json);
};

struct CheckWordFavoritedRequest {
    QString wordType;
    QString wordId;
    Json toJson() const;
};

struct FavoriteWordRequest {
    qint64 categoryId = 0;
    QString wordType;
    QString wordId;
    std::optional<QString> notes;
    Json toJson() const;
};

struct DeleteFavoriteWordRequest {
    qint64 favoriteId = 0;
    Json toJson() const;
};

struct FavoriteWordPageRequest {
    qint64 current = 1;
    qint64 size = 20;
    std::optional<qint64> categoryId;
    std::optional<QString> wordType;
    std::optional<QString> keyword;
    Json toJson() const;
};

struct CreateFavoriteCategoryRequest {
    QString categoryName;
    std::optional<QString> description;
    Json toJson() const;
};

struct DeleteFavoriteCategoryRequest {
    qint64 categoryId = 0;
    Json toJson() const;
};
