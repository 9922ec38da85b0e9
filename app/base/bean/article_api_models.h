#pragma once

#include "base/bean/article_model.h"
#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

/// One article as the application server sends it. `fromJson` is strict: a present key of the
/// wrong type throws JsonDecodeError (the response factory answers its fall-back then).
struct ApiArticle {
    QString articleId;
    QString title;
    std::optional<QString> titleTranslation;
    QString content;
    std::optional<QString> contentTranslation;
    QString category;
    QString level;
    /// JSON text of [{"translation": …}, …], possibly encoded twice.
    std::optional<QString> paragraphs;
    QString createdAt;

    static ApiArticle fromJson(const Json &json);
    Article toArticle() const;

    /// The translations of a paragraphs text joined by "\n\n"; none when the text is not JSON (or
    /// JSON text of JSON), not a list, or holds no translation.
    static std::optional<QString> joinedTranslations(const QString &paragraphsText);
    /// "culture" for anything unknown, the empty text included.
    static ArticleCategory categoryOf(const QString &server);
    /// "beginner" for anything unknown.
    static ArticleDifficulty difficultyOf(const QString &server);
};

/// Body of POST "/api/articles/page".
struct ArticlePageRequest {
    int current = 1;
    int size = 30;
    std::optional<QString> category;
    std::optional<QString> level;
    QString status = QStringLiteral("published");

    /// "current", "size", "category"/"level" when present and not empty, "status": "published".
    Json toJson() const;
};

/// Body of POST "/api/articles/search".
struct ArticleSearchRequest {
    QString keyword;
    int current = 1;
    int size = 30;
    std::optional<QString> category;
    std::optional<QString> level;
    QString status = QStringLiteral("published");

    /// "keyword", "current", "size": 30, then as the page request.
    Json toJson() const;
};

/// Body of POST "/api/articles/articleId".
struct ArticleIdRequest {
    QString articleId;
    Json toJson() const;
};

/// The `data` of a page or search reply.
struct ArticlePageResponse {
    QList<ApiArticle> records;
    qint64 total = 0;
    qint64 current = 1;
    qint64 size = 30;
    qint64 pages = 0;

    static ArticlePageResponse fromJson(const Json &json);
    /// No records, total 0, current 1, size 30, pages 0.
    static ArticlePageResponse empty() { return {}; }
    QList<Article> toArticles() const;
};

/// The `data` of a detail reply: the whole map is one article.
struct ArticleDetailResponse {
    ApiArticle article;
    static ArticleDetailResponse fromJson(const Json &json);
};

/// A page of articles with the server's total, as the list controller gets it.
struct ArticlePageResult {
    QList<Article> articles;
    qint64 total = 0;
    /// The built-in offline articles stand in for the server's (never to be cached).
    bool offline = false;
};
