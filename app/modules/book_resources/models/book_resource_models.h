#pragma once

#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

/// The body of a catalogue query. Keys in sending order: "category" (only when set), "status",
/// "keyword" (only when set), "pageNum", "pageSize".
struct BookResourceQueryRequest {
    static constexpr int defaultPageSize = 20;
    static inline const QString approvedStatus = QStringLiteral("approved");

    std::optional<QString> category;
    QString status = approvedStatus;
    std::optional<QString> keyword;
    int pageNum = 1;
    int pageSize = defaultPageSize;

    Json toJson() const;
};

/// One catalogue entry: a shared book file. Every value is a text; a required one that is
/// missing, null or of another kind makes the entry (and with it its page) undecodable.
struct BookResourceResponse {
    QString objectId;
    QString title;
    QString description;
    QString category;
    std::optional<QString> coverUrl;
    std::optional<QString> coverStyle;
    QString fileUrl;
    QString fileType;
    QString status;
    QString uploaderId;
    QString uploaderName;
    std::optional<QString> reviewerComment;
    QString createdAt;
    QString updatedAt;

    static BookResourceResponse fromJson(const Json &json);
    /// Optional keys only when they hold a value.
    Json toJson() const;

    bool operator==(const BookResourceResponse &) const = default;
};

/// One sort order of the server's pager.
struct OrderItem {
    QString column;
    bool asc = false;

    static OrderItem fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const OrderItem &) const = default;
};

/// One page of the catalogue. Integers must be JSON integers (2.5 and "2" are refused).
struct PageBookResourceResponse {
    QList<BookResourceResponse> records;
    qint64 total = 0;
    qint64 size = 0;
    qint64 current = 0;
    QList<OrderItem> orders;
    bool optimizeCountSql = true;
    bool searchCount = true;
    bool optimizeJoinOfCountSql = true;
    std::optional<qint64> maxLimit;
    std::optional<QString> countId;
    qint64 pages = 0;

    static PageBookResourceResponse fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const PageBookResourceResponse &) const = default;
};

/// The catalogue's category vocabulary: English keys on the wire, Chinese labels on screen.
namespace BookResourceCategories {

struct Entry {
    const char *key;
    const char *label;
};

/// The eleven keys with their labels, in table order.
const QList<Entry> &table();
/// The label of a category as the server sends it (looked up lower-cased); a category that is
/// no key is shown as received.
QString labelOf(const QString &category);
/// The key of a label; a text that is no label (a category shown as received) unchanged.
QString keyOf(const QString &label);

} // namespace BookResourceCategories
