/*
 * Translates between the article endpoints' JSON and the app's `Article`. The request types build
 * bodies; the responses decode strictly into `ApiArticle`, which keeps the server's texts as they
 * came. `toArticle` is the second, lenient step: unknown categories, unknown levels and unreadable
 * dates get a fallback there instead of failing the page.
 */
#include "base/bean/article_api_models.h"

#include "base/outside_json.h"
#include "framework/clock.h"

namespace {

// An empty filter counts as no filter: its key is left out rather than sent as "".
void putOptionalText(Json &out, const char *key, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        out[key] = toStdString(*value);
}

/// `text` parsed, and parsed once more when it holds a JSON string.
std::optional<Json> articleParagraphList(const QString &text)
{
    // Outside text may be malformed; a failed parse comes back as a discarded value, which is
    // tested instead of caught.
    Json parsed = parseOutsideJson(toStdString(text));
    if (parsed.is_discarded())
        return std::nullopt;
    // Only one extra layer is unwrapped. Text encoded three times is still a string after this and
    // fails the array test below.
    if (parsed.is_string()) {
        // The reference points into `parsed` itself; this works because the parse is complete
        // before its result is assigned.
        parsed = parseOutsideJson(parsed.get_ref<const std::string &>());
        if (parsed.is_discarded())
            return std::nullopt;
    }
    if (!parsed.is_array())
        return std::nullopt;
    return parsed;
}

} // namespace

ApiArticle ApiArticle::fromJson(const Json &json)
{
    // Called only for its check that the value is an object.
    jsonread::object(json, "article");
    ApiArticle a;
    // The id goes through `textForm` instead of the strict `text`; without the key it stays empty.
    if (const Json *id = jsonread::member(json, "articleId"))
        a.articleId = jsonread::textForm(*id);
    a.title = jsonread::text(json, "title");
    a.titleTranslation = jsonread::optText(json, "titleTranslation");
    a.content = jsonread::text(json, "content");
    a.contentTranslation = jsonread::optText(json, "contentTranslation");
    a.category = jsonread::text(json, "category");
    a.level = jsonread::text(json, "level");
    a.paragraphs = jsonread::optText(json, "paragraphs");
    a.createdAt = jsonread::text(json, "createdAt");
    // Checked for their kind, not kept.
    jsonread::optText(json, "status");
    jsonread::optText(json, "author");
    jsonread::optText(json, "updatedAt");
    return a;
}

std::optional<QString> ApiArticle::joinedTranslations(const QString &paragraphsText)
{
    const std::optional<Json> list = articleParagraphList(paragraphsText);
    if (!list)
        return std::nullopt;
    QStringList taken;
    // Items without a translation are skipped, not replaced by a blank: [{"translation":"A"}, 5,
    // {"translation":"B"}] gives "A\n\nB". Positions in the result therefore need not match the
    // paragraphs.
    for (const Json &item : *list) {
        if (!item.is_object())
            continue;
        const Json *translation = jsonread::member(item, "translation");
        if (translation)
            taken << jsonread::textForm(*translation);
    }
    // Tests the number of translations found, not their length; a single empty translation still
    // gives a present, empty text.
    if (taken.isEmpty())
        return std::nullopt;
    return taken.join(QStringLiteral("\n\n"));
}

ArticleCategory ApiArticle::categoryOf(const QString &server)
{
    // Lower-casing makes the match ignore case, so "News" and "news" are the same.
    const QString s = server.toLower();
    if (s == QLatin1String("news"))
        return ArticleCategory::news;
    if (s == QLatin1String("story"))
        return ArticleCategory::story;
    if (s == QLatin1String("life"))
        return ArticleCategory::life;
    return ArticleCategory::culture;
}

ArticleDifficulty ApiArticle::difficultyOf(const QString &server)
{
    const QString s = server.toLower();
    if (s == QLatin1String("intermediate"))
        return ArticleDifficulty::intermediate;
    if (s == QLatin1String("advanced"))
        return ArticleDifficulty::advanced;
    return ArticleDifficulty::beginner;
}

// Derives what the server doesn't send (summary, word count) from `content` and maps the texts to
// enums.
Article ApiArticle::toArticle() const
{
    Article a;
    a.id = articleId;
    a.title = title;
    a.content = content;
    a.titleTranslation = titleTranslation;
    a.summary = Article::summaryOf(content);
    a.wordCount = Article::wordCountOf(content);
    std::optional<QString> joined;
    if (paragraphs && !paragraphs->isEmpty())
        joined = joinedTranslations(*paragraphs);
    // Paragraph translations win; the article's own `contentTranslation` is used only when none
    // could be joined.
    a.contentTranslation = joined ? joined : contentTranslation;
    a.category = categoryOf(category);
    a.difficulty = difficultyOf(level);
    const std::optional<QDateTime> created = createdAt.isEmpty() ? std::nullopt : jsonread::parseDateTime(createdAt);
    // With an empty or unreadable date the article takes the current time, so `timeAgo` shows it
    // as today's at first. Converting the same record later gives a different date.
    a.publishDate = created && created->isValid() ? *created : fw::Clock::instance().now();
    return a;
}

Json ArticlePageRequest::toJson() const
{
    Json out = Json::object();
    out["current"] = current;
    out["size"] = size;
    putOptionalText(out, "category", category);
    putOptionalText(out, "level", level);
    out["status"] = "published";
    return out;
}

Json ArticleSearchRequest::toJson() const
{
    Json out = Json::object();
    // Unlike the filters, the keyword is sent even when empty.
    out["keyword"] = toStdString(keyword);
    out["current"] = current;
    out["size"] = 30;
    putOptionalText(out, "category", category);
    putOptionalText(out, "level", level);
    out["status"] = "published";
    return out;
}

Json ArticleIdRequest::toJson() const
{
    Json out = Json::object();
    out["articleId"] = toStdString(articleId);
    return out;
}

ArticlePageResponse ArticlePageResponse::fromJson(const Json &json)
{
    jsonread::object(json, "data");
    ArticlePageResponse r;
    r.records = jsonread::records<ApiArticle>(json, "records");
    // The fallbacks equal the member defaults, so a reply without paging numbers looks like
    // `empty()` plus its records.
    r.total = jsonread::optInt(json, "total").value_or(0);
    r.current = jsonread::optInt(json, "current").value_or(1);
    r.size = jsonread::optInt(json, "size").value_or(30);
    r.pages = jsonread::optInt(json, "pages").value_or(0);
    return r;
}

QList<Article> ArticlePageResponse::toArticles() const
{
    QList<Article> out;
    out.reserve(records.size());
    for (const ApiArticle &record : records)
        out.append(record.toArticle());
    return out;
}

// The detail map has no wrapper, so it is decoded under the same rules as one record of a page.
ArticleDetailResponse ArticleDetailResponse::fromJson(const Json &json)
{
    return ArticleDetailResponse{ ApiArticle::fromJson(json) };
}
