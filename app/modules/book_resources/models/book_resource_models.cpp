/*
 * Turns catalogue queries, entries and pages into JSON and back, and maps category keys to their
 * labels. Decoding runs from the outside in: a page checks its own object first, then has its
 * entries and sort orders decoded, and a JsonDecodeError thrown for one field leaves the whole
 * call, so a half-filled value is not returned. Encoding writes required fields unconditionally
 * and leaves out unset optionals. The two category lookups share one table and hand back what they
 * do not find.
 */
#include "modules/book_resources/models/book_resource_models.h"

namespace {

/// A required text: missing, null or another kind refuses the record.
QString requiredText(const Json &obj, const char *key)
{
    // The pointer must be tested before it is dereferenced below; the key goes into the message so
    // that a refused page names the field at fault.
    const Json *v = jsonread::member(obj, key);
    if (!v)
        throw JsonDecodeError(std::string("\"") + key + "\": required text is missing");
    return jsonread::as<QString>(*v, key);
}

// The fallback stands in only when `member` finds nothing; a value that is there goes through
// `as<bool>`, whatever its kind.
bool optBool(const Json &obj, const char *key, bool fallback)
{
    const Json *v = jsonread::member(obj, key);
    return v ? jsonread::as<bool>(*v, key) : fallback;
}

// Tests whether the optional is set, not whether its text is empty: an optional holding "" still
// writes the key, while nullopt leaves it out.
void putIfSet(Json &out, const char *key, const std::optional<QString> &value)
{
    if (value)
        out[key] = toStdString(*value);
}

} // namespace

// A default request becomes {"status": "approved", "pageNum": 1, "pageSize": 20}; the page numbers
// are sent as they stand, with no range check here.
Json BookResourceQueryRequest::toJson() const
{
    Json out = Json::object();
    putIfSet(out, "category", category);
    out["status"] = toStdString(status);
    putIfSet(out, "keyword", keyword);
    out["pageNum"] = pageNum;
    out["pageSize"] = pageSize;
    return out;
}

// Fields are read one after another, and the first refusal throws away the local `r`. No check
// here looks for empty text, so the widgets test `uploaderName` and `description` for it
// themselves.
BookResourceResponse BookResourceResponse::fromJson(const Json &json)
{
    jsonread::object(json, "record");
    BookResourceResponse r;
    r.objectId = requiredText(json, "objectId");
    r.title = requiredText(json, "title");
    r.description = requiredText(json, "description");
    r.category = requiredText(json, "category");
    r.coverUrl = jsonread::optText(json, "coverUrl");
    r.coverStyle = jsonread::optText(json, "coverStyle");
    r.fileUrl = requiredText(json, "fileUrl");
    r.fileType = requiredText(json, "fileType");
    r.status = requiredText(json, "status");
    r.uploaderId = requiredText(json, "uploaderId");
    r.uploaderName = requiredText(json, "uploaderName");
    r.reviewerComment = jsonread::optText(json, "reviewerComment");
    r.createdAt = requiredText(json, "createdAt");
    r.updatedAt = requiredText(json, "updatedAt");
    return r;
}

Json BookResourceResponse::toJson() const
{
    Json out = Json::object();
    out["objectId"] = toStdString(objectId);
    out["title"] = toStdString(title);
    out["description"] = toStdString(description);
    out["category"] = toStdString(category);
    putIfSet(out, "coverUrl", coverUrl);
    putIfSet(out, "coverStyle", coverStyle);
    out["fileUrl"] = toStdString(fileUrl);
    out["fileType"] = toStdString(fileType);
    out["status"] = toStdString(status);
    out["uploaderId"] = toStdString(uploaderId);
    out["uploaderName"] = toStdString(uploaderName);
    putIfSet(out, "reviewerComment", reviewerComment);
    out["createdAt"] = toStdString(createdAt);
    out["updatedAt"] = toStdString(updatedAt);
    return out;
}

OrderItem OrderItem::fromJson(const Json &json)
{
    jsonread::object(json, "order");
    OrderItem o;
    o.column = requiredText(json, "column");
    // Read by hand because `optBool` needs a fallback: an order without a direction is refused
    // instead of silently taking the struct's default, false.
    const Json *asc = jsonread::member(json, "asc");
    if (!asc)
        throw JsonDecodeError("\"asc\": required boolean is missing");
    o.asc = jsonread::as<bool>(*asc, "asc");
    return o;
}

Json OrderItem::toJson() const
{
    Json out = Json::object();
    out["column"] = toStdString(column);
    out["asc"] = asc;
    return out;
}

PageBookResourceResponse PageBookResourceResponse::fromJson(const Json &json)
{
    jsonread::object(json, "data");
    PageBookResourceResponse p;
    p.records = jsonread::records<BookResourceResponse>(json, "records");
    p.total = jsonread::integer(json, "total");
    p.size = jsonread::integer(json, "size");
    p.current = jsonread::integer(json, "current");
    p.orders = jsonread::records<OrderItem>(json, "orders");
    // These fallbacks repeat the initial values of the struct's members. Change both together, or
    // a page decoded without the keys would no longer equal one built with defaults.
    p.optimizeCountSql = optBool(json, "optimizeCountSql", true);
    p.searchCount = optBool(json, "searchCount", true);
    p.optimizeJoinOfCountSql = optBool(json, "optimizeJoinOfCountSql", true);
    p.maxLimit = jsonread::optInt(json, "maxLimit");
    p.countId = jsonread::optText(json, "countId");
    p.pages = jsonread::integer(json, "pages");
    return p;
}

Json PageBookResourceResponse::toJson() const
{
    Json out = Json::object();
    out["records"] = jsonwrite::records(records);
    out["total"] = total;
    out["size"] = size;
    out["current"] = current;
    out["orders"] = jsonwrite::records(orders);
    out["optimizeCountSql"] = optimizeCountSql;
    out["searchCount"] = searchCount;
    out["optimizeJoinOfCountSql"] = optimizeJoinOfCountSql;
    // `putIfSet` takes text only, so the optional integer gets its own test.
    if (maxLimit)
        out["maxLimit"] = *maxLimit;
    putIfSet(out, "countId", countId);
    out["pages"] = pages;
    return out;
}

namespace BookResourceCategories {

// Built once, on the first call, and returned by reference afterwards. Keys must be lower case,
// because `labelOf` lower-cases its argument before comparing, and keys and labels must each be
// unique, because both lookups stop at the first match.
const QList<Entry> &table()
{
    static const QList<Entry> entries = {
        { "grammar", "语法" },
        { "vocabulary", "词汇" },
        { "literature", "文学" },
        { "textbook", "教材" },
        { "exercise", "练习" },
        { "other", "其它" },
        { "dictionary", "词典" },
        { "reading", "阅读" },
        { "listening", "听力" },
        { "speaking", "口语" },
        { "writing", "写作" },
    };
    return entries;
}

// "Grammar" is compared as "grammar" and gives 语法. Without a match the untouched argument is
// returned, so "Comics" stays "Comics" and not "comics".
QString labelOf(const QString &category)
{
    const QString lower = category.toLower();
    for (const Entry &e : table())
        if (lower == QLatin1String(e.key))
            return QString::fromUtf8(e.label);
    return category;
}

// Compares exactly. Going through `labelOf` and back turns "Grammar" into "grammar", while an
// unlisted "Comics" survives both ways unchanged.
QString keyOf(const QString &label)
{
    for (const Entry &e : table())
        if (label == QString::fromUtf8(e.label))
            return QString::fromLatin1(e.key);
    return label;
}

} // namespace BookResourceCategories
